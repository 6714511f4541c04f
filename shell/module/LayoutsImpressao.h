#pragma once
// The customer layouts of an incoming invoice that the print entry points run, registered by name by
// the area that holds them:
//
//   shell::module::RegistraLayout("imprime_nota_entrada_quelmar", imprime_nota_entrada_quelmar);
#include <functional>
#include <string>

#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace shell::module {

using LayoutImpressao = std::function<void(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota)>;

void RegistraLayout(const std::string& nome, LayoutImpressao layout);
void RemoveLayout(const std::string& nome);
// Runs the layout with the arguments unchanged; what it raises goes on. Raises when no area of this
// build holds the layout.
void ImprimeLayout(const std::string& nome, ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);

}  // namespace shell::module
