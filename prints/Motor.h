#pragma once
// What every layout does with the print component: the layout's grid, and a block of cells printed
// from the current row of a query.
#include <span>

#include "prints/Familia.h"

namespace data {
class DataSet;
}

namespace prints {

// Sets what the layout states and leaves the rest as the caller gave it.
void AplicaGrade(print::TRDprint& Impressora, const Grade& grade);

// Each cell of the block at its line (LinhaAtual for the cells that follow the current line).
void ImprimeBloco(print::TRDprint& Impressora, std::span<const Celula> bloco, const data::DataSet* origem,
                  int LinhaAtual = 0);

// The layout of the family by routine name; a routine missing from the tables is a build fault.
const LayoutFamilia& Layout(const char* rotina);

}  // namespace prints
