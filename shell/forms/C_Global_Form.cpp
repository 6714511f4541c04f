#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

ui::SpeedButton* BotaoBarra(ui::Component* owner, ui::Control* barra, const std::string& nome,
                            const std::string& caption, const std::string& hint) {
    auto* b = ui::make<ui::SpeedButton>(owner, nome, barra);
    b->SetCaption(caption);
    b->Hint = hint;
    b->ShowHint = true;
    b->Width = 70;
    b->Height = 26;
    return b;
}

TF_Global_Form::TF_Global_Form(ui::Component* owner, std::string className) : ui::Form(owner, std::move(className)) {
    SetCaption("<Inserir um Título>");
    Panel_ToolBar = ui::make<ui::Panel>(this, "Panel_ToolBar", this);
    Panel_ToolBar->Color_ = ui::clWhite;
    Panel_TopToolBar = ui::make<ui::Panel>(this, "Panel_TopToolBar", Panel_ToolBar);
    Panel_TopToolBar->Height = 5;
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", Panel_ToolBar);
    Bevel_Panel = ui::make<ui::Panel>(this, "Bevel_Panel", Panel_ToolBar);
}

void TF_Global_Form::B_SairClick(ui::Component*) { Close(); }

}  // namespace shell::forms
