// Paper invoices through the layout of each note's order category: the checks of the selection, the
// printer's paper form, the number confirmation, then per note a fresh report over the note's own
// data sources and pipelines, printed and marked "Impressa" (A) one by one, so a note that fails
// leaves the ones before it printed.
#include <filesystem>
#include <set>
#include <system_error>

#include "edoc/dialogs/U_ImprimeDocumento.h"
#include "edoc/dialogs/U_LayoutNotaFiscal.h"
#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "edoc/layoutprint/ConsultasLayout.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/PrinterSpooler.h"
#include "platform/print/ReportRenderer.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::manager {

namespace {

db::Session& banco() { return db::database("Data_Base"); }

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// Saved layouts carry these names, as the main pipeline and as the prefix of their fields.
// Renaming one here makes confereFontes refuse the layouts already drawn with it.
constexpr const char* kPipelineNota = "RBpp_NotaFiscal";
constexpr const char* kPipelineItens = "RBpp_ItemNota";

// A missing column, a null and a text of blanks all count as not filled; FindField is tested for
// null first because the column may not be in the query.
bool campoPreenchido(const data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f && !f->IsNull() && !shell::AparaTexto(f->AsString()).empty();
}

// A layout reads only the two pipelines the print gives it; a field of any other source would only
// fail half-way through the pages.
void confereFontes(const print::Report& r, const print::TemplateHeader& h, const std::string& nome) {
    const std::set<std::string> conhecidas{kPipelineNota, kPipelineItens};
    auto recusa = [&](const std::string& fonte) {
        throw ui::Error("O layout \"" + nome + "\" lê a fonte de dados \"" + fonte +
                        "\", que a impressão da nota não oferece! Por favor, verifique!");
    };
    // A layout may name no main pipeline; only a name outside the two is refused.
    if (!h.dataPipeline.empty() && !conhecidas.count(h.dataPipeline)) recusa(h.dataPipeline);
    for (const print::Band& b : r.bands)
        for (const print::Element& e : b.elements) {
            // An element without a field reads no data source, so it has nothing to check.
            if (e.field.empty()) continue;
            const std::size_t ponto = e.field.find('.');
            // The source is what stands before the first dot: "RBpp_ItemNota.X" gives
            // "RBpp_ItemNota", which is accepted. A plain "X" gives an empty source, is refused,
            // and the message then shows the whole field.
            const std::string fonte = ponto == std::string::npos ? std::string() : e.field.substr(0, ponto);
            if (!conhecidas.count(fonte)) recusa(fonte.empty() ? e.field : fonte);
        }
}

// The printer a layout goes to: the user's preferred one, else the one the template names when it is
// installed, else the application's current printer (where the paper form was set).
std::string impressoraDoLayout(const std::string& preferida, const std::string& doModelo) {
    // The preference wins without being looked up among the installed printers; blanks alone count
    // as no preference.
    if (!shell::AparaTexto(preferida).empty()) return preferida;
    const std::vector<std::string> instaladas = print::ApplicationPrinter::Instance().Printers();
    // The template's name must match an installed printer exactly, capitals included.
    for (const std::string& n : instaladas)
        if (!doModelo.empty() && n == doModelo) return doModelo;
    std::string device, driver, port;
    print::DevModeHandle h = 0;
    // The current printer is asked for only when at least one is installed; with none, or with an
    // empty device name, the catalogue's default is the last resort.
    if (!instaladas.empty()) {
        print::ApplicationPrinter::Instance().GetPrinter(device, driver, port, h);
        if (!device.empty()) return device;
    }
    return print::PrinterCatalog::Instance().Default();
}

}  // namespace

