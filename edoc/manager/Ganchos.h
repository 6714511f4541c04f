#pragma once
// Rules of the manager that later areas answer: the collection guides of a cattle purchase order,
// the closed slaughter calculation of an order and the return occurrence of a note. Until an area
// installs one, it answers False (the order has no guides, the calculation is open, the note has no
// occurrence).
#include <functional>

namespace edoc::manager {

class TF_eDoc;

struct Ganchos {
    // The order needs ICMS collection guides and has at least one (order, company).
    std::function<bool(double idOrdemCompraGado, double codigoEmpresa)> existeGuiaRecolhimento;
    // The slaughter date of the order is closed in the SIGSIF calculation.
    std::function<bool(double idOrdemCompraGado)> existeApuracaoFechadaCompraGado;
    // The note's sales order has a return occurrence (TF_eDoc.VerificaBO).
    std::function<bool(double idNotaFiscal)> VerificaBO;
    // The dialogs the manager opens modally and releases: the EPEC documents not yet authorised
    // (TF_eDocContingenciaEPEC) and the observations of the current document (TF_eDocObservacao).
    std::function<void(TF_eDoc&)> abreContingenciaEPEC;
    std::function<void(TF_eDoc&)> abreObservacoes;
};

Ganchos& ganchos();

}  // namespace edoc::manager
