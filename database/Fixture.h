#pragma once
// Test data in a few lines: rows by column name, the configuration row, users and their rights,
// session rows of the host.
#include <string>
#include <vector>

#include "platform/db/Session.h"

namespace database {

class Fixture {
 public:
  explicit Fixture(db::Session& session) : s_(session) {}

  // INSERT INTO table (columns...) VALUES (binds...).
  Fixture& row(const std::string& table, const db::Params& values);
  // The one row of KORVA.CONFIG_KORVA, created when missing, with the given columns set.
  Fixture& config(const db::Params& values);
  Fixture& user(const std::string& name, std::int64_t uid, const std::string& password);
  Fixture& rights(const std::string& user, bool noInsert, bool noUpdate, bool noDelete);
  // A '*BDE*' session row as the host writes it before the hand-over.
  Fixture& sessionParameter(const std::string& name, const std::string& value, int order);
  Fixture& sequence(const std::string& name, double lastNumber);
  db::Session& session() { return s_; }

 private:
  db::Session& s_;
};

}  // namespace database
