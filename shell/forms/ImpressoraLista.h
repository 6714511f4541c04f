#pragma once
// A list form's dot-matrix print component as the forms set it up (Epson model on "LPT1", 80 columns
// by 66 lines, six lines an inch, 10 characters an inch, through the print manager, no preview, set-up
// shown, reduced to fit, Tag 0), its set-up dialog and preview handed to the user agent.
#include "platform/print/DotMatrixPrinter.h"

namespace shell::forms {

void PreparaImpressoraLista(print::TRDprint& RDprint);

}  // namespace shell::forms
