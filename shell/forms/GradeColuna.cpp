/*
 * Remembers the selected column per grid in one static map keyed by the grid's address, so
 * selecting a column changes nothing in the grid itself.
 */
#include "shell/forms/GradeColuna.h"

#include <map>

namespace shell::forms {

namespace {
std::map<const ui::DBGrid*, int>& selecionadas() {
    static std::map<const ui::DBGrid*, int> m;
    return m;
}
}  // namespace

int ColunaSelecionada(const ui::DBGrid& grid) {
    auto it = selecionadas().find(&grid);
    if (it == selecionadas().end()) return 0;
    const int n = int(grid.Columns.size());
    // Checked on reading because columns may have gone since the index was stored: 5 in a grid of
    // 3 columns reads as 0.
    return (it->second >= 0 && it->second < n) ? it->second : 0;
}

void SelecionaColuna(const ui::DBGrid& grid, int coluna) { selecionadas()[&grid] = coluna; }

void AvancaColuna(const ui::DBGrid& grid) {
    const int n = int(grid.Columns.size());
    const int atual = ColunaSelecionada(grid);
    SelecionaColuna(grid, atual + 1 < n ? atual + 1 : 0);
}

}  // namespace shell::forms
