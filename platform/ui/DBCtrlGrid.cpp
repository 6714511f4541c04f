/*
 * Shows a window of PanelCount() consecutive records from one dataset and maps between panel
 * numbers (from 0) and record numbers (from 1). The only state of its own is top_, the window's
 * first record, which top() adjusts to the dataset's current record whenever a panel is looked up,
 * even in const methods. Reading or painting other panels steps the dataset through their records
 * under a RowKeeper, while SetPanelIndex really moves it.
 */
#include "platform/ui/DBCtrlGrid.h"

#include <algorithm>
#include <functional>

#include "platform/ui/RowKeeper.h"

namespace ui {

DBCtrlGrid::DBCtrlGrid(Component* owner) : Control(owner) {
    TabStop = true;
    Color_ = clWindow;
    link_.onActive = [this] { top_ = 1; };
}

void DBCtrlGrid::SetDataSource(data::DataSource* ds) {
    link_.SetDataSource(ds);
    top_ = 1;
}

// With 3 panels, top_ 1 and the current record 5, the window moves to 5 - 3 + 1 = 3 and shows
// records 3 to 5.
int DBCtrlGrid::top() const {
    data::DataSet* ds = link_.GetDataSet();
    if (!ds || !ds->Active() || PanelCount() <= 0) return 1;
    const int n = ds->RecordCount(), cur = ds->RecNo();
    if (cur > 0 && cur < top_) top_ = cur;
    if (cur > 0 && cur >= top_ + PanelCount()) top_ = cur - PanelCount() + 1;
    // A shrunk dataset leaves no empty panels at the top.
    top_ = std::max(1, std::min(top_, n - PanelCount() + 1));
    return top_;
}

int DBCtrlGrid::PanelRecNo(int panel) const {
    data::DataSet* ds = link_.GetDataSet();
    if (!ds || !ds->Active() || panel < 0 || panel >= PanelCount()) return 0;
    const int r = top() + panel;
    return r <= ds->RecordCount() ? r : 0;
}

int DBCtrlGrid::PanelIndex() const {
    data::DataSet* ds = link_.GetDataSet();
    if (!ds || !ds->Active() || ds->RecNo() <= 0) return -1;
    return ds->RecNo() - top();
}

void DBCtrlGrid::SetPanelIndex(int panel) {
    const int r = PanelRecNo(panel);
    if (r == 0) throw Error("painel " + std::to_string(panel) + " vazio em " + Name());
    link_.GetDataSet()->SetRecNo(r);
}

// Walks depth first, so a control comes before those nested in it, and panels that are not
// data-aware are still searched.
std::vector<Control*> DBCtrlGrid::DataControls() const {
    std::vector<Control*> out;
    std::function<void(const Control&)> walk = [&](const Control& parent) {
        for (Control* c : parent.Controls()) {
            if (dynamic_cast<DataAware*>(c)) out.push_back(c);
            walk(*c);
        }
    };
    walk(*this);
    return out;
}

std::string DBCtrlGrid::PanelText(int panel, const Control& control) const {
    const int r = PanelRecNo(panel);
    auto* aware = dynamic_cast<const DataAware*>(&control);
    if (r == 0 || !aware) return "";
    data::DataSet* ds = link_.GetDataSet();
    if (r == ds->RecNo()) return control.Text();  // the live controls, with what is being typed
    RowKeeper keep(*ds);
    keep.go(r);
    data::Field* f = aware->Field();
    return f ? f->DisplayText() : "";
}

void DBCtrlGrid::Paint() {
    data::DataSet* ds = link_.GetDataSet();
    if (!ds || !ds->Active() || !OnPaintPanel) return;
    RowKeeper keep(*ds);
    for (int p = 0; p < PanelCount(); ++p) {
        // The record visited last lies inside the window, so top() leaves the window where it is
        // during the loop.
        const int r = PanelRecNo(p);
        if (r == 0) break;
        keep.go(r);
        OnPaintPanel(*this, p);
    }
}

std::vector<std::string> DBCtrlGrid::Headers() const {
    std::vector<std::string> h;
    for (Control* c : DataControls())
        if (c->Visible()) h.push_back(c->Name());
    return h;
}

std::vector<std::vector<std::string>> DBCtrlGrid::VisibleRows() const {
    std::vector<std::vector<std::string>> rows;
    const auto controls = DataControls();
    // Stops at the first empty panel; the cells follow the same order and Visible test as
    // Headers().
    for (int p = 0; p < PanelCount() && PanelRecNo(p) != 0; ++p) {
        std::vector<std::string> row;
        for (Control* c : controls)
            if (c->Visible()) row.push_back(PanelText(p, *c));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace ui
