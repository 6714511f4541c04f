// Editing in the cells of a grid: the focused cell, its editor, the keys that move between cells and
// the clicks in cells.
#include <algorithm>

#include "platform/sys/Shell.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBGrid.h"

namespace ui {

namespace {
constexpr int kF2 = VK_F1 + 1;

bool editing(const data::DataSet& ds) {
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}
}  // namespace

// Tests what does not depend on the row; CellEditable adds the range. A browsing dataset counts as
// editable when its source has AutoEdit, because HideEditor puts it in edit once there is a text
// to write.
bool DBGrid::columnEditable(int column) const {
    if (ReadOnly || !Options.Editing || column < 0 || column >= int(Columns.size())) return false;
    const GridColumn& col = Columns[size_t(column)];
    if (!col.Visible || col.ReadOnly || !col.Options.Editing || !col.Options.Focusing || col.Properties.ReadOnly)
        return false;
    data::DataSet* ds = DataSet();
    if (!ds || !ds->Active() || !ds->CanModify()) return false;
    data::Field* f = ds->FindField(col.FieldName);
    return f && !f->ReadOnly && (editing(*ds) || DataSource()->AutoEdit);
}

bool DBGrid::CellEditable(int row, int column) const { return row >= 1 && row <= RowCount() && columnEditable(column); }

const CellEditor& DBGrid::Editor() const {
    if (!editor_) throw Error("nenhuma célula em edição em " + Name());
    return *editor_;
}

// Accepts -1 for no column. The open editor is written back before focusedColumn_ changes, so a
// refused text raises with the focus still on its cell.
void DBGrid::SetFocusedColumn(int column) {
    if (column < -1 || column >= int(Columns.size()))
        throw Error("coluna " + std::to_string(column) + " fora dos limites em " + Name());
    if (column == focusedColumn_) return;
    if (editor_) HideEditor(true);
    const int previous = focusedColumn_;
    focusedColumn_ = column;
    if (OnFocusedItemChanged) OnFocusedItemChanged(*this, previous, column);
}

bool DBGrid::ShowEditor() {
    const int row = FocusedRow();
    if (editor_ && editor_->Row == row && editor_->Column == focusedColumn_) return true;
    if (editor_) HideEditor(true);
    if (focusedColumn_ < 0 || !CellEditable(row, focusedColumn_)) return false;
    const GridColumn& col = Columns[size_t(focusedColumn_)];
    // Built aside and moved into editor_ only when accepted, so an abort, another error or
    // ReadOnly set by the handler leaves no editor open.
    CellEditor ed{row, focusedColumn_, cellEditText(col, *fieldOf(focusedColumn_)), false, false};
    if (OnInitEdit) {
        try {
            OnInitEdit(*this, col, ed);
        } catch (const EAbort&) {
            return false;  // the handler cancelled the edit without a word
        }
    }
    if (ed.ReadOnly) return false;
    editor_ = std::move(ed);
    return true;
}

bool DBGrid::SetEditText(const std::string& text) {
    if (!editor_) return false;
    const GridColumn& col = Columns[size_t(editor_->Column)];
    // A refused entry raises before the assignment and leaves the old text and the Modified mark
    // alone.
    editor_->Text = cellTypedText(col, text);
    editor_->Modified = true;
    editValueChanged(col);
    return true;
}

// Closes the editor, writing its text only when accept is set and something was typed, so an
// untouched cell does not put the dataset in edit. The editor is dropped last, which keeps the
// typed text when validation raises.
void DBGrid::HideEditor(bool accept) {
    if (!editor_) return;
    if (!accept || !editor_->Modified) {
        editor_.reset();
        return;
    }
    // Copied out because editor_ may be empty once the validate handler returns.
    const int column = editor_->Column, row = editor_->Row;
    const GridColumn& col = Columns[size_t(column)];
    CellValidation v{editor_->Text, "", false};
    // A validation may walk the dataset (and so drop the editor) as long as it comes back to the row.
    if (col.Properties.OnValidate) col.Properties.OnValidate(*this, col, v);
    if (v.Error) throw Error(v.ErrorText.empty() ? "Valor inválido para " + col.Caption : v.ErrorText);
    data::Field* f = fieldOf(column);
    data::DataSet* ds = DataSet();
    // Opened on record 5 and now on 6, the text is dropped rather than written into the wrong
    // record.
    if (!f || !ds || ds->RecNo() != row) {
        editor_.reset();
        return;
    }
    // Comes after validation, so a text the handler refuses does not leave a browsing dataset in
    // edit.
    if (!editing(*ds)) DataSource()->Edit();
    writeCellText(col, *f, v.DisplayValue);  // a refusal here keeps the editor open too
    editor_.reset();
}

// Takes a user's steps in order. False means the cell took no editor; the focus has moved to it by
// then.
bool DBGrid::TypeCell(int row, int column, const std::string& text) {
    SetFocusedRow(row);
    SetFocusedColumn(column);
    if (!ShowEditor()) return false;
    SetEditText(text);
    HideEditor(true);
    return true;
}

bool DBGrid::EditCell(int row, int column, const std::string& text) {
    // Refuses -1 too, which SetFocusedColumn would accept, and does so before the row moves.
    if (column < 0 || column >= int(Columns.size()))
        throw Error("coluna " + std::to_string(column) + " fora dos limites em " + Name());
    return TypeCell(row, column, text);
}

bool DBGrid::FocusNextCell(bool forward) {
    HideEditor(true);
    data::DataSet* ds = DataSet();
    const int row = FocusedRow();
    if (!ds || row < 1) return false;
    // Ascending, as the binary searches below need. With cells 1, 3 and 4 and the focus on 3,
    // forward finds 4 and backward 1; from 2, not editable itself, they find 3 and 1.
    std::vector<int> cells;
    for (int c = 0; c < int(Columns.size()); ++c)
        if (columnEditable(c)) cells.push_back(c);
    if (cells.empty()) return false;
    if (forward) {
        auto next = std::upper_bound(cells.begin(), cells.end(), focusedColumn_);
        if (next != cells.end()) {
            SetFocusedColumn(*next);
            return true;
        }
    } else {
        auto prev = std::lower_bound(cells.begin(), cells.end(), focusedColumn_);
        if (focusedColumn_ >= 0 && prev != cells.begin()) {
            SetFocusedColumn(*(prev - 1));
            return true;
        }
    }
    // Past the row's last (or first) editable cell: the next (or previous) row the view shows.
    const std::vector<int> shown = ShownRows();
    // Neighbours follow the view's order, not the row number: with 2, 5 and 9 shown, forward from
    // 5 goes to 9.
    auto at = std::find(shown.begin(), shown.end(), row);
    if (forward && at != shown.end() && at + 1 != shown.end()) {
        SetFocusedRow(*(at + 1));
        SetFocusedColumn(cells.front());
        return true;
    }
    if (!forward && at != shown.end() && at != shown.begin()) {
        SetFocusedRow(*(at - 1));
        SetFocusedColumn(cells.back());
        return true;
    }
    if (!forward || !Options.Appending) return false;
    // A new row left untouched is not posted for another one.
    if (ds->State() == data::DataSetState::Insert && !ds->Modified()) return false;
    ds->Append();
    // Cleared directly so that SetFocusedColumn sees a change and runs its handler even when the
    // new row starts in the column just left, as with a single editable column.
    focusedColumn_ = -1;
    SetFocusedColumn(cells.front());
    return true;
}

void DBGrid::ClickCell(int row, int column) {
    if (column < 0 || column >= int(Columns.size()))
        throw Error("coluna " + std::to_string(column) + " fora dos limites em " + Name());
    SetFocusedRow(row);
    SetFocusedColumn(column);
    if (OnCellClick) OnCellClick(*this, row, column);
    const GridColumn& col = Columns[size_t(column)];
    if (col.Properties.Kind != CellEditorKind::HyperLink) return;
    data::Field* f = fieldOf(column);
    // Read after OnCellClick, so the link follows what that handler left in the field.
    const std::string target = f ? f->AsString() : "";
    if (target.empty()) return;
    if (col.Properties.OnLinkClick)
        col.Properties.OnLinkClick(*this, col);
    else
        sys::shell().execute({"open", target, "", sys::ShowWindow::Normal});
}

void DBGrid::editValueChanged(const GridColumn& column) {
    if (column.Properties.OnEditValueChanged) column.Properties.OnEditValueChanged(*this, column);
    if (OnEditValueChanged) OnEditValueChanged(*this, column);
}

// A call that names a field is no row move and keeps the editor. Otherwise a changed record drops
// the typed text unwritten.
void DBGrid::rowMoved(data::Field* field) {
    if (field || !editor_) return;
    data::DataSet* ds = DataSet();
    // The dataset went to another row under the editor (code moved it): that editor is gone.
    if (!ds || !ds->Active() || ds->RecNo() != editor_->Row) editor_.reset();
}

// Shift may come with Tab, which it turns backward, but not with Enter or Esc. F2 is missing here,
// so KeyDownDefault tests it apart.
bool DBGrid::WantsKey(int key, unsigned shift) const {
    if (ReadOnly || !Options.Editing || (shift & (ssCtrl | ssAlt))) return false;
    data::DataSet* ds = DataSet();
    switch (key) {
        case VK_TAB: return Options.FocusCellOnTab;
        case VK_RETURN: return shift == ssNone && (IsEditing() || Options.GoToNextCellOnEnter);
        case VK_ESCAPE: return shift == ssNone && (IsEditing() || (ds && ds->Active() && editing(*ds)));
        default: return false;
    }
}

void DBGrid::KeyDownDefault(int& key, unsigned shift) {
    if (editor_ && OnEditKeyDown) {
        OnEditKeyDown(*this, Columns[size_t(editor_->Column)], key, shift);
        if (key == 0) return;
    }
    if (!WantsKey(key, shift) && key != kF2) return;
    if (key == kF2) {
        if (shift == ssNone && !ReadOnly && Options.Editing) ShowEditor();
    } else if (key == VK_RETURN) {
        if (Options.GoToNextCellOnEnter) FocusNextCell(true);
        else HideEditor(true);
    } else if (key == VK_TAB) {
        FocusNextCell(!(shift & ssShift));
    } else if (key == VK_ESCAPE) {
        // The cell first, then the row.
        if (editor_) HideEditor(false);
        else DataSet()->Cancel();
    }
    // Zero marks the key as used, even an F2 that opened nothing.
    key = 0;
}

void DBGrid::KeyPressDefault(char& key) {
    if (key == '\b') {
        if (!editor_) return;
        // The first Backspace shortens the old value, where a first character would replace it.
        std::string t = editor_->Text;
        // Drop a whole UTF-8 character.
        while (!t.empty() && ((unsigned char)t.back() & 0xC0) == 0x80) t.pop_back();
        // Removes the lead byte: of "é", C3 A9, the loop above took A9.
        if (!t.empty()) t.pop_back();
        SetEditText(t);
        return;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed and accented
    // letters would be dropped.
    if ((unsigned char)key < 32) return;
    // Typing into a cell not in edit opens its editor with what is typed in place of the old text.
    if (!editor_ && !ShowEditor()) return;
    // In a cell holding "12", typing 5 leaves "5", as Modified is still false, and a following 6
    // gives "56".
    SetEditText((editor_->Modified ? editor_->Text : std::string()) + key);
}

void DBGrid::DoExit() {
    HideEditor(true);  // raising here keeps the focus on the grid
    Control::DoExit();
}

}  // namespace ui
