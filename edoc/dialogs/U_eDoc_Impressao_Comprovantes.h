#pragma once
// TF_eDoc_Impressao_Comprovantes ("Impressão Comprovantes"): which receipts of the selected NF-e to
// print (the delivery receipt, the list of signed stubs, or both) and whether on the screen. The
// caller reads the modal result, the two boxes and vVisualiza.
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Print_Form5.h"

namespace edoc::dialogs {

class TF_eDoc_Impressao_Comprovantes : public shell::forms::TF_Print_Form5 {
public:
    explicit TF_eDoc_Impressao_Comprovantes(ui::Component* owner);

    void FormShow(ui::Component* sender);
    void B_ImprimeClick(ui::Component* sender);
    void B_VisualizaClick(ui::Component* sender);
    void B_SairClick(ui::Component* sender);

    ui::CheckBox* cbxComprovanteEntrega;
    ui::CheckBox* cbxRelacaoCanhotos;
    bool vVisualiza = false;

private:
    bool Escolhido();
};

}  // namespace edoc::dialogs
