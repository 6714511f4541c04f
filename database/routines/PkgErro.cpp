// KORVA.PKG_ERRO: database error texts turned into messages for the user.
#include <cstdlib>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// A code of -1 marks a text without a usable ORA number; it lies outside the user range and
// matches no case in translate, so such a text comes back unchanged.
struct Ora {
  int code = -1;
  std::string message;  // text after "ORA-NNNNN: " up to the next ORA line
};

// The first ORA line of a text (the error may come wrapped in other words).
Ora firstOra(const std::string& text) {
  Ora o;
  size_t p = text.find("ORA-");
  // The prefix and its five digits take 9 characters, so a text cut off inside the number counts
  // as having no ORA code.
  if (p == std::string::npos || p + 9 > text.size()) return o;
  // Leading zeros disappear here: "ORA-00054" gives 54, which is why the cases in translate are
  // written without them.
  o.code = std::atoi(text.substr(p + 4, 5).c_str());
  size_t b = p + 9;
  if (b < text.size() && text[b] == ':') ++b;
  while (b < text.size() && text[b] == ' ') ++b;
  size_t e = text.find("ORA-", b);
  o.message = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  while (!o.message.empty() && (o.message.back() == '\n' || o.message.back() == '\r' || o.message.back() == ' '))
    o.message.pop_back();
  return o;
}

// Takes the first opening and the last closing character, so inner pairs stay in the result; a
// missing or reversed pair gives an empty string.
std::string between(const std::string& s, char open, char close) {
  size_t a = s.find(open), b = s.rfind(close);
  return a == std::string::npos || b == std::string::npos || b <= a ? std::string() : s.substr(a + 1, b - a - 1);
}

// ("KORVA_MAT"."NOTA_ENTRADA"."SITUACAO") -> SITUACAO
std::string lastName(const std::string& qualified) {
  std::string s = qualified;
  // A name without a dot is kept whole and only loses its quotes.
  size_t dot = s.rfind('.');
  if (dot != std::string::npos) s = s.substr(dot + 1);
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

// The range Oracle reserves for RAISE_APPLICATION_ERROR, whose texts are already written for the
// user.
bool userError(int code) { return code >= 20000 && code <= 20999; }

// value too large for column "KORVA_MAT"."NOTA_ENTRADA"."CHAVE_ACESSO_NFE" (actual: 53, maximum: 44): the
// field and both sizes, so the clerk knows which value to shorten.
std::string tooLarge(const std::string& message) {
  const size_t column = message.find("column ");
  // The search starts at the column name, so a parenthesis earlier in the message is not mistaken
  // for the one holding the sizes.
  const size_t open = message.find(" (", column == std::string::npos ? 0 : column);
  if (column == std::string::npos || open == std::string::npos) return "Valor maior que o tamanho do campo.";
  const std::string field = lastName(message.substr(column + 7, open - column - 7));
  auto number = [&](const char* label) {
    const size_t p = message.find(label, open);
    if (p == std::string::npos) return std::string();
    size_t b = p + std::char_traits<char>::length(label), e = b;
    while (e < message.size() && message[e] >= '0' && message[e] <= '9') ++e;
    return message.substr(b, e - b);
  };
  const std::string actual = number("actual: "), maximum = number("maximum: ");
  std::string text = "Valor maior que o tamanho do campo " + field;
  // The sizes are shown only as a pair; the example above ends in "CHAVE_ACESSO_NFE (53
  // caracteres; o máximo é 44)."
  if (!actual.empty() && !maximum.empty()) text += " (" + actual + " caracteres; o máximo é " + maximum + ")";
  return text + ".";
}

// Only the first ORA line decides the result. A code without a case returns the whole original
// text, including any words around the error, so no detail is lost.
std::string translate(const std::string& text) {
  Ora o = firstOra(text);
  if (userError(o.code)) return o.message;
  switch (o.code) {
    case 1: return "Registro duplicado: já existe um registro com esta chave (" + between(o.message, '(', ')') + ").";
    // The message names the column in parentheses, as in ("KORVA_MAT"."NOTA_ENTRADA"."SITUACAO");
    // the user sees only SITUACAO.
    case 1400: return "Campo obrigatório não preenchido: " + lastName(between(o.message, '(', ')')) + ".";
    case 2291: return "Registro relacionado não encontrado: verifique os códigos informados.";
    case 2292: return "Este registro não pode ser excluído, pois possui registros dependentes.";
    case 54: return "Registro em uso por outro usuário. Tente novamente em instantes.";
    case 1403: return "Nenhum registro encontrado.";
    case 1722: return "Número inválido.";
    case 1830:
    case 1843:
    case 1847:
    case 1858:
    case 1861: return "Data inválida.";
    case 12899: return tooLarge(o.message);
    default: return text;
  }
}

}  // namespace

void registerPkgErro() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA.PKG_ERRO.MENSAGEM_ERRO", {db::in("P_MENSAGEM")}, [](db::Session&, std::vector<db::Value>& a) {
    return db::Value(translate(a[0].asString()));
  });
  // Only what a routine raised for the user; NULL for anything else.
  r.addFunction("KORVA.PKG_ERRO.MENSAGEM_PKG", {db::in("P_MENSAGEM")}, [](db::Session&, std::vector<db::Value>& a) {
    Ora o = firstOra(a[0].asString());
    return userError(o.code) ? db::Value(o.message) : db::Value();
  });
}

}  // namespace database::routines
