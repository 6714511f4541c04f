// Routines the incoming-invoice screens call: company permission, status captions and colours,
// status and issue-form texts, the supplies-screen mark of a connection, own NF-e numbering and the
// leaf test of an account.
#include "database/routines/PkgNotaEntrada.h"

#include <map>
#include <mutex>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database {

namespace {

// A static inside a function is built on first use and its construction is thread-safe, so the
// lock exists however early a caller arrives.
std::mutex& marksMutex() {
  static std::mutex m;
  return m;
}
// Marks are keyed by the address of the session object, so each connection has its own. The
// returned reference is to the shared map: hold marksMutex() from before the call until the last
// use of the result.
std::map<const db::Session*, int>& marks() {
  static std::map<const db::Session*, int> m;
  return m;
}

struct StatusCaption {
  const char* code;
  const char* caption;
  const char* color;
};
// Caption and font colour of each status box of the screens, by the code the screens pass.
constexpr StatusCaption kStatusCaptions[] = {
    {"D", "Abertas", "clWindowText"},     {"V", "Advertências", "clOlive"},
    {"I", "Divergentes", "clRed"},        {"C", "Canceladas", "clGray"},
    {"R", "Denegadas", "clMaroon"},       {"F", "Fechadas", "clBlue"},
    {"O", "* Ag. Análise", "clPurple"},   {"L", "* Analisado", "clGreen"},
};

// An unknown or empty code reads as "FECHADA" here, whereas the next two functions hand an unknown
// code back unchanged. The letters also differ between the three tables: "D" is "DIVERGÊNCIAS"
// here but "DIGITAÇÃO" in the others.
std::string statusText(const std::string& code) {
  static const std::map<std::string, std::string> texts = {
      {"A", "ABERTA"},     {"D", "DIVERGÊNCIAS"}, {"V", "ADVERTÊNCIAS"}, {"O", "AG. ANÁLISE"},
      {"L", "ANALISADO"},  {"C", "CANCELADA"},    {"R", "DENEGADA"},     {"F", "FECHADA"}};
  auto it = texts.find(code);
  return it == texts.end() ? "FECHADA" : it->second;
}

// Statuses of an issued NF-e.
std::string issuedStatusText(const std::string& code) {
  static const std::map<std::string, std::string> texts = {
      {"D", "DIGITAÇÃO"},  {"V", "VALIDADA"},   {"T", "TRANSMITIDA"}, {"A", "AUTORIZADA"},
      {"C", "CANCELADA"},  {"R", "REJEITADA"},  {"G", "DENEGADA"},    {"I", "INUTILIZADA"}};
  auto it = texts.find(code);
  return it == texts.end() ? code : it->second;
}

// States of a document the manager sends to the document server.
std::string managerStatusText(const std::string& code) {
  static const std::map<std::string, std::string> texts = {
      {"D", "DIGITAÇÃO"},  {"P", "EM PROCESSAMENTO"}, {"A", "AUTORIZADA"},
      {"G", "DENEGADA"},   {"C", "CANCELADA"},        {"E", "ENCERRADA"}};
  auto it = texts.find(code);
  return it == texts.end() ? code : it->second;
}

// Numbers without a case of their own, such as 3 or 8, fall to the default and read as "NORMAL",
// the same as 1.
std::string issueFormText(std::int64_t form) {
  switch (form) {
    case 1: return "NORMAL";
    case 2: return "CONTINGÊNCIA FS";
    case 4: return "CONTINGÊNCIA EPEC";
    case 5: return "CONTINGÊNCIA FS-DA";
    case 6: return "CONTINGÊNCIA SVC-AN";
    case 7: return "CONTINGÊNCIA SVC-RS";
    case 9: return "CONTINGÊNCIA OFF-LINE";
    default: return "NORMAL";
  }
}

// A null company equals no row in SQL, so the count is 0 and permission is denied.
bool permitted(db::Session& s, const db::Value& company) {
  return s.scalar("SELECT COUNT(*) FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = USER AND CODIGO_EMPRESA = :E",
                  {{"E", company}})
             .asInt() > 0;
}

}  // namespace

int notaSuprimento(const db::Session& session) {
  std::lock_guard lock(marksMutex());
  auto it = marks().find(&session);
  // Looking up with find instead of operator[] keeps a mere question from adding an entry for a
  // connection that was never marked.
  return it == marks().end() ? 0 : it->second;
}

