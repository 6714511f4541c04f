/*
 * Creates the edit buttons and then the pop-up menu whose items are tied to them. The buttons have
 * to come first, because their pointers go into the items; the filter, print and exit buttons are
 * handed in by the caller.
 */
#include "shell/forms/MenuNavegacao.h"

#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

BotoesNavegacao CriaBotoesNavegacao(ui::Form* form, ui::Control* barra) {
    // The braces fill the struct by position and run left to right, so this order must match the
    // member order in BotoesNavegacao.
    return {BotaoBarra(form, barra, "B_Novo", "&Novo", "Cria um novo registro"),
            BotaoBarra(form, barra, "B_Altera", "&Altera", "Altera o registro corrente"),
            BotaoBarra(form, barra, "B_Exclui", "&Exclui", "Exclui o registro corrente")};
}

ItensNavegacao CriaItensNavegacao(ui::Form* form, ui::PopupMenu* menu, const BotoesNavegacao& b,
                                  ui::SpeedButton* filtro, ui::SpeedButton* imprime, ui::SpeedButton* sair) {
    ItensNavegacao i;
    i.Novo1 = ItemDoBotao(menu, form, "Novo1", "&Novo", "Ins", b.B_Novo);
    i.Altera1 = ItemDoBotao(menu, form, "Altera1", "&Altera", "Alt+Enter", b.B_Altera);
    i.Exclui1 = ItemDoBotao(menu, form, "Exclui1", "&Exclui", "Ctrl+Del", b.B_Exclui);
    // The caption "-" makes a separator line, so it has neither shortcut nor button.
    i.N1 = ItemDoBotao(menu, form, "N1", "-", "", nullptr);
    i.Filtro1 = ItemDoBotao(menu, form, "Filtro1", "&Filtro", "Ctrl+F", filtro);
    i.Imprime1 = ItemDoBotao(menu, form, "Imprime1", "&Imprime", "Ctrl+P", imprime);
    i.N2 = ItemDoBotao(menu, form, "N2", "-", "", nullptr);
    i.Sair1 = ItemDoBotao(menu, form, "Sair1", "&Sair", "Alt+F4", sair);
    return i;
}

}  // namespace shell::forms
