// Occurrences of payable titles: which catalogue entries a user may apply, and what an entry that
// changes the title does to it when the occurrence is stored.
#include <stdexcept>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgOcorrenciaPagar() {
  auto& r = db::Routines::global();
  // 1 when the entry is open to everyone (no row of KORVA_FIN.OCORRENCIA_PAGAR_USUARIO names it) or
  // one of its rows names the session's user; else 0.
  r.addFunction("KORVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO", {db::in("P_ID_OCORRENCIA_PAGAR")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const auto restritas =
                      s.scalar("SELECT COUNT(*) FROM KORVA_FIN.OCORRENCIA_PAGAR_USUARIO WHERE ID_OCORRENCIA_PAGAR = :O", {{"O", a[0]}})
                          .asInt();
                  if (restritas == 0) return db::Value(std::int64_t(1));
                  const auto minhas = s.scalar(
                                           "SELECT COUNT(*) FROM KORVA_FIN.OCORRENCIA_PAGAR_USUARIO WHERE ID_OCORRENCIA_PAGAR = :O"
                                           " AND UPPER(TRIM(USUARIO)) = :U",
                                           {{"O", a[0]}, {"U", s.user()}})
                                          .asInt();
                  return db::Value(std::int64_t(minhas > 0 ? 1 : 0));
                });
}

// An occurrence whose entry changes the title (ATUALIZA_TITULO = 1) writes its complement into the
// title as it is stored: the entry's CAMPO_MODIFICACAO "U" sets NUMERO_TITULO, "R" NUMERO_TITULO_BANCO;
// other entries change nothing here.
void createOccurrenceTrigger(db::Session& session) {
  static const char* const kSql =
      "CREATE TRIGGER IF NOT EXISTS \"KORVA_FIN.TG_HISTORICO_OCORRENCIA_TITULO\"\n"
      " AFTER INSERT ON \"KORVA_FIN.HISTORICO_OCORRENCIA\"\n"
      " WHEN EXISTS (SELECT 1 FROM \"KORVA_FIN.OCORRENCIA_PAGAR\" O WHERE O.ID_OCORRENCIA_PAGAR = NEW.ID_OCORRENCIA_PAGAR\n"
      "              AND O.ATUALIZA_TITULO = 1 AND O.CAMPO_MODIFICACAO IN ('U', 'R'))\n"
      "BEGIN\n"
      " UPDATE \"KORVA_FIN.TITULO_PAGAR\"\n"
      "    SET NUMERO_TITULO = CASE WHEN (SELECT CAMPO_MODIFICACAO FROM \"KORVA_FIN.OCORRENCIA_PAGAR\"\n"
      "                                    WHERE ID_OCORRENCIA_PAGAR = NEW.ID_OCORRENCIA_PAGAR) = 'U'\n"
      "                               THEN NEW.COMPLEMENTO ELSE NUMERO_TITULO END,\n"
      "        NUMERO_TITULO_BANCO = CASE WHEN (SELECT CAMPO_MODIFICACAO FROM \"KORVA_FIN.OCORRENCIA_PAGAR\"\n"
      "                                          WHERE ID_OCORRENCIA_PAGAR = NEW.ID_OCORRENCIA_PAGAR) = 'R'\n"
      "                                     THEN NEW.COMPLEMENTO ELSE NUMERO_TITULO_BANCO END\n"
      "  WHERE SEQUENCIAL_TITULO_PAGAR = NEW.SEQUENCIAL_TITULO_PAGAR;\n"
      "END";
  createTriggers(session, "KORVA_FIN.TG_HISTORICO_OCORRENCIA_TITULO", kSql);
}

}  // namespace database::routines
