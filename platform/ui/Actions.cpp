/*
 * Turns a step given as text into the calls a control gets from real input. A step first resolves
 * its target through find, and for grids through the column and cell lookups, and throws
 * AgentFailure if the target is missing or out of reach. The action itself then goes to
 * Application::Dispatch as a lambda, so errors from the screen's handlers end in the exception
 * handler while AgentFailure reaches the caller. Most lambdas take the focus first, and an
 * exception there skips the action. Row arguments are 1-based view positions; the cell steps
 * translate them into dataset rows.
 */
#include "platform/ui/Actions.h"

#include <cctype>
#include <functional>

#include "platform/ui/Application.h"
#include "platform/ui/Captions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace ui::user {

// The walk stops before the form, so the form's own visibility and enabled state do not count: a
// control on a form not shown yet is judged by its parents alone. The control must not be null, as
// it is asked for its form before the loop tests it.
bool reachable(const Control* c) {
    const Form* f = c->ParentForm();
    for (; c && c != f; c = c->Parent())
        if (!c->Showing() || !c->Enabled()) return false;
    return true;
}

// The same walk as reachable without the Showing test, so a control on a tab page behind the
// active one still counts as enabled.
bool enabled(const Control* c) {
    const Form* f = c->ParentForm();
    for (; c && c != f; c = c->Parent())
        if (!c->Enabled()) return false;
    return true;
}

namespace {
// The pop-up menu a right click on the control opens: its own, or the nearest one of the controls it
// lies in, or the form's.
PopupMenu* menuAt(const Control* c) {
    for (; c; c = c->Parent())
        if (c->PopupMenu) return c->PopupMenu;
    // No control on the chain has a menu; the callers then look at the form's own PopupMenu
    // themselves.
    return nullptr;
}
}  // namespace

bool reachable(const MenuItem* m) {
    // An item with no parent, the root of the menu's tree, ends the walk untested, so its own
    // Visible and Enabled have no say.
    for (const MenuItem* i = m; i && i->Parent(); i = i->Parent())
        if (!i->Visible || !i->Enabled) return false;
    const Menu* menu = m->OwnerMenu();
    if (!menu) return false;
    const Form* form = formOf(menu);
    if (!form) return false;
    if (menu == form->Menu) return true;
    // Any pop-up menu up the focused control's chain, as its shortcuts are.
    for (const Control* c = form->ActiveControl(); c; c = c->Parent())
        if (c->PopupMenu == menu && reachable(c)) return true;
    // A control that cannot take the focus never appears in the chain walked above. popup records
    // it on the form instead, and this test is what brings its items within reach. Here only the
    // nearest menu counts, the one menuAt returns.
    if (const Control* c = form->PopupOpenedOn(); c && menuAt(c) == menu && reachable(c)) return true;
    // The form's own pop-up menu needs neither a focused control nor an earlier popup call.
    return form->PopupMenu == menu;
}

// Appends to out without clearing it and leaves root itself out. An owner comes before what it
// owns, an order that decides which match find returns first.
void allComponents(const Component& root, std::vector<Component*>& out) {
    for (Component* c : root.Components()) {
        out.push_back(c);
        allComponents(*c, out);
    }
}

// A control without a parent is placed by its owners like a non-visual component. That search
// starts at the owner, so a form owned by another form yields the outer form, not itself.
const Form* formOf(const Component* c) {
    if (auto* ctl = dynamic_cast<const Control*>(c); ctl && ctl->Parent()) return ctl->ParentForm();
    for (const Component* o = c->Owner(); o; o = o->Owner())
        if (auto* f = dynamic_cast<const Form*>(o)) return f;
    return nullptr;
}

void screenComponents(const Form& form, std::vector<Component*>& out) {
    std::vector<Component*> all;
    allComponents(form, all);
    for (Component* c : all)
        if (formOf(c) == &form) out.push_back(c);
}

namespace {

// Drops every "&" and lowers the case, so "Sal&var" and "SALVAR" both become "salvar". The cast to
// unsigned char is needed because std::tolower is undefined for negative values other than EOF.
std::string fold(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += char(std::tolower((unsigned char)c));
    return out;
}

// Being noreturn, it lets callers use their pointer right after the null check without an else
// branch.
[[noreturn]] void nothing(Form& form, const std::string& what) {
    throw AgentFailure("não há controle '" + what + "' na tela " + form.ClassName() + " \"" + form.Caption() + "\"");
}

}  // namespace

