/*
 * Implements the date edit's parsing and formatting, the text forms of the progress bar and log,
 * and the list view's selection. DateEdit keeps its value as text: SetDate writes it through
 * ShownFormat, Date parses it back, and TypeText refuses what could not be parsed. ListView keeps
 * the selection as a flag in each item, so Select and Selected walk Items.
 */
#include "platform/ui/ExtControls.h"

#include <cctype>

#include "platform/data/FormatSettings.h"

namespace ui {

std::optional<double> TimeOfDay(const std::string& text) {
    int part[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (i < text.size() && count < 3) {
        int v = 0, digits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            v = v * 10 + (text[i++] - '0');
            // Two digits at most per part, which also keeps `v` from overflowing on long input.
            if (++digits > 2) return std::nullopt;
        }
        if (digits == 0) return std::nullopt;
        part[count++] = v;
        if (i == text.size()) break;
        if (text[i] != ':') return std::nullopt;
        ++i;
    }
    // Refuses an hour alone, such as "12", and text left over after three parts.
    if (i != text.size() || count < 2 || part[0] > 23 || part[1] > 59 || part[2] > 59) return std::nullopt;
    // "12:30" gives 45000 / 86400, about 0.5208 of a day.
    return (part[0] * 3600 + part[1] * 60 + part[2]) / 86400.0;
}

std::optional<double> DateEdit::Date() const {
    if (Text().empty()) return std::nullopt;
    if (DateKind == ckTime) return TimeOfDay(Text());
    auto d = data::TryStrToDateTime(Text());
    if (!d) return std::nullopt;
    return d->serial;
}

std::string DateEdit::ShownFormat() const {
    if (!DisplayFormat.empty()) return DisplayFormat;
    const std::string date = data::AppFormatSettings().ShortDateFormat;
    if (DateKind == ckTime) return "hh:nn";
    return DateKind == ckDateTime ? date + " hh:nn" : date;
}

void DateEdit::SetDate(std::optional<double> daySerial) {
    SetText(daySerial ? data::FormatDateTime(ShownFormat(), data::DateTime{*daySerial}) : "");
}

void DateEdit::TypeText(const std::string& text) {
    if (DateKind == ckTime) {
        // Throwing before Edit::TypeText is what keeps the old text; an empty text passes and
        // clears the value.
        if (!text.empty() && !TimeOfDay(text)) throw Error("'" + text + "' não é uma hora válida");
        Edit::TypeText(text);
        return;
    }
    if (!text.empty() && !data::TryStrToDateTime(text))
        throw Error("'" + text + "' não é uma data válida");
    Edit::TypeText(text);
}

std::string ProgressBar::ValueText() const { return std::to_string(Position) + "/" + std::to_string(Max); }

void RichLog::AddLine(const std::string& text, Color color, bool bold) { lines_.push_back({text, color, bold}); }

std::string RichLog::Text() const {
    std::string t;
    for (auto& l : lines_) t += l.text + "\r\n";
    return t;
}

std::string RichLog::ValueText() const { return std::to_string(lines_.size()) + " linha(s)"; }

ListItem& ListView::Add(const std::string& caption) {
    // The returned reference points into the vector, so it must not be used after a later Add,
    // which may move the items.
    Items.push_back(ListItem{caption, {}, false, false, -1, nullptr});
    return Items.back();
}

void ListView::Select(int index, bool add) {
    // Checked before any flag changes, so a bad index leaves the selection intact.
    if (index < 0 || index >= int(Items.size())) throw Error("item fora dos limites em " + Name());
    if (!(MultiSelect && add))
        for (auto& i : Items) i.Selected = false;
    Items[size_t(index)].Selected = true;
    // Runs for the picked item only; items cleared above are not reported.
    if (OnSelectItem) OnSelectItem(this, Items[size_t(index)], true);
}

// With several items selected, the first in list order is returned.
ListItem* ListView::Selected() {
    for (auto& i : Items)
        if (i.Selected) return &i;
    return nullptr;
}

}  // namespace ui
