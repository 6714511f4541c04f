/*
 * Sets a control's enabled or read-only state together with its colours; the two pairs of looks
 * share only Color_, where the last call wins.
 */
#include "invoices/items/engine/AparenciaImposto.h"

namespace invoices::motor {

void AparenciaImposto::Aberto(ui::Control& c) const {
    c.SetEnabled(true);
    c.Color_ = ui::clWindow;
}

void AparenciaImposto::Fechado(ui::Control& c) const {
    c.SetEnabled(false);
    c.Color_ = ui::clMenu;
}

void AparenciaImposto::Liberado(ui::Control& c) const {
    c.ReadOnly = false;
    c.Color_ = kCorLiberado;
    c.Font_.color = ui::clBlack;
}

void AparenciaImposto::NaoLiberado(ui::Control& c) const {
    c.ReadOnly = true;
    c.Color_ = ui::clBtnFace;
    c.Font_.color = ui::clGray;
}

const AparenciaImposto& AparenciaPadrao() {
    // Built on the first call and shared by all callers; it holds no state.
    static const AparenciaImposto aparencia;
    return aparencia;
}

}  // namespace invoices::motor
