// Routines of KORVA_NFE.PKG_NOTA_FISCAL that the document manager's queries call.
#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
// The state routines of the send: each records its call in KORVA_NFE.CHAMADA_PKG_NOTA_FISCAL and
// raises the message of a matching KORVA_NFE.FALHA_PKG_NOTA_FISCAL row (a test asks for a failure so).
void registraChamada(db::Session& s, const char* rotina, const db::Value& nota, const db::Value& forma = db::Value(),
                     const db::Value& justificativa = db::Value()) {
  const db::Value falha = s.scalar(
      "SELECT MAX(MENSAGEM) FROM KORVA_NFE.FALHA_PKG_NOTA_FISCAL WHERE ROTINA = :R"
      " AND (ID_NOTA_FISCAL IS NULL OR ID_NOTA_FISCAL = :N)",
      {{"R", std::string(rotina)}, {"N", nota}});
  if (!falha.isNull()) throw db::Error(20001, "ORA-20001: " + falha.asString());
  s.execute("INSERT INTO KORVA_NFE.CHAMADA_PKG_NOTA_FISCAL (ID_NOTA_FISCAL, ROTINA, FORMA_EMISSAO, JUSTIFICATIVA, DATA)"
            " VALUES (:N, :R, :F, :J, SYSDATE)",
            {{"N", nota}, {"R", std::string(rotina)}, {"F", forma}, {"J", justificativa}});
}
}  // namespace

void registerPkgNotaFiscal() {
  auto& r = db::Routines::global();
  // The digitable line of the bank slip printed with the note. The stand-in issues no slip with a
  // note, so every note answers NULL; the manager shows the column empty.
  r.addFunction("KORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA", {db::in("P_SEQUENCIAL_NOTA")},
                [](db::Session&, std::vector<db::Value>&) { return db::Value(); });
  // The denial of a note: state G (the package also reverses the note's stock and titles, which the
  // stand-in does not keep).
  r.addProcedure("KORVA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE", {db::in("P_ID_NOTA_FISCAL")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   registraChamada(s, "denegar_nfe_facade", a[0]);
                   s.execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'G' WHERE ID_NOTA_FISCAL = :N", {{"N", a[0]}});
                   return db::Value();
                 });
  // The carrier rule of a note in processing; the stand-in only records the check.
  r.addProcedure("KORVA_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA", {db::in("P_ID_NOTA_FISCAL")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   registraChamada(s, "validaregratransportadora", a[0]);
                   return db::Value();
                 });
  // The emission mode and contingency reason of a note.
  r.addProcedure("KORVA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO",
                 {db::in("P_ID_NOTA"), db::in("P_FORMA_EMISSAO"), db::in("P_JUSTIFICATIVA")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   registraChamada(s, "setarformaemissao", a[0], a[1], a[2]);
                   s.execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :F, MOTIVO_CONTINGENCIA = :J"
                             " WHERE ID_NOTA_FISCAL = :N",
                             {{"F", a[1]}, {"J", a[2]}, {"N", a[0]}});
                   return db::Value();
                 });
}

}  // namespace database::routines
