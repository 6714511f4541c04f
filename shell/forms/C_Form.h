/*
 * Declares a window that adds an exit button and its menu to the tool-bar base; the constructor
 * fills the three pointers and ties the handlers to their events.
 */
#pragma once
// A plain window with "&Sair" (Esc through Sair1).
#include "platform/ui/Menus.h"
#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

class TF_Single_Form : public TF_Global_Form {
public:
    explicit TF_Single_Form(ui::Component* owner, std::string className = "TF_Single_Form");
    void FormCreate(ui::Component* sender);
    void B_SairClick(ui::Component* sender);
    void Sair1Click(ui::Component* sender);
    void FormKeyPress(ui::Component* sender, char& key);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;
};

}  // namespace shell::forms
