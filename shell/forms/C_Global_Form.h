#pragma once
// The white tool bar every plain window of the module starts from.
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

// The white bar on top of a form: a 5-pixel top strip, the buttons' bar and the bottom line. Forms
// inherit it, so the four panels are members of the form.
struct BarraBranca {
    ui::Panel *Panel_ToolBar, *Panel_TopToolBar, *ToolBar1, *Bevel_Panel;
};
BarraBranca CriaBarraBranca(ui::Form* form);

class TF_Global_Form : public ui::Form, public BarraBranca {
public:
    explicit TF_Global_Form(ui::Component* owner, std::string className = "TF_Global_Form");
    void B_SairClick(ui::Component* sender);
};

// A pop-up menu item that presses a button (a separator when there is none).
ui::MenuItem* ItemDoBotao(ui::PopupMenu* menu, ui::Component* owner, const std::string& nome,
                          const std::string& caption, const std::string& atalho, ui::SpeedButton* botao);

// A tool-bar button of the framework's bars.
ui::SpeedButton* BotaoBarra(ui::Component* owner, ui::Control* barra, const std::string& nome,
                            const std::string& caption, const std::string& hint);

}  // namespace shell::forms
