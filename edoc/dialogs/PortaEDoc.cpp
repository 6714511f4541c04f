// The manager's port: TF_eDoc as its dialogs see it.
#include "edoc/dialogs/PortaGerenciador.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace edoc::dialogs {

namespace {

class PortaEDoc : public PortaGerenciador {
public:
    explicit PortaEDoc(manager::TF_eDoc& f) : f_(f) {}
    data::Query& Q_Observacoes() override { return f_.Q_Observacoes; }
    data::DataSource& DS_Observacoes() override { return f_.DS_Observacoes; }
    data::Query& selecionarNFe() override { return f_.selecionarNFe(); }
    // The CT-e marked on the CT-e page or on the trip page; none on the other pages.
    data::Query& selecionarCTe() override {
        shell::LimpaClausulaIn(1);
        ui::TabSheet* aba = f_.PageControl1->ActivePage();
        if (aba == f_.TabSheetCTe)
            f_.selecionarCTeAvulso();
        else if (aba == f_.TabSheetViagem)
            f_.selecionarCTeViagem();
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

private:
    manager::TF_eDoc& f_;
};

}  // namespace

std::unique_ptr<PortaGerenciador> portaDe(manager::TF_eDoc& f) { return std::make_unique<PortaEDoc>(f); }

}  // namespace edoc::dialogs
