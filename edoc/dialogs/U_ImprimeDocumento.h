#pragma once
// TF_ImprimeDocumento ("Impressão de Documentos"): document models kept in KORVA.MODELO_DOCUMENTO —
// a report template (TIPO 'R') printed through the report engine, or an office file filled in the
// word processor or the office suite. The user picks a model among those of the document groups that
// list them, fills in its parameters (entry controls made at run time from
// KORVA.MODELO_DOCUMENTO_PARAMETRO) and previews or prints it; VisualizaDocumentoSemTela and
// ImprimeDocumentoSemTela do the same for a caller, with the values of its parameter list.
//
// Each run makes, per data command N of the model, the query "RBqry_" + N, its data source
// "RBds_" + N and, for a report model, the pipeline "RBpp_" + N the template reads; they are
// discarded after the run. A list parameter's lines are staged in KORVA.CLAUSULA_IN under its ORDEM.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/print/Pipelines.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/Report.h"
#include "platform/print/TemplateStorage.h"
#include "platform/sys/Automation.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Print_Form5.h"

namespace edoc::dialogs {

// The run-time query of a data command ("RBqry_" + N) and its data source ("RBds_" + N), as
// components of the form so that they are found by name.
class TRBQuery : public ui::Component {
public:
    explicit TRBQuery(ui::Component* owner) : ui::Component(owner) {}
    std::string ClassName() const override { return "TQuery"; }
    data::Query Q{"", "DATA_BASE"};
};
class TRBDataSource : public ui::Component {
public:
    explicit TRBDataSource(ui::Component* owner) : ui::Component(owner) {}
    std::string ClassName() const override { return "TDataSource"; }
    data::DataSource DS;
};

// How long a print waits for the printer's queue to empty before it reports and goes on.
constexpr std::int64_t kEsperaFilaImpressaoMs = 120000;

class TF_ImprimeDocumento : public shell::forms::TF_Print_Form5 {
public:
    explicit TF_ImprimeDocumento(ui::Component* owner);
    ~TF_ImprimeDocumento() override;

    void FormCreate(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);

    // Choosing a model.
    void btnDocumentoClick(ui::Component* sender);
    void edtDocumentoExit(ui::Component* sender);
    void edtDocumentoKeyDown(ui::Component* sender, int& key, unsigned shift);
    void edtDocumentoChange(ui::Component* sender);
    void edtDocumentoEnter(ui::Component* sender);
    void gbParametrosEnter(ui::Component* sender);
    void B_VisualizaClick(ui::Component* Sender);

    // The parameter controls.
    void LimpaParametros();
    void CriaParametros(double idModelo);
    std::string ComandoPesquisaParametro(const std::string& parametro);
    void ParametroKeyDown(ui::Component* sender, int& key, unsigned shift);
    void ParametroExit(ui::Component* sender);
    void ListaParametroKeyDown(ui::Component* sender, int& key, unsigned shift);
    void PesquisaDescricaoClick(ui::Component* sender);
    void PesquisaListaClick(ui::Component* sender);

    // The data components of a run ('R' report, 'D' office document).
    void DescartaFonteDados(double idModelo);
    void CriaFonteDados(char tipo, double idModelo);
    void AtribuiParametros(char tipo, double idModelo);

    // Report models.
    void NovoRelatorio();
    void VisualizaRelatorio(double idModelo);
    void ImprimeRelatorio(double idModelo);

    // For callers, without showing the form (the form must be the global F_ImprimeDocumento).
    void VisualizaDocumentoSemTela(double ID, const data::Params& Params, ui::Component* Sender);
    void ImprimeDocumentoSemTela(double ID, const data::Params& Params, ui::Component* Sender);

    ui::Label* lblTitDocumento;
    ui::Edit* edtDocumento;
    ui::SpeedButton* btnDocumento;
    ui::Label* lblDocumento;
    ui::GroupBox* gbParametros;

    data::Query qryParametros{"qryParametros"};
    data::Query Q_Reports{"Q_Reports"};
    data::DataSource ppDS_Reports{"ppDS_Reports", &Q_Reports};
    print::TemplateDatabase pp_Reports;  // the template pipeline ("_Reports")

    std::string NovoDocumento, AntigoDocumento;
    std::string DiretorioTemp;
    std::unique_ptr<print::Report> CurrentReport;
    print::TemplateHeader Cabecalho;
    print::Pipelines Pipelines;  // the "RBpp_" pipelines of the run, by name

    // -- office documents --
    std::string DetectaSoftware();
    void VisualizaDocumentoOffice(ui::Component* Sender, double idModelo);
    void ImprimeDocumentoOffice(ui::Component* Sender, double idModelo);
    void IniciaWord();
    void IniciaOpenOffice();
    void PreparaDocumentoWord(ui::Component* Sender, double idModelo);
    void PreparaDocumentoOpenOffice(ui::Component* Sender, double idModelo);
    void PreencheDocumentos(const std::string& caminho, const std::string& software, ui::Component* Sender,
                            double idModelo);
    void AbreDocumentoWord(const std::string& caminho, int documento);
    void AbreDocumentoOpenOffice(const std::string& caminho, int documento);
    void ImprimeDocumentoWord(ui::Component* Sender, double idModelo);
    void ImprimeDocumentoOpenOffice(ui::Component* Sender, double idModelo);
    int QuantidadeTrabalhosImpressao();
    void FechaDocumentos();
    // Waits while the current printer's queue holds jobs; false (after a warning) when the limit
    // passed first.
    bool AguardaFilaImpressao();

    std::shared_ptr<sys::AutomationObject> MSWord, DocsWord;
    std::vector<std::shared_ptr<sys::AutomationObject>> DocWord;
    std::shared_ptr<sys::AutomationObject> OpenOffice, OpenDesktop;
    std::vector<std::shared_ptr<sys::AutomationObject>> DocOpenOffice;
    ui::Component* SenderOffice = nullptr;  // the button of the running office run
    std::string ImpressoraAtual;             // the printer a print goes to
    // The number of jobs in the queue of a printer; none here by default (the stand-in prints at once).
    std::function<int(const std::string& impressora)> TrabalhosNaFila;

private:
    double CodigoModelo() const;
    void Executa(ui::Component* Sender, bool visualiza);
    void SemTela(double ID, const data::Params& Params, ui::Component* Sender, bool visualiza);
    // Binds a look-up command's ":" parameters to the entry controls of the same names.
    void VinculaPesquisa(data::Query& q);
    void EncaminhaF3(ui::Component* sender, int& key);
    data::Variant AbrePesquisa(const std::string& comando, int campoPadrao, int operadorPadrao);
    // Stages every list memo's lines under its tag in KORVA.CLAUSULA_IN.
    void EncenaListas();
    // The model's file in a folder of its own for this run; only the file name of NOME_ARQUIVO counts.
    std::string GravaModelo();
    bool PreparaWord(ui::Component* Sender, double idModelo);
    bool PreparaOpenOffice(ui::Component* Sender, double idModelo);
    std::string PastaDaExecucao();
    std::string pastaExecucao_;
};

extern TF_ImprimeDocumento* F_ImprimeDocumento;

// Installs the document-model print where the manager's shipment steps look for it, and the office
// programs' automation classes.
void RegistraModelosDocumento();

}  // namespace edoc::dialogs
