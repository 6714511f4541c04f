#pragma once
// The later tool-bar base.
#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

class TF_Global_Form5 : public ui::Form, public BarraBranca {
public:
    explicit TF_Global_Form5(ui::Component* owner, std::string className = "TF_Global_Form5");

    ui::Panel* Panel_Separator_1;
};

}  // namespace shell::forms
