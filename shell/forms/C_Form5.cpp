/*
 * Builds the same kind of exit window over TF_Global_Form5. The Esc menu item presses the button,
 * the button's event calls B_SairClick, and that closes the form, so both ways out share one path.
 */
#include "shell/forms/C_Form5.h"

#include "platform/ui/Application.h"
#include "shell/forms/NavegacaoEnter.h"

namespace shell::forms {

TF_Single_Form5::TF_Single_Form5(ui::Component* owner, std::string className)
    : TF_Global_Form5(owner, std::move(className)) {
    KeyPreview = true;
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
    PopupMenu3 = ui::make<ui::PopupMenu>(this, "PopupMenu3");
    Sair1 = PopupMenu3->AddItem(this, "Sair1", "&Sair", "Esc", [this](ui::Component* s) { Sair1Click(s); });
    PopupMenu = PopupMenu3;
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

void TF_Single_Form5::FormCreate(ui::Component*) { ui::application().ProcessMessages(); }
void TF_Single_Form5::B_SairClick(ui::Component*) { Close(); }
void TF_Single_Form5::Sair1Click(ui::Component*) { B_Sair->Click(); }
// Takes NavegaEnter's default options, where TF_Single_Form passes memoRecebeEnter as false; the
// two windows differ here on purpose of that argument alone.
void TF_Single_Form5::FormKeyPress(ui::Component*, char& key) { NavegaEnter(*this, key); }

}  // namespace shell::forms
