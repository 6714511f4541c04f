/*
 * Turns a form into lines of console text and finds what differs between two such pictures.
 * screenOf walks the controls depth-first and makes one keyed block for each that is showing;
 * screenText joins all the blocks, while changedText keeps those that differ from an earlier
 * Screen. Text is measured in terminal columns, not bytes, and a width of 0 means no limit
 * throughout. Nothing is remembered between calls, so the caller must hold on to the earlier
 * Screen to compare with it.
 */
#include "platform/ui/ConsoleScreen.h"

#include <functional>
#include <map>

#include "platform/ui/Actions.h"
#include "platform/ui/Captions.h"
#include "platform/ui/ConsoleGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace ui::console {

namespace {

std::string controlLine(const Control& c, std::size_t depth, const CaptionIndex& captions) {
    std::string line(depth * 2, ' ');
    // A field is named as its label names it, with the name the commands take too beside it.
    if (const std::string shown = captions.of(c); !shown.empty() && !c.Name().empty())
        line += c.Kind() + " " + shown + " [" + c.Name() + "]";
    else
        line += c.Kind() + " " + c.Name();
    // PlainCaption is built from Text(), which in an edit is the typed content, so the caption is
    // printed only for controls nobody can type into.
    const std::string caption = c.PlainCaption();
    const std::string value = c.ValueText();
    if (!c.Editable() && !caption.empty()) line += " \"" + caption + "\"";
    // An empty editable control still prints `: ""`, which shows that it is there to be filled.
    if (c.Editable()) line += ": \"" + value + "\"";
    else if (!value.empty()) line += ": " + value;
    if (!user::enabled(&c)) line += " (desabilitado)";
    if (c.Focused()) line += " *";
    return line;
}

// Every tab a person can click, the current one marked.
std::vector<std::string> tabsLines(const PageControl& pages, std::size_t depth, std::size_t width);

}  // namespace

std::vector<std::string> wrapped(const std::string& head, const std::vector<std::string>& items,
                                 const std::string& separator, std::size_t width);

namespace {

// Filters on TabVisible, not Showing(): a sheet shows only while it is the active page, so
// Showing() would leave just the current tab in the list.
std::vector<std::string> tabsLines(const PageControl& pages, std::size_t depth, std::size_t width) {
    const TabSheet* active = pages.ActivePage();
    std::vector<std::string> tabs;
    for (const TabSheet* t : pages.Pages())
        if (t->TabVisible) tabs.push_back(t->Name() + " \"" + t->PlainCaption() + "\"" + (t == active ? " (atual)" : ""));
    return wrapped(std::string(depth * 2 + 2, ' ') + "abas: ", tabs, " | ", width);
}

// The head sits two blanks deeper than the control's own line. "opções: " is 10 bytes but 8
// columns, and wrapped indents by columns, so later lines still align under the first choice.
std::vector<std::string> choicesLines(const std::vector<std::string>& items, std::size_t depth, std::size_t width) {
    return wrapped(std::string(depth * 2 + 2, ' ') + "opções: ", items, " | ", width);
}

}  // namespace

std::size_t columnsOf(const std::string& text) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "ção" is 5 bytes and counts
    // 3.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string fitted(const std::string& text, std::size_t width) {
    if (width == 0 || columnsOf(text) <= width) return text;
    std::string out;
    std::size_t cols = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The limit is tested only at the first byte of a character, so a multi-byte one is never
        // cut in half. With width 5, "abcdefg" stops before "e" and gives "abcd…", exactly 5
        // columns.
        if ((c & 0xC0) != 0x80) {
            if (cols + 1 >= width) break;  // room for the ellipsis
            ++cols;
        }
        out += text[i];
    }
    return out + "…";
}

