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
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Control.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridFilter.h"

namespace ui {

class DBGrid;

enum class SummaryKind { Sum, Count, Min, Max, Average };

struct FooterSummary {
    std::string FieldName;
    SummaryKind Kind = SummaryKind::Sum;
    std::string Format;  // FormatFloat pattern, "0.00"; "Total: 0" for a count
    // Supplies the shown text in place of the format, from the summed value.
    std::function<void(const FooterSummary& summary, double value, std::string& text)> OnGetText{};
};

// What a custom-draw handler sees and may change for one cell.
struct CellDraw {
    int Row = 0;          // 1-based
    int Column = 0;       // index into Columns
    std::string Text;
    bool Selected = false;  // the focused row or a row of the multi-selection
    ui::Font Font;
    Color Background = clWindow;
    int Level = 0;  // 0 the master, n the n-th detail level (Row is then a RecNo of its dataset)
};

struct GridLevel {
    std::string Name;
    data::DataSource* DataSource = nullptr;
    // Field names separated by ';', paired in order; both empty: the detail follows the master itself.
    std::string MasterKeyFields, DetailKeyFields;
    std::vector<GridColumn> Columns;
    bool Visible = true;
    // Footers and custom draw of the level's rows, as the master has them; a footer sums the detail
    // rows of one master row.
    std::vector<FooterSummary> Footer{};
    std::function<void(DBGrid& grid, CellDraw& cell)> OnCustomDrawCell{};
};

// One row of the view: Level 0 is the master, n the n-th detail level; Row is the RecNo in that
// level's dataset; MasterRow the master row it belongs to.
// A group row (Group set) stands for the rows under it: Row and MasterRow are its first data row,
// GroupPath the shown values of its grouping columns down to its own, GroupText its caption.
struct ViewRow {
    int Level = 0;
    int Row = 0;
    int MasterRow = 0;
    bool Group = false;
    int GroupDepth = 0;
    int GroupCount = 0;
    std::vector<std::string> GroupPath{};
    std::string GroupText{};
    bool operator==(const ViewRow&) const = default;
};

// The editor open on a cell; an OnInitEdit handler may make it read-only, which refuses the edit.
struct CellEditor {
    int Row = 0;     // RecNo
    int Column = 0;  // index into Columns
    std::string Text;
    bool ReadOnly = false;
    bool Modified = false;
};

struct GridOptions {
    // Cells may be edited in place (ReadOnly and each column's options must allow it too).
    bool Editing = true;
    // Moving past the last cell of the last row appends a row.
    bool Appending = false;
    // Enter moves to the next editable cell (else it only closes the open editor).
    bool GoToNextCellOnEnter = false;
    // Tab moves between cells (else it leaves the grid for the next control).
    bool FocusCellOnTab = false;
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
    // The text of a cell as the grid shows it: the field's text through the column's editor, or the
    // open editor's text on the cell being edited.
    std::string CellText(int row, int column) const;
    // The footer text of summary i, over the master rows the view shows (the grid's filter applied).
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
    // Multi-select: add or remove a master row (its RecNo). The selection holds the rows' bookmarks, so
    // it follows its rows when the grid is sorted or filtered; a re-open of the dataset clears it.
    void SelectRow(int row, bool selected = true);
    // The selected rows as they stand now (RecNos, in the dataset's order), and their bookmarks.
    std::vector<int> SelectedRows() const;
    std::vector<data::Bookmark> SelectedBookmarks() const { return selected_; }
    void ClearSelection() { selected_.clear(); }
    bool RowSelected(int row) const;
    // A person's click on a row of the view (1-based) with ssCtrl / ssShift held: the row is focused
    // and, in a multi-select grid, a plain click selects it alone, Ctrl adds it to the selection or
    // takes it out, Shift selects the rows from the row last clicked to it (Ctrl+Shift adds them).
    void ClickRow(int viewRow, unsigned shift);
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
    // Expands every master row that has detail rows and every group; collapses the master rows.
    void FullExpand();
    void FullCollapse();
    std::function<void(DBGrid& grid, int row)> OnExpanded, OnCollapsed;

    std::vector<ViewRow> ViewRows() const;
    // The text of a view row's cell, by the column index of its level.
    std::string ViewCellText(const ViewRow& row, int column) const;
    // The user focuses a view row (1-based): its level's dataset moves there, and the master to its row.
    void FocusViewRow(int index);

