#pragma once
// The later OK / Cancela dialog, which tells OK from cancel by itself.
#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

class TFilter5 : public ui::Form {
public:
    explicit TFilter5(ui::Component* owner, std::string className = "TFilter5");
    void SpeedButton2Click(ui::Component* sender);  // OK
    void SpeedButton1Click(ui::Component* sender);  // Cancela
    void FormKeyPress(ui::Component* sender, char& key);

    ui::Panel* ToolBar1;
    ui::SpeedButton* SpeedButton2;
    ui::SpeedButton* SpeedButton1;
};

}  // namespace shell::forms
