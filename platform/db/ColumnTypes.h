#pragma once
// Oracle's column types kept by the tables: NUMBER(p,s) rounds to its scale and refuses too many
// integer digits (ORA-01438), a NUMBER or DATE column reads a text by the session's NLS settings
// (ORA-01722 and the date errors when it is none), VARCHAR2(n) refuses a longer text (ORA-12899).
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/db/Session.h"

namespace db {

// The functions the tables' type triggers call (zv_type_check, zv_type_fix).
void registerColumnTypeFunctions(sqlite3* db, Session::Impl* session);
// CREATE TRIGGER statements that keep the declared types of the table's columns (none when no column
// has a type to keep).
std::vector<std::string> columnTypeTriggers(sqlite3* db, const std::string& table);

}  // namespace db
