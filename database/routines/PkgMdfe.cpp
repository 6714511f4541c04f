// KORVA_FIS.PKG_MDFE: the texts the MDF-e grids show for a manifest's state, emission mode and kind of
// issuer. An unknown state letter comes back as it is, a null one as null.
#include <map>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

std::string situacaoMDFe(const std::string& code) {
  static const std::map<std::string, std::string> texts = {
      {"D", "DIGITAÇÃO"}, {"P", "EM PROCESSAMENTO"}, {"A", "AUTORIZADA"}, {"G", "DENEGADA"},
      {"C", "CANCELADA"}, {"E", "ENCERRADA"}};
  auto it = texts.find(code);
  return it == texts.end() ? code : it->second;
}

std::string tipoEmitenteMDFe(std::int64_t tipo) {
  switch (tipo) {
    case 1: return "PRESTADOR DE SERVIÇO DE TRANSPORTE";
    case 2: return "TRANSPORTADOR DE CARGA PRÓPRIA";
    case 3: return "PRESTADOR DE SERVIÇO DE TRANSPORTE QUE EMITIRÁ CT-E GLOBALIZADO";
    default: return "";
  }
}

}  // namespace

void registerPkgMdfe() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO", {db::in("P_SITUACAO")},
                [](db::Session&, std::vector<db::Value>& a) {
                  return a[0].isNull() ? db::Value() : db::Value(situacaoMDFe(a[0].asString()));
                });
  // 2 is the MDF-e's contingency; anything else (null included) was emitted normally.
  r.addFunction("KORVA_FIS.PKG_MDFE.MODO", {db::in("P_FORMA_EMISSAO")}, [](db::Session&, std::vector<db::Value>& a) {
    return db::Value(!a[0].isNull() && a[0].asInt() == 2 ? "CONTINGÊNCIA" : "NORMAL");
  });
  r.addFunction("KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE", {db::in("P_TIPO_EMITENTE")},
                [](db::Session&, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  const std::string t = tipoEmitenteMDFe(a[0].asInt());
                  return t.empty() ? db::Value() : db::Value(t);
                });
}

}  // namespace database::routines