// Tries the most exact match first: component name, then label caption, then the control's own
// text or menu caption. A name matches even if the component is hidden or disabled, so callers
// must test the reach themselves; a control matched by caption or text is already reachable.
// Returns nullptr when nothing fits.
Component* find(Form& form, const std::string& what) {
    std::vector<Component*> all;
    screenComponents(form, all);
    for (Component* c : all)
        if (fold(c->Name()) == fold(what)) return c;
    // A field by the caption its label gives it, before the label itself (whose text it is too).
    const CaptionIndex captions(form);
    for (Component* c : all)
        if (auto* ctl = dynamic_cast<Control*>(c); ctl && !dynamic_cast<Label*>(ctl) && reachable(ctl))
            if (const std::string caption = captions.of(*ctl); !caption.empty() && fold(caption) == fold(what)) return c;
    // A caption several menus hold names the item of the menu that is open.
    Component* closedItem = nullptr;
    for (Component* c : all) {
        if (auto* ctl = dynamic_cast<Control*>(c); ctl && !ctl->Text().empty() && fold(ctl->Text()) == fold(what) &&
                                                   reachable(ctl))
            return c;
        if (auto* m = dynamic_cast<MenuItem*>(c); m && fold(m->Caption) == fold(what)) {
            if (reachable(m)) return c;
            // The first item out of reach is only remembered, so a reachable item or control later
            // in the list still wins. Returning it at the end lets press say that the item is
            // disabled or its menu closed, instead of that it does not exist.
            if (!closedItem) closedItem = c;
        }
    }
    return closedItem;
}

void press(Form& form, const std::string& what) {
    Component* c = find(form, what);
    if (!c) nothing(form, what);
    if (auto* m = dynamic_cast<MenuItem*>(c)) {
        // Tests the item alone, to give a disabled item its own message; the reachable call below
        // also covers its parent items and the menu it hangs in.
        if (!m->Enabled || !m->Visible) throw AgentFailure("o item de menu '" + what + "' está desabilitado");
        if (!reachable(m))
            throw AgentFailure("o item de menu '" + what + "' não está ao alcance: o seu menu não está aberto no controle com o foco");
        application().Dispatch(m, [m] { m->Click(); });
        return;
    }
    auto* ctl = dynamic_cast<Control*>(c);
    if (!ctl) throw AgentFailure("'" + what + "' não é um controle que se possa pressionar");
    if (!reachable(ctl)) throw AgentFailure("o controle '" + what + "' está desabilitado ou invisível");
    application().Dispatch(ctl, [ctl] {
        if (ctl->CanFocus() && !ctl->Focused()) ctl->SetFocus();  // the click takes the focus first
        ctl->Click();
    });
}

PopupMenu* popupMenuAt(const Form& form, const Control* c) {
    if (PopupMenu* m = menuAt(c)) return m;
    return form.PopupMenu;
}

void popup(Form& form, const std::string& what) {
    // The cast of a null result is null too, so a missing component and one that is not a control
    // fail with the same message.
    auto* ctl = dynamic_cast<Control*>(find(form, what));
    if (!ctl) nothing(form, what);
    if (!reachable(ctl)) throw AgentFailure("o controle '" + what + "' está desabilitado ou invisível");
    if (!menuAt(ctl) && !form.PopupMenu) throw AgentFailure("o controle '" + what + "' não tem menu");
    application().Dispatch(ctl, [&form, ctl] {
        // Leaves the state that reachable(MenuItem) reads on the next press. A focusable control
        // is found there through the focus, so the recorded opener is cleared, or an earlier
        // control's menu would stay within reach; any other control is recorded.
        form.SetPopupOpenedOn(ctl->CanFocus() ? nullptr : ctl);
        if (ctl->CanFocus() && !ctl->Focused()) ctl->SetFocus();
    });
}

void type(Form& form, const std::string& what, const std::string& text) {
    auto* ctl = dynamic_cast<Control*>(find(form, what));
    if (!ctl) nothing(form, what);
    // Tested before the reach, so a target of the wrong kind is reported as such even while
    // hidden.
    if (!ctl->Editable()) throw AgentFailure("não se digita em '" + what + "' (" + ctl->Kind() + ")");
    if (!reachable(ctl)) throw AgentFailure("o controle '" + what + "' está desabilitado ou invisível");
    // The text can be captured by reference because Dispatch runs the handler before it returns; a
    // posted message would need a copy.
    application().Dispatch(ctl, [ctl, &text] { ctl->TypeText(text); });
}

