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

// The print export named by a configured name, its blanks trimmed: one of the module's own "ex_"
// exports, never another symbol; nullptr for an empty or unknown name. An export whose layout is not
// in this build resolves all the same, and raises when called.
using ExportacaoImpressao = void (*)(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
ExportacaoImpressao ExportacaoDeImpressao(const std::string& nome);

}  // namespace module
