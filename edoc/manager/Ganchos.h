#pragma once
// Rules and dialogs of the manager that its own flows answer. The area's entry (edoc::RegistraArea)
// installs every one of them; each comment says which flow does and what the manager does while
// none is installed (a test or a host that opens the form without the entry).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Wiring.h"

namespace db {
class Session;
}

namespace edoc::manager {

class TF_eDoc;

// The current user's document-printer preference (utiliza_impressao_edoc, IMPRESSORA).
struct PreferenciaImpressora {
    int utiliza_impressao_edoc = 0;
    std::string impressora;
};

struct Ganchos {
    // The order needs ICMS collection guides and has at least one (order, company). Installed by the
    // area's entry (tx2::existeGuiaRecolhimento); none: False, no guide refuses a cancellation.
    std::function<bool(double idOrdemCompraGado, double codigoEmpresa)> existeGuiaRecolhimento;
    // The slaughter date of the order is closed in the SIGSIF calculation. Installed by the print
    // flows (impressao::registraImpressao); none: False, the calculation counts as open.
    std::function<bool(double idOrdemCompraGado)> existeApuracaoFechadaCompraGado;
    // The note's sales order has a return occurrence (TF_eDoc.VerificaBO). Installed by the
    // cancellation (cancel::RegistraCancelamento); none: no note has one.
    std::function<bool(double idNotaFiscal)> VerificaBO;
    // The dialogs the manager opens modally and releases: the EPEC documents not yet authorised
    // (TF_eDocContingenciaEPEC) and the observations of the current document (TF_eDocObservacao).
    // Installed by dialogs::RegistraDialogos; none: the button raises that the dialog is not part of
    // this version.
    std::function<void(TF_eDoc&)> abreContingenciaEPEC;
    std::function<void(TF_eDoc&)> abreObservacoes;
    // The user's printer preference row; none when the user has none. Installed with the next one by
    // impressao::registraImpressao; none installed: no preference, the server's default printer.
    std::function<std::optional<PreferenciaImpressora>()> preferenciaImpressora;
    // The showing's printer step; none installed: the list shows the company's document-server
    // printers when the user's preference asks for them, else it stays hidden on the server's default.
    std::function<void(TF_eDoc&)> carregarPreferenciasImpressao;
    // The point-of-sale connection the coupon look-ups run on (installed by pos::RegistraPontoDeVenda);
    // none installed: "Data_Base", the same database.
    std::function<db::Session&()> sessaoPontoDeVenda;
    // Stores a note's emission mode and contingency reason before it is sent (installed by
    // nfe::RegistraNFe). None installed: the
    // store refuses, so a send never goes on with a mode the note does not carry.
    std::function<void(double idNota, int formaEmissao, const std::string& motivo)> setarFormaEmissaoNFe;
    // The MDF-e of a shipment's or trip's journey: shows the MDF-e tab when there are any (installed
    // by mdfe::RegistraMDFe). None installed: no MDF-e tab.
    std::function<void(TF_eDoc&, int sequencialRomaneio, int idCteViagem)> verificarMDFeViagem;
    // The cancellation dialog (TF_eDocCancelamento) for the selected documents: `imprime` 1 for a
    // cancellation of the printed form, else 0; `tipo` as validaReimpressao takes it. Its result
    // reaches the manager through TF_eDoc::dadosCancelamento. Installed by the dialogs' registration;
    // none installed: nothing is asked.
    std::function<void(TF_eDoc&, int imprime, const std::string& tipo)> abreCancelamento;

    // Each member by name, whether installed, and whether none installed is a behaviour of its own
    // (those whose default is said above).
    std::vector<ui::wiring::Hook> Membros() const;
};

Ganchos& ganchos();

}  // namespace edoc::manager
