#include "shell/forms/C_Global_Form5.h"

namespace shell::forms {

TF_Global_Form5::TF_Global_Form5(ui::Component* owner, std::string className) : ui::Form(owner, std::move(className)) {
    SetCaption("<Inserir um Título>");
    Panel_ToolBar = ui::make<ui::Panel>(this, "Panel_ToolBar", this);
    Panel_ToolBar->Color_ = ui::clWhite;
    Panel_TopToolBar = ui::make<ui::Panel>(this, "Panel_TopToolBar", Panel_ToolBar);
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", Panel_ToolBar);
    Bevel_Panel = ui::make<ui::Panel>(this, "Bevel_Panel", Panel_ToolBar);
    Panel_Separator_1 = ui::make<ui::Panel>(this, "Panel_Separator_1", this);
}

}  // namespace shell::forms
