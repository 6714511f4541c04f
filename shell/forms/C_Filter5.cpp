/*
 * Builds a toolbar dialog whose two buttons end the modal run with different results, so the
 * caller of ShowModal can act on the answer.
 */
#include "shell/forms/C_Filter5.h"

#include "shell/forms/NavegacaoEnter.h"

namespace shell::forms {

TFilter5::TFilter5(ui::Component* owner, std::string className) : ui::Form(owner, std::move(className)) {
    SetCaption("Filter5");
    KeyPreview = true;
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    SpeedButton2 = BotaoBarra(this, ToolBar1, "SpeedButton2", "&OK", "");
    SpeedButton1 = BotaoBarra(this, ToolBar1, "SpeedButton1", "&Cancela", "");
    SpeedButton2->OnClick = [this](ui::Component* s) { SpeedButton2Click(s); };
    SpeedButton1->OnClick = [this](ui::Component* s) { SpeedButton1Click(s); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

// Focus is taken off the current control before the result is set, so its leave handling runs
// while the dialog is still open. Cancelling uses the same order.
void TFilter5::SpeedButton2Click(ui::Component*) {
    SetActiveControl(nullptr);
    SetModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click(ui::Component*) {
    SetActiveControl(nullptr);
    SetModalResult(ui::mrCancel);
}

void TFilter5::FormKeyPress(ui::Component*, char& key) {
    NavegaEnter(*this, key, {.ignoraErroFoco = true, .exigeFoco = true});
}

}  // namespace shell::forms
