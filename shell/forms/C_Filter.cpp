/*
 * Builds a small toolbar dialog and routes its clicks and key presses through lambdas to the
 * methods; Enter handling is left to NavegaEnter.
 */
#include "shell/forms/C_Filter.h"

#include "shell/forms/NavegacaoEnter.h"

namespace shell::forms {

TFilter::TFilter(ui::Component* owner, std::string className) : ui::Form(owner, std::move(className)) {
    SetCaption("Filter");
    // With KeyPreview the form gets key presses before the focused control, so FormKeyPress also
    // sees keys typed in child controls.
    KeyPreview = true;
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    B_OK = BotaoBarra(this, ToolBar1, "B_OK", "&OK", "");
    B_Cancela = BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "");
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

void TFilter::B_OKClick(ui::Component*) { Close(); }
void TFilter::B_CancelaClick(ui::Component*) { Close(); }
void TFilter::FormKeyPress(ui::Component*, char& key) { NavegaEnter(*this, key); }

}  // namespace shell::forms
