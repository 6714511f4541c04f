/*
 * Builds a plain window on the white-bar base with one exit button, a pop-up menu for the Esc key
 * and a form-level key handler. The constructor ties each event to its method with a lambda, so
 * leaving by menu runs through the button and ends in the same handler as a click.
 */
#include "shell/forms/C_Form.h"

#include "platform/ui/Application.h"
#include "shell/forms/NavegacaoEnter.h"

namespace shell::forms {

TF_Single_Form::TF_Single_Form(ui::Component* owner, std::string className)
    : TF_Global_Form(owner, std::move(className)) {
    KeyPreview = true;
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Cerra la pantalla");
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
    PopupMenu3 = ui::make<ui::PopupMenu>(this, "PopupMenu3");
    Sair1 = PopupMenu3->AddItem(this, "Sair1", "&Salir", "Esc", [this](ui::Component* s) { Sair1Click(s); });
    PopupMenu = PopupMenu3;
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

void TF_Single_Form::FormCreate(ui::Component*) { ui::application().ProcessMessages(); }

void TF_Single_Form::B_SairClick(ui::Component* sender) {
    TF_Global_Form::B_SairClick(sender);
    Close();
}

// Presses the button instead of calling Close, so a screen that replaces B_Sair->OnClick changes
// the Esc route too.
void TF_Single_Form::Sair1Click(ui::Component*) { B_Sair->Click(); }

void TF_Single_Form::FormKeyPress(ui::Component*, char& key) {
    NavegaEnter(*this, key, {.memoRecebeEnter = false});
}

}  // namespace shell::forms