void pick(Form& form, const std::string& what, int row) {
    // RowView is not a Component, so this is a cross-cast that succeeds only if the object found
    // also implements RowView.
    auto* rows = dynamic_cast<RowView*>(find(form, what));
    if (!rows) nothing(form, what);
    auto* ctl = dynamic_cast<Control*>(rows);
    // A row view that is not a control skips the reach test and is dispatched with a null sender.
    // The row is not range-checked here but handed to PickRow as it came.
    if (ctl && !reachable(ctl)) throw AgentFailure("o controle '" + what + "' está desabilitado ou invisível");
    application().Dispatch(ctl, [ctl, rows, row] {
        if (ctl && ctl->CanFocus() && !ctl->Focused()) ctl->SetFocus();
        rows->PickRow(row);
    });
}

namespace {

// The grid the person names, which they can reach.
DBGrid* reachableGrid(Form& form, const std::string& what) {
    auto* grid = dynamic_cast<DBGrid*>(find(form, what));
    if (!grid) nothing(form, what);
    if (!reachable(grid)) throw AgentFailure("o controle '" + what + "' está desabilitado ou invisível");
    return grid;
}

}  // namespace

void select(Form& form, const std::string& what, int row, unsigned shift) {
    DBGrid* grid = reachableGrid(form, what);
    // Counts view rows, group and detail rows included: with five of them, 1 to 5 pass.
    if (row < 1 || row > int(grid->ViewRows().size()))
        throw AgentFailure("a grade '" + what + "' não tem a linha " + std::to_string(row));
    if (!grid->MultiSelect) throw AgentFailure("a grade '" + what + "' não seleciona várias linhas");
    application().Dispatch(grid, [grid, row, shift] {
        if (grid->CanFocus() && !grid->Focused()) grid->SetFocus();
        grid->ClickRow(row, shift);
    });
}

void doubleClick(Form& form, const std::string& what, int row) {
    pick(form, what, row);
    // Looked up again rather than kept from before the pick, since the handlers the pick ran may
    // have changed what the name leads to.
    auto* ctl = dynamic_cast<Control*>(find(form, what));
    // The pick may have closed the screen or put the grid out of reach (a box refused the row).
    if (!ctl || !reachable(ctl)) return;
    application().Dispatch(ctl, [ctl] { ctl->DblClick(); });
}

