/*
 * Turns short chained calls into INSERT, UPDATE and DELETE statements run on one borrowed session.
 * Values travel as binds, while table and column names are pasted into the SQL text, so the names
 * a caller gives pass through checkedName first. The calls return the fixture itself, so a test
 * can chain them in the order its rows are needed.
 */
#include "database/Fixture.h"

#include <cctype>

#include "platform/db/Users.h"

namespace database {

namespace {
// Column names come from the test's own code, never from outside input; they are checked all the same.
const std::string& checkedName(const std::string& n) {
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'))
      throw db::Error::oracle(db::ora::InvalidIdentifier, "\"" + n + "\": invalid identifier");
  return n;
}
}  // namespace

Fixture& Fixture::row(const std::string& table, const db::Params& values) {
  std::string cols, binds;
  db::Params params;
  for (size_t i = 0; i < values.size(); ++i) {
    cols += (i ? ", " : "") + checkedName(values[i].name);
    // Binds are named by position: columns A and B of table T give INSERT INTO T (A, B) VALUES
    // (:P0, :P1).
    binds += (i ? ", :P" : ":P") + std::to_string(i);
    params.push_back({"P" + std::to_string(i), values[i].value});
  }
  s_.execute("INSERT INTO " + checkedName(table) + " (" + cols + ") VALUES (" + binds + ")", params);
  return *this;
}

Fixture& Fixture::config(const db::Params& values) {
  // The row must exist first: the UPDATEs below have no WHERE and would change nothing in an empty
  // table.
  if (s_.scalar("SELECT COUNT(*) FROM KORVA.CONFIG_KORVA").asInt() == 0)
    s_.execute("INSERT INTO KORVA.CONFIG_KORVA (ATIVA_LOG_AUDITORIA) VALUES (NULL)");
  for (auto& v : values)
    s_.execute("UPDATE KORVA.CONFIG_KORVA SET " + checkedName(v.name) + " = :V", {{"V", v.value}});
  return *this;
}

Fixture& Fixture::user(const std::string& name, std::int64_t uid, const std::string& password) {
  db::users::setPassword(s_, name, uid, password);
  return *this;
}

Fixture& Fixture::rights(const std::string& user, bool noInsert, bool noUpdate, bool noDelete) {
  // Removing the old row first lets a test call this again for the same user. row() binds values
  // as given, so the name is upper-cased again in C++ below.
  s_.execute("DELETE KORVA.DIREITO_USUARIO WHERE USUARIO = UPPER(:U)", {{"U", user}});
  std::string upper = user;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return row("KORVA.DIREITO_USUARIO", {{"USUARIO", upper},
                                       {"NO_INSERT", int(noInsert)},
                                       {"NO_UPDATE", int(noUpdate)},
                                       {"NO_DELETE", int(noDelete)}});
}

Fixture& Fixture::sessionParameter(const std::string& name, const std::string& value, int order) {
  return row("KORVA.KORVA_SESSION", {{"NAME", "*BDE*" + name}, {"C_VALUE", value}, {"N_VALUE", order}});
}

Fixture& Fixture::sequence(const std::string& name, double lastNumber) {
  s_.execute("INSERT OR REPLACE INTO SEQUENCES (SEQUENCE_NAME, LAST_NUMBER, INCREMENT_BY) VALUES (UPPER(:N), :L, 1)",
             {{"N", name}, {"L", lastNumber}});
  return *this;
}

}  // namespace database
