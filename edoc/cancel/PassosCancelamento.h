#pragma once
// Cancellation, undoing a trip CT-e's invoicing, e-mail resend, XML export, voiding and observations
// of the manager's bottom panel: the dialogs they open and the steps other document kinds bring,
// reached through one table of hooks, and the one registration entry.
//
//   edoc::cancel::RegistraCancelamento();                         // from the area's registration
//   edoc::cancel::passosCancelamento().dialogoCancelamento = ...; // the cancellation dialog
//
// A step of another kind that is not installed refuses with "<action> de <kind> não faz parte desta
// versão do módulo." instead of pretending the action ran.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/data/Query.h"
#include "platform/net/Url.h"

namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::cancel {

// The cancellation dialog of issued documents (TF_eDocCancelamento), as the manager drives it: the
// caller clears the justification memo and shows it modally; on "Confirmar" the dialog hands its
// data back through TF_eDoc::dadosCancelamento with the confirmation flag set, on "Sair" with it off.
class DialogoCancelamento {
public:
    virtual ~DialogoCancelamento() = default;
    // MemoJustificativaCancelamento emptied.
    virtual void limparJustificativa() = 0;
    virtual int ShowModal() = 0;
    // Several documents were read by the scanner (the selected note's reception and order count).
    virtual bool vVariosDocumentosComLeitor() const = 0;
    // What a printed note's cancellation reprints: 0 the whole note, 1 the form (the dialog's `imprime`).
    virtual void opcaoImpressao(int) {}
};
// Creates the dialog with the manager as owner; the manager releases it after the run.
using FabricaDialogoCancelamento = std::function<std::shared_ptr<DialogoCancelamento>(manager::TF_eDoc& dono)>;

struct PassosCancelamento {
    // The cancellation dialog. None installed: the cancel facade refuses before anything changes.
    FabricaDialogoCancelamento dialogoCancelamento;
    // The number-range voiding forms, shown modally and released: NF-e / NFS-e (kind 0 / 1) and CT-e.
    // None installed: the small forms of this folder.
    std::function<void(manager::TF_eDoc&, double tipo)> inutilizacaoEDoc;
    std::function<void(manager::TF_eDoc&)> inutilizacaoCTe;

    // MDF-e tab: selection and its checks, the cancellation run, reselection, XML export of one
    // manifest and the e-mail resend.
    std::function<data::Query&(manager::TF_eDoc&)> selecionarMDFe;
    std::function<void(manager::TF_eDoc&, data::DataSet&)> verificaSelecaoCancelamentoMDFe;
    std::function<void(manager::TF_eDoc&, data::Query&)> gerenciaCancelamentoMDFe;
    std::function<void(manager::TF_eDoc&, data::Query&)> reselecionarMDFe;
    std::function<void(manager::TF_eDoc&, data::DataSet&)> verificaSelecaoExportaXMLMDFe;
    std::function<void(manager::TF_eDoc&, const std::string& chave, const std::string& pasta)> exportarXmlMDFe;
    std::function<void(manager::TF_eDoc&, data::DataSet&)> verificaSelecaoReenviarEmailMDFe;
    std::function<void(manager::TF_eDoc&, data::Query&)> gerenciaReenvioEmailsMDFe;
    // NFS-e tab: the selection and its e-mail loop.
    std::function<data::Query&(manager::TF_eDoc&)> selecionarNFSe;
    std::function<void(manager::TF_eDoc&, data::Query&)> gerenciaReenvioemailsNFSe;
    // The CT-e e-mail request (key, addressee's name, number, addressee's entity).
    std::function<void(manager::TF_eDoc&, const std::string& chave, const std::string& nome, const std::string& numero,
                       double id_entidade)>
        enviarEmailCTe;
    // After cancelling notes: the trip monitoring of their loads.
    std::function<void(manager::TF_eDoc&)> cancelarMonitoramentoRomaneios;
    // A company without NF-e (utiliza_nfe 0) cancels its printed notes in the database.
    std::function<void(manager::TF_eDoc&, double id_nota_fiscal)> cancelarNotaImpressa;
    // The bank slips of the selected notes e-mailed again (opReenviar).
    std::function<void(manager::TF_eDoc&, data::Query& notas)> reenviarEmailBoletos;
    // The MDF-e that blocks a note's or a CT-e's cancellation: its state description; none blocks.
    std::function<std::optional<std::string>(double id_nota_fiscal)> mdfeBloqueiaNFe;
    std::function<std::optional<std::string>(double id_cte)> mdfeBloqueiaCTe;
};
PassosCancelamento& passosCancelamento();

// What the cancellation dialog handed back (TF_eDoc::dadosCancelamento), one copy per process: the
// justification of the server requests, the reason, reprint choice, product reception and destination
// order of the database cancellation, and whether the dialog was confirmed (nothing is cancelled
// otherwise). The cancel facade resets the justification and the flag before each run.
struct DadosCancelamento {
    std::string justificativa, motivo;
    int reimprime = 0;
    int id_recepcao_produto = 0;
    int sequencial_pedido_destino = 0;
    bool cancelamento_nota = false;
};
DadosCancelamento& dadosCancelamento();

// The body of an e-mail request to the document server: one name=value line per field with a value
// (each value folded to one line, so a stored text never adds a field), in the order given, joined by
// CR LF and URL-encoded as one text. The NF-e, CT-e, NFS-e, MDF-e and coupon e-mails share it.
std::string corpoRequisicaoEmail(const net::FormFields& campos);

// Installs what this folder answers for the other flows: the cancelled state of an NF-e a consult
// finds cancelled and the return-occurrence rule of the selection checks. (The manager's buttons are
// wired by TF_eDoc::LigaEventosCancelamento as each form is built.)
void RegistraCancelamento();

}  // namespace edoc::cancel
