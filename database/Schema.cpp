#include "database/DdlFiles.h"
#include "database/Database.h"
#include "platform/db/Ddl.h"

namespace database {

bool schemaLoaded(db::Session& session) {
  return session.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'KORVA.CONFIG_KORVA'").asInt() > 0;
}

void loadSchema(db::Session& session) {
  bool own = !session.inTransaction();
  if (own) session.startTransaction();
  try {
    db::ensureSequenceTable(session);
    for (const DdlFile& f : ddlFiles()) db::applyDdl(session, f.text);
    if (own) session.commit();
  } catch (...) {
    if (own) session.rollback();
    throw;
  }
}

}  // namespace database
