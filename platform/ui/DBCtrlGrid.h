#pragma once
// The control grid: one panel of data-aware controls repeated for each record in a window of
// RowCount x ColCount records. The controls placed on it are live on the current record; the other
// panels show the same fields on their own records. The window scrolls to keep the current record in
// view; picking a panel moves the dataset there.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Actions.h"
#include "platform/ui/FieldLink.h"

namespace ui {

class DBCtrlGrid : public Control, public RowView {
public:
    explicit DBCtrlGrid(Component* owner = nullptr);
    std::string ClassName() const override { return "TDBCtrlGrid"; }
    std::string Kind() const override { return "grade de painéis"; }

    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const { return link_.GetDataSource(); }

    int RowCount = 3;
    int ColCount = 1;
    int PanelCount() const { return RowCount * ColCount; }
    bool AllowInsert = true;
    bool AllowDelete = true;

    // The record (RecNo) panel i of the window shows, 0 when it is empty.
    int PanelRecNo(int panel) const;
    // The panel of the current record, -1 with none.
    int PanelIndex() const;
    // The user clicks panel i: the dataset moves to its record. Raises ui::Error on an empty panel.
    void SetPanelIndex(int panel);

    // The data-aware controls on the panel, in tab order.
    std::vector<Control*> DataControls() const;
    // What `control` shows on panel i (the field's display text on that panel's record).
    std::string PanelText(int panel, const Control& control) const;

    // Called for each panel with a record while the grid is painted, the dataset on that record.
    std::function<void(DBCtrlGrid& grid, int panel)> OnPaintPanel;
    void Paint();

    std::vector<std::string> Headers() const override;
    std::vector<std::vector<std::string>> VisibleRows() const override;
    void PickRow(int row) override { SetPanelIndex(row - 1); }

private:
    // First record of the window, moved so that the current record stays in it.
    int top() const;
    FieldLink link_;
    mutable int top_ = 1;
};

}  // namespace ui
