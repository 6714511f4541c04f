#include "database/Database.h"

#include "database/FileCheck.h"

namespace database {

std::unique_ptr<db::Session> openOrCreate(const std::string& path, db::SessionOptions options, bool* created) {
  registerRoutines();
  // In-memory databases have no file to look at; they are always new.
  const bool inMemory = path == ":memory:" || path.empty();
  const FileState state = inMemory ? FileState::Missing : checkDatabaseFile(path);
  auto session = std::make_unique<db::Session>(path, std::move(options));
  const bool fresh = state != FileState::Module && !schemaLoaded(*session);
  if (fresh)
    loadSchema(*session);
  else
    checkSchemaStamp(*session, path);
  if (created) *created = fresh;
  return session;
}

}  // namespace database
