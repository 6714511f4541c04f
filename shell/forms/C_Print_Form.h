#pragma once
// The print-option dialog: "&Visualiza", "&Imprime", "&Sair". The two print buttons are guarded so a
// second click while the first still runs does nothing.
#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

class PrintFormBase : public ui::Form {
public:
    void FormCreate(ui::Component* sender);
    void FormKeyPress(ui::Component* sender, char& key);
    void B_SairClick(ui::Component*) { Close(); }
    // The printer set-up dialog.
    void B_ConfiguraClick(ui::Component* sender);
    bool BotaoClicado() const { return BotaoClicado_; }

    ui::Panel* ToolBar1;
    ui::SpeedButton *B_Visualiza, *B_Imprime, *B_Sair;

protected:
    PrintFormBase(ui::Component* owner, std::string className, bool versao5);

private:
    void Guarda(ui::NotifyEvent& filho, ui::Component* sender);
    bool versao5_;
    bool BotaoClicado_ = false;
    ui::NotifyEvent EventoVisualizaFilho, EventoImprimeFilho;
};

class TF_Print_Form : public PrintFormBase {
public:
    explicit TF_Print_Form(ui::Component* owner, std::string className = "TF_Print_Form");
    // The print buttons follow the print permission of the form.
    void FormShow(ui::Component* sender);
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem *Visualiza1, *Imprime1, *Sair1;
};

}  // namespace shell::forms
