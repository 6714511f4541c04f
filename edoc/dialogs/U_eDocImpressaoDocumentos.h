#pragma once
// TF_eDocImpressaoDocumentos ("Impressão de Documentos"): the documents of the CT-e selected in the
// manager (their ids staged under KORVA.CLAUSULA_IN key 16) — the service contract and the carrier's
// declaration, which are document models filled per CT-e (the CT-e staged alone under key 17), and the
// manager's freight letters and trip-fuelling sheet. Only the kinds present can be ticked; a CT-e in
// normal emission that is not authorised stops the run.
#include <memory>
#include <string>
#include <vector>

#include "edoc/dialogs/PortaGerenciador.h"
#include "edoc/dialogs/U_ImprimeDocumento.h"
#include "platform/data/Query.h"
#include "platform/print/Pipelines.h"
#include "platform/print/Report.h"
#include "platform/sys/Automation.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Print_Form5.h"

namespace edoc::dialogs {

class TF_eDocImpressaoDocumentos : public shell::forms::TF_Print_Form5 {
public:
    TF_eDocImpressaoDocumentos(ui::Component* owner, PortaGerenciador& gerenciador);
    ~TF_eDocImpressaoDocumentos() override;

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void B_VisualizaClick(ui::Component* Sender);

    std::string DetectaSoftware();
    void IniciaWord();
    void IniciaOpenOffice();
    void FechaDocumentos();
    void CriaFonteDados(char tipo, double idModelo);
    void DescartaFonteDados(double idModelo);
    // After a scroll of a top-level query: its detail queries follow the master's row.
    void AtualizaDetalhes(data::DataSet& ds);
    void VisualizaDocumentoOffice(ui::Component* Sender, double idModelo);
    void ImprimeDocumentoOffice(ui::Component* Sender, double idModelo);
    void VisualizaRelatorio(double idModelo);
    void ImprimeRelatorio(double idModelo);

    ui::CheckBox *chkContrato, *chkDeclaracao, *chkCartaFrete, *chkAbastecimento;
    data::Query ppQ_Reports{"ppQ_Reports"};

    std::string DiretorioTemp;
    std::string Software = "NENHUM";
    int cont = 0;
    std::shared_ptr<sys::AutomationObject> MSWord, DocsWord;
    std::vector<std::shared_ptr<sys::AutomationObject>> DocWord;
    std::shared_ptr<sys::AutomationObject> OpenOffice, OpenDesktop;
    std::vector<std::shared_ptr<sys::AutomationObject>> DocOpenOffice;
    std::unique_ptr<print::Report> CurrentReport;
    print::Pipelines Pipelines;

private:
    // The current row's model file in a folder of its own; its path.
    std::string GravaModelo();
    bool Prepara(ui::Component* Sender, double idModelo);
    void PreencheDocumentos(const std::string& caminho, ui::Component* Sender, double idModelo);
    void Relatorio(double idModelo, bool visualiza);
    PortaGerenciador& gerenciador_;
    ui::Component* sender_ = nullptr;
};

extern TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos;

}  // namespace edoc::dialogs
