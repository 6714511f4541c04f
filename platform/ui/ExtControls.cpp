#include "platform/ui/ExtControls.h"

#include "platform/data/FormatSettings.h"

namespace ui {

std::optional<double> DateEdit::Date() const {
    if (Text().empty()) return std::nullopt;
    auto d = data::TryStrToDateTime(Text());
    if (!d) return std::nullopt;
    return d->serial;
}

std::string DateEdit::ShownFormat() const {
    if (!DisplayFormat.empty()) return DisplayFormat;
    const std::string date = data::AppFormatSettings().ShortDateFormat;
    return DateKind == ckDateTime ? date + " hh:nn" : date;
}

void DateEdit::SetDate(std::optional<double> daySerial) {
    SetText(daySerial ? data::FormatDateTime(ShownFormat(), data::DateTime{*daySerial}) : "");
}

void DateEdit::TypeText(const std::string& text) {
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
    Items.push_back(ListItem{caption, {}, false, false, -1, nullptr});
    return Items.back();
}

void ListView::Select(int index, bool add) {
    if (index < 0 || index >= int(Items.size())) throw Error("item fora dos limites em " + Name());
    if (!(MultiSelect && add))
        for (auto& i : Items) i.Selected = false;
    Items[size_t(index)].Selected = true;
    if (OnSelectItem) OnSelectItem(this, Items[size_t(index)], true);
}

ListItem* ListView::Selected() {
    for (auto& i : Items)
        if (i.Selected) return &i;
    return nullptr;
}

}  // namespace ui
