/*
 * Presents a dataset, with optional detail datasets as levels, as rows of cells to read, paint,
 * select, check and group. Two numberings run through it: dataset rows (RecNo, from 1) serve
 * cells, focus, selection and expansion, while view rows are positions in ViewRows(), which adds
 * group and detail rows and is rebuilt at each call. Cells of other rows are read under a Keep;
 * lasting moves of the master go through SetFocusedRow. Paint fills the caches that CellStyle and
 * LevelCellStyle read, so it has to run before them.
 */
#include "platform/ui/DBGrid.h"

#include <algorithm>

#include "platform/data/FormatFloat.h"
#include "platform/ui/RowKeeper.h"

namespace ui {

// A grid reads its rows' cells in place: drawing it never moves its dataset.
struct Keep : RowKeeper {
    explicit Keep(data::DataSet& d) : RowKeeper(d, true) {}
};

DBGrid::DBGrid(Component* owner) : Control(owner) {
    TabStop = true;
    Color_ = clWindow;
}

// Row checks elsewhere use this count, so the row being inserted passes them: 5 records in Insert
// state give rows 1 to 6.
int DBGrid::RowCount() const {
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return 0;
    // A row being appended is the grid's last row before it is posted.
    return ds->RecordCount() + (ds->State() == data::DataSetState::Insert ? 1 : 0);
}

// Raises without a dataset or on a bad column, but gives nullptr when the dataset has no field of
// that name, so callers test the result.
data::Field* DBGrid::fieldOf(int column) const {
    data::DataSet* ds = DataSet();
    if (!ds || column < 0 || column >= int(Columns.size())) throw Error("coluna fora dos limites em " + Name());
    return ds->FindField(Columns[size_t(column)].FieldName);
}

std::string DBGrid::CellText(int row, int column) const {
    data::DataSet* ds = DataSet();
    if (!ds || row < 1 || row > RowCount()) throw Error("linha fora dos limites em " + Name());
    // The open editor wins over the field, whose value does not yet hold what is being typed.
    if (editor_ && editor_->Row == row && editor_->Column == column) return editor_->Text;
    auto text = [&] {
        data::Field* f = fieldOf(column);
        return f ? cellDisplayText(Columns[size_t(column)], *f) : std::string();
    };
    // The current row is read where it is: moving, even onto itself, would post a row in edit.
    if (ds->RecNo() == row) return text();
    Keep keep(*ds);
    keep.go(row);
    return text();
}

// A closed dataset yields an empty row list, so the footer shows a formatted zero instead of
// raising.
std::string DBGrid::FooterText(int i) const {
    data::DataSet* ds = DataSet();
    return summary(Footer.at(size_t(i)), ds, ds && ds->Active() ? ShownRows() : std::vector<int>{});
}

std::string DBGrid::LevelFooterText(int levelIndex, int row, int i) const {
    const GridLevel& lv = level(levelIndex);
    return summary(lv.Footer.at(size_t(i)), lv.DataSource ? lv.DataSource->GetDataSet() : nullptr, DetailRows(levelIndex, row));
}

// Count takes every row, nulls included; the other kinds skip nulls, and Average divides by the
// values found. For 4, null and 8, Count is 3, Average is 12 / 2 = 6 and Min is 4. With no values
// the result is 0.
std::string DBGrid::summary(const FooterSummary& s, data::DataSet* ds, const std::vector<int>& rows) const {
    double acc = 0;
    int count = 0;
    bool any = false;
    if (ds && ds->Active() && !rows.empty()) {
        Keep keep(*ds);
        data::Field* f = ds->FindField(s.FieldName);
        for (int r : rows) {
            keep.go(r);
            if (s.Kind == SummaryKind::Count) {
                ++count;
                continue;
            }
            if (!f || f->IsNull()) continue;
            double v = f->AsFloat();
            // The first value seeds acc; starting Min from 0 would give 0 for the values 5 and 7.
            if (!any) acc = v;
            else if (s.Kind == SummaryKind::Min) acc = std::min(acc, v);
            else if (s.Kind == SummaryKind::Max) acc = std::max(acc, v);
            else acc += v;
            any = true;
            ++count;
        }
    }
    double value = s.Kind == SummaryKind::Count ? count : s.Kind == SummaryKind::Average ? (count ? acc / count : 0) : acc;
    std::string text = data::FormatFloat(s.Format.empty() ? "0.##" : s.Format, value);
    // Runs last, so the handler receives both the raw value and the text already formatted.
    if (s.OnGetText) s.OnGetText(s, value, text);
    return text;
}

// The selection is kept as bookmarks and turned into row numbers at each call, so it belongs to
// records and not to positions in the grid.
bool DBGrid::RowSelected(int row) const {
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active() || row < 1) return false;
    return std::any_of(selected_.begin(), selected_.end(), [&](const data::Bookmark& b) { return ds->BookmarkRecNo(b) == row; });
}

