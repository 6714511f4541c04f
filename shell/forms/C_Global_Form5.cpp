/*
 * Builds the later base directly on ui::Form, reusing CriaBarraBranca and adding a separator panel
 * parented to the form.
 */
#include "shell/forms/C_Global_Form5.h"

namespace shell::forms {

TF_Global_Form5::TF_Global_Form5(ui::Component* owner, std::string className)
    : ui::Form(owner, std::move(className)), BarraBranca(CriaBarraBranca(this)) {
    SetCaption("<Inserir um Título>");
    Panel_Separator_1 = ui::make<ui::Panel>(this, "Panel_Separator_1", this);
}

}  // namespace shell::forms