std::vector<std::string> wrapped(const std::string& head, const std::vector<std::string>& items,
                                 const std::string& separator, std::size_t width) {
    std::vector<std::string> lines{head};
    const std::string indent(columnsOf(head), ' ');
    bool first = true;
    for (const std::string& item : items) {
        // Taken anew for each item, because the push_back below may move the strings; `l` must not
        // be used after it.
        std::string& l = lines.back();
        const std::string piece = first ? item : separator + item;
        // The first item always stays beside the head. With width 20, "opções: Aberto" takes 14
        // columns and " | Fechado" 10 more, so "Fechado" opens a new line under "Aberto", without
        // its separator.
        if (!first && width > 0 && columnsOf(l) + columnsOf(piece) > width) {
            lines.push_back(indent + item);
        } else {
            l += piece;
        }
        first = false;
    }
    // Items are never split, so one wider than the line is cut here.
    for (std::string& l : lines) l = fitted(l, width);
    return lines;
}

// With a width, each output line ends in a newline, even the last one of a text that had none;
// with 0 the text comes back untouched.
std::string wrappedText(const std::string& text, std::size_t width) {
    if (width == 0) return text;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t lead = line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ');
        std::vector<std::string> words;
        // Two blanks in a row give an empty word, so joining the words with one blank restores the
        // original spacing wherever no break falls.
        for (std::size_t i = lead; i < line.size();) {
            std::size_t sp = line.find(' ', i);
            if (sp == std::string::npos) sp = line.size();
            words.push_back(line.substr(i, sp - i));
            i = sp + 1;
        }
        // The leading blanks and the first word become the head, so continuation lines hang under
        // the second word: "  show the grid" continues 7 columns in. An empty line has no words
        // and comes out as an empty line.
        std::string head = line.substr(0, lead);
        if (!words.empty()) {
            head += words.front();
            words.erase(words.begin());
        }
        for (const std::string& l : wrapped(head + (words.empty() ? "" : " "), words, " ", width)) out += l + "\n";
    }
    return out;
}

Screen screenOf(Form& form, int width, const Control* wholeGrid) {
    Screen s;
    const std::size_t w = width > 0 ? std::size_t(width) : 0;
    s.title = fitted("=== " + form.ClassName() + " \"" + form.Caption() + "\" ===", w);
    std::map<std::string, int> seen;
    const CaptionIndex captions(form);
    std::function<void(const Control&, std::size_t)> walk = [&](const Control& parent, std::size_t depth) {
        for (Control* c : parent.Controls()) {
            // Skipping a control skips everything inside it, so the contents of inactive tab
            // sheets stay out.
            if (!c->Showing()) continue;
            // The counter runs over the whole form in walk order and counts only showing controls,
            // so "#0" names the same control in two screens only while the nameless ones before it
            // are unchanged.
            Block b;
            // Names are unique on a form; a nameless control is told apart by its place.
            b.key = c->Name().empty() ? "#" + std::to_string(seen[""]++) : c->Name();
            b.lines.push_back(fitted(controlLine(*c, depth, captions), w));
            if (auto* pages = dynamic_cast<const PageControl*>(c)) {
                for (auto& l : tabsLines(*pages, depth, w)) b.lines.push_back(std::move(l));
                // Sheets of nested page controls are added too, the outer one first.
                if (const TabSheet* t = pages->ActivePage()) s.pages.push_back(t->Name());
            } else if (auto* combo = dynamic_cast<const ComboBox*>(c); combo && !combo->Items.empty()) {
                // An owner-drawn list marks the items it draws in grey (choices it refuses).
                std::vector<std::string> items = combo->Items;
                if (combo->Style == csOwnerDrawFixed)
                    for (size_t i = 0; i < items.size(); ++i)
                        if (combo->DrawItem(int(i), false).font == clGray) items[i] += " (cinza)";
                for (auto& l : choicesLines(items, depth, w)) b.lines.push_back(std::move(l));
            } else if (auto* lookup = dynamic_cast<const DBLookupComboBox*>(c)) {
                // A look-up list offers the rows of its list source, as its drop-down shows them.
                if (const std::vector<std::string> items = lookup->ListTexts(); !items.empty())
                    for (auto& l : choicesLines(items, depth, w)) b.lines.push_back(std::move(l));
            } else if (auto* radios = dynamic_cast<const RadioGroup*>(c); radios && !radios->Items.empty()) {
                // A copy, so that the mark is added to the printed text and not to the control's
                // own items.
                std::vector<std::string> items = radios->Items;
                for (size_t i = 0; i < items.size(); ++i)
                    if (!radios->ItemEnabled(int(i))) items[i] += " (desabilitada)";
                for (auto& l : choicesLines(items, depth, w)) b.lines.push_back(std::move(l));
            }
            // Tested apart from the chain above. The whole grid gets width 0 and the line of field
            // names; its rows are not passed through fitted, which leaves the width to gridLines.
            if (dynamic_cast<const RowView*>(c)) {
                auto rows = gridLines(*c, depth * 2 + 2, c == wholeGrid ? 0 : w, c == wholeGrid);
                b.lines.insert(b.lines.end(), rows.begin(), rows.end());
            }
            s.blocks.push_back(std::move(b));
            // The parent's block goes in before those of its children, and the list is flat: a
            // changed child is later printed without its parent.
            walk(*c, depth + 1);
        }
    };
    // The form has no block of its own, only the title; its direct children start at depth 1, two
    // blanks in.
    walk(form, 1);
    return s;
}

