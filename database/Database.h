#pragma once
// The KORVA database stand-in: its schema and stored routines on a db::Session.
//
//   auto s = database::openOrCreate("/var/lib/zarvento/empresa.db");   // the host
//   database::TestDatabase t;  db::Session& s = t.session();            // a test: fresh prepared image
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Session.h"

namespace database {

// Registers the stored routines of the stand-in (idempotent). openOrCreate and TestDatabase do it.
void registerRoutines();
// Creates every schema's tables and sequences on an empty database.
void loadSchema(db::Session& session);
bool schemaLoaded(db::Session& session);
// Creates only the named tables and sequences ("KORVA.NOTIFICACAO", "KORVA.SQ_NOTIFICACAO") as the
// schema declares them, with their indexes: for test fixtures that build a few tables of their own.
void applyTables(db::Session& session, const std::vector<std::string>& names);
// The data-dictionary views (ALL_TAB_COLUMNS) over the loaded schema; loadSchema creates them.
void createCatalogViews(db::Session& session);
// The stamp of the compiled-in schema, kept in the database file when the schema is created; a file
// made by another version fails to open with a clear error instead of failing later in some statement.
int schemaStamp();
void checkSchemaStamp(db::Session& session, const std::string& path);

// Opens a company database file, creating it with the schema when it is missing or 0 bytes long; any
// other file that is not a database of this module, of this schema version, is refused with an
// OpenError (FileCheck.h) before anything writes to it. `created` tells whether the schema was made.
std::unique_ptr<db::Session> openOrCreate(const std::string& path, db::SessionOptions options = {},
                                          bool* created = nullptr);

}  // namespace database
