#pragma once
// Locking and enabling the controls of a screen area, tool-bar ordering and focusing a field that may
// sit on a hidden tab. Controls are told apart by their class names, as the original's class checks;
// the grid and editor families of the original's component packs are matched by their names.
#include <string>

namespace ui {
class Control;
class DBEdit;
}  // namespace ui

namespace shell {

// Recursive: standard and data-aware edits become read-only (not Habilita); other edits, buttons,
// check boxes, radio groups, date edits, look-up combo boxes, currency edits and grids are enabled
// or disabled.
void HabilitaControles(ui::Control& Container, bool Habilita);
// Modo 1 unlocks, 0 locks; edits go through BloqueiaControles.
void HabilitaControlesModo(ui::Control& Container, int Modo);
// One edit control of an exact class: unlocked (Modo non-zero) enabled, editable, tab stop and white;
// locked read-only with the menu colour.
void BloqueiaControles(ui::Control& Controle, int Modo);
void BloqueiaCampo(ui::Control& Controle, bool Desbloqueia);
// Lays the bar's controls out from the left in the order of their Tag; invisible ones take no room.
void OrdenaBotoesToolBar(ui::Control& Barra);
// Activates the tabs the edit sits on and gives the focus down the chain to it.
void FocaCampo(ui::Control& Edit);
// Diferimento -1 with a CST reads the CST's deferral flag; 1 enables the edit (white), anything else
// disables it, sets its field to 0 and gives it the menu colour.
void HabilitaCampoDiferimento(const std::string& CST, ui::DBEdit& Edit, int Diferimento);

}  // namespace shell
