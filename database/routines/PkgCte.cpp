// KORVA_FIS.PKG_CTE: the CT-e work the document manager asks of the database.
// GERAR_NOTA_ENTRADA_CARTA_FRETE generates the entry note of a CT-e's freight letter. The stand-in
// keeps no purchase side: it records the call (the CT-e and the time) and commits, as the package
// does; a CT-e that does not exist is refused.
// DESCRICAO_SITUACAO and DESCRICAO_FORMA_EMISSAO give the texts the CT-e and trip grids show.
// CANCELAR_CTE undoes what a denied or cancelled CT-e had moved; the stand-in keeps none of it and
// records the call (CT-e, date and state) in KORVA_FIS.CHAMADA_PKG_CTE.
#include <map>

#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
std::string situacaoCTe(const std::string& code) {
  static const std::map<std::string, std::string> texts = {
      {"D", "DIGITAÇÃO"}, {"P", "EM PROCESSAMENTO"}, {"A", "AUTORIZADO"}, {"G", "DENEGADO"}, {"C", "CANCELADO"}};
  auto it = texts.find(code);
  return it == texts.end() ? code : it->second;
}

std::string formaEmissaoCTe(std::int64_t form) {
  switch (form) {
    case 4: return "CONTINGÊNCIA EPEC";
    case 5: return "CONTINGÊNCIA FS-DA";
    case 7: return "CONTINGÊNCIA SVC-RS";
    case 8: return "CONTINGÊNCIA SVC-SP";
    default: return "NORMAL";
  }
}
}  // namespace

void registerPkgCte() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO", {db::in("P_SITUACAO")},
                [](db::Session&, std::vector<db::Value>& a) {
                  return a[0].isNull() ? db::Value() : db::Value(situacaoCTe(a[0].asString()));
                });
  r.addFunction("KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO", {db::in("P_FORMA_EMISSAO")},
                [](db::Session&, std::vector<db::Value>& a) {
                  return db::Value(formaEmissaoCTe(a[0].isNull() ? 1 : a[0].asInt()));
                });
  r.addProcedure("KORVA_FIS.PKG_CTE.CANCELAR_CTE", {db::in("P_ID_CTE"), db::in("P_DATA"), db::in("P_SITUACAO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   s.execute("INSERT INTO KORVA_FIS.CHAMADA_PKG_CTE (ROTINA, ID_CTE, DATA, SITUACAO)"
                             " VALUES ('cancelar_cte', :C, :D, :S)",
                             {{"C", a[0]}, {"D", a[1]}, {"S", a[2]}});
                   return db::Value();
                 });
  r.addProcedure("KORVA_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE", {db::in("P_ID_CTE")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   if (a[0].isNull() ||
                       s.scalar("SELECT COUNT(*) FROM KORVA_FIS.CTE WHERE ID_CTE = :C", {{"C", a[0]}}).asInt() == 0)
                     throw db::Error(20001, "ORA-20001: CT-e " + (a[0].isNull() ? std::string() : a[0].asString()) +
                                                " não encontrado para gerar a nota de entrada da carta frete");
                   s.execute("INSERT INTO KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE (ID_CTE, DATA_GERACAO)"
                             " VALUES (:C, SYSDATE)",
                             {{"C", a[0]}});
                   if (s.inTransaction()) s.commit();
                   return db::Value();
                 });
}

}  // namespace database::routines