// Gives ascending row numbers, not the order of selection; bookmarks that give no row number and
// repeated rows are left out.
std::vector<int> DBGrid::SelectedRows() const {
    std::vector<int> rows;
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return rows;
    for (const data::Bookmark& b : selected_)
        if (const int r = ds->BookmarkRecNo(b); r > 0 && std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DBGrid::Paint() {
    // Both caches are emptied before the dataset is checked, so a closed grid does not keep the
    // styles of its last painting.
    painted_.clear();
    levelPainted_.clear();
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    // Taken before keep.go steps through the rows, so each cell is compared with the same focused
    // row.
    const int focused = FocusedRow();
    Keep keep(*ds);
    for (int r = 1; r <= RowCount(); ++r) {
        keep.go(r);
        // One entry per column, hidden ones included, keeps the index equal to the column's index
        // in Columns; a hidden column's entry stays at its defaults.
        std::vector<CellDraw> row(Columns.size());
        for (size_t c = 0; c < Columns.size(); ++c) {
            if (!Columns[c].Visible) continue;
            CellDraw& cell = row[c];
            cell.Row = r;
            cell.Column = int(c);
            data::Field* f = ds->FindField(Columns[c].FieldName);
            cell.Text = f ? cellDisplayText(Columns[c], *f) : "";
            cell.Selected = r == focused || RowSelected(r);
            cell.Font = Font_;
            cell.Background = cell.Selected ? clHighlight : Color_;
            if (cell.Selected) cell.Font.color = clHighlightText;
            // The handler comes after the text and default colours are set, so it sees a selected
            // cell already highlighted.
            if (OnCustomDrawCell) OnCustomDrawCell(*this, cell);
        }
        painted_.push_back(std::move(row));
    }
    // The detail rows shown under expanded master rows, through their level's own handler.
    for (int r : expanded_) {
        for (int l = 1; l <= int(Levels.size()); ++l) {
            const GridLevel& lv = Levels[size_t(l - 1)];
            data::DataSet* dds = lv.DataSource ? lv.DataSource->GetDataSet() : nullptr;
            if (!lv.Visible || !dds || !dds->Active()) continue;
            const std::vector<int> rows = DetailRows(l, r);
            Keep detailKeep(*dds);
            // Read before the first detailKeep.go, for the same reason as the master's focused
            // row.
            const int detailFocused = dds->RecNo();
            for (int d : rows) {
                detailKeep.go(d);
                std::vector<CellDraw> row(lv.Columns.size());
                for (size_t c = 0; c < lv.Columns.size(); ++c) {
                    CellDraw& cell = row[c];
                    cell.Level = l;
                    cell.Row = d;
                    cell.Column = int(c);
                    data::Field* f = dds->FindField(lv.Columns[c].FieldName);
                    cell.Text = f ? cellDisplayText(lv.Columns[c], *f) : "";
                    // A detail row is highlighted only under the focused master row, even if its
                    // own dataset stands on it.
                    cell.Selected = d == detailFocused && r == focused;
                    cell.Font = Font_;
                    cell.Background = cell.Selected ? clHighlight : Color_;
                    if (cell.Selected) cell.Font.color = clHighlightText;
                    if (lv.Columns[c].Visible && lv.OnCustomDrawCell) lv.OnCustomDrawCell(*this, cell);
                }
                levelPainted_[{l, d}] = std::move(row);
            }
        }
    }
}

// Answers from the last Paint only: a detail row whose master was not expanded then raises an
// error.
const CellDraw& DBGrid::LevelCellStyle(int levelIndex, int row, int column) const {
    auto it = levelPainted_.find({levelIndex, row});
    if (it == levelPainted_.end() || column < 0 || column >= int(it->second.size()))
        throw Error("célula do nível " + std::to_string(levelIndex) + " não pintada em " + Name());
    return it->second[size_t(column)];
}

const CellDraw& DBGrid::CellStyle(int row, int column) const {
    if (row < 1 || row > int(painted_.size()) || column < 0 || column >= int(Columns.size()))
        throw Error("célula não pintada em " + Name());
    return painted_[size_t(row - 1)][size_t(column)];
}

// Writes and posts in one step, without opening an editor. Any value other than ValueChecked
// counts as unchecked: with "S" and "N" as the two values, an empty field becomes "S", then "N" on
// the next toggle. A read-only grid or column ignores the call.
void DBGrid::ToggleCheck(int row, int column) {
    const GridColumn& col = Columns.at(size_t(column));
    if (!col.CheckBox) throw Error("a coluna " + col.Caption + " não é de marcação");
    if (ReadOnly || col.ReadOnly) return;
    // The row must be current before the field is read, because the field gives the current
    // record's value.
    SetFocusedRow(row);
    data::Field* f = fieldOf(column);
    if (!f) throw Error("a coluna " + col.Caption + " não tem campo");
    data::DataSet& ds = f->GetDataSet();
    const bool checked = f->AsString() == col.ValueChecked;
    DataSource()->Edit();
    f->SetAsString(checked ? col.ValueUnchecked : col.ValueChecked);
    // Called between the write and the post, while the record is still being edited.
    editValueChanged(col);
    ds.Post();
}

// A column without EditButton answers false before the row is checked, so a bad row raises only
// for button columns. ButtonShown, when set, decides with the dataset on the row asked about.
bool DBGrid::CellHasButton(int row, int column) const {
    const GridColumn& col = Columns.at(size_t(column));
    if (!col.EditButton) return false;
    data::DataSet* ds = DataSet();
    if (!ds || row < 1 || row > RowCount()) throw Error("linha " + std::to_string(row) + " fora dos limites em " + Name());
    if (!col.ButtonShown) return true;
    Keep keep(*ds);
    keep.go(row);
    return col.ButtonShown(*ds);
}

void DBGrid::ClickCellButton(int row, int column) {
    const GridColumn& col = Columns.at(size_t(column));
    // Asked before the focus moves, so a refused click leaves the current row as it was.
    if (!CellHasButton(row, column))
        throw Error("a célula da linha " + std::to_string(row) + " na coluna " + col.Caption + " não tem botão");
    SetFocusedRow(row);
    if (col.OnButtonClick) col.OnButtonClick(*this, col);
}

int DBGrid::FocusedRow() const {
    data::DataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecNo() : 0;
}

void DBGrid::SetFocusedRow(int row) {
    data::DataSet* ds = DataSet();
    if (!ds || row < 1 || row > RowCount()) throw Error("linha " + std::to_string(row) + " fora dos limites em " + Name());
    // An editor on another row is closed while its row is still current; after the move, the
    // dataset would stand on a different record.
    if (editor_ && editor_->Row != row) HideEditor(true);
    // If the row is already current and being edited or inserted, no move is made, since that
    // would post it. In Browse state the row is set even when it is already current.
    if (ds->RecNo() != row || ds->State() == data::DataSetState::Browse) ds->SetRecNo(row);
}

// Without MultiSelect any call empties the selection first, even one that deselects. A row whose
// bookmark is empty is not added.
void DBGrid::SelectRow(int row, bool selected) {
    if (row < 1 || row > RowCount()) throw Error("linha fora dos limites em " + Name());
    data::DataSet* ds = DataSet();
    if (!MultiSelect) selected_.clear();
    // Removing the row's old bookmark first keeps a row selected twice from being stored twice.
    std::erase_if(selected_, [&](const data::Bookmark& b) { return ds->BookmarkRecNo(b) == row; });
    if (selected)
        if (data::Bookmark b = ds->BookmarkAt(row)) selected_.push_back(std::move(b));
}

// A plain click selects one row and sets the anchor, Ctrl toggles a row and sets the anchor, and
// Shift selects from the anchor without moving it. With the anchor on row 2, Shift on row 5
// selects 2 to 5, and Shift on row 3 then leaves 2 and 3. Group and detail rows take only the
// focus.
void DBGrid::ClickRow(int viewRow, unsigned shift) {
    FocusViewRow(viewRow);
    const ViewRow v = ViewRows().at(size_t(viewRow - 1));
    if (!MultiSelect || v.Group || v.Level != 0) return;
    data::DataSet* ds = DataSet();
    const int from = anchor_ ? ds->BookmarkRecNo(anchor_) : 0;
    if ((shift & ssShift) && from > 0) {
        // Ctrl together with Shift adds the range to the selection instead of replacing it.
        if (!(shift & ssCtrl)) selected_.clear();
        // The rows between, in the order the view shows them.
        const std::vector<int> shown = ShownRows();
        // The range follows positions in the view: with rows shown as 7, 2, 5, 9, going from 2 to
        // 9 selects 2, 5 and 9. If either end is not shown, only the clicked row is selected.
        const auto a = std::find(shown.begin(), shown.end(), from), b = std::find(shown.begin(), shown.end(), v.Row);
        if (a == shown.end() || b == shown.end()) return SelectRow(v.Row);
        for (auto it = std::min(a, b); it <= std::max(a, b); ++it) SelectRow(*it);
        return;
    }
    anchor_ = ds->BookmarkAt(v.Row);
    if (shift & ssCtrl) {
        SelectRow(v.Row, !RowSelected(v.Row));
        return;
    }
    selected_.clear();
    SelectRow(v.Row);
}

void DBGrid::TitleClick(int column) {
    if (OnTitleClick) OnTitleClick(*this, Columns.at(size_t(column)));
}

std::vector<std::string> DBGrid::Headers() const {
    std::vector<std::string> h;
    for (auto& c : Columns)
        if (c.Visible) h.push_back(c.Caption);
    return h;
}

// A group row is a single cell, such as "  + City: Lisbon (3)" for a collapsed group at depth 1. A
// detail row has its own level's columns, so its width can differ from Headers(), and its first
// visible cell is marked with "  > " at level 1.
std::vector<std::vector<std::string>> DBGrid::VisibleRows() const {
    std::vector<std::vector<std::string>> rows;
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return rows;
    for (const ViewRow& v : ViewRows()) {
        if (v.Group) {
            rows.push_back({std::string(size_t(v.GroupDepth) * 2, ' ') + (GroupExpanded(v.GroupPath) ? "- " : "+ ") + v.GroupText});
            continue;
        }
        const auto& columns = v.Level == 0 ? Columns : level(v.Level).Columns;
        std::vector<std::string> row;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].Visible) row.push_back(ViewCellText(v, int(c)));
        if (v.Level > 0 && !row.empty()) row.front() = std::string(size_t(v.Level) * 2, ' ') + "> " + row.front();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Levels count from 1 because 0 stands for the master rows in ViewRow.
const GridLevel& DBGrid::level(int index) const {
    if (index < 1 || index > int(Levels.size())) throw Error("nível " + std::to_string(index) + " inexistente em " + Name());
    return Levels[size_t(index - 1)];
}

namespace {
// Splits at semicolons and drops empty parts but does not trim: "A;;B" gives A and B, while "A; B"
// gives A and " B".
std::vector<std::string> names(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}
}  // namespace

// Finds a master row's detail records by comparing key fields pairwise, by position in the two
// lists. Each call with keys scans the whole detail dataset. Closed or unset datasets and rows out
// of range give an empty list, while key lists of different lengths raise an error.
std::vector<int> DBGrid::DetailRows(int levelIndex, int row) const {
    const GridLevel& lv = level(levelIndex);
    std::vector<int> out;
    data::DataSet* master = DataSet();
    data::DataSet* detail = lv.DataSource ? lv.DataSource->GetDataSet() : nullptr;
    if (!master || !master->Active() || !detail || !detail->Active() || row < 1 || row > RowCount()) return out;
    const auto mk = names(lv.MasterKeyFields), dk = names(lv.DetailKeyFields);
    if (mk.size() != dk.size()) throw Error("chaves do nível " + lv.Name + " não se correspondem em " + Name());
    // Without keys nothing ties a detail record to a master row, so all the detail's records count
    // as belonging to the current master row and other rows get none.
    if (mk.empty()) {
        if (row == master->RecNo())
            for (int r = 1; r <= detail->RecordCount(); ++r) out.push_back(r);
        return out;
    }
    // The key values are copied, so the master's Keep can end before the detail scan begins.
    std::vector<data::Variant> keys;
    {
        Keep keep(*master);
        keep.go(row);
        for (auto& n : mk) keys.push_back(master->FieldByName(n).Value());
    }
    std::vector<data::Field*> fields;
    for (auto& n : dk) fields.push_back(&detail->FieldByName(n));
    Keep keep(*detail);
    for (int r = 1; r <= detail->RecordCount(); ++r) {
        keep.go(r);
        bool match = true;
        // Stops at the first key that differs; a null master key matches nothing, not even a null
        // detail key.
        for (size_t k = 0; k < keys.size() && match; ++k)
            match = !keys[k].IsNull() && data::CompareVariants(fields[k]->Value(), keys[k]) == 0;
        if (match) out.push_back(r);
    }
    return out;
}

bool DBGrid::HasDetails(int row) const {
    for (int l = 1; l <= int(Levels.size()); ++l)
        if (Levels[size_t(l - 1)].Visible && !DetailRows(l, row).empty()) return true;
    return false;
}

void DBGrid::Expand(int row) {
    if (row < 1 || row > RowCount()) throw Error("linha fora dos limites em " + Name());
    // Expanding an expanded row does nothing, so OnExpanded fires once per change; Collapse works
    // the same way.
    if (!expanded_.insert(row).second) return;
    if (OnExpanded) OnExpanded(*this, row);
}

void DBGrid::Collapse(int row) {
    if (!expanded_.erase(row)) return;
    if (OnCollapsed) OnCollapsed(*this, row);
}

void DBGrid::FullExpand() {
    for (int r = 1; r <= RowCount(); ++r)
        if (HasDetails(r)) Expand(r);
    // Only collapsed groups are recorded, so emptying the set opens them all.
    collapsedGroups_.clear();
}

void DBGrid::FullCollapse() {
    // Works on a copy because Collapse erases from expanded_ during the loop. Collapsed and open
    // groups stay as they are.
    const std::set<int> rows = expanded_;
    for (int r : rows) Collapse(r);
}

// Puts out group rows, master rows and the details of expanded rows in display order. For the
// paths (A,X), (A,Y), (B,Y) the group rows are A and X, then Y, then B and Y again, since a change
// at one depth restarts those below it.
std::vector<ViewRow> DBGrid::ViewRows() const {
    std::vector<ViewRow> out;
    const std::vector<int> grouped = GroupedColumns();
    const std::vector<ShownRow> shown = shownRows();
    const std::vector<std::string>* previous = nullptr;  // the group path of the row before
    for (const ShownRow& s : shown) {
        const int r = s.row;
        if (!grouped.empty()) {
            const std::vector<std::string>& path = s.path;
            // A group row for every level whose value changed, unless a group above it is collapsed.
            size_t same = 0;
            while (previous && same < path.size() && path[same] == (*previous)[same]) ++same;
            for (size_t d = same; d < path.size(); ++d) {
                const std::vector<std::string> prefix(path.begin(), path.begin() + long(d) + 1);
                if (!groupVisible(prefix)) break;
                int count = 0;
                // Counts over all of shownRows(), not over the rows put out here, and compares the
                // whole prefix, so Y under A and Y under B are counted apart.
                for (const ShownRow& o : shown) count += std::equal(prefix.begin(), prefix.end(), o.path.begin());
                ViewRow g{0, r, r, true, int(d), count, prefix, {}};
                const GridColumn& col = Columns[size_t(grouped[d])];
                g.GroupText = (col.Caption.empty() ? col.FieldName : col.Caption) + ": " + prefix.back() + " (" +
                              std::to_string(count) + ")";
                out.push_back(std::move(g));
            }
            // Set before the collapsed check; otherwise each further row of a collapsed group
            // would put out the group's row again. The pointer stays valid because shown lives
            // until the return.
            previous = &path;
            if (!groupVisible(path) || !GroupExpanded(path)) continue;
        }
        out.push_back({0, r, r});
        if (!Expanded(r)) continue;
        for (int l = 1; l <= int(Levels.size()); ++l) {
            if (!Levels[size_t(l - 1)].Visible) continue;
            for (int d : DetailRows(l, r)) out.push_back({l, d, r});
        }
    }
    return out;
}

// Master cells go through CellText and so include text being typed; detail cells show the field's
// display text. The column indexes the row's own level.
std::string DBGrid::ViewCellText(const ViewRow& v, int column) const {
    if (v.Level == 0) return CellText(v.Row, column);
    const GridLevel& lv = level(v.Level);
    data::DataSet* ds = lv.DataSource ? lv.DataSource->GetDataSet() : nullptr;
    if (!ds || !ds->Active() || v.Row < 1 || v.Row > ds->RecordCount() || column < 0 || column >= int(lv.Columns.size()))
        throw Error("célula fora dos limites no nível " + lv.Name + " de " + Name());
    Keep keep(*ds);
    keep.go(v.Row);
    data::Field* f = ds->FindField(lv.Columns[size_t(column)].FieldName);
    return f ? f->DisplayText() : "";
}

void DBGrid::FocusViewRow(int index) {
    const std::vector<ViewRow> rows = ViewRows();
    if (index < 1 || index > int(rows.size()))
        throw Error("linha " + std::to_string(index) + " fora dos limites em " + Name());
    // Refers to the local list, so it stays valid even if moving the focus changes what ViewRows()
    // would return.
    const ViewRow& v = rows[size_t(index - 1)];
    // A group row focuses the first row under it.
    if (DataSet()->RecNo() != v.MasterRow) SetFocusedRow(v.MasterRow);
    if (v.Group) return;
    // The master is moved first, as a detail dataset may depend on the master's current record;
    // only then is the detail row set.
    if (v.Level > 0) level(v.Level).DataSource->GetDataSet()->SetRecNo(v.Row);
}

}  // namespace ui
