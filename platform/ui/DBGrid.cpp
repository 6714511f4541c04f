#include "platform/ui/DBGrid.h"

#include <algorithm>

#include "platform/data/FormatFloat.h"

namespace ui {

namespace {
// Keeps the dataset on its row and the controls still while the grid reads other rows.
struct Keep {
    data::DataSet& ds;
    int recNo;
    explicit Keep(data::DataSet& d) : ds(d), recNo(d.RecNo()) { ds.DisableControls(); }
    ~Keep() {
        if (recNo > 0 && ds.RecNo() != recNo) ds.SetRecNo(recNo);
        ds.EnableControls();
    }
};
}  // namespace

DBGrid::DBGrid(Component* owner) : Control(owner) {
    TabStop = true;
    Color_ = clWindow;
}

int DBGrid::RowCount() const {
    data::DataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

data::Field* DBGrid::fieldOf(int column) const {
    data::DataSet* ds = DataSet();
    if (!ds || column < 0 || column >= int(Columns.size())) throw Error("coluna fora dos limites em " + Name());
    return ds->FindField(Columns[size_t(column)].FieldName);
}

std::string DBGrid::CellText(int row, int column) const {
    data::DataSet* ds = DataSet();
    if (!ds || row < 1 || row > RowCount()) throw Error("linha fora dos limites em " + Name());
    Keep keep(*ds);
    ds->SetRecNo(row);
    data::Field* f = fieldOf(column);
    return f ? f->DisplayText() : "";
}

std::string DBGrid::FooterText(int i) const {
    const FooterSummary& s = Footer.at(size_t(i));
    data::DataSet* ds = DataSet();
    double acc = 0;
    int count = 0;
    bool any = false;
    if (ds && ds->Active() && RowCount() > 0) {
        Keep keep(*ds);
        data::Field* f = ds->FindField(s.FieldName);
        for (int r = 1; r <= RowCount(); ++r) {
            ds->SetRecNo(r);
            if (s.Kind == SummaryKind::Count) {
                ++count;
                continue;
            }
            if (!f || f->IsNull()) continue;
            double v = f->AsFloat();
            if (!any) acc = v;
            else if (s.Kind == SummaryKind::Min) acc = std::min(acc, v);
            else if (s.Kind == SummaryKind::Max) acc = std::max(acc, v);
            else acc += v;
            any = true;
            ++count;
        }
    }
    double value = s.Kind == SummaryKind::Count ? count : s.Kind == SummaryKind::Average ? (count ? acc / count : 0) : acc;
    return data::FormatFloat(s.Format.empty() ? "0.##" : s.Format, value);
}

bool DBGrid::RowSelected(int row) const { return selected_.count(row) != 0; }

void DBGrid::Paint() {
    painted_.clear();
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    const int focused = FocusedRow();
    Keep keep(*ds);
    for (int r = 1; r <= RowCount(); ++r) {
        ds->SetRecNo(r);
        std::vector<CellDraw> row(Columns.size());
        for (size_t c = 0; c < Columns.size(); ++c) {
            if (!Columns[c].Visible) continue;
            CellDraw& cell = row[c];
            cell.Row = r;
            cell.Column = int(c);
            data::Field* f = ds->FindField(Columns[c].FieldName);
            cell.Text = f ? f->DisplayText() : "";
            cell.Selected = r == focused || RowSelected(r);
            cell.Font = Font_;
            cell.Background = cell.Selected ? clHighlight : Color_;
            if (cell.Selected) cell.Font.color = clHighlightText;
            if (OnCustomDrawCell) OnCustomDrawCell(*this, cell);
        }
        painted_.push_back(std::move(row));
    }
}

const CellDraw& DBGrid::CellStyle(int row, int column) const {
    if (row < 1 || row > int(painted_.size()) || column < 0 || column >= int(Columns.size()))
        throw Error("célula não pintada em " + Name());
    return painted_[size_t(row - 1)][size_t(column)];
}

void DBGrid::ToggleCheck(int row, int column) {
    const GridColumn& col = Columns.at(size_t(column));
    if (!col.CheckBox) throw Error("a coluna " + col.Caption + " não é de marcação");
    if (ReadOnly || col.ReadOnly) return;
    SetFocusedRow(row);
    data::Field* f = fieldOf(column);
    if (!f) throw Error("a coluna " + col.Caption + " não tem campo");
    data::DataSet& ds = f->GetDataSet();
    const bool checked = f->AsString() == col.ValueChecked;
    DataSource()->Edit();
    f->SetAsString(checked ? col.ValueUnchecked : col.ValueChecked);
    ds.Post();
}

int DBGrid::FocusedRow() const {
    data::DataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecNo() : 0;
}

void DBGrid::SetFocusedRow(int row) {
    data::DataSet* ds = DataSet();
    if (!ds || row < 1 || row > RowCount()) throw Error("linha " + std::to_string(row) + " fora dos limites em " + Name());
    ds->SetRecNo(row);
}

void DBGrid::SelectRow(int row, bool selected) {
    if (row < 1 || row > RowCount()) throw Error("linha fora dos limites em " + Name());
    if (!MultiSelect) selected_.clear();
    if (selected) selected_.insert(row);
    else selected_.erase(row);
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

std::vector<std::vector<std::string>> DBGrid::VisibleRows() const {
    std::vector<std::vector<std::string>> rows;
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return rows;
    Keep keep(*ds);
    for (int r = 1; r <= RowCount(); ++r) {
        ds->SetRecNo(r);
        std::vector<std::string> row;
        for (auto& c : Columns) {
            if (!c.Visible) continue;
            data::Field* f = ds->FindField(c.FieldName);
            row.push_back(f ? f->DisplayText() : "");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace ui
