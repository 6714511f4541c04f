// The rows a grid shows: the master rows passing the grid's filter, ordered by the values of the
// grouping columns (rows of one group keep the dataset's order), and the group rows over them.
#include <algorithm>

#include "platform/ui/DBGrid.h"
#include "platform/ui/RowKeeper.h"

namespace ui {

// Gives positions in Columns, ordered by GroupIndex; a negative GroupIndex means not grouped.
// Indexes 1, -1, 0 on columns 0, 1, 2 give {2, 0}. Columns sharing an index stay in column order.
std::vector<int> DBGrid::GroupedColumns() const {
    std::vector<int> out;
    for (size_t c = 0; c < Columns.size(); ++c)
        if (Columns[c].GroupIndex >= 0) out.push_back(int(c));
    std::stable_sort(out.begin(), out.end(),
                     [this](int a, int b) { return Columns[size_t(a)].GroupIndex < Columns[size_t(b)].GroupIndex; });
    return out;
}

std::vector<DBGrid::ShownRow> DBGrid::shownRows() const {
    std::vector<ShownRow> out;
    const int count = RowCount();
    const std::vector<int> grouped = GroupedColumns();
    data::DataSet* ds = DataSet();
    if (!ds || count == 0) return out;
    // Without grouping or filter nothing is read: the view is the dataset's rows as they are.
    if (grouped.empty() && (!Filter.Active || Filter.Empty())) {
        for (int r = 1; r <= count; ++r) out.push_back({r, {}});
        return out;
    }
    std::vector<std::vector<data::Variant>> keys;
    {
        RowKeeper keep(*ds, true);
        for (int r = 1; r <= count; ++r) {
            // The filter and the fields below read the dataset's current row, so the move to row r
            // has to come first.
            keep.go(r);
            if (!Filter.Passes(*this, *ds)) continue;
            ShownRow s{r, {}};
            std::vector<data::Variant> k;
            for (int c : grouped) {
                const GridColumn& col = Columns[size_t(c)];
                data::Field* f = ds->FindField(col.FieldName);
                // A column whose field is not found still adds an empty value and an empty path
                // text. Every row thus has one key per grouped column, which lets the sort below
                // index both rows' keys with the same k.
                k.push_back(f ? f->Value() : data::Variant());
                s.path.push_back(f ? cellDisplayText(col, *f) : "");
            }
            out.push_back(std::move(s));
            keys.push_back(std::move(k));
        }
    }
    if (grouped.empty()) return out;
    // Row positions are sorted instead of the rows, because out and keys match by position and
    // must not drift apart. Keys B, A, B give order 1, 0, 2. The comparison uses field values, not
    // the display texts in path.
    std::vector<size_t> order(out.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys[a].size(); ++k) {
            const int cmp = data::CompareVariants(keys[a][k], keys[b][k]);
            if (cmp != 0) return cmp < 0;
        }
        return false;
    });
    std::vector<ShownRow> sorted;
    // Each position occurs once in order, so no row is moved from twice.
    for (size_t i : order) sorted.push_back(std::move(out[i]));
    return sorted;
}

std::vector<int> DBGrid::ShownRows() const {
    std::vector<int> out;
    for (const ShownRow& s : shownRows()) out.push_back(s.row);
    return out;
}

bool DBGrid::groupVisible(const std::vector<std::string>& path) const {
    // Only the enclosing groups are tested, not the path's own group: {A, B, C} checks {A} and {A,
    // B}. A path of one level is always visible.
    for (size_t n = 1; n < path.size(); ++n)
        if (!GroupExpanded({path.begin(), path.begin() + long(n)})) return false;
    return true;
}

ViewRow DBGrid::groupRow(int viewRow) const {
    const std::vector<ViewRow> rows = ViewRows();
    if (viewRow < 1 || viewRow > int(rows.size()) || !rows[size_t(viewRow - 1)].Group)
        throw Error("a linha " + std::to_string(viewRow) + " de " + Name() + " não é de grupo");
    return rows[size_t(viewRow - 1)];
}

void DBGrid::CollapseGroup(int viewRow) {
    const ViewRow g = groupRow(viewRow);
    // Collapsed groups are remembered by path, not by view row. A group already collapsed is not
    // inserted again and raises no event.
    if (!collapsedGroups_.insert(g.GroupPath).second) return;
    if (OnGroupRowCollapsed) OnGroupRowCollapsed(*this, g);
}

void DBGrid::ExpandGroup(int viewRow) {
    const ViewRow g = groupRow(viewRow);
    if (!collapsedGroups_.erase(g.GroupPath)) return;
    if (OnGroupRowExpanded) OnGroupRowExpanded(*this, g);
}

}  // namespace ui
