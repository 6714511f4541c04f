#pragma once
// The NF-e tab of the manager: what other flows bring to its send and resolve runs, the card
// checkout it talks to, the status reader every kind shares, and the one registration entry.
//
//   edoc::nfe::RegistraNFe();                       // from the area's registration
//   edoc::nfe::passosNFe().emailExpedicao = ...;    // a later flow hooks its step in
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::nfe {

// Steps around a send that other flows own. None installed: the step is skipped (it has nothing to do
// for the note), except the cancellation state, which refuses.
struct PassosNFe {
    // The billing-date rule of the shipment rows, before a send; aborts silently when it refuses.
    std::function<void(manager::TF_eDoc&)> validarDataFaturamentoRomaneio;
    // After a send from the shipment tab: the carrier e-mail and the expedition e-mail of the selection.
    std::function<void(manager::TF_eDoc&)> emailTransportadora;
    std::function<void(manager::TF_eDoc&)> emailExpedicao;
    // After a send: the typeable lines of the notes' bank slips.
    std::function<void(manager::TF_eDoc&)> linhasDigitaveisBoletos;
    // After a send: trip monitoring, meat traceability and the trip hand-over of the shipment.
    std::function<void(manager::TF_eDoc&)> monitoramentoViagem;
    std::function<void(manager::TF_eDoc&)> rastreabilidadeSafeTrace;
    std::function<void(manager::TF_eDoc&)> integracaoViagemRomaneio;
    // A reply that says the note is cancelled: the cancellation data of the note.
    std::function<void(manager::TF_eDoc&, double id_nota, const std::string& chave, const std::string& protocolo,
                       const std::string& data)>
        setarSituacaoNFeCancelada;
};
PassosNFe& passosNFe();

// The card checkout of sales orders, as the card-sale check uses it: each call answers "OK" or the
// failure's text and records what it learned in the order's card history.
class CheckoutCartao {
public:
    virtual ~CheckoutCartao() = default;
    virtual std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido, std::string& AJsonRetorno) = 0;
    virtual std::string CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) = 0;
};
using FabricaCheckoutCartao = std::function<std::unique_ptr<CheckoutCartao>()>;
// The checkout a run creates; none installed (or nullptr): the integration console's card checkout.
void instalaCheckoutCartao(FabricaCheckoutCartao fabrica);
std::unique_ptr<CheckoutCartao> criaCheckoutCartao();

// The document server's status reply, an INI-like text, read with the options of a document kind.
struct OpcoesStatus {
    // Characters skipped after "SCAN=" and after "NORMAL=" before the situations.
    std::size_t saltoScan = 4;
    std::size_t saltoNormal = 4;
    // The markers that end the environment, the mode, the SCAN situation and the authority's situation.
    std::string fimAmbiente = "MODOATUAL", fimModo = "SCAN=", fimScan = "NORMAL=", fimSefaz = "[Estatística]";
    // The marker the SCAN situation follows; empty: the one that ends the mode.
    std::string inicioScan;
    // Mode words (compared exactly) and the combo item each selects.
    std::vector<std::pair<std::string, int>> modos = {{"Normal", 0}, {"FSDA", 1}, {"FS", 1},
                                                       {"SVCAN", 2}, {"SVCRS", 2}, {"EPEC", 3}};
};
struct LeituraStatus {
    std::string ambiente, modo, scan, sefaz;
    int item = -1;  // the combo item of the mode; -1 for a word of no item
};
LeituraStatus lerStatus(const std::string& retorno, const OpcoesStatus& opcoes = {});

// Stores a note's emission mode and contingency reason (korva_nfe.pkg_nota_fiscal.setarformaemissao).
void setarFormaEmissao(double id_nota, int forma_emissao, const std::string& motivo);

// Installs the NF-e tab kind and the manager's hooks this tab answers.
void RegistraNFe();

}  // namespace edoc::nfe
