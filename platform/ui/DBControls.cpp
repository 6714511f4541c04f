#include "platform/ui/DBControls.h"

#include <cctype>
#include <optional>
#include <type_traits>

#include "platform/data/EditMask.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/Errors.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Captions.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/MaskCheck.h"

namespace ui {

namespace {

// The time of day a time edit holds (-1 when empty); nothing for other edits.
template <class Base>
std::optional<double> timeTyped(const Base& edit, const std::string& text) {
    if constexpr (std::is_base_of_v<DateEdit, Base>) {
        if (edit.DateKind == ckTime) {
            if (text.empty()) return -1.0;
            auto t = TimeOfDay(text);
            if (!t) throw Error("'" + text + "' não é uma hora válida");
            return t;
        }
    }
    (void)edit, (void)text;
    return std::nullopt;
}

// A number as a person types it in pt-BR, with thousand separators ("2.941,20"), as the field reads
// it ("2941,20"); any other text as it is.
std::string withoutThousands(const std::string& text) {
    const data::FormatSettings& fs = data::AppFormatSettings();
    const std::size_t comma = text.find(fs.DecimalSeparator);
    const std::string whole = text.substr(0, comma);
    std::size_t start = whole.find_first_not_of(" +-");
    if (start == std::string::npos || whole.find(fs.ThousandSeparator) == std::string::npos) return text;
    // Groups of three digits after the first group of one to three.
    std::string digits;
    std::size_t group = 0;
    bool first = true;
    for (std::size_t i = start; i <= whole.size(); ++i) {
        if (i == whole.size() || whole[i] == fs.ThousandSeparator) {
            if (first ? group < 1 || group > 3 : group != 3) return text;
            first = false;
            group = 0;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(whole[i]))) return text;
        digits += whole[i];
        ++group;
    }
    return whole.substr(0, start) + digits + (comma == std::string::npos ? "" : text.substr(comma));
}

// A conversion refused by the field, in the words of the screen: the field named by the caption the
// person sees, not by its column.
data::ConversionError refusal(const data::ConversionError& e, const Control& c, const data::Field& f) {
    std::string text = e.what();
    std::string caption = captionOf(c);
    if (caption.empty()) caption = f.GetDisplayLabel();
    const std::string column = "para o campo '" + f.FieldName() + "'";
    if (const auto at = text.find(column); at != std::string::npos)
        text.replace(at, column.size(), "para o campo '" + caption + "'");
    return data::ConversionError(text);
}

}  // namespace

template <class Base>
DataEdit<Base>::DataEdit(Component* owner, std::string className) : Base(owner), className_(std::move(className)) {
    link_.onActive = [this] { refresh(); };
    link_.onData = [this](data::Field* f) {
        if (!writing_ && (!f || f == Field())) refresh();
    };
    link_.onUpdate = [this] { UpdateRecord(); };
}

template <class Base>
void DataEdit<Base>::SetDataSource(data::DataSource* ds) {
    link_.SetDataSource(ds);
    refresh();
}

template <class Base>
void DataEdit<Base>::SetDataField(const std::string& name) {
    link_.FieldName = name;
    refresh();
}

template <class Base>
void DataEdit<Base>::SetEditMask(const std::string& mask) {
    editMask_ = mask;
    refresh();
}

template <class Base>
void DataEdit<Base>::SetDisplayFormat(const std::string& format) {
    displayFormat_ = format;
    refresh();
}

template <class Base>
std::string DataEdit<Base>::ActiveMask() const {
    if (!editMask_.empty()) return editMask_;
    data::Field* f = Field();
    return f && f->DataType() == data::FieldType::String ? f->EditMask : "";
}

template <class Base>
std::string DataEdit<Base>::fieldText(bool editing) const {
    data::Field* f = Field();
    if (!f) return "";
    if (!editMask_.empty()) return f->IsNull() && !editing ? "" : data::FormatMaskText(editMask_, f->AsString());
    if constexpr (std::is_base_of_v<DateEdit, Base>) {
        // A date-and-time edit shows the field's time of day too (a display format set on the control
        // still wins, below).
        if ((this->DateKind == ckDateTime || this->DateKind == ckTime) && displayFormat_.empty() &&
            data::IsDateType(f->DataType()))
            return f->IsNull() ? "" : data::FormatDateTime(this->ShownFormat(), f->AsDateTime());
    }
    if (!editing && !displayFormat_.empty() && !f->IsNull()) {
        if (data::IsNumericType(f->DataType())) return data::FormatFloat(displayFormat_, f->AsFloat());
        if (data::IsDateType(f->DataType())) return data::FormatDateTime(displayFormat_, f->AsDateTime());
    }
    return shownText(editing ? f->Text() : f->DisplayText());
}

