#pragma once
// A grid as a view over a data source: columns bound to fields, bands, footer summaries, a per-cell
// custom-draw callback whose colours and styles stay readable, check-box columns that post at once,
// multi-select, title click and double click. Rows are the dataset's rows in its current order and
// filter; reading them leaves the dataset on its current row.
//
// Detail levels show, under an expanded master row, the rows of a second data source whose detail key
// fields equal the master row's key fields. A level without key fields stands for a detail query that
// follows the master through its parameters: its rows belong to the master's current row only. The
// view is the master rows in order, each followed by the rows of its visible levels when expanded;
// ViewRows walks it, and an agent's row numbers count in it.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Control.h"

namespace ui {

class DBGrid;

struct GridColumn {
    std::string Caption;
    std::string FieldName;
    bool Visible = true;
    int Width = 64;
    bool ReadOnly = false;
    Alignment Align = taLeftJustify;
    int BandIndex = 0;
    // A check-box column: the field holds ValueChecked or ValueUnchecked.
    bool CheckBox = false;
    std::string ValueChecked = "1", ValueUnchecked = "0";
    // The hint shown over the column's cells.
    std::string Hint{};
    // An ellipsis button inside the cell, with its own hint. ButtonShown decides row by row, with the
    // dataset on that row (not set: every row has it); OnButtonClick runs with the row focused.
    bool EditButton = false;
    std::string ButtonHint{};
    std::function<bool(data::DataSet& row)> ButtonShown{};
    std::function<void(DBGrid& grid, const GridColumn& column)> OnButtonClick{};
};

enum class SummaryKind { Sum, Count, Min, Max, Average };

struct FooterSummary {
    std::string FieldName;
    SummaryKind Kind = SummaryKind::Sum;
    std::string Format;  // FormatFloat pattern, "0.00"; "Total: 0" for a count
};

// What a custom-draw handler sees and may change for one cell.
struct CellDraw {
    int Row = 0;          // 1-based
    int Column = 0;       // index into Columns
    std::string Text;
    bool Selected = false;  // the focused row or a row of the multi-selection
    ui::Font Font;
    Color Background = clWindow;
};

struct GridLevel {
    std::string Name;
    data::DataSource* DataSource = nullptr;
    // Field names separated by ';', paired in order; both empty: the detail follows the master itself.
    std::string MasterKeyFields, DetailKeyFields;
    std::vector<GridColumn> Columns;
    bool Visible = true;
};

// One row of the view: Level 0 is the master, n the n-th detail level; Row is the RecNo in that
// level's dataset; MasterRow the master row it belongs to.
struct ViewRow {
    int Level = 0;
    int Row = 0;
    int MasterRow = 0;
    bool operator==(const ViewRow&) const = default;
};

class DBGrid : public Control, public RowView {
public:
    explicit DBGrid(Component* owner = nullptr);
    std::string ClassName() const override { return "TDBGrid"; }
    std::string Kind() const override { return "grade"; }

    void SetDataSource(data::DataSource* ds) { link_.SetDataSource(ds); }
    data::DataSource* DataSource() const { return link_.GetDataSource(); }
    data::DataSet* DataSet() const { return link_.GetDataSet(); }

    std::vector<GridColumn> Columns;
    std::vector<std::string> Bands;
    std::vector<FooterSummary> Footer;
    bool MultiSelect = false;

    int RowCount() const;
    // The text of a cell as the grid shows it (the field's display text).
    std::string CellText(int row, int column) const;
    // The footer text of summary i, over every row of the view.
    std::string FooterText(int i) const;

    // Asks OnCustomDrawCell for every visible cell of every row and keeps the result.
    void Paint();
    const CellDraw& CellStyle(int row, int column) const;
    std::function<void(DBGrid& grid, CellDraw& cell)> OnCustomDrawCell;

    // The user toggles a check-box cell: the row is edited and posted at once.
    void ToggleCheck(int row, int column);
    // Whether the cell carries its column's ellipsis button; the user clicks it (an error when it has none).
    bool CellHasButton(int row, int column) const;
    void ClickCellButton(int row, int column);
    // The focused row (the dataset's current row).
    int FocusedRow() const;
    void SetFocusedRow(int row);
    // Multi-select: add or remove a row (by its position in the view).
    void SelectRow(int row, bool selected = true);
    std::vector<int> SelectedRows() const { return {selected_.begin(), selected_.end()}; }
    void ClearSelection() { selected_.clear(); }
    bool RowSelected(int row) const;
    void TitleClick(int column);
    std::function<void(DBGrid& grid, const GridColumn& column)> OnTitleClick;
    // Sizes columns to their content: nothing to size headless.
    void ApplyBestFit() {}

    // Detail levels, shown in this order under an expanded master row.
    std::vector<GridLevel> Levels;
    // The RecNo of the rows of `level` (1-based index into Levels) that belong to master row `row`.
    std::vector<int> DetailRows(int level, int row) const;
    bool HasDetails(int row) const;
    bool Expanded(int row) const { return expanded_.count(row) != 0; }
    void Expand(int row);
    void Collapse(int row);
    // Expands every master row that has detail rows; collapses all.
    void FullExpand();
    void FullCollapse();
    std::function<void(DBGrid& grid, int row)> OnExpanded, OnCollapsed;

    std::vector<ViewRow> ViewRows() const;
    // The text of a view row's cell, by the column index of its level.
    std::string ViewCellText(const ViewRow& row, int column) const;
    // The user focuses a view row (1-based): its level's dataset moves there, and the master to its row.
    void FocusViewRow(int index);

    std::vector<std::string> Headers() const override;
    std::vector<std::vector<std::string>> VisibleRows() const override;
    void PickRow(int row) override { FocusViewRow(row); }

private:
    struct Link : data::DataLink {
        DBGrid* grid;
        explicit Link(DBGrid* g) : grid(g) {}
        void ActiveChanged() override { grid->expanded_.clear(); }
    };
    data::Field* fieldOf(int column) const;
    const GridLevel& level(int index) const;
    Link link_{this};
    std::set<int> expanded_;
    std::set<int> selected_;
    std::vector<std::vector<CellDraw>> painted_;
};

}  // namespace ui
