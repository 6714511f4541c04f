#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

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
  // The tables' type triggers are part of the schema too: a file made before they kept the column
  // types takes any value and is another version.
  for (char c : std::string_view("column types kept by triggers")) h = (h ^ std::uint8_t(c)) * 16777619u;
  for (char c : std::string_view("item assets kept by triggers")) h = (h ^ std::uint8_t(c)) * 16777619u;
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

void applyTables(db::Session& session, const std::vector<std::string>& names) {
  auto upper = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<std::string> wanted;
  for (const std::string& n : names) wanted.push_back(upper(n));
  // The object a statement creates: the table or sequence, or the table an index is on.
  auto target = [&](const std::string& st) -> std::string {
    std::istringstream in(st);
    std::vector<std::string> w;
    for (std::string t; in >> t && w.size() < 8;) w.push_back(upper(t));
    if (w.size() >= 3 && w[0] == "CREATE" && (w[1] == "TABLE" || w[1] == "SEQUENCE"))
      return w[2].substr(0, w[2].find('('));
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
      if (w[0] == "CREATE" && w[i] == "ON") return w[i + 1].substr(0, w[i + 1].find('('));
    return {};
  };
  for (const DdlFile& f : ddlFiles()) {
    std::string text;
    std::istringstream lines{std::string(f.text)};
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("--", 0) != 0) text += line + "\n";
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
      const std::string st = text.substr(start, end - start);
      const std::string t = target(st);
      if (!t.empty() && std::find(wanted.begin(), wanted.end(), t) != wanted.end()) db::applyDdl(session, st);
    }
  }
}

void loadSchema(db::Session& session) {
  bool own = !session.inTransaction();
  if (own) session.startTransaction();
  try {
    db::ensureSequenceTable(session);
    for (const DdlFile& f : ddlFiles()) db::applyDdl(session, f.text);
    routines::createAdvanceLinkTrigger(session);
    routines::createOccurrenceTrigger(session);
    db::keepTypesByTriggers(session);
    // After the type triggers: what it writes goes through the session, which keeps the types itself,
    // so the item table it watches needs none.
    routines::createItemAssetTrigger(session);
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
