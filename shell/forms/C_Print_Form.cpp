/*
 * Builds the print-option dialog and puts a guard around the handlers of its two print buttons.
 * The handlers must be on the buttons before FormCreate runs, because it moves them aside and
 * installs calls to Guarda in their place. TF_Print_Form adds a menu and sets the print buttons by
 * permission when shown.
 */
#include "shell/forms/C_Print_Form.h"

#include "platform/print/PrinterChoice.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA_Permissoes.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/NavegacaoEnter.h"

namespace shell::forms {

PrintFormBase::PrintFormBase(ui::Component* owner, std::string className, bool versao5)
    : ui::Form(owner, std::move(className)), versao5_(versao5) {
    SetCaption("Relatorio");
    KeyPreview = true;
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    B_Visualiza = BotaoBarra(this, ToolBar1, "B_Visualiza", "&Visualiza",
                             versao5 ? "Exibir o relatório em vídeo" : "Exibe o relatório no vídeo");
    B_Imprime = BotaoBarra(this, ToolBar1, "B_Imprime", "&Imprime", versao5 ? "Imprimir o relatório" : "Imprime o relatório");
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", versao5 ? "Fechar a janela" : "Fecha a tela");
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

void PrintFormBase::FormCreate(ui::Component*) {
    ui::application().ProcessMessages();
    // This may run only once per form. A second run would store the guarded wrapper as its own
    // child, and the guard would then swallow the click.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](ui::Component* s) { Guarda(EventoVisualizaFilho, s); };
    B_Imprime->OnClick = [this](ui::Component* s) { Guarda(EventoImprimeFilho, s); };
    BotaoClicado_ = false;
}

void PrintFormBase::Guarda(ui::NotifyEvent& filho, ui::Component* sender) {
    // The focus is dropped before the guard is tested, so a click that is turned away drops it
    // too.
    SetActiveControl(nullptr);
    if (BotaoClicado_) return;
    BotaoClicado_ = true;
    // The flag is released by a destructor, so a handler that throws doesn't leave both buttons
    // dead.
    struct Solta {
        bool& b;
        ~Solta() { b = false; }
    } solta{BotaoClicado_};
    if (filho) filho(sender);
}

void PrintFormBase::B_ConfiguraClick(ui::Component*) {
    print::PrinterSettings s;
    s.printer = print::PrinterCatalog::Instance().Default();
    print::PrinterCatalog::Instance().Choose(s);
}

void PrintFormBase::FormKeyPress(ui::Component*, char& key) {
    NavegaEnter(*this, key, {.memoRecebeEnter = versao5_});
}

TF_Print_Form::TF_Print_Form(ui::Component* owner, std::string className)
    : PrintFormBase(owner, std::move(className), false) {
    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    Visualiza1 = PopupMenu1->AddItem(this, "Visualiza1", "&Visualiza", "Ctrl+L");
    Imprime1 = PopupMenu1->AddItem(this, "Imprime1", "&Imprime", "Ctrl+P");
    Sair1 = PopupMenu1->AddItem(this, "Sair1", "&Sair", "Esc");
    PopupMenu = PopupMenu1;
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void TF_Print_Form::FormShow(ui::Component*) {
    // The permission is looked up under the form's own Name(), so renaming a form changes which
    // permission applies to it.
    const bool pode = VerificaPermissao("print", Name());
    B_Imprime->SetEnabled(pode);
    B_Visualiza->SetEnabled(pode);
}

}  // namespace shell::forms
