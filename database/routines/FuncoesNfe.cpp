// Stand-alone functions of several schemas that the NF-e text file's queries call: the access key, the
// state's IBGE code, the state registration, the operation natures of a note and its tax totals.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

std::string digitos(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

// The last n digits, zero-padded on the left to n.
std::string zeros(const std::string& s, std::size_t n) {
  std::string d = digitos(s);
  if (d.size() > n) d = d.substr(d.size() - n);
  return std::string(n - d.size(), '0') + d;
}

// Out of line: GCC 12 takes the inlined empty-text branch of db::Value for a free of a blob.
[[gnu::noinline]] db::Value texto(std::string t) { return db::Value(std::move(t)); }

std::string numeroInteiro(const db::Value& v) {
  return v.isNull() ? std::string() : std::to_string(static_cast<long long>(std::llround(v.asDouble())));
}

// Weights 2 to 9 from the right; a remainder of 0 or 1 gives 0.
char digitoModulo11(const std::string& numero) {
  int soma = 0, peso = 2;
  for (auto it = numero.rbegin(); it != numero.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

const std::map<std::string, int>& codigosUf() {
  static const std::map<std::string, int> m = {
      {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
      {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
      {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
  return m;
}

std::string maiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string apara(const std::string& s) {
  const auto i = s.find_first_not_of(' ');
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// The 44 digits: state, year and month, issuer's CNPJ, model, series, number, emission type, the
// note's own code and the check digit.
db::Value chave(db::Session& s, const std::string& sql, const db::Value& nota) {
  const auto r = s.query(sql, {{"N", nota}});
  db::Value resultado;
  if (r.rows.empty()) return resultado;
  const auto& l = r.rows.front();
  const auto uf = codigosUf().find(maiusculas(apara(l[0].asString())));
  std::string serie = digitos(l[3].asString());
  if (serie.empty()) serie = "1";
  std::string modelo = digitos(l[6].asString());
  if (modelo.empty()) modelo = "55";
  const std::string base = zeros(uf == codigosUf().end() ? "" : std::to_string(uf->second), 2) +
                           zeros(l[1].asString(), 4) + zeros(l[2].asString(), 14) + zeros(modelo, 2) +
                           zeros(serie, 3) + zeros(numeroInteiro(l[4]), 9) + "1" + zeros(numeroInteiro(l[5]), 8);
  resultado = texto(base + digitoModulo11(base));
  return resultado;
}

const char* const kChaveEntrada =
    "SELECT e.UF, TO_CHAR(n.DATA_EMISSAO, 'YYMM'), e.CGC, n.SERIE, n.NOTA_ENTRADA, n.SEQUENCIAL_NOTA_ENTRADA,"
    " NVL(m.CODIGO, m2.CODIGO)"
    " FROM KORVA_MAT.NOTA_ENTRADA n JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = n.CODIGO_EMPRESA"
    " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD m ON m.ID_MODELO_DOCUMENTO_EFD = n.ID_MODELO_DOCUMENTO_EFD"
    " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA c ON c.SEQUENCIAL_CATEGORIA_ENTRADA = n.SEQUENCIAL_CATEGORIA_ENTRADA"
    " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD m2 ON m2.ID_MODELO_DOCUMENTO_EFD = c.ID_MODELO_DOCUMENTO_EFD"
    " WHERE n.SEQUENCIAL_NOTA_ENTRADA = :N";
const char* const kChaveSaida =
    "SELECT e.UF, TO_CHAR(n.DATA_EMISSAO, 'YYMM'), e.CGC, n.SERIE, n.NOTA_SAIDA, n.SEQUENCIAL_NOTA_SAIDA, '55'"
    " FROM KORVA_MAT.NOTA_SAIDA n JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = n.CODIGO_EMPRESA"
    " WHERE n.SEQUENCIAL_NOTA_SAIDA = :N";

// Digits a state's registration has, where it has a fixed length.
const std::map<std::string, std::size_t>& tamanhosIe() {
  static const std::map<std::string, std::size_t> m = {
      {"SP", 12}, {"MG", 13}, {"PR", 10}, {"RS", 10}, {"SC", 9}, {"GO", 9}, {"MS", 9}, {"MT", 11}, {"RJ", 8},
      {"ES", 9},  {"BA", 9},  {"PE", 9},  {"CE", 9},  {"PA", 9}, {"TO", 11}, {"DF", 13}, {"AC", 13}, {"RO", 14}};
  return m;
}

std::string completaIe(const std::string& inscricao, const std::string& uf, const std::string& tipo) {
  const std::string ie = apara(inscricao);
  if (maiusculas(ie) == "ISENTO") return "ISENTO";
  std::string d = digitos(ie);
  const auto t = tamanhosIe().find(maiusculas(apara(uf)));
  if (!d.empty() && t != tamanhosIe().end() && d.size() < t->second && maiusculas(tipo) != "P")
    d = std::string(t->second - d.size(), '0') + d;
  return d;
}

db::Value soma(db::Session& s, const char* sql, const db::Value& nota) {
  return db::Value(s.scalar(sql, {{"N", nota}}).asDouble());
}

// The sum of one column over every item of an outgoing note.
std::string itensSaida(const std::string& coluna) {
  const std::string devolucao =
      " WHERE ID_NOTA_DEVOLUCAO IN (SELECT ID_NOTA_DEVOLUCAO FROM KORVA_MAT.NOTA_DEVOLUCAO"
      " WHERE SEQUENCIAL_NOTA_SAIDA = :N)";
  return "SELECT NVL((SELECT SUM(" + coluna + ") FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = :N), 0)"
         " + NVL((SELECT SUM(" + coluna + ") FROM KORVA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :N), 0)"
         " + NVL((SELECT SUM(" + coluna + ") FROM KORVA_MAT.ITEM_NOTA_DEVOLUCAO" + devolucao + "), 0)"
         " + NVL((SELECT SUM(" + coluna + ") FROM KORVA_PEC.ITEM_NOTA_DEVOLUCAO" + devolucao + "), 0) FROM DUAL";
}

}  // namespace

void registerFuncoesNfe() {
  auto& r = db::Routines::global();
  // "E" incoming notes, "EG" cattle entries (incoming notes as well), "S" outgoing notes.
  r.addFunction("KORVA_MAT.CHAVE_ACESSO_NFE", {db::in("P_SEQUENCIAL"), db::in("P_TIPO")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const std::string tipo = maiusculas(a[1].asString());
                  if (tipo == "E" || tipo == "EG") return chave(s, kChaveEntrada, a[0]);
                  if (tipo == "S") return chave(s, kChaveSaida, a[0]);
                  return db::Value();
                });
  r.addFunction("KORVA.CODIGO_UF_IBGE", {db::in("P_UF")}, [](db::Session&, std::vector<db::Value>& a) {
    const auto it = codigosUf().find(maiusculas(apara(a[0].asString())));
    return it == codigosUf().end() ? db::Value() : db::Value(it->second);
  });
  // The registration's digits, zero-filled to the state's length; "ISENTO" and an empty one stay as
  // they are. A producer ("P") keeps the digits as registered.
  r.addFunction("KORVA.COMPLETAR_IE", {db::in("P_IE"), db::in("P_UF"), db::in("P_TIPO")},
                [](db::Session&, std::vector<db::Value>& a) {
                  return texto(completaIe(a[0].asString(), a[1].asString(), a[2].asString()));
                });
  // The natures of the note's items, in code order, their names joined by "/".
  r.addFunction("KORVA_MAT.CONCATENA_CFOP_ENTRADA", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const auto rs = s.query(
                      "SELECT DISTINCT o.CODIGO_NATUREZA_OPERACAO, o.DESCRICAO FROM KORVA_MAT.ITEM_ENTRADA i"
                      " JOIN KORVA_MAT.NATUREZA_OPERACAO o ON o.CODIGO_NATUREZA_OPERACAO = i.CODIGO_NATUREZA_OPERACAO"
                      " WHERE i.SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY 1",
                      {{"N", a[0]}});
                  std::string t;
                  for (auto& l : rs.rows) t += (t.empty() ? "" : "/") + apara(l[1].asString());
                  return db::Value(t);
                });
  r.addFunction("KORVA_VEN.CONCATENA_CFOP_SAIDA", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return db::Value(apara(s.scalar("SELECT o.DESCRICAO FROM KORVA_MAT.NOTA_SAIDA n"
                                                  " JOIN KORVA_MAT.NATUREZA_OPERACAO o"
                                                  " ON o.CODIGO_NATUREZA_OPERACAO = n.CODIGO_NATUREZA_OPERACAO"
                                                  " WHERE n.SEQUENCIAL_NOTA_SAIDA = :N",
                                                  {{"N", a[0]}})
                                             .asString()));
                });
  // ICMS base and value of an incoming note: its ICMS tax lines (type 1).
  r.addFunction("KORVA_MAT.F_BASE_ICMS", {db::in("P_SEQUENCIAL")}, [](db::Session& s, std::vector<db::Value>& a) {
    return soma(s,
                "SELECT NVL(SUM(BASE_CALCULO), 0) FROM KORVA_MAT.TRIBUTACAO_ENTRADA"
                " WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_TIPO_IMPOSTO = 1",
                a[0]);
  });
  r.addFunction("KORVA_MAT.F_VALOR_ICMS", {db::in("P_SEQUENCIAL")}, [](db::Session& s, std::vector<db::Value>& a) {
    return soma(s,
                "SELECT NVL(SUM(IMPOSTO_CREDITADO), 0) FROM KORVA_MAT.TRIBUTACAO_ENTRADA"
                " WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_TIPO_IMPOSTO = 1",
                a[0]);
  });
  // Substitution base and value of an incoming note: the sums over its items.
  r.addFunction("KORVA_FIS.BASE_ICMS_SUBSTITUICAO_ENTR", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return soma(s,
                              "SELECT NVL(SUM(BASE_CALCULO_ICMS_ST), 0) FROM KORVA_MAT.ITEM_ENTRADA"
                              " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                              a[0]);
                });
  r.addFunction("KORVA_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return soma(s,
                              "SELECT NVL(SUM(VALOR_ICMS_ST), 0) FROM KORVA_MAT.ITEM_ENTRADA"
                              " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                              a[0]);
                });
  // ICMS base and value of an outgoing note: its ICMS tax lines (type 1).
  r.addFunction("KORVA_FIS.BASE_ICMS", {db::in("P_SEQUENCIAL")}, [](db::Session& s, std::vector<db::Value>& a) {
    return soma(s,
                "SELECT NVL(SUM(BASE_CALCULO), 0) FROM KORVA_FIS.TRIBUTACAO_SAIDA"
                " WHERE SEQUENCIAL_NOTA_SAIDA = :N AND CODIGO_TIPO_IMPOSTO = 1",
                a[0]);
  });
  r.addFunction("KORVA_FIS.VALOR_ICMS", {db::in("P_SEQUENCIAL")}, [](db::Session& s, std::vector<db::Value>& a) {
    return soma(s,
                "SELECT NVL(SUM(IMPOSTO_DEBITADO), 0) FROM KORVA_FIS.TRIBUTACAO_SAIDA"
                " WHERE SEQUENCIAL_NOTA_SAIDA = :N AND CODIGO_TIPO_IMPOSTO = 1",
                a[0]);
  });
  // Substitution base and value of an outgoing note: the sums over its items, whichever table holds
  // them (products, service items, or the items of the returns it carries).
  r.addFunction("KORVA_FIS.BASE_ICMS_SUBSTITUICAO", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return soma(s, itensSaida("BASE_CALCULO_ICMS_ST").c_str(), a[0]);
                });
  r.addFunction("KORVA_FIS.VALOR_ICMS_SUBSTITUICAO", {db::in("P_SEQUENCIAL")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return soma(s, itensSaida("VALOR_ICMS_ST").c_str(), a[0]);
                });
  // An index's value on a date: its latest quotation up to that day, 1 when it has none.
  r.addFunction("KORVA_FIN.VALOR_INDICE", {db::in("P_INDICE"), db::in("P_DATA")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const auto v = s.scalar(
                      "SELECT VALOR FROM KORVA_FIN.COTACAO_INDICE WHERE CODIGO_INDICE = :I AND DATA = "
                      "(SELECT MAX(DATA) FROM KORVA_FIN.COTACAO_INDICE WHERE CODIGO_INDICE = :I AND DATA <= :D)",
                      {{"I", a[0]}, {"D", a[1]}});
                  return v.isNull() ? db::Value(1) : v;
                });
}

}  // namespace database::routines
