#include <mutex>

#include "database/Database.h"
#include "database/routines/PkgNotaEntrada.h"
#include "database/routines/PkgPedido.h"
#include "database/routines/Routines.h"

namespace database {

void registerRoutines() {
  static std::once_flag once;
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
