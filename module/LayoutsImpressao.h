#pragma once
// Running the customer layouts the print entry points name: the areas register them
// (shell/RegistroLayouts.h), the module runs them.
#include <string>

#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace module {

// Runs the layout with the arguments unchanged; what it raises goes on. Raises when no area of this
// build holds the layout.
void ImprimeLayout(const std::string& nome, ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);

}  // namespace module
