/*
 * Stateless helpers for capital letters, for refusing an action with a message, and for moving the
 * focus without raising.
 */
#include "payables/AuxiliaresTitulo.h"

#include <cctype>

#include "platform/ui/Abort.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA.h"

namespace payables {

std::string maiusculas(std::string s) {
    // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string usuarioMaiusculo() { return maiusculas(shell::TrimTexto(shell::UsuarioBanco())); }

void recusa(const std::string& texto, ui::DialogKind tipo) {
    ui::MessageDlg(texto, tipo, {ui::mbOK});
    ui::Abort();
}

void focaSePuder(ui::Control* c) {
    if (!c || !c->CanFocus()) return;
    // SetFocus may still raise after CanFocus agreed; that ui::Error is dropped.
    try {
        c->SetFocus();
    } catch (const ui::Error&) {
    }
}

void ativaSePuder(ui::Form& f, ui::Control* c) {
    if (c->CanFocus()) f.SetActiveControl(c);
}

}  // namespace payables
