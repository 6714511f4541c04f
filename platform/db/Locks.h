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
// A SELECT ... FOR UPDATE inside a transaction: the session takes the database's write lock before it
// reads, waiting for another session's write up to its lock timeout (ORA-00054 then; with NOWAIT at
// once), so what it reads stays as read until its transaction ends.
void lockForUpdate(Session& session, const sql::Rewritten& rw);

// A write waits for another session's open write transaction up to the session's lock timeout, as a
// LOCK TABLE does, and then fails with ORA-00054. SQLite waits by itself where the session holds no
// snapshot (`busyWait`, the engine's busy handler); a write in a transaction that has only read fails
// in the engine at once, and `waitForWriter` waits for it: the step is tried again, and the
// transaction reads anew (as a statement of Oracle reads what is committed when it starts) once the
// other session has committed. A session of this process and thread that holds the write lock is
// never waited for: nobody could end its transaction while this one waits.
int busyWait(void* session, int count);
// After a write's step failed with `rc`: the step's code once it ran (SQLITE_ROW or SQLITE_DONE), or
// `rc` (or the last failure) when it cannot wait or its wait ran out.
int waitForWriter(Session::Impl& session, sqlite3_stmt* stmt, int rc);
// The sessions of this process, for the busy handler's look at who holds the write lock.
void noteSessionOpen(Session::Impl& session);
void noteSessionClosed(Session::Impl& session);
// Frees the table locks of the session: its transaction ended.
void releaseTableLocks(Session::Impl& session);

}  // namespace db
