/*
 * Decides what Enter does from the type of the focused control: a grid or memo may keep the key,
 * otherwise the focus moves on.
 */
#include "shell/forms/NavegacaoEnter.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/GradeColuna.h"

namespace shell::forms {

void NavegaEnter(ui::Form& form, char& key, ModoEnter modo) {
    if (key != 13) return;
    ui::Control* ativo = form.ActiveControl();
    if (modo.exigeFoco && !ativo) return;
    if (auto* grade = dynamic_cast<ui::DBGrid*>(ativo); grade && modo.gradeAvancaColuna) {
        AvancaColuna(*grade);
        return;
    }
    if (modo.memoRecebeEnter && dynamic_cast<ui::Memo*>(ativo)) return;
    // Cleared before the move, so the key stays swallowed even when SelectNext throws.
    key = 0;
    if (modo.ignoraErroFoco) {
        try {
            form.SelectNext(ativo, true, true);
        } catch (const std::exception&) {
        }
        return;
    }
    form.SelectNext(ativo, true, true);
}

}  // namespace shell::forms
