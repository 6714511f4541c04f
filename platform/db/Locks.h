#pragma once
// LOCK TABLE ... IN EXCLUSIVE MODE as Oracle queues it between the sessions of one database file.
//
// The table locks are kept outside the database's transactions, in a companion file "<database>-lock"
// shared by every session and process on the file (short transactions of its own): which session holds
// which table and which table each waiting session waits for. A session that holds the database's own
// write lock shows it there as the table "*", so a wait that goes through it is seen too.
//
// Without NOWAIT a session waits for the holder to commit or roll back, up to its lock timeout
// (ORA-30006); a wait that would close a circle of waiting sessions fails at once with ORA-00060; with
// NOWAIT a held table fails at once with ORA-00054. While it waits the session keeps no snapshot of
// the database open (a transaction that has only read starts over), so the holder's commit is what it
// reads next. The locks last until the session's transaction ends; outside one, until the statement
// ends. A database in memory is the session's own: there is nobody to wait for.
#include "platform/db/SessionImpl.h"

namespace db {

// Runs a LOCK TABLE statement of the session.
void lockTables(Session& session, const sql::Rewritten& rw);
// Frees the table locks of the session: its transaction ended.
void releaseTableLocks(Session::Impl& session);

}  // namespace db
