#pragma once
// The four looks of a tax edit of the item: open and closed for a rate the situation allows or not,
// released and not released for a computed value the user may or may not overwrite.
#include "platform/ui/Control.h"

namespace invoices::motor {

// The released look's pale yellow.
inline constexpr ui::Color kCorLiberado = 0xAEFFFF;

class AparenciaImposto {
public:
    virtual ~AparenciaImposto() = default;
    // Enabled, clWindow.
    virtual void Aberto(ui::Control& c) const;
    // Disabled, clMenu.
    virtual void Fechado(ui::Control& c) const;
    // Writable, pale yellow, black font.
    virtual void Liberado(ui::Control& c) const;
    // Read-only, clBtnFace, grey font.
    virtual void NaoLiberado(ui::Control& c) const;
};

// The looks of the current item form.
const AparenciaImposto& AparenciaPadrao();

}  // namespace invoices::motor
