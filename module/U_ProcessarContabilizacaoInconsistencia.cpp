/*
 * Lists accounting inconsistencies in a grid and prints them as a report. One query feeds both,
 * the grid through DS_Inconsistencia and the report through fonte_. The constructor lays out the
 * grid and the report bands; FormCreate later prepares the company and period texts, which
 * RelatorioBeforePrint copies into the page header's labels.
 */
#include "module/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/data/FormatSettings.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "shell/U_KORVA_Consultas.h"

namespace module {

// The constructor does not set this: TF_Erro assigns it after creating the form and clears it just
// before freeing.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

// Members are initialised in declaration order, so Q_Inconsistencia must stay declared before
// DS_Inconsistencia and fonte_, which both take it at construction.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner)
    : TF_Single_Form5(owner, "TF_ProcessarContabilizacaoInconsistencia"),
      Q_Inconsistencia("Q_Inconsistencia"),
      DS_Inconsistencia("DS_Inconsistencia", &Q_Inconsistencia),
      fonte_(Q_Inconsistencia) {
    SetName("F_ProcessarContabilizacaoInconsistencia");
    SetCaption("Inconsistências Contábeis");
    Width = 885;
    Height = 560;
    // DESCRICAO holds the first 250 characters for the grid, while the report's memo reads the
    // whole DESCRICAO_ERRO.
    Q_Inconsistencia.SQL().Add(
        "SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I "
        "ORDER BY I.DATA, I.ESPECIE");

    B_Imprime = shell::forms::BotaoBarra(this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Imprime->OnClick = [this](ui::Component* s) { B_ImprimeClick(s); };

    cxGrid1DBTableView1 = ui::make<ui::DBGrid>(this, "cxGrid1DBTableView1", this);
    cxGrid1DBTableView1->SetDataSource(&DS_Inconsistencia);
    struct Coluna {
        const char* caption;
        const char* campo;
    };
    // The field names must match the query's columns; renaming one there means changing it here
    // and in the report's detail band.
    for (const Coluna& c : {Coluna{"Empresa", "CODIGO_EMPRESA"}, Coluna{"Data", "DATA"}, Coluna{"Chave", "CHAVE"},
                            Coluna{"Espécie", "ESPECIE"}, Coluna{"Documento", "DOCUMENTO"},
                            Coluna{"Descrição", "DESCRICAO"}}) {
        ui::GridColumn col;
        col.Caption = c.caption;
        col.FieldName = c.campo;
        cxGrid1DBTableView1->Columns.push_back(col);
    }
    cxGrid1DBTableView1->Footer.push_back({"CODIGO_EMPRESA", ui::SummaryKind::Count, "Total: 0"});

    montaRelatorio();

    // The base form's handler is captured and run first, as assigning OnCreate alone would drop
    // its work. OnShow is chained the same way below.
    auto herdado = OnCreate;
    OnCreate = [this, herdado](ui::Component* s) {
        if (herdado) herdado(s);
        FormCreate(s);
    };
    auto aoMostrar = OnShow;
    OnShow = [this, aoMostrar](ui::Component* s) {
        if (aoMostrar) aoMostrar(s);
        FormShow(s);
    };
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
    using print::Band;
    using print::BandKind;
    using print::Element;
    Relatorio.name = "Relatorio";
    Relatorio.title = "Relação Inconsistências Contabilização";
    Relatorio.page = print::PageSetup::A4(print::Orientation::Portrait);
    Relatorio.data = &fonte_;

    Band& cab = Relatorio.AddBand(BandKind::PageHeader, 96, "Cabecalho");
    cab.Add(Element::Label("Relação Inconsistências Contabilização", 0, 0, 718, 22).Named("QRLabelTitulo").Bold());
    cab.Add(Element::Label("Empresa:", 0, 28, 60));
    cab.Add(Element::Label("", 62, 28, 400).Named("QRLabelEmpresa"));
    cab.Add(Element::Label("Período:", 470, 28, 60));
    cab.Add(Element::Label("", 532, 28, 186).Named("QRLabelPeriodo"));
    // Each title starts where the previous one ends: 0, 60, 140, 230, 558 and 628, the last ending
    // at 718, the width of the report title.
    double x = 0;
    for (auto [titulo, largura] : {std::pair{"Empresa", 60.0}, {"Espécie", 80.0}, {"Documento", 90.0},
                                   {"Descrição", 328.0}, {"Data", 70.0}, {"Chave", 90.0}}) {
        cab.Add(Element::Label(titulo, x, 72, largura).Bold());
        x += largura;
    }

    // These positions are written out by hand and have to equal the running sums of the header
    // titles; a new width there shifts every later element here.
    Band& det = Relatorio.AddBand(BandKind::Detail, 18, "Detalhe");
    det.Add(Element::DataText("CODIGO_EMPRESA", 0, 0, 60));
    det.Add(Element::DataText("ESPECIE", 60, 0, 80));
    det.Add(Element::DataText("DOCUMENTO", 140, 0, 90));
    det.Add(Element::Memo("DESCRICAO_ERRO", 230, 0, 328));
    det.Add(Element::DataText("DATA", 558, 0, 70, "dd/mm/yyyy"));
    det.Add(Element::DataText("CHAVE", 628, 0, 90));

    Band& rod = Relatorio.AddBand(BandKind::PageFooter, 24, "Rodape");
    rod.Add(Element::Label("Zarvento - Sistema de Gestão", 0, 4, 300));
    rod.Add(Element::System(print::SystemVariable::Date, "Emissão: ", 320, 4, 200));
    rod.Add(Element::System(print::SystemVariable::PageNumber, "Pag.: ", 600, 4, 118));

    Relatorio.beforePrint = [this](print::Report& r) { RelatorioBeforePrint(r); };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::Component*) {
    // Read once at creation, so a later change of company does not reach this form's report.
    sEmpresaContabil = shell::NomeEmpresa(shell::EmpresaAtual().AsFloat());
    // The server clock is read for each half, as the original did.
    auto dia = [] { return data::FormatDateTime(data::AppFormatSettings().ShortDateFormat, {shell::DataHoraServidor()}); };
    const std::string inicio = dia();
    // Both halves show the same day unless midnight passes between the two clock reads.
    sPeriodoContabil = inicio + " a " + dia();
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(ui::Component*) {}

// Find uses the names given through Named in montaRelatorio, so a label renamed there must be
// renamed here as well.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(print::Report& report) {
    report.Find("QRLabelEmpresa")->text = sEmpresaContabil;
    report.Find("QRLabelPeriodo")->text = sPeriodoContabil;
}

// Opens the query only when it is closed, so the report can be rendered without the grid being
// filled first; a query already open is used as it stands, without a fresh read. The result is
// whatever RenderReport returns.
int TF_ProcessarContabilizacaoInconsistencia::ImprimeEm(print::PageDevice& device) {
    if (!Q_Inconsistencia.Active()) Q_Inconsistencia.Open();
    return print::RenderReport(Relatorio, device);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(ui::Component*) {
    print::PrinterSettings impressora;
    impressora.title = Relatorio.title;
    print::PrinterDevice device(impressora);
    ImprimeEm(device);
}

}  // namespace module
