#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "database/DdlFiles.h"
#include "database/Database.h"
#include "database/routines/Routines.h"
#include "platform/db/Ddl.h"
#include <stdexcept>

namespace database {

namespace {
int userVersion(db::Session& session) {
  sqlite3_stmt* st = nullptr;
  int v = 0;
  if (sqlite3_prepare_v2(session.handle(), "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return v;
}
}  // namespace

int schemaStamp() {
  // FNV-1a over the compiled-in DDL, kept positive and non-zero (0 is SQLite's "never set").
  std::uint32_t h = 2166136261u;
  for (const DdlFile& f : ddlFiles())
    for (char c : f.text) h = (h ^ std::uint8_t(c)) * 16777619u;
  return int(h & 0x7fffffff) | 1;
}

void checkSchemaStamp(db::Session& session, const std::string& path) {
  if (userVersion(session) != schemaStamp())
    throw std::runtime_error("O banco de dados " + path +
                             " foi criado por outra versão do módulo e o seu esquema não confere com o desta versão. "
                             "Crie um banco novo para esta versão.");
}

bool schemaLoaded(db::Session& session) {
  return session.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'KORVA.CONFIG_KORVA'").asInt() > 0;
}

void loadSchema(db::Session& session) {
  bool own = !session.inTransaction();
  if (own) session.startTransaction();
  try {
    db::ensureSequenceTable(session);
    for (const DdlFile& f : ddlFiles()) db::applyDdl(session, f.text);
    routines::createAdvanceLinkTrigger(session);
    createCatalogViews(session);
    const std::string stamp = "PRAGMA user_version = " + std::to_string(schemaStamp());
    sqlite3_exec(session.handle(), stamp.c_str(), nullptr, nullptr, nullptr);
    if (own) session.commit();
  } catch (...) {
    if (own) session.rollback();
    throw;
  }
}

}  // namespace database