    // In-cell editing. The focused cell is the focused row (the dataset's current row) and the focused
    // column. Opening an editor asks OnInitEdit; typing puts the dataset into edit (as the data-aware
    // edits do) and fires OnEditValueChanged; leaving the cell validates the text (the column's
    // Properties.OnValidate) and writes it into the field, the row staying in edit until the dataset
    // moves or posts. A refused text raises ui::Error with the validation's text and keeps the editor
    // open; Esc drops the editor's text, and with no editor open cancels the row.
    GridOptions Options;
    int FocusedColumn() const { return focusedColumn_; }
    // Leaves the open cell first (an error there keeps the focus where it was).
    void SetFocusedColumn(int column);
    // Whether a cell of that row and column may be edited (the grid's, the column's and the field's
    // permissions; OnInitEdit is asked only on opening).
    bool CellEditable(int row, int column) const;
    bool IsEditing() const { return editor_.has_value(); }
    const CellEditor& Editor() const;
    // Opens the editor on the focused cell; false when the cell may not be edited or OnInitEdit
    // refused it (made it read-only, or aborted).
    bool ShowEditor();
    // The user's typing into the open editor (the whole text); false when there is no editor.
    bool SetEditText(const std::string& text);
    // Closes the editor: accepted, its text is validated and written (ui::Error keeps it open);
    // otherwise the text is dropped and the field keeps its value.
    void HideEditor(bool accept);
    // What the user does with a cell: focus it, type the text and leave it. False when the cell
    // refused the edit (nothing typed).
    bool TypeCell(int row, int column, const std::string& text);
    // Edits the row and types the text into the column's field through the cell's editor, so the
    // column's and the field's validations run (a refusal raises and the field keeps its value).
    // False when the cell takes no editor (read-only, or its column does not take the focus).
    bool EditCell(int row, int column, const std::string& text);
    // Moves to the next (or previous) editable cell of the row; past the last, to the next row, and
    // past the last row to a new row when Options.Appending allows it. False when it stayed.
    bool FocusNextCell(bool forward = true);
    std::function<void(DBGrid& grid, const GridColumn& column, CellEditor& editor)> OnInitEdit;
    // A key pressed while a cell is edited; setting the key to 0 stops the grid's own handling.
    std::function<void(DBGrid& grid, const GridColumn& column, int& key, unsigned shift)> OnEditKeyDown;
    // After the column's own handler.
    std::function<void(DBGrid& grid, const GridColumn& column)> OnEditValueChanged;
    // The focused column changed (-1: none), after the cell left was written.
    std::function<void(DBGrid& grid, int previous, int focused)> OnFocusedItemChanged;

    // A click in a cell: row and column focused, then OnCellClick; a hyperlink cell then asks the
    // shell to open the file or address it holds.
    void ClickCell(int row, int column);
    std::function<void(DBGrid& grid, int row, int column)> OnCellClick;

    // Grouping by the columns with a GroupIndex: the view shows, before the rows of each value, a group
    // row with the column's caption, the value and the count of rows. Groups start expanded.
    std::vector<int> GroupedColumns() const;
    // A group row by its position in the view (1-based); raises ui::Error for another kind of row.
    void CollapseGroup(int viewRow);
    void ExpandGroup(int viewRow);
    bool GroupExpanded(const std::vector<std::string>& path) const { return !collapsedGroups_.count(path); }
    std::function<void(DBGrid& grid, const ViewRow& group)> OnGroupRowCollapsed, OnGroupRowExpanded;

    // The grid's own filter over the master rows; the view and the footers follow it.
    GridFilter Filter;
    // The master rows the view shows, in its order (grouped and filtered).
    std::vector<int> ShownRows() const;

    // Footer of a detail level, over the rows of that level under master row `row`.
    std::string LevelFooterText(int level, int row, int i) const;
    // The painted style of a detail cell (after Paint, for the expanded master rows).
    const CellDraw& LevelCellStyle(int level, int row, int column) const;

    std::vector<std::string> Headers() const override;
    std::vector<std::vector<std::string>> VisibleRows() const override;
    // A plain click.
    void PickRow(int row) override { ClickRow(row, ssNone); }

    bool WantsKey(int key, unsigned shift) const override;
    void KeyDownDefault(int& key, unsigned shift) override;
    void KeyPressDefault(char& key) override;
    void DoExit() override;

private:
    struct Link : data::DataLink {
        DBGrid* grid;
        // A value typed or written into a field of the row leaves the grid's editor as it is.
        explicit Link(DBGrid* g) : data::DataLink(RowsOnly{}), grid(g) {}
        void ActiveChanged() override {
            grid->expanded_.clear();
            grid->editor_.reset();
            grid->selected_.clear();
            grid->anchor_ = {};
        }
        void DataChanged(data::Field* field) override { grid->rowMoved(field); }
    };
    data::Field* fieldOf(int column) const;
    const GridLevel& level(int index) const;
    bool columnEditable(int column) const;
    void editValueChanged(const GridColumn& column);
    void rowMoved(data::Field* field);
    std::string summary(const FooterSummary& s, data::DataSet* ds, const std::vector<int>& rows) const;
    // A master row the view shows, with the shown values of its grouping columns.
    struct ShownRow {
        int row;
        std::vector<std::string> path;
    };
    std::vector<ShownRow> shownRows() const;
    // Every group above the one of `path` is expanded.
    bool groupVisible(const std::vector<std::string>& path) const;
    ViewRow groupRow(int viewRow) const;
    Link link_{this};
    std::set<int> expanded_;
    std::vector<data::Bookmark> selected_;
    data::Bookmark anchor_;  // the row a Shift+click selects from
    std::vector<std::vector<CellDraw>> painted_;
    std::map<std::pair<int, int>, std::vector<CellDraw>> levelPainted_;
    int focusedColumn_ = -1;
    std::optional<CellEditor> editor_;
    std::set<std::vector<std::string>> collapsedGroups_;
};

}  // namespace ui