namespace {

// The grid, the dataset row and the column index a cell command names.
struct Cell {
    DBGrid* grid;
    // The dataset row taken from ViewRow::Row, not the 1-based position the command gave.
    int row;
    // An index into grid->Columns, which counts hidden columns too.
    int column;
};

// A visible column of the grid, by its field, which no other column shows; by its band and caption
// ("ICMS/PARA"); or by a caption no other visible column carries.
int columnOf(DBGrid* grid, const std::string& what, const std::string& column) {
    // Gives an empty text for a column without a band or with an index past the end of Bands.
    auto bandOf = [grid](const GridColumn& col) {
        return col.BandIndex >= 0 && size_t(col.BandIndex) < grid->Bands.size() ? grid->Bands[size_t(col.BandIndex)]
                                                                                 : std::string();
    };
    // Field names go first, so a text that is both one column's field and another's caption means
    // the field.
    for (size_t c = 0; c < grid->Columns.size(); ++c) {
        const GridColumn& col = grid->Columns[c];
        if (col.Visible && !col.FieldName.empty() && fold(col.FieldName) == fold(column)) return int(c);
    }
    // Splits at the last slash, so a band may hold slashes itself: "A/B/PARA" means band "A/B" and
    // caption "PARA". Without a match the search goes on, and a caption that contains a slash can
    // still match whole below.
    if (const auto slash = column.rfind('/'); slash != std::string::npos)
        for (size_t c = 0; c < grid->Columns.size(); ++c) {
            const GridColumn& col = grid->Columns[c];
            if (col.Visible && fold(col.Caption) == fold(column.substr(slash + 1)) &&
                fold(bandOf(col)) == fold(column.substr(0, slash)))
                return int(c);
        }
    std::vector<size_t> same;
    for (size_t c = 0; c < grid->Columns.size(); ++c)
        if (grid->Columns[c].Visible && fold(grid->Columns[c].Caption) == fold(column)) same.push_back(c);
    if (same.size() == 1) return int(same[0]);
    if (same.size() > 1) {
        // Lists each candidate in forms this function accepts. Two "PARA" columns under the bands
        // ICMS and IPI, with fields F1 and F2, give "ICMS/PARA (F1), IPI/PARA (F2)".
        std::string ways;
        for (size_t c : same) {
            const GridColumn& col = grid->Columns[c];
            const std::string band = bandOf(col);
            ways += (ways.empty() ? "" : ", ") + (band.empty() ? "" : band + "/") + col.Caption +
                    (col.FieldName.empty() ? "" : " (" + col.FieldName + ")");
        }
        throw AgentFailure("a coluna '" + column + "' se repete na grade '" + what + "': diga qual pela banda ou pelo campo: " + ways);
    }
    throw AgentFailure("a grade '" + what + "' não tem a coluna '" + column + "'");
}

Cell cellOf(Form& form, const std::string& what, int viewRow, const std::string& column) {
    DBGrid* grid = reachableGrid(form, what);
    const std::vector<ViewRow> rows = grid->ViewRows();
    // Only master rows, at level 0 and not groups, have cells to act on; group and detail rows
    // fail like a row out of range. If the view shows a group and then the master row with Row 0,
    // viewRow 2 reads rows[1] and yields dataset row 0.
    if (viewRow < 1 || viewRow > int(rows.size()) || rows[size_t(viewRow - 1)].Level != 0 || rows[size_t(viewRow - 1)].Group)
        throw AgentFailure("a grade '" + what + "' não tem a linha " + std::to_string(viewRow));
    return {grid, rows[size_t(viewRow - 1)].Row, columnOf(grid, what, column)};
}

}  // namespace

void check(Form& form, const std::string& what, int row, const std::string& column) {
    const Cell cell = cellOf(form, what, row, column);
    if (!cell.grid->Columns[size_t(cell.column)].CheckBox)
        throw AgentFailure("a coluna '" + column + "' da grade '" + what + "' não é de marcação");
    // The cell is captured by value with its dataset row already resolved, so a view that shifts
    // when the focus moves does not change which row is toggled.
    application().Dispatch(cell.grid, [cell] {
        if (cell.grid->CanFocus() && !cell.grid->Focused()) cell.grid->SetFocus();
        cell.grid->ToggleCheck(cell.row, cell.column);
    });
}

void cellButton(Form& form, const std::string& what, int row, const std::string& column) {
    const Cell cell = cellOf(form, what, row, column);
    // Asked for the single cell, not the column as the check-box test is, so rows of one column
    // may differ.
    if (!cell.grid->CellHasButton(cell.row, cell.column))
        throw AgentFailure("a célula da linha " + std::to_string(row) + " na coluna '" + column + "' não tem botão");
    application().Dispatch(cell.grid, [cell] {
        if (cell.grid->CanFocus() && !cell.grid->Focused()) cell.grid->SetFocus();
        cell.grid->ClickCellButton(cell.row, cell.column);
    });
}

void cell(Form& form, const std::string& what, int row, const std::string& column, const std::string& text) {
    const Cell c = cellOf(form, what, row, column);
    // Only the grid as a whole is tested here; editCell asks the cell itself and fails before
    // anything is dispatched.
    if (c.grid->ReadOnly || !c.grid->Options.Editing)
        throw AgentFailure("não se digita nas células da grade '" + what + "'");
    // A cell that refuses the edit (read-only, or refused by the screen) keeps its text, as a
    // read-only edit does.
    application().Dispatch(c.grid, [c, &text] {
        if (c.grid->CanFocus() && !c.grid->Focused()) c.grid->SetFocus();
        c.grid->TypeCell(c.row, c.column, text);
    });
}

void editCell(Form& form, const std::string& what, int row, const std::string& column, const std::string& text) {
    const Cell c = cellOf(form, what, row, column);
    if (!c.grid->CellEditable(c.row, c.column))
        throw AgentFailure("a célula da linha " + std::to_string(row) + " na coluna '" + column + "' não se edita");
    application().Dispatch(c.grid, [c, &text] {
        if (c.grid->CanFocus() && !c.grid->Focused()) c.grid->SetFocus();
        c.grid->EditCell(c.row, c.column, text);
    });
}

