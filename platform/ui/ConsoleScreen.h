#pragma once
// What the console prints of a form: the caption, then one block per visible control (its name, kind,
// caption and value, indented by parent). A page control lists its tabs with the current one marked, a
// combo its choices, a grid its rows (ConsoleGrid.h). The console compares blocks between turns to
// print only what a command changed.
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

namespace ui::console {

// One control's lines; `key` names the control within its form.
struct Block {
    std::string key;
    std::vector<std::string> lines;
    bool operator==(const Block&) const = default;
};

struct Screen {
    std::string title;                // === TF_Nome "Caption" ===
    std::vector<Block> blocks;
    std::vector<std::string> pages;   // the tab sheets showing: another set is a new screen for the user
};

// `width`: the terminal's columns (lines are cut to it; 0 = no limit). `wholeGrid`: the grid printed
// whole, whatever the width (show <grid>).
Screen screenOf(Form& form, int width, const Control* wholeGrid = nullptr);
std::string screenText(const Screen& screen);
// The pop-up menu opened on the control `on`, an entry a line: its caption, shortcut and name, marked
// "(marcado)" and "(desabilitado)" where so, a submenu's entries under it; hidden entries are left out.
std::vector<std::string> menuLines(const std::string& on, Menu& menu, int width);
// The blocks of `now` that are not in `before` (by key and lines), as text; empty when nothing changed.
std::string changedText(const Screen& before, const Screen& now);

// Columns a text takes on a terminal (UTF-8 continuation bytes take none).
std::size_t columnsOf(const std::string& text);
// The text cut to `width` columns, its end marked with an ellipsis; 0 = no limit.
std::string fitted(const std::string& text, std::size_t width);

// `head` followed by the items joined with `separator`, broken into lines of at most `width` columns
// (0 = one line); the lines after the first are indented under the first item.
std::vector<std::string> wrapped(const std::string& head, const std::vector<std::string>& items,
                                 const std::string& separator, std::size_t width);

// Every line of `text` broken at blanks into lines of at most `width` columns.
std::string wrappedText(const std::string& text, std::size_t width);

}  // namespace ui::console
