#pragma once
// The buttons and pop-up menu items both browse bases share: new, edit and delete on the bar, and
// the menu items that press the bar's buttons.
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

struct BotoesNavegacao {
    ui::SpeedButton *B_Novo, *B_Altera, *B_Exclui;
};
BotoesNavegacao CriaBotoesNavegacao(ui::Form* form, ui::Control* barra);

struct ItensNavegacao {
    ui::MenuItem *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1;
};
ItensNavegacao CriaItensNavegacao(ui::Form* form, ui::PopupMenu* menu, const BotoesNavegacao& b,
                                  ui::SpeedButton* filtro, ui::SpeedButton* imprime, ui::SpeedButton* sair);

}  // namespace shell::forms
