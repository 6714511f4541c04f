/*
 * Saves a report as PDF or a query as Excel, at the path typed or picked in the save dialog. The
 * base form's B_Localiza becomes the save button; its handler checks the path, then hands the work
 * to a print form that FormCreate makes and FormDestroy frees. FormCreate must therefore run
 * before the first save.
 */
#include "shell/forms/U_RelatorioExportar.h"

#include "shell/forms/C_Print_Form5.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

TF_RelatorioExportar::TF_RelatorioExportar(ui::Component* owner, std::string className)
    : TF_Consult_Form5(owner, std::move(className)) {
    SetCaption("Exportar");
    auto* l1 = ui::make<ui::Label>(this, "Label1", this);
    l1->SetCaption("Caminho");
    caminho = ui::make<ui::Edit>(this, "caminho", this);
    caminho->TabStop = true;
    l1->FocusControl = caminho;
    b_arquivo = BotaoBarra(this, this, "b_arquivo", "...", "");
    b_arquivo->OnClick = [this](ui::Component* s) { b_arquivoClick(s); };
    auto* l2 = ui::make<ui::Label>(this, "Label2", this);
    l2->SetCaption("Formato");
    cxComboFormaExportar = ui::make<ui::ComboBox>(this, "cxComboFormaExportar", this);
    cxComboFormaExportar->Style = ui::csDropDownList;
    cxComboFormaExportar->TabStop = true;
    cxComboFormaExportar->Items = {"Excel", "PDF"};
    SaveDialog1 = ui::make<ui::SaveDialog>(this, "SaveDialog1");
    SaveDialog1->DefaultExt = "xlsx";
    B_Localiza->SetCaption("&Salvar");
    B_Localiza->Hint = "Salvar";
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void TF_RelatorioExportar::FormCreate(ui::Component* sender) {
    TF_Single_Form5::FormCreate(sender);
    Exportador = ui::createForm<TF_Print_Form5>(this);
    F_Print_Form5 = Exportador;
}

// F_Print_Form5 is cleared only while it still names this dialog's print form, so a different one
// set since then survives. Clearing comes before Free so that the pointer does not name a freed
// form.
void TF_RelatorioExportar::FormDestroy(ui::Component*) {
    if (F_Print_Form5 == Exportador) F_Print_Form5 = nullptr;
    if (Exportador) Exportador->Free();
    Exportador = nullptr;
}

void TF_RelatorioExportar::FormShow(ui::Component*) { cxComboFormaExportar->SetItemIndex(0); }

void TF_RelatorioExportar::b_arquivoClick(ui::Component*) {
    if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName);
}

// A path already ending in ".pdf" keeps its name: the extension is added only when missing.
void TF_RelatorioExportar::B_LocalizaClick(ui::Component* sender) {
    TF_Consult_Form5::B_LocalizaClick(sender);
    const std::string arquivo = caminho->Text();
    // A path of blanks alone counts as missing; any other is passed on untrimmed.
    if (Trim(arquivo).empty()) {
        ui::MessageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!", ui::mtInformation,
                       {ui::mbOK});
        if (caminho->CanFocus()) caminho->SetFocus();
        return;
    }
    if (cxComboFormaExportar->Text() == "PDF") {
        if (!ppRelatorio) return;
        // The length test comes first: for "ab" the unsigned size() - 4 would wrap and substr
        // would throw. "Nota.PDF" is kept, "nota" becomes "nota.pdf".
        const bool temExtensao = arquivo.size() >= 4 && Minusculas(arquivo.substr(arquivo.size() - 4)) == ".pdf";
        Exportador->exportar_pdf(*ppRelatorio, temExtensao ? arquivo : arquivo + ".pdf");
    } else if (cxComboFormaExportar->Text() == "Excel") {
        // The Excel path goes on as typed; without a query nothing is exported.
        if (Q_Registro) Exportador->exportar_excel2(*Q_Registro, arquivo);
    }
}

}  // namespace shell::forms
