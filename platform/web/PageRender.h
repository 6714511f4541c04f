#pragma once
// A form as the page shows it: one element per showing control, at its own Left/Top/Width/Height
// within its parent when the form gives it a size, else in the flow of its parent; with its caption,
// font and colours. What a person can do with an element is in its data-acao attribute (the console's
// verbs) with the control's name in data-alvo, and for grid cells data-linha (the view row, counted as
// the console counts) and data-coluna (the column's field). Styles travel in data-css and the page's
// own script applies them, so the page needs no inline style.
#include <string>

#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UserAgent.h"

namespace web {

// `active`: the form whose turn it is (the others under it are shown inert). `over`: what lies over
// the form's controls (the pop-up menu open on one of them).
std::string formHtml(ui::Form& form, bool active, const std::string& over = "");

// The pop-up menu open on the control named `on`: each visible entry a button of the console's
// `press` with the entry's name, showing its caption and shortcut, disabled or checked as the entry
// is; a submenu's entries under its caption; hidden entries are left out.
std::string menuHtml(const std::string& on, ui::Menu& menu);

// The HTML of one control and what it holds (used by formHtml; a grid paints itself first).
std::string controlHtml(ui::Control& control, const ui::Font& inherited);

// A grid as a table: band captions, column captions and widths, the rows as the view shows them with
// the colours and fonts the screen's drawing handler gives each cell, check-box and ellipsis cells,
// the current and selected rows, and the footer's sums and counts under their columns.
std::string gridHtml(ui::DBGrid& grid, const std::string& boxAttributes);

// The dialogs, as modal dialogs of the page.
std::string messageHtml(const ui::MessageRequest& r);
std::string inputHtml(const ui::InputRequest& r);
std::string fileHtml(const ui::FileRequest& r);
std::string printerHtml(const ui::PrinterRequest& r);

// The box of a control as CSS: absolute at Left/Top with its size when it has both a width and a
// height, else its width or height alone in the flow.
std::string boxCss(const ui::Control& c);

}  // namespace web
