#pragma once
// The screens the entry points open, registered by the areas that hold them:
//
//   shell::module::RegistraTela({"TF_Nota_Entrada_Novo",
//       [](ui::Component* o) -> ui::Form* { return F_Nota_Entrada_Novo = ui::createForm<TF_Nota_Entrada_Novo>(o); },
//       [] { F_Nota_Entrada_Novo = nullptr; }});
//
// The clear function empties the screen's global instance; it runs when the form is freed, however it
// goes, so no global instance names a freed form.
#include <functional>
#include <string>

#include "platform/ui/Component.h"
#include "platform/ui/Form.h"

namespace shell::module {

struct TelaModulo {
    std::string classe;
    std::function<ui::Form*(ui::Component* owner)> cria;  // creates into the global instance
    std::function<void()> limpa;                          // clears the global instance
};

void RegistraTela(TelaModulo tela);
void RemoveTela(const std::string& classe);
// Creates the screen, owner the application object, its global instance cleared when it is freed.
// Raises when no area of this build holds the screen.
ui::Form* CriaTela(const std::string& classe);

// Shows a form an entry point created: modal after the server-clock check (and frees it), or without
// waiting (and leaves it alive).
void ShowModuleForm(ui::Form* Form, bool Modal);

// The largest difference between the server's and the local clock a modal screen accepts, in days.
inline constexpr double DiferencaMaximaRelogio = 0.125;

}  // namespace shell::module