std::vector<std::string> menuLines(const std::string& on, Menu& menu, int width) {
    const std::size_t w = width > 0 ? std::size_t(width) : 0;
    std::vector<std::string> lines{fitted("  menu de " + on + ":", w)};
    std::function<void(MenuItem&, std::size_t)> walk = [&](MenuItem& parent, std::size_t depth) {
        for (MenuItem* i : parent.Items()) {
            // A hidden entry is not on the menu a person sees.
            if (!i->Visible) continue;
            const std::string indent(depth * 2 + 4, ' ');
            if (i->Caption == "-") {
                lines.push_back(fitted(indent + "-----", w));
                continue;
            }
            std::string line = indent + i->PlainCaption();
            if (i->ShortCut_) line += " (" + ShortCutToText(i->ShortCut_) + ")";
            if (!i->Name().empty()) line += " [" + i->Name() + "]";
            if (i->Checked) line += " (marcado)";
            if (!i->Enabled) line += " (desabilitado)";
            if (!i->Items().empty()) line += " >";
            lines.push_back(fitted(line, w));
            // Entries of a disabled submenu are listed as well; only hidden ones are dropped, with
            // all that is under them.
            walk(*i, depth + 1);
        }
    };
    walk(menu.Items(), 0);
    // Only the heading is there, so the walk added nothing.
    if (lines.size() == 1) lines.push_back(fitted("    (o menu não tem itens visíveis)", w));
    return lines;
}

std::string screenText(const Screen& screen) {
    std::string out = screen.title + "\n";
    for (const Block& b : screen.blocks)
        for (const std::string& l : b.lines) out += l + "\n";
    return out;
}

// Compares blocks alone: a new title or set of pages does not show in the result. If A changed, B
// went away and C is new, it gives the lines of A and C in the order of `now`, then the notice for
// B.
std::string changedText(const Screen& before, const Screen& now) {
    std::map<std::string, const Block*> old;
    // Points into `before`, which outlives the map; of two blocks with one key the last counts.
    for (const Block& b : before.blocks) old[b.key] = &b;
    std::string out;
    for (const Block& b : now.blocks) {
        auto it = old.find(b.key);
        if (it != old.end() && *it->second == b) continue;
        for (const std::string& l : b.lines) out += l + "\n";
    }
    // A control that went away is said, or the user would still think it there.
    std::map<std::string, bool> present;
    for (const Block& b : now.blocks) present[b.key] = true;
    for (const Block& b : before.blocks)
        if (!present.count(b.key) && !b.lines.empty()) out += "  (não aparece mais) " + b.key + "\n";
    return out;
}

}  // namespace ui::console