namespace routines {

void registerPkgNotaEntrada() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA.PERMISSAO_EMPRESA", {db::in("P_CODIGO_EMPRESA")}, [](db::Session& s, std::vector<db::Value>& a) {
    return db::Value(std::int64_t(permitted(s, a[0]) ? 1 : 0));
  });
  r.addTableFunction("KORVA.EMPRESAS_PERMITIDAS", {}, {"CODIGO_EMPRESA"},
                     [](db::Session& s, const std::vector<db::Value>&) {
                       return s.query("SELECT CODIGO_EMPRESA FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = USER");
                     });
  r.addProcedure("KORVA_NFE.DESCRICAO_SITUACAO_TELAS", {db::inOut("SITUACAO"), db::out("COR_LABEL")},
                 [](db::Session&, std::vector<db::Value>& a) {
                   // The parameter is both input and output, so the code is copied before the loop
                   // overwrites it with the caption; later comparisons still use the letter. "I"
                   // comes back as "Divergentes" with "clRed".
                   const std::string code = a[0].asString();
                   // Set before the search, so an unknown code leaves with this default colour and
                   // its own text unchanged.
                   a[1] = db::Value("clWindowText");
                   for (const auto& c : kStatusCaptions)
                     if (code == c.code) {
                       a[0] = db::Value(c.caption);
                       a[1] = db::Value(c.color);
                     }
                   return db::Value();
                 });
  // Without a type the letter is a state of the document manager (the document server's states).
  r.addFunction("KORVA_NFE.DESCRICAO_SITUACAO",
                {db::in("P_SITUACAO"), db::RoutineParam{"P_TIPO", db::ParamMode::In, db::Value()}},
                [](db::Session&, std::vector<db::Value>& a) {
                  const std::string code = a[0].asString();
                  // The type picks the table, and the same letter can change meaning with it. "R"
                  // without a type comes back as "R", with "NF" it gives "REJEITADA", and with
                  // another type "DENEGADA".
                  if (a[1].isNull()) return db::Value(managerStatusText(code));
                  return db::Value(a[1].asString() == "NF" ? issuedStatusText(code) : statusText(code));
                });
  r.addFunction("KORVA_NFE.DESCRICAO_FORMA_EMISSAO", {db::in("P_FORMA_EMISSAO")},
                [](db::Session&, std::vector<db::Value>& a) {
                  // Null is turned into 1 before asInt() is called, so a missing form reads as
                  // "NORMAL".
                  return db::Value(issueFormText(a[0].isNull() ? 1 : a[0].asInt()));
                });
  r.addProcedure("KORVA_MAT.PKG_NOTA_ENTRADA.SET_NOTA_SUPRIMENTO", {db::in("P_ATIVO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   std::lock_guard lock(marksMutex());
                   // The first call creates the entry and later calls overwrite it, so only the
                   // latest value is kept for notaSuprimento() to read.
                   marks()[&s] = int(a[0].asInt());
                   return db::Value();
                 });
  // The next number of the company's own NF-e of that kind; the first is 1.
  r.addFunction("KORVA_MAT.GERAR_NUMERO_NFE", {db::in("P_CODIGO_EMPRESA"), db::in("P_TIPO_NOTA")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::Params key{{"E", a[0]}, {"T", a[1]}};
                  // Incrementing comes first because the number of rows changed also tells whether
                  // this company and kind have a counter yet. A null counter counts as 0: 41
                  // becomes 42, null becomes 1.
                  const auto n = s.execute(
                      "UPDATE KORVA_MAT.NUMERACAO_NFE SET ULTIMO_NUMERO = NVL(ULTIMO_NUMERO, 0) + 1"
                      " WHERE CODIGO_EMPRESA = :E AND TIPO_NOTA = :T",
                      key);
                  // No counter row existed, so one is created already holding 1, the number this
                  // call hands out.
                  if (n == 0)
                    s.execute("INSERT INTO KORVA_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO)"
                              " VALUES (:E, :T, 1)",
                              key);
                  // Reads back what the update or the insert has just written, so it must stay
                  // after both and on the same session.
                  return s.scalar("SELECT ULTIMO_NUMERO FROM KORVA_MAT.NUMERACAO_NFE"
                                  " WHERE CODIGO_EMPRESA = :E AND TIPO_NOTA = :T",
                                  key);
                });
}

}  // namespace routines
}  // namespace database
