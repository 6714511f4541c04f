#pragma once
// The grid's own filter, as its filter box shows it: conditions on columns joined by AND, applied to
// the rows the grid shows without touching the dataset (which keeps its rows, its filter and its
// current row). A person sets it on the columns; code sets it or reads it back as text:
//
//   grid.Filter.SetText(grid, "Valor > 100 AND UF = 'SP'");   // column by caption or field name
//   grid.Filter.Text(grid)                                     // "Valor > 100 AND UF = 'SP'"
//
// Operators: = <> < <= > >= LIKE ('%' and '_' wildcards, any case), IS NULL, IS NOT NULL. Values are
// numbers as typed here ("12,5"), dates "dd/mm/yyyy", or texts in single quotes ('' for a quote).
#include <string>
#include <vector>

#include "platform/data/Variant.h"

namespace data {
class DataSet;
}

namespace ui {

class DBGrid;

enum class FilterOperator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, IsNull, IsNotNull };

struct GridFilterItem {
    int Column = 0;  // index into the grid's Columns
    FilterOperator Operator = FilterOperator::Equal;
    data::Variant Value{};
};

class GridFilter {
public:
    std::vector<GridFilterItem> Items;
    // Applied only while active; setting a text or adding an item makes it active.
    bool Active = false;

    void Add(int column, FilterOperator op, data::Variant value = {});
    void Clear();
    bool Empty() const { return Items.empty(); }
    // Raises ui::Error naming the part of the text it cannot read, and then keeps the filter it had.
    void SetText(const DBGrid& grid, const std::string& text);
    std::string Text(const DBGrid& grid) const;
    // Whether the dataset's current row passes (always, when inactive or empty).
    bool Passes(const DBGrid& grid, const data::DataSet& row) const;
};

}  // namespace ui
