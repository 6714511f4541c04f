// The part of Oracle's data dictionary the module reads: ALL_TAB_COLUMNS (OWNER, TABLE_NAME,
// COLUMN_NAME, COLUMN_ID, upper case) over the tables of the loaded schema. A view over SQLite's own
// catalogue, so a column added to a table is listed at once.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "database/Database.h"

namespace database {

void createCatalogViews(db::Session& session) {
  static const char* const kView =
      "CREATE VIEW IF NOT EXISTS ALL_TAB_COLUMNS AS\n"
      "  SELECT UPPER(SUBSTR(M.NAME, 1, INSTR(M.NAME, '.') - 1)) AS OWNER,\n"
      "         UPPER(SUBSTR(M.NAME, INSTR(M.NAME, '.') + 1)) AS TABLE_NAME,\n"
      "         UPPER(P.NAME) AS COLUMN_NAME,\n"
      "         P.CID + 1 AS COLUMN_ID\n"
      "    FROM sqlite_master M, pragma_table_info(M.NAME) P\n"
      "   WHERE M.TYPE IN ('table', 'view') AND INSTR(M.NAME, '.') > 0";
  char* erro = nullptr;
  if (sqlite3_exec(session.handle(), kView, nullptr, nullptr, &erro) != SQLITE_OK) {
    const std::string texto = erro ? erro : "erro desconhecido";
    sqlite3_free(erro);
    throw std::runtime_error("Não foi possível criar o catálogo de colunas: " + texto);
  }
}

}  // namespace database
