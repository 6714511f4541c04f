#pragma once
// The selected column of a database grid (the grid of the platform keeps only the focused row), and
// the Enter key's move to the next column.
#include "platform/ui/DBGrid.h"

namespace shell::forms {

int ColunaSelecionada(const ui::DBGrid& grid);
void SelecionaColuna(const ui::DBGrid& grid, int coluna);
// One column to the right, from the last back to the first.
void AvancaColuna(const ui::DBGrid& grid);

}  // namespace shell::forms
