/*
 * Creates the white tool bar, its buttons and the menu items that press them, for forms that share
 * this look. A form gets its bar by inheriting BarraBranca, whose pointers CriaBarraBranca fills
 * while the form is being constructed.
 */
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

BarraBranca CriaBarraBranca(ui::Form* form) {
    BarraBranca b;
    b.Panel_ToolBar = ui::make<ui::Panel>(form, "Panel_ToolBar", form);
    b.Panel_ToolBar->Color_ = ui::clWhite;
    b.Panel_TopToolBar = ui::make<ui::Panel>(form, "Panel_TopToolBar", b.Panel_ToolBar);
    b.Panel_TopToolBar->Height = 5;
    b.ToolBar1 = ui::make<ui::Panel>(form, "ToolBar1", b.Panel_ToolBar);
    b.Bevel_Panel = ui::make<ui::Panel>(form, "Bevel_Panel", b.Panel_ToolBar);
    return b;
}

ui::MenuItem* ItemDoBotao(ui::PopupMenu* menu, ui::Component* owner, const std::string& nome,
                          const std::string& caption, const std::string& atalho, ui::SpeedButton* botao) {
    if (!botao) return menu->AddItem(owner, nome, caption, atalho);
    // The lambda keeps the bare button pointer, so the button must live as long as the menu item.
    return menu->AddItem(owner, nome, caption, atalho, [botao](ui::Component*) { botao->Click(); });
}

// ui::Form comes first in the base list and is therefore complete when CriaBarraBranca receives
// this and parents panels to it.
TF_Global_Form::TF_Global_Form(ui::Component* owner, std::string className)
    : ui::Form(owner, std::move(className)), BarraBranca(CriaBarraBranca(this)) {
    SetCaption("<Inserir um Título>");
}

void TF_Global_Form::B_SairClick(ui::Component*) { Close(); }

}  // namespace shell::forms
