#pragma once
// seq.NEXTVAL and seq.CURRVAL as Oracle gives them: a drawn number is never handed out again, even
// when the transaction that drew it rolls back, and drawing never waits for another session's open
// write transaction.
//
// The table SEQUENCES stays where a sequence is defined, set and read (LAST_NUMBER, INCREMENT_BY).
// What has been drawn is also kept outside the transactions of the database: in a companion file
// "<database>-seq" shared by every session on the file (short transactions of its own), or, for a
// database in memory, in the session itself. LAST_NUMBER follows the draws: at once outside a
// transaction, when the transaction ends inside one (a write that survives its rollback).
//
// A LAST_NUMBER set below where the sequence's drawing started (a sequence created again, a test
// database put back) restarts the sequence there, as ALTER SEQUENCE ... RESTART would.
#include <sqlite3.h>

#include "platform/db/Session.h"

namespace db {

// Registers zv_nextval(name) and zv_currval(name) on the session's connection; the state they keep
// lives as long as the connection.
void registerSequenceFunctions(sqlite3* db, Session::Impl* session);

}  // namespace db
