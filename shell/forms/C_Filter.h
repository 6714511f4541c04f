#pragma once
// The OK / Cancela dialog. Both buttons only close: descendants validate and set the modal result.
#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

class TFilter : public ui::Form {
public:
    explicit TFilter(ui::Component* owner, std::string className = "TFilter");
    void B_OKClick(ui::Component* sender);
    void B_CancelaClick(ui::Component* sender);
    void FormKeyPress(ui::Component* sender, char& key);

    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
};

}  // namespace shell::forms
