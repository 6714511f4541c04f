#pragma once
// What a session's own save left in a row: the row's columns as read back right after the write, and
// the session's count of row writes then (Session::rowWrites). A dataset that finds a row changed
// since it read it, the session having written the row since, tells by this whether the change is
// all the session's own or another session wrote the row after it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Value.h"

namespace db {

class Session;

struct RowLeft {
  std::uint64_t writes = 0;
  std::vector<std::pair<std::string, Value>> columns;  // names as the engine gives them
  std::uint64_t transaction = 0;  // set by rememberRowLeft: the open transaction it was left in, 0 none
};

// The table as the engine knows it ("KORVA_MAT.NOTA_ENTRADA"); the row by its rowid. A rollback
// forgets what its transaction left (the rows hold what they held before); past 20,000 rows the
// record starts afresh. A row forgotten reads as never left.
void rememberRowLeft(Session& session, std::string_view table, std::int64_t rowid, RowLeft row);
const RowLeft* rowLeft(const Session& session, std::string_view table, std::int64_t rowid);

}  // namespace db
