#pragma once
// What every SQLite connection of the stand-in sets before its first statement.
#include <sqlite3.h>

namespace db {

// SQLite reads a double-quoted name it cannot resolve as a text literal; Oracle has no such fallback,
// so a misspelt column, a sequence named without NEXTVAL or a routine that is not there must fail
// (ORA-00904) instead of yielding its own name as a value.
void refuseQuotedStrings(sqlite3* db);

}  // namespace db
