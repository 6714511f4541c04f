#pragma once
// A grid as console lines: band captions over their columns, a header row, one line per row in the
// view with its number, the current-row mark and a one-letter mark for the row's colours, and a legend
// of the marks. Columns are aligned and, at a terminal, narrowed to its width with cut cells ending
// in an ellipsis.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui::console {

// `grid` is a RowView control; `indent` leads every line; `width` 0 prints every cell whole;
// `fieldNames` adds a line naming each column's field (with its band where it has one), by which a
// cell command reaches a column whose caption repeats.
std::vector<std::string> gridLines(const Control& grid, std::size_t indent, std::size_t width, bool fieldNames = false);

}  // namespace ui::console
