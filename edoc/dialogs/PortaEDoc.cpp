// The manager's port: TF_eDoc as its dialogs see it.
#include "edoc/dialogs/PortaGerenciador.h"

#include <stdexcept>

#include "edoc/manager/U_eDoc.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace edoc::dialogs {

namespace {

// Forwards to a running manager that it neither owns nor copies, so dialogs act on the manager's
// own queries and controls. The manager must outlive the port.
class PortaEDoc : public PortaGerenciador {
public:
    explicit PortaEDoc(manager::TF_eDoc& f) : f_(f) {}
    data::Query& Q_Observacoes() override { return f_.Q_Observacoes; }
    data::DataSource& DS_Observacoes() override { return f_.DS_Observacoes; }
    data::Query& selecionarNFe() override { return f_.selecionarNFe(); }
    // The CT-e marked on the CT-e page or on the trip page; none on the other pages.
    data::Query& selecionarCTe() override {
        // Emptied before the page is examined, so that a page without CT-e leaves no marks from an
        // earlier selection under key 1.
        shell::LimpaClausulaIn(1);
        ui::TabSheet* aba = f_.PageControl1->ActivePage();
        if (aba == f_.TabSheetCTe)
            f_.selecionarCTeAvulso();
        else if (aba == f_.TabSheetViagem)
            f_.selecionarCTeViagem();
        // Closing first forces a fresh read of the marks just staged; an already open query would
        // keep its former rows. The caller receives it open and on its first row, or empty.
        f_.Q_CTeSelecionado.Close();
        f_.Q_CTeSelecionado.Open();
        f_.Q_CTeSelecionado.First();
        return f_.Q_CTeSelecionado;
    }
    data::Query& Q_NFeSelecionada() override { return f_.Q_NFeSelecionada; }
    ui::RichLog& RichProgresso() override { return *f_.RichProgresso; }
    void resolverNFeFacade(data::Query& Q_Notas) override {
        f_.resolverNFeFacade(Q_Notas);
    }
    // -- cancellation --
    data::Query& Q_ParametrosVendas() override { return f_.Q_ParametrosVendas; }
    // The page pointer is tested first because it may be null, which counts as not visible.
    bool RomaneioVisivel() override { return f_.TabSheetRomaneio && f_.TabSheetRomaneio->TabVisible; }
    void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                           int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota) override {
        f_.dadosCancelamento(justificativa, motivo, reimprime, id_recepcao_produto, sequencial_pedido_destino,
                             cancelamento_nota);
    }
    // -- CT-e document prints --
    void imprimeCartaFrete(bool p_imprimir) override { f_.imprimeCartaFrete(p_imprimir); }
    void previewAbastecimentoViagem(bool p_imprimir) override { f_.previewAbastecimentoViagem(p_imprimir); }

private:
    manager::TF_eDoc& f_;
};

}  // namespace

// A port without the cancellation members refuses them.
data::Query& PortaGerenciador::Q_ParametrosVendas() {
    // Throwing in the base class lets a port without cancellation leave this member out and still
    // be instantiated.
    throw std::logic_error("O cancelamento não faz parte desta versão do módulo.");
}
// Answers false instead of throwing, so a dialog can ask about the page on a port that has none.
bool PortaGerenciador::RomaneioVisivel() { return false; }
void PortaGerenciador::dadosCancelamento(const std::string&, const std::string&, int, int, int, bool) {
    throw std::logic_error("O cancelamento não faz parte desta versão do módulo.");
}

// The caller owns the port and must release it before the manager goes away.
std::unique_ptr<PortaGerenciador> portaDe(manager::TF_eDoc& f) { return std::make_unique<PortaEDoc>(f); }

}  // namespace edoc::dialogs
