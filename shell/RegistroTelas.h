#pragma once
// The screens of the areas that the module's entry points open, each registered with its global
// instance by the registration entry of the area that holds it:
//
//   shell::RegistraTela({"TF_Nota_Entrada_Novo",
//       [](ui::Component* o) -> ui::Form* { return F_Nota_Entrada_Novo = ui::createForm<TF_Nota_Entrada_Novo>(o); },
//       [] { F_Nota_Entrada_Novo = nullptr; }});
//
// The clear function empties the screen's global instance; the module runs it when the form is freed,
// however it goes, so no global instance names a freed form. The registry sits below the areas so that
// an area says what it offers without knowing the module that opens it.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Form.h"

namespace shell {

struct TelaModulo {
    std::string classe;
    std::function<ui::Form*(ui::Component* owner)> cria;  // creates into the global instance
    std::function<void()> limpa;                          // clears the global instance
    // Whether the screen, just created, refused to open (it told the person why and closes itself);
    // empty for a screen that always opens.
    std::function<bool(const ui::Form&)> recusada = nullptr;
};

// A class registered again keeps its place and takes the new functions: an area's entry run twice
// leaves one registration per screen.
void RegistraTela(TelaModulo tela);
void RemoveTela(const std::string& classe);
// The registration of a class, or nullptr when no area of this build holds it. Valid until the next
// registration or removal.
const TelaModulo* TelaRegistrada(const std::string& classe);
// The registered classes, in the order they were first registered.
std::vector<std::string> TelasRegistradas();

}  // namespace shell
