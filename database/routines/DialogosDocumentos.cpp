// Routines the document manager's dialogs call: the regeneration of an NF-e from its origin document
// (the EPEC batch), the titles of an IVA retention receipt and the amount in Spanish words (the
// invoice layouts). The stand-in generates no NF-e data: it records each regeneration in
// KORVA_NFE.REGERACAO_NFE, in call order, and refuses a note without an origin document.
#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"
#include "platform/print/ExtensoEspanhol.h"
#include "platform/print/ExtensoIngles.h"

namespace database::routines {

namespace {

void registra(db::Session& s, const char* rotina, const std::vector<db::Value>& a) {
  s.execute("INSERT INTO KORVA_NFE.REGERACAO_NFE (ORDEM, ROTINA, CHAVE, ORIGEM, MODO)"
            " SELECT NVL(MAX(ORDEM), 0) + 1, :R, :C, :O, :M FROM KORVA_NFE.REGERACAO_NFE",
            {{"R", std::string(rotina)}, {"C", a[0]}, {"O", a[1]}, {"M", a[2]}});
}

}  // namespace

void registerDialogosDocumentos() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE", {db::in("P_SEQUENCIAL_NOTA"), db::in("P_ORIGEM"), db::in("P_MODO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   if (a[0].isNull() || a[1].isNull())
                     throw db::Error(20001, "ORA-20001: NF-e sem documento de origem para regerar");
                   registra(s, "GERAR_NFE", a);
                   return db::Value();
                 });
  r.addProcedure("KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE", {db::in("P_ITEM"), db::in("P_ORIGEM"), db::in("P_MODO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   registra(s, "GERAR_ITEM_NFE", a);
                   return db::Value();
                 });
  // The receipt's titles in number order, joined by ", "; NULL without any.
  r.addFunction("KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE",
                {db::in("P_ID_RELACIONAMENTO_RETENCAO_IVA")}, [](db::Session& s, std::vector<db::Value>& a) {
                  const db::ResultSet rs = s.query(
                      "SELECT NUMERO_TITULO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA_TITULO"
                      " WHERE ID_RELACIONAMENTO_RETENCAO_IVA = :I ORDER BY NUMERO_TITULO",
                      {{"I", a[0]}});
                  std::string t;
                  for (std::size_t i = 0; i < rs.rows.size(); ++i) {
                    if (rs.at(i, "NUMERO_TITULO").isNull()) continue;
                    t += (t.empty() ? "" : ", ") + rs.at(i, "NUMERO_TITULO").asString();
                  }
                  return t.empty() ? db::Value() : db::Value::textOf(t.data(), t.size());
                });
  // The amount in lower-case Spanish words ("mil doscientos con 50/100"); NULL for NULL. The index
  // (the currency) does not change the words: the layouts print its symbol beside them.
  r.addFunction("KORVA.EXTENSO_ESPANHOL", {db::in("P_VALOR"), db::in("P_CODIGO_INDICE")},
                [](db::Session&, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  print::AmountInWordsSpanish e;
                  e.Value = a[0].asDouble();
                  const std::string t = e.Text();
                  return db::Value::textOf(t.data(), t.size());
                });
  // The same in English words ("one thousand two hundred and 50/100").
  r.addFunction("KORVA.EXTENSO_INGLES", {db::in("P_VALOR"), db::in("P_CODIGO_INDICE")},
                [](db::Session&, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  print::AmountInWordsEnglish e;
                  e.Value = a[0].asDouble();
                  const std::string t = e.Text();
                  return db::Value::textOf(t.data(), t.size());
                });
}

}  // namespace database::routines
