#pragma once
// What a user does on a screen, for agents: press a button or menu item, type into a control, pick a
// grid row, choose a tab, press a key. Each finds its target by component name or by caption (without
// "&", any case), raises AgentFailure when there is none or it is out of reach (hidden, disabled), and
// runs the screen's handlers as the message loop does, their errors going to the application's handler.
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

namespace ui {

// A control that shows rows (grids): what texts of the screen and the "pick" action need.
class RowView {
public:
    virtual ~RowView() = default;
    virtual std::vector<std::string> Headers() const = 0;
    virtual std::vector<std::vector<std::string>> VisibleRows() const = 0;
    // 1-based, as a person counts rows.
    virtual void PickRow(int row) = 0;
};

namespace user {

Component* find(Form& form, const std::string& what);
// Visible and enabled up to its form (tab sheets only while active): what a user can reach.
bool reachable(const Control* c);
// Enabled with every control it lies in, up to its form: a disabled panel locks all it holds, as a
// screen shows and refuses them, whether or not they are on the page in front.
bool enabled(const Control* c);
// A menu item a person can click: visible and enabled with its parent items, in the form's main menu,
// or in the pop-up menu of the focused control (or of a control it lies in, or of the form) - a pop-up
// menu is opened on its control, which takes the focus first (popup).
bool reachable(const MenuItem* m);
// A right click on a control: it takes the focus and its pop-up menu (or the nearest one of a control it
// lies in) opens, so that its items can be pressed. Fails when no menu opens there.
void popup(Form& form, const std::string& what);
// The pop-up menu a right click on `c` opens: its own, the nearest one of a control it lies in, or the
// form's; nullptr when none.
PopupMenu* popupMenuAt(const Form& form, const Control* c);
// Every component owned below root, depth first.
void allComponents(const Component& root, std::vector<Component*>& out);
// The form a component is on: a control's by its parents, anything else's by its owners; a form the
// screen owns (a child window, open or closed) is a screen of its own.
const Form* formOf(const Component* c);
// The components of the screen `form` itself: owned below it, not on another form it owns.
void screenComponents(const Form& form, std::vector<Component*>& out);
void press(Form& form, const std::string& what);
void type(Form& form, const std::string& what, const std::string& text);
void pick(Form& form, const std::string& what, int row);
// A click on a grid row with Ctrl and/or Shift held (ssCtrl, ssShift): in a multi-select grid Ctrl
// adds the row to the selection or takes it out, Shift selects the rows from the one last clicked.
void select(Form& form, const std::string& grid, int row, unsigned shift);
// Picks the row, then double-clicks it (a list opens the row so).
void doubleClick(Form& form, const std::string& what, int row);
void tab(Form& form, const std::string& what);
// A grid cell of a master row (1 = first visible row), its column by caption or field name: tick or
// untick a check-box cell, or click the cell's ellipsis button.
void check(Form& form, const std::string& grid, int row, const std::string& column);
void cellButton(Form& form, const std::string& grid, int row, const std::string& column);
// Types a text into a grid cell and leaves the cell (its text goes into the field); a cell that refuses
// the edit keeps its text. A grid that is not edited in place at all fails the step.
void cell(Form& form, const std::string& grid, int row, const std::string& column, const std::string& text);
// Edits a grid cell's row and types the text into its field (EditCell): the cell's validations run and
// a refusal keeps the field's value. A cell that takes no editor fails the step.
void editCell(Form& form, const std::string& grid, int row, const std::string& column, const std::string& text);
// A click in a cell (a hyperlink cell opens its file).
void cellClick(Form& form, const std::string& grid, int row, const std::string& column);
// A click on a column's title (by caption or field name, as for cells): the screen's title-click
// handler runs (most sort by that column). A grid whose titles do nothing says so by returning false.
bool clickTitle(Form& form, const std::string& grid, const std::string& column);
// Expands or collapses a view row: a group row, or a master row with detail rows.
void expand(Form& form, const std::string& grid, int row, bool expanded);
// "Enter", "Esc", "Ctrl+S", "F3", a single character; with a grid cell in edit, its editor gets it.
void key(Form& form, const std::string& keyText);

}  // namespace user
}  // namespace ui
