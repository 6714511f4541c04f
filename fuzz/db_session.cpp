// The database session over one statement text: the Oracle-to-SQLite rewrite (with and without
// block variables), the statement or block run on a fresh copy of the real schema with every
// parameter bound, and the same text as DDL. Only db::Error may leave.
//
// The engine is kept to what a statement of the module may do: no attached files, no VACUUM
// INTO, bounded text and a bounded number of engine steps per statement, and every outside
// request of a routine sent to a closed loopback port.
#include "database/Database.h"
#include "fuzz/FuzzInput.h"
#include "platform/db/Ddl.h"
#include "platform/db/Routines.h"
#include "platform/db/Rewrite.h"
#include "platform/db/Session.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Refuse = zvfuzz::Refusals<db::Error>;

std::vector<unsigned char>& image() {
  static std::vector<unsigned char> bytes;
  return bytes;
}

int stopRunaway(void* steps) {
  return ++*static_cast<long*>(steps) > 2000;  // called every 1,000 engine steps
}

bool mentions(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         }) != text.end();
}

// A routine of each shape the blocks call: out parameters, a default, a table and a raise.
void registerShapes() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_FUZZ.PKG_FORMAS.DOBRA", {db::in("P_VALOR"), db::out("P_DOBRO")},
                 [](db::Session&, std::vector<db::Value>& a) {
                   a[1] = a[0].isNull() ? db::Value() : db::Value(a[0].asString() + a[0].asString());
                   return db::Value();
                 });
  r.addFunction("KORVA_FUZZ.PKG_FORMAS.JUNTA",
                {db::in("P_A"), db::RoutineParam{"P_B", db::ParamMode::In, db::Value("B")}},
                [](db::Session&, std::vector<db::Value>& a) { return db::Value(a[0].asString() + a[1].asString()); });
  r.addProcedure("KORVA_FUZZ.PKG_FORMAS.FALHA", {db::in("P_TEXTO")},
                 [](db::Session&, std::vector<db::Value>& a) -> db::Value {
                   throw db::Error(20001, "ORA-20001: " + a[0].asString());
                 });
  r.addTableFunction("KORVA_FUZZ.PKG_FORMAS.LINHAS", {db::in("P_N")}, {"N"},
                     [](db::Session&, const std::vector<db::Value>& a) {
                       db::ResultSet rs;
                       rs.columns.resize(1);
                       rs.columns[0].name = "N";
                       const long n = std::clamp(std::strtol(a[0].asString().c_str(), nullptr, 10), 0L, 50L);
                       for (long i = 0; i < n; ++i) rs.rows.push_back({db::Value(static_cast<std::int64_t>(i))});
                       return rs;
                     });
}

// Stands in for the routines that ask outside peers: they are not this target's to reach.
void neuterPeers() {
  auto refuse = [](db::Session&, std::vector<db::Value>&) -> db::Value {
    throw db::Error(20001, "ORA-20001: peer routines are not fuzzed");
  };
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_FIS.PKG_MDE.PR_EXECUTAR_MDE",
                 {db::in("PN_COD_EMPRESA"), db::in("PV_TIPO_CONSULTA"), db::in("PV_CHAVE"), db::in("PV_MANIFESTO"),
                  db::in("PV_JUSTIFICATIVA"), db::in("PV_MANIFESTO_TERC"), db::in("PV_XML_INVALIDO_RESOLVE")},
                 refuse);
  r.addProcedure("KORVA_FIS.PKG_MDE.MANIFESTO_MDE_INDIVIDUAL",
                 {db::in("PV_MANIFESTO_TIPO"), db::in("PV_TIPO_CONSULTA"), db::in("PV_CHAVE"),
                  db::in("PV_CODIGO_EMPRESA"), db::in("PV_JUSTIFICATIVA")},
                 refuse);
}

const db::Value kBinds[] = {db::Value(1), db::Value("A"), db::Value(), db::Value(2.5), db::Value::dateTime(46000.5),
                            db::Value("15/12/2026"), db::Value(-7)};

void runOn(db::Session& s, std::string_view text) {
  auto st = s.prepare(text);
  const auto names = st.parameterNames();
  for (std::size_t i = 0; i < names.size(); ++i) st.bind(names[i], kBinds[i % std::size(kBinds)]);
  if (st.isQuery()) {
    for (int row = 0; row < 200 && st.next(); ++row)
      for (int c = 0; c < st.columnCount(); ++c) {
        (void)st.value(c);
        (void)st.text(c);
        (void)st.number(c);
      }
  } else {
    st.execute();
  }
  for (const auto& n : names) (void)st.parameter(n);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("https_proxy", "http://127.0.0.1:9", 1);
  setenv("all_proxy", "http://127.0.0.1:9", 1);
  unsetenv("no_proxy");
  database::registerRoutines();
  neuterPeers();
  registerShapes();
  db::Session s(":memory:");
  database::loadSchema(s);
  image() = s.serialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Refuse::run("rewrite", [&] { (void)db::sql::rewriteUncached(text); });
  Refuse::run("rewrite with block variables", [&] {
    db::sql::RewriteOptions o;
    o.variables = {"V_NUMERO", "V_TEXTO", "I"};
    (void)db::sql::rewriteUncached(text, o);
  });
  if (mentions(text, "ATTACH") || mentions(text, "VACUUM")) return 0;

  // The rewrite cache and a session's statement cache keep every text they saw, and a fuzzer
  // sees millions: a new registration and a new session start them afresh now and then.
  static unsigned runs = 0;
  static std::unique_ptr<db::Session> shared;
  if (++runs % 512 == 0) {
    registerShapes();
    shared.reset();
  }
  // A fresh copy of the schema costs SQLite a parse of every table and trigger, so most texts run
  // in a transaction of one kept session that is rolled back after them. Texts that could end that
  // transaction or change what a session keeps outside it get a session of their own.
  bool own = false;
  for (const char* word : {"COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "CREATE", "DROP", "ALTER", "TRUNCATE",
                           "PRAGMA", "NEXTVAL", "CURRVAL", "SEQUENCE", "SET_EMPRESA", "NLS", "REPLICATION",
                           "ANALYZE", "REINDEX", "DETACH", "END TRANSACTION"})
    own = own || mentions(text, word);
  std::unique_ptr<db::Session> fresh;
  if (own || !shared) {
    fresh = std::make_unique<db::Session>(":memory:");
    fresh->deserialize(image());
    sqlite3* h = fresh->handle();
    sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1 << 20);
    fresh->setLocalClock([] { return 46006.5; });
    if (!own) shared = std::move(fresh);
  }
  db::Session& s = own ? *fresh : *shared;
  long steps = 0;
  sqlite3_progress_handler(s.handle(), 1000, stopRunaway, &steps);
  if (!own) s.startTransaction();

  Refuse::run("statement", [&] { runOn(s, text); });
  steps = 0;
  Refuse::run("ddl", [&] { db::applyDdl(s, text); });
  sqlite3_progress_handler(s.handle(), 0, nullptr, nullptr);
  if (!own) {
    // A text that ended the transaction after all leaves what it did: that session is not kept.
    bool clean = s.inTransaction();
    if (clean) {
      try {
        s.rollback();
      } catch (const db::Error&) {
        clean = false;
      }
    }
    if (!clean || s.inTransaction()) shared.reset();
  }
  return 0;
}
