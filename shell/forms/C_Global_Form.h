#pragma once
// The white tool bar every plain window of the module starts from.
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

class TF_Global_Form : public ui::Form {
public:
    explicit TF_Global_Form(ui::Component* owner, std::string className = "TF_Global_Form");
    void B_SairClick(ui::Component* sender);

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::Panel* ToolBar1;
    ui::Panel* Bevel_Panel;
};

// A tool-bar button of the framework's bars.
ui::SpeedButton* BotaoBarra(ui::Component* owner, ui::Control* barra, const std::string& nome,
                            const std::string& caption, const std::string& hint);

}  // namespace shell::forms
