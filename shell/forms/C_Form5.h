#pragma once
// The later plain window with "&Sair"; Enter in a memo gives the memo its new line.
#include "platform/ui/Menus.h"
#include "shell/forms/C_Global_Form5.h"

namespace shell::forms {

class TF_Single_Form5 : public TF_Global_Form5 {
public:
    explicit TF_Single_Form5(ui::Component* owner, std::string className = "TF_Single_Form5");
    void FormCreate(ui::Component* sender);
    void B_SairClick(ui::Component* sender);
    void Sair1Click(ui::Component* sender);
    void FormKeyPress(ui::Component* sender, char& key);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;
};

}  // namespace shell::forms
