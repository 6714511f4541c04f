#pragma once
// Rules of the manager that later areas answer: the collection guides of a cattle purchase order,
// the closed slaughter calculation of an order and the return occurrence of a note. Until an area
// installs one, it answers False (the order has no guides, the calculation is open, the note has no
// occurrence).
#include <functional>
#include <optional>
#include <string>

namespace edoc::manager {

class TF_eDoc;

// The current user's document-printer preference (utiliza_impressao_edoc, IMPRESSORA).
struct PreferenciaImpressora {
    int utiliza_impressao_edoc = 0;
    std::string impressora;
};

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
    // The user's printer preference row; none when the user has none.
    std::function<std::optional<PreferenciaImpressora>()> preferenciaImpressora;
};

Ganchos& ganchos();

}  // namespace edoc::manager
