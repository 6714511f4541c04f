/*
 * Fills the routine registry for the process and runs the SQL that makes triggers on one session.
 * The two jobs have different lifetimes: registerRoutines goes through the package functions under
 * a single once flag, while createTriggers works on the session it is given, so it has to be
 * called for each schema that needs the triggers. A new package gets its register function
 * declared in Routines.h and called from the list here.
 */
#include <sqlite3.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "database/Database.h"
#include "database/routines/PkgNotaEntrada.h"
#include "database/routines/PkgPedido.h"
#include "database/routines/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

// sqlite3_exec runs the statements in order and stops at the first that fails. Earlier ones stay
// in effect unless the caller has a transaction open to roll back.
void createTriggers(db::Session& session, const char* name, const char* sql) {
  char* erro = nullptr;
  if (sqlite3_exec(session.handle(), sql, nullptr, nullptr, &erro) != SQLITE_OK) {
    // SQLite allocated the message, so it is copied before being freed and the exception never
    // refers to released memory.
    const std::string texto = erro ? erro : "?";
    sqlite3_free(erro);
    throw std::runtime_error(std::string(name) + ": " + texto);
  }
}

}  // namespace database::routines

namespace database {

void registerRoutines() {
  static std::once_flag once;
  // Concurrent callers wait until the list is through. If a registration throws, the flag stays
  // unset and the next call starts again from the first entry.
  std::call_once(once, [] {
    routines::registerKorva();
    routines::registerPkgKorva();
    routines::registerPkgErro();
    routines::registerPkgRpl();
    routines::registerPkgInconsistenciaContabil();
    routines::registerPkgNotaEntrada();
    routines::registerPkgMde();
    routines::registerPkgPdv();
    routines::registerPkgTituloPagar();
    routines::registerPkgTabelaRateioItem();
    routines::registerPkgPedido();
    routines::registerPkgItemEntrada();
    routines::registerUnidadeCompra();
    routines::registerFuncoesNfe();
    routines::registerPkgNotaFiscal();
    routines::registerDocumentoTx2();
    routines::registerPkgAdiantamentoFornecedor();
    routines::registerItensNotaEntrada();
    routines::registerPkgTituloReceber();
    routines::registerPkgRemessa();
    routines::registerKorvaTextos();
    routines::registerPkgItemEntradaImpostos();
    routines::registerPkgContaContabil();
    routines::registerTitulosNota();
    routines::registerFuncoesImpressao();
    routines::registerPkgOrdemCompra();
    routines::registerPkgTituloPagarDetalhe();
    routines::registerPkgOcorrenciaPagar();
    routines::registerFechamentoNotaEntrada();
    routines::registerFilhosItemEntrada();
    routines::registerPkgCte();
    routines::registerDialogosDocumentos();
    routines::registerPkgSupplierPay();
    routines::registerEmpenhoSolicitacao();
    routines::registerPkgProduto();
    routines::registerFrota();
    routines::registerCancelamentos();
    routines::registerPkgItemPedidoLote();
    routines::registerPkgEntidade();
    routines::registerOrdensNotaEntrada();
    routines::registerPkgMdfe();
    routines::registerAlcadaOrdemCompra();
    routines::registerPkgNotaSaida();
  });
}

}  // namespace database