// A focused edit shows the field's editing text, but one nobody can type into (read-only, or its field
// is) keeps the display text, as the original's data edits did: a computed value shows rounded by its
// format, not with every decimal it holds.
template <class Base>
bool DataEdit<Base>::showsEditText() const {
    if (!this->Focused() || this->ReadOnly) return false;
    data::Field* f = Field();
    return !f || !f->ReadOnly;
}

template <class Base>
void DataEdit<Base>::refresh() {
    const std::string t = fieldText(showsEditText());
    this->Modified = false;
    if (t != this->text_) {
        this->text_ = t;
        this->Changed();
    }
}

template <class Base>
bool DataEdit<Base>::BeginUserEdit() {
    if (this->ReadOnly) return false;
    return link_.Edit();
}

template <class Base>
void DataEdit<Base>::TypeText(const std::string& text) {
    const std::string mask = ActiveMask();
    Base::TypeText(mask.empty() || text.empty() ? text : maskTyped(mask, text));
    // A text the field cannot hold is refused here, on this field, rather than when the focus moves
    // on (where it would stop whatever the person did next): the field keeps its value and the edit
    // shows it again.
    data::Field* f = Field();
    if (!f || !this->Modified || !mask.empty() || f->OnSetText) return;
    try {
        if (timeTyped(*this, this->Text())) return;
    } catch (const Error&) {
        refresh();
        throw;
    }
    try {
        const data::Variant typed(typedValue(*f, storedValue(this->Text())));
        if (data::IsNumericType(f->DataType()) || data::IsDateType(f->DataType())) (void)f->Coerce(typed);
        // A text longer than its column, a number with more whole digits than it keeps.
        f->CheckFits(typed);
    } catch (const data::ConversionError& e) {
        refresh();
        throw refusal(e, *this, *f);
    }
}

template <class Base>
std::string DataEdit<Base>::typedValue(const data::Field& f, const std::string& text) const {
    return data::IsNumericType(f.DataType()) ? withoutThousands(text) : text;
}

template <class Base>
void DataEdit<Base>::UpdateRecord() {
    data::Field* f = Field();
    if (!this->Modified || !f) return;
    const std::string text = this->Text();
    const std::string mask = ActiveMask();
    writing_ = true;
    try {
        if (!mask.empty()) {
            checkMaskText(mask, text);
            const std::string value = data::MaskedTextToValue(mask, text);
            if (value.empty()) f->Clear();
            else if (editMask_.empty()) f->SetText(text);  // the field's own mask converts
            else f->SetAsString(value);
        } else if (auto hora = timeTyped(*this, text)) {
            // A time of day is kept as the fraction of a day.
            if (*hora < 0) f->Clear();
            else f->SetAsDateTime(data::DateTime{*hora});
        } else {
            const std::string value = typedValue(*f, storedValue(text));
            if (!f->OnSetText) f->CheckFits(data::Variant(value));
            f->SetText(value);
        }
    } catch (const data::ConversionError& e) {
        writing_ = false;
        throw refusal(e, *this, *f);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    this->Modified = false;
}

template <class Base>
void DataEdit<Base>::DoEnter() {
    if (Field() && !this->Modified) this->text_ = fieldText(!this->ReadOnly && !Field()->ReadOnly);
    Base::DoEnter();
}

template <class Base>
void DataEdit<Base>::DoExit() {
    UpdateRecord();  // raising here keeps the focus on the edit
    if (Field()) this->text_ = fieldText(false);
    Base::DoExit();
    // The exit's own handler may change the field while the edit still holds the focus, which shows
    // the editing text: once left, the edit shows the field's display text.
    if (Field() && !this->Modified) {
        const std::string t = fieldText(false);
        if (t != this->text_) {
            this->text_ = t;
            this->Changed();
        }
    }
}

void DBComboBox::SetChoices(std::vector<std::string> items, std::vector<std::string> values) {
    Items = std::move(items);
    values_ = std::move(values);
    refresh();
}

std::string DBComboBox::ItemValue(int i) const {
    if (i < 0 || i >= int(Items.size())) return "";
    return size_t(i) < values_.size() ? values_[size_t(i)] : Items[size_t(i)];
}

std::string DBComboBox::shownText(const std::string& value) const {
    if (values_.empty()) return value;
    for (int i = 0; i < int(Items.size()); ++i)
        if (ItemValue(i) == value) return Items[size_t(i)];
    return value;
}

std::string DBComboBox::storedValue(const std::string& text) const {
    if (values_.empty()) return text;
    for (int i = 0; i < int(Items.size()); ++i)
        if (Items[size_t(i)] == text) return ItemValue(i);
    return text;
}

template class DataEdit<Edit>;
template class DataEdit<Memo>;
template class DataEdit<ComboBox>;
template class DataEdit<DateEdit>;

}  // namespace ui
