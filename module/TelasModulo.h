#pragma once
// Opening the screens the entry points show: the areas register them (shell/RegistroTelas.h), the
// module creates them with the application object as owner and shows them.
#include <string>

#include "platform/ui/Form.h"

namespace module {

// Creates the screen, owner the application object, its global instance cleared when it is freed.
// Raises when no area of this build holds the screen.
ui::Form* CriaTela(const std::string& classe);
// Whether the screen CriaTela made last refused to open (see shell::TelaModulo::recusada).
bool UltimaTelaRecusada();

// Shows a form an entry point created: modal after the server-clock check (and frees it), or without
// waiting (and leaves it alive).
void ShowModuleForm(ui::Form* Form, bool Modal);

// The largest difference between the server's and the local clock a modal screen accepts, in days.
inline constexpr double DiferencaMaximaRelogio = 0.125;

}  // namespace module
