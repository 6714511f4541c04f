/*
 * Adds preview and export to the print dialog. Query data passes through PrimeirasColunas, which
 * can narrow the columns, to escreve, which picks the spreadsheet writer; a report is rendered
 * onto a PDF device instead. exportar_excel and exportar_pdf ask before overwriting and let errors
 * reach the caller. exportar_excel2 doesn't ask, reports most failures in a message and offers to
 * open the result.
 */
#include "shell/forms/C_Print_Form5.h"

#include <filesystem>

#include "platform/print/DataSetSource.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/SheetExport.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/ClausulasSql.h"
#include "shell/forms/U_Preview.h"
#include "shell/forms/U_RelatorioExportar.h"

namespace shell::forms {

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

// The first columns of a dataset as a record source, for exports limited to a column count.
class PrimeirasColunas : public print::RecordSource {
public:
    PrimeirasColunas(data::DataSet& ds, int colunas) : fonte_(ds), colunas_(colunas) {}
    std::vector<print::FieldInfo> Fields() const override {
        auto f = fonte_.Fields();
        // With 8 fields, a count of 3 keeps the first three, while 0, 8 or 12 keep all eight. Only
        // this list is narrowed; values are still fetched by name from the full source.
        if (colunas_ > 0 && colunas_ < int(f.size())) f.resize(size_t(colunas_));
        return f;
    }
    void First() override { fonte_.First(); }
    void Next() override { fonte_.Next(); }
    bool Eof() const override { return fonte_.Eof(); }
    bool IsNull(const std::string& n) const override { return fonte_.IsNull(n); }
    double AsFloat(const std::string& n) const override { return fonte_.AsFloat(n); }
    std::string DisplayText(const std::string& n) const override { return fonte_.DisplayText(n); }

private:
    print::DataSetSource fonte_;
    int colunas_;
};

void escreve(print::RecordSource& fonte, const std::string& caminho) {
    // The extension is compared in lower case, so "A.XLS" gets the old format. Any other
    // extension, or none, gets xlsx content under the name as given.
    const std::string ext = Minusculas(std::filesystem::path(caminho).extension().string());
    if (ext == ".xls")
        print::ExportXls(fonte, caminho);
    else
        print::ExportXlsx(fonte, caminho);
}

}  // namespace

TF_Print_Form5::TF_Print_Form5(ui::Component* owner, std::string className)
    : PrintFormBase(owner, std::move(className), true) {
    B_Exportar = BotaoBarra(this, ToolBar1, "B_Exportar", "E&xportar", "");
    // Both extra buttons start hidden and without a handler here, so a form that offers these
    // functions has to show them and assign their clicks.
    B_Exportar->SetVisible(false);
    B_Envia = BotaoBarra(this, ToolBar1, "B_Envia", "&Envia", "");
    B_Envia->SetVisible(false);
}

void TF_Print_Form5::Preview(ui::Component*, print::Report& Report) {
    ui::Freed<TF_Preview> p(ui::createForm<TF_Preview>(&ui::application()));
    p->Execute(Report);
}

bool TF_Print_Form5::AbrePlanilha(const std::string& arquivo) {
    if (sys::shell().execute({"open", arquivo, "", sys::ShowWindow::Normal})) return true;
    ui::MessageDlgCaption(".:: Advertência ::.",
                          "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                          "Verifique se algum destes softwares estão instalado!",
                          ui::mtWarning, {ui::mbOK});
    return false;
}

void TF_Print_Form5::exportar_excel2(data::Query& Q_Registro, const std::string& caminho) {
    try {
        // The count 0 exports every column.
        PrimeirasColunas fonte(Q_Registro, 0);
        escreve(fonte, caminho);
    } catch (const ui::AgentFailure&) {
        // This handler must stay ahead of the std::exception one, or such a failure could end in
        // the message box instead of reaching the caller.
        throw;
    } catch (const std::exception&) {
        ui::MessageDlg("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
                       ui::mtInformation, {ui::mbOK});
        // Leaving here skips the offer to open a file that may not have been written.
        return;
    }
    if (ui::MessageDlgCaption(".:: Processo Concluído ::.", "Exportação concluída! \nDeseja visualizar a planilha?",
                              ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes)
        AbrePlanilha(caminho);
}

bool TF_Print_Form5::PodeSobrescrever(const std::string& caminho) {
    // A path that doesn't exist yet needs no question. Callers treat false as a silent cancel.
    if (!std::filesystem::exists(caminho)) return true;
    return ui::MessageDlg("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?", ui::mtWarning,
                          {ui::mbYes, ui::mbNo}) == ui::mrYes;
}

void TF_Print_Form5::exportar_excel(data::Query& Q_Registro, const std::string& caminho, int NumeroTotalColunas) {
    if (!PodeSobrescrever(caminho)) return;
    {
        // The inner block ends the wait cursor before the closing message is shown.
        ui::CursorScope cursor(ui::crSQLWait);
        PrimeirasColunas fonte(Q_Registro, NumeroTotalColunas);
        escreve(fonte, caminho);
    }
    ui::MessageDlg("Relatório exportado com sucesso", ui::mtInformation, {ui::mbOK});
}

void TF_Print_Form5::exportar_pdf(print::Report& ppRelatorio, const std::string& caminho) {
    if (!PodeSobrescrever(caminho)) return;
    print::PdfDevice pdf(caminho);
    print::RenderReport(ppRelatorio, pdf);
    ui::MessageDlg("Relatório exportado com sucesso", ui::mtInformation, {ui::mbOK});
}

void TF_Print_Form5::exportar_relatorio(data::Query* Q_Registro, print::Report* ppRelatorio, int NumeroTotalColunas) {
    ui::Freed<TF_RelatorioExportar> f(ui::createForm<TF_RelatorioExportar>(this));
    // The query and the report stay the caller's and must remain valid until ShowModal returns,
    // since only their pointers are handed over.
    f->Q_Registro = Q_Registro;
    f->ppRelatorio = ppRelatorio;
    f->NumeroTotalColunas = NumeroTotalColunas;
    f->ShowModal();
}

}  // namespace shell::forms