// Gives the queries their SQL and wires the print panel, so it has to run before a button can be
// used. Three of the buttons are created here; btnImprimeNota and BtnCancelaFormulario already
// exist and only get a caption and a handler.
void TF_eDoc::LigaEventosImpressaoLayout() {
    layoutprint::montaConsultasLayout(*this);
    // Keeps the items in step with the note: whenever Q_NotaFiscal moves to a record, Q_ItemNota
    // is opened again for it.
    Q_NotaFiscal.AfterScroll = [this](data::DataSet& d) { Q_NotaFiscalAfterScroll(d); };
    btnImprimeNota->SetCaption("Imprime");
    BtnCancelaIntegral = botao(Pnl_Impressao, "BtnCancelaIntegral", "Integral");
    BtnCancelaFormulario->SetCaption("Formulário");
    btnDocumentosImpressao = botao(Pnl_Impressao, "btnDocumentosImpressao", "Documentos");
    btnComprovanteImpressao = botao(Pnl_Impressao, "btnComprovanteImpressao", "Comprovantes");
    btnImprimeNota->OnClick = [this](ui::Component* s) { btnImprimeNotaClick(s); };
    BtnCancelaIntegral->OnClick = [this](ui::Component* s) { BtnCancelaIntegralClick(s); };
    BtnCancelaFormulario->OnClick = [this](ui::Component* s) { BtnCancelaFormularioClick(s); };
    // The panel's twins run whatever the main panel's buttons run.
    btnDocumentosImpressao->OnClick = [this](ui::Component* s) {
        // The other button's handler is looked up at the click, not copied now, so one assigned
        // later is still followed and an unassigned one does nothing.
        if (btnDocumentos->OnClick) btnDocumentos->OnClick(s);
    };
    btnComprovanteImpressao->OnClick = [this](ui::Component* s) {
        if (btnComprovante->OnClick) btnComprovante->OnClick(s);
    };
}

void TF_eDoc::btnImprimeNotaClick(ui::Component*) { imprimirNotasLayout(selecionarNFe()); }

void TF_eDoc::Q_NotaFiscalAfterScroll(data::DataSet&) {
    Q_ItemNota.Close();
    Q_ItemNota.ParamByName("id_nota_fiscal").SetValue(Q_NotaFiscal.FieldByName("ID_NOTA_FISCAL").Value());
    Q_ItemNota.Open();
}

// Counts the selection in KORVA.CLAUSULA_IN under key 1, not in the query on screen, so the
// selection must be stored there beforehand. From 1 to 50 notes pass, and a single note outside D
// refuses the whole selection.
bool TF_eDoc::verificaSelecaoImpressao() {
    bool resultado = true;
    const db::Value selecionadas = banco().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1");
    const long long quantas = selecionadas.isNull() ? 0 : selecionadas.asInt();
    if (quantas == 0) {
        aviso("Atenção! Selecione uma nota para prosseguir! ");
        // Does not return yet, but with nothing selected the count further down is 0 too, so this
        // is the only warning shown.
        resultado = false;
    }
    if (quantas >= 51) {
        aviso("Atenção! Envio não permitido, selecione no máximo 50 Notas");
        return false;
    }
    // NVL turns a null situation into a blank so that it counts as different from D; a plain
    // comparison with null would leave the row out. With two notes in D and one null the count is
    // 1 and printing is refused.
    const db::Value fora = banco().scalar(
        "SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL IN"
        " (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) AND NVL(N.SITUACAO, ' ') <> 'D'");
    if (!fora.isNull() && fora.asInt() > 0) {
        aviso("Atenção! Somente é permitido imprimir Notas em Digitação!");
        return false;
    }
    return resultado;
}

// Sets the paper form on the application's printer. imprimirNotasLayout reads it back from the
// current device mode for each note, so this has to come before its loop.
void TF_eDoc::AtribuiPropriedadesImpressora() {
    ui::Freed<dialogs::TF_LayoutNotaFiscal> layout(ui::createForm<dialogs::TF_LayoutNotaFiscal>(this));
    layout->SetCustomForm("Custom", 18, 18);
}

// Starts each note with an empty report and header, so nothing of the previous note's layout is
// carried over. The preferred printer is cleared too, and stays empty unless the preferences query
// is open with a filled row.
void TF_eDoc::CriaNovoReport() {
    CurrentReport = std::make_unique<print::Report>();
    CabecalhoLayout = print::TemplateHeader{};
    impressoraLayout.clear();
    if (Q_UsuarioPreferencias.Active() && !Q_UsuarioPreferencias.IsEmpty() &&
        campoPreenchido(Q_UsuarioPreferencias, "IMPRESSORA"))
        impressoraLayout = Q_UsuarioPreferencias.FieldByName("IMPRESSORA").AsString();
}

