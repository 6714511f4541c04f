#pragma once
// The host's sql job: one statement or block of the module's dialect, run by the administrator on the
// company database through the session the module uses (so the stored routines the triggers call are
// there), with the rows it returns printed as a table.
#include <ostream>
#include <string>

#include "platform/db/Session.h"

namespace host {

// 0 when it ran (rows, rows changed or the block's end printed on `out`); 1 with the database's
// error text on `err`.
int runSql(db::Session& session, const std::string& sql, std::ostream& out, std::ostream& err);

}  // namespace host