void cellClick(Form& form, const std::string& what, int row, const std::string& column) {
    const Cell c = cellOf(form, what, row, column);
    application().Dispatch(c.grid, [c] {
        if (c.grid->CanFocus() && !c.grid->Focused()) c.grid->SetFocus();
        c.grid->ClickCell(c.row, c.column);
    });
}

bool clickTitle(Form& form, const std::string& what, const std::string& column) {
    DBGrid* grid = reachableGrid(form, what);
    // Resolved before the handler test, so an unknown column fails even on a grid whose titles do
    // nothing. A true result means the click was dispatched, not that the handler finished without
    // an error.
    const int c = columnOf(grid, what, column);
    if (!grid->OnTitleClick) return false;
    application().Dispatch(grid, [grid, c] {
        // A screen prepared without being shown yet (a dialog filled before its turn) sorts all the same.
        if (grid->CanFocus() && !grid->Focused() && grid->ParentForm()->Visible()) grid->SetFocus();
        grid->TitleClick(c);
    });
    return true;
}

void expand(Form& form, const std::string& what, int row, bool expanded) {
    DBGrid* grid = reachableGrid(form, what);
    const std::vector<ViewRow> rows = grid->ViewRows();
    if (row < 1 || row > int(rows.size())) throw AgentFailure("a grade '" + what + "' não tem a linha " + std::to_string(row));
    const ViewRow v = rows[size_t(row - 1)];
    // A group row always passes, a master row only if it has details, and a detail row never.
    if (!v.Group && (v.Level != 0 || !grid->HasDetails(v.Row)))
        throw AgentFailure("a linha " + std::to_string(row) + " da grade '" + what + "' não se expande");
    application().Dispatch(grid, [grid, v, row, expanded] {
        // The two branches number rows differently: groups go by their view position, master rows
        // by their dataset row.
        if (v.Group) expanded ? grid->ExpandGroup(row) : grid->CollapseGroup(row);
        else expanded ? grid->Expand(v.Row) : grid->Collapse(v.Row);
    });
}

void tab(Form& form, const std::string& what) {
    auto* sheet = dynamic_cast<TabSheet*>(find(form, what));
    if (!sheet) {
        // A hidden page is found by its caption too.
        std::vector<Component*> all;
        // find skips controls out of reach when it compares texts, which leaves out pages behind
        // the active one, and it may return some other component with the same caption. This pass
        // looks at tab sheets only and ignores their reach.
        screenComponents(form, all);
        for (Component* c : all)
            if (auto* t = dynamic_cast<TabSheet*>(c); t && fold(t->Text()) == fold(what)) sheet = t;
    }
    if (!sheet || !sheet->PageControl_()) nothing(form, what);
    // The reach is tested on the page control, because a sheet whose tab is not active would fail
    // the test itself.
    if (!sheet->TabVisible || !sheet->Enabled() || !reachable(sheet->PageControl_()))
        throw AgentFailure("a aba '" + what + "' não está disponível");
    application().Dispatch(sheet, [sheet] { sheet->PageControl_()->SelectTab(sheet); });
}

void key(Form& form, const std::string& keyText) {
    // A single character is sent as typed text and never parsed as a shortcut, so "a" types a
    // letter.
    if (keyText.size() == 1) {
        application().Dispatch(&form, [&form, &keyText] { form.PressChar(keyText[0]); });
        return;
    }
    ShortCut sc = TextToShortCut(keyText);
    if (!sc) throw AgentFailure("tecla desconhecida '" + keyText + "'");
    // Translates the shortcut's modifier flags into shift-state flags; the low byte that remains
    // is the key code. "Ctrl+S" gives ssCtrl here and the code of S below.
    unsigned shift = (sc & scShift ? unsigned(ssShift) : 0u) | (sc & scCtrl ? unsigned(ssCtrl) : 0u) | (sc & scAlt ? unsigned(ssAlt) : 0u);
    application().Dispatch(&form, [&form, sc, shift] { form.PressKey(sc & 0xFF, shift); });
}

}  // namespace ui::user
