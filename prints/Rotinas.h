#pragma once
// The layout routines this build holds, by name: what the area registers for the print exports, and
// where a layout finds the one it hands a note to.
#include <span>
#include <string_view>

#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"
#include "prints/Familia.h"

namespace prints {

using RotinaLayout = void (*)(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);

struct LayoutConstruido {
    const char* rotina;
    RotinaLayout imprime;
};

std::span<const LayoutConstruido> LayoutsConstruidos();
RotinaLayout RotinaDe(std::string_view rotina);

// When the layout hands notes of this company to another layout, that layout prints the note with
// the same arguments and this returns true; the caller then ends with the silent abort.
bool DesviaPorEmpresa(const LayoutFamilia& layout, int CodigoEmpresa, ui::Component* Owner,
                      print::TRDprint* Impressora, double SequencialNota);

}  // namespace prints
