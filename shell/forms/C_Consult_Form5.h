#pragma once
// The consultation window: search, details and print buttons after "&Sair".
#include "platform/ui/DBGrid.h"
#include "shell/forms/C_Form5.h"

namespace shell::forms {

class TF_Consult_Form5 : public TF_Single_Form5 {
public:
    explicit TF_Consult_Form5(ui::Component* owner, std::string className = "TF_Consult_Form5");
    // A focused data edit stores its text; descendants run their search afterwards.
    void B_LocalizaClick(ui::Component* sender);
    void CliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& column);

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;
};

}  // namespace shell::forms
