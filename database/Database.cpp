#include "database/Database.h"

namespace database {

std::unique_ptr<db::Session> openOrCreate(const std::string& path, db::SessionOptions options) {
  registerRoutines();
  auto session = std::make_unique<db::Session>(path, std::move(options));
  if (!schemaLoaded(*session))
    loadSchema(*session);
  else
    checkSchemaStamp(*session, path);
  return session;
}

}  // namespace database