// The block commits by itself, so each note's mark is final before the next one starts and a later
// failure cannot undo it. The commit also covers whatever else is pending on this session.
void TF_eDoc::setarSituacaoNotaImpressa(double IdNota) {
    try {
        banco().execute(
            "BEGIN\n"
            "  UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = :id_nota;\n"
            "  COMMIT;\n"
            "END;",
            {{"id_nota", IdNota}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao setar a situação da Nota para Impressa! \r") + e.what());
    }
}

namespace {

// The run-time data sources and pipelines of one note, removed before the next note's.
void removeFontes(TF_eDoc& f) {
    // The list is emptied before the components are freed, because its entries come from those
    // pipelines. For the first note there may be no components yet, hence the test on
    // FindComponent.
    for (const char* nome : {kPipelineNota, kPipelineItens}) f.PipelinesLayout.Remove(nome);
    for (const char* nome : {kPipelineNota, kPipelineItens, "DS_NotaFiscal", "DS_ItemNota"})
        if (ui::Component* c = f.FindComponent(nome)) c->Free();
}

// Opens the note with its items and builds a data source and a pipeline over each query. The
// components belong to the form and have fixed names, so removeFontes must have run before.
void criaFontes(TF_eDoc& f, double idNota) {
    f.Q_ItemNota.Close();
    f.Q_NotaFiscal.Close();
    f.Q_NotaFiscal.ParamByName("id_nota_fiscal").SetAsFloat(idNota);
    f.Q_NotaFiscal.Open();  // its scroll event opens the items of the note
    // Covers an opening that did not set off the scroll event, so that the items are open before a
    // pipeline is put over them.
    if (!f.Q_ItemNota.Active()) f.Q_NotaFiscalAfterScroll(f.Q_NotaFiscal);
    struct Fonte {
        const char* pipeline;
        const char* dataSource;
        data::Query* q;
    };
    for (const Fonte& fonte : {Fonte{kPipelineNota, "DS_NotaFiscal", &f.Q_NotaFiscal},
                               Fonte{kPipelineItens, "DS_ItemNota", &f.Q_ItemNota}}) {
        auto* ds = ui::make<dialogs::TRBDataSource>(&f, fonte.dataSource);
        ds->DS.SetDataSet(fonte.q);
        auto* p = ui::make<dialogs::TppDBPipeline>(&f, fonte.pipeline);
        p->UserName = fonte.pipeline;
        p->Visible = true;
        p->SetDataSource(&ds->DS);
        f.PipelinesLayout.Add(fonte.pipeline, p->Source());
    }
}

// Printed to the printer, or to the file the user chose in the print dialog when it offered one.
void imprime(print::Report& r, print::PrinterSettings ajustes) {
    // The settings are a copy, so what is chosen in the dialog holds for this note alone.
    // Cancelling the dialog aborts the whole run, not just this note.
    if (!print::PrinterCatalog::Instance().Choose(ajustes)) ui::Abort();
    if (ajustes.allowPrintToFile && !ajustes.fileName.empty()) {
        const std::string& arquivo = ajustes.fileName;
        std::error_code erro;
        // With the error code a path that cannot be examined gives false instead of throwing, so a
        // file that does not exist yet passes.
        if (std::filesystem::is_directory(arquivo, erro))
            throw ui::Error("O arquivo de impressão \"" + arquivo + "\" é uma pasta! Por favor, verifique!");
        // A chosen file goes through the PDF device whatever its extension, and the printer is not
        // used.
        print::PdfDevice pdf(arquivo);
        print::RenderReport(r, pdf);
        return;
    }
    print::PrinterDevice impressora(ajustes);
    print::RenderReport(r, impressora);
}

}  // namespace

// A refused selection aborts before the try block. From there on, every way out marks the
// selection again, whether the run ends, the number is not confirmed or an exception passes
// through.
void TF_eDoc::imprimirNotasLayout(data::Query& Selecionados) {
    if (!verificaSelecaoImpressao()) ui::Abort();
    AtribuiPropriedadesImpressora();
    try {
        ui::Freed<dialogs::TF_eDocValidaNumeroNota> numero(ui::createForm<dialogs::TF_eDocValidaNumeroNota>(this));
        Selecionados.First();
        // Only the first note's number is offered for confirmation; any answer but OK prints
        // nothing.
        numero->v_numero_nota = Selecionados.FieldByName("NUMERO_DOCUMENTO").AsFloat();
        if (numero->ShowModal() == ui::mrOk) {
            // Goes back to the first record, so the loop covers the whole selection wherever the
            // cursor was left.
            for (Selecionados.First(); !Selecionados.Eof(); Selecionados.Next()) {
                const double idNota = Selecionados.FieldByName("ID_NOTA_FISCAL").AsFloat();
                CriaNovoReport();
                // The old sources go before the new ones are made, since both sets use the same
                // names.
                removeFontes(*this);
                criaFontes(*this, idNota);
                // A reference into Q_NotaFiscal, still read further down, so that query must stay
                // open and on this note until the layout has been checked.
                const data::Field& idLayout = Q_NotaFiscal.FieldByName("ID_LAYOUT_NOTA_FISCAL");
                ppQ_Reports.Close();
                ppQ_Reports.ParamByName("ID_LAYOUT_NOTA_FISCAL").SetValue(idLayout.Value());
                ppQ_Reports.Open();
                // A category whose layout row is gone or was never drawn has no layout either.
                if (idLayout.IsNull() || !(idLayout.AsFloat() > 0) || ppQ_Reports.IsEmpty() ||
                    ppQ_Reports.FieldByName("LAYOUT").IsNull()) {
                    ui::MessageDlg("Layout não cadastrado na Categoria " +
                                       Q_NotaFiscal.FieldByName("DESC_CATEGORIA").AsString() +
                                       "! Por favor, verifique!",
                                   ui::mtError, {ui::mbOK});
                    // Stops the run here: the notes already printed keep their mark and the
                    // remaining ones are not tried.
                    ui::Abort();
                }
                // Set before loading because the error messages, and later the print job's title,
                // use it.
                pp_Reports.name = ppQ_Reports.FieldByName("DESCRICAO").AsString();
                try {
                    pp_Reports.Load(*CurrentReport, &CabecalhoLayout);
                } catch (const print::TemplateError& e) {
                    throw ui::Error("O layout \"" + pp_Reports.name + "\" não pôde ser lido: " + e.what());
                }
                // Checked before anything is sent to the printer, so a refused layout leaves no
                // half-printed note.
                confereFontes(*CurrentReport, CabecalhoLayout, pp_Reports.name);
                // The pipeline named in the layout's header becomes the detail one, which is why
                // the header has to be loaded first.
                PipelinesLayout.SetDetail(CabecalhoLayout.dataPipeline);
                // The report keeps only a pointer to the form's list, so the list must stay in
                // place until the printing is over.
                CurrentReport->data = &PipelinesLayout;

                print::PrinterSettings ajustes;
                ajustes.printer = impressoraDoLayout(impressoraLayout, CabecalhoLayout.printerName);
                ajustes.title = pp_Reports.name;
                const print::DeviceMode modo = print::ApplicationPrinter::Instance().CurrentDeviceMode();
                // The form name means something only when its bit is set in the device mode;
                // otherwise paperForm keeps its default.
                if (modo.fields & print::DM_FORMNAME) ajustes.paperForm = modo.formName;
                ajustes.allowPrintToFile = true;
                imprime(*CurrentReport, ajustes);
                // Reached only when imprime returns, so a note whose printing was cancelled or
                // failed stays in D and can be selected again.
                setarSituacaoNotaImpressa(idNota);
            }
        }
    } catch (...) {
        // Catches everything, aborts included, only to mark the selection again; the exception
        // then goes on to the caller unchanged.
        remarcarSelecao(Selecionados);
        throw;
    }
    remarcarSelecao(Selecionados);
}

}  // namespace edoc::manager
