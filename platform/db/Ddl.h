#pragma once
// Schema creation from Oracle-style DDL: CREATE TABLE (types kept as declared: VARCHAR2(n), NUMBER(p,s),
// DATE as a day serial, BLOB, CLOB), CREATE [UNIQUE] INDEX, CREATE SEQUENCE, CREATE VIEW, statements
// separated by ';'. Text written into DATE and NUMBER columns is converted by the session's NLS
// settings, as Oracle converts it on insert and update.
#include <string_view>

namespace db {
class Session;

void applyDdl(Session& session, std::string_view ddl);
// One CREATE TABLE or ALTER TABLE a session was given as a statement, run as applyDdl runs it: the
// table keeps its column types as the schema's tables do. False, having run nothing, for any other.
bool runTableDdl(Session& session, std::string_view statement);
// The sequence table behind seq.NEXTVAL (created by applyDdl when needed).
void ensureSequenceTable(Session& session);
// The session never sees what a trigger writes: a table the schema's own triggers write into (or that
// has such a trigger) keeps its column types by type triggers of its own. Run after creating the
// triggers; applyDdl runs it for the triggers it creates itself.
void keepTypesByTriggers(Session& session);

}  // namespace db
