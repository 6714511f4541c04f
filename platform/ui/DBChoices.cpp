/*
 * Binds a check box and a radio group to a dataset field through a FieldLink. The link's callbacks
 * call refresh, which brings the field's value into the control; Click and Select go the other
 * way, asking the link for edit mode before they change the control and set modified_.
 * UpdateRecord then writes the field, called by the link, on leaving the control, or at once under
 * ImmediatePost. A refresh clears modified_, and without that flag UpdateRecord writes nothing.
 */
#include "platform/ui/DBChoices.h"

#include <cctype>

#include "platform/ui/Form.h"

namespace ui {

namespace {

// Makes "&Sim" and "SIM" equal. Every "&" is dropped, even a doubled one, which PlainCaption would
// keep as a literal.
std::string folded(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += char(std::tolower((unsigned char)c));
    return out;
}

bool listed(const std::string& list, const std::string& value) {
    size_t start = 0;
    // `<=` lets the empty entry after a final ";" be tested: "S;" accepts "S" and also an empty
    // value.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (folded(list.substr(start, end - start)) == folded(value)) return true;
        start = end + 1;
    }
    return false;
}

std::string firstOf(const std::string& list) { return list.substr(0, list.find(';')); }

void writeNow(FieldLink& link, bool post) {
    if (post && link.Editing()) link.GetDataSet()->Post();
}

// SetFocus raises an error on a hidden form or a control that cannot take the focus; with these
// tests the choice goes on without it.
void focusFirst(Control& c) {
    if (!c.Focused() && c.CanFocus() && c.ParentForm() && c.ParentForm()->Visible()) c.SetFocus();
}

}  // namespace

DBCheckBox::DBCheckBox(Component* owner) : CheckBox(owner) {
    link_.onActive = [this] { refresh(); };
    // A null field refreshes the control whatever field it is bound to.
    link_.onData = [this](data::Field* f) {
        if (!f || f == Field()) refresh();
    };
    link_.onUpdate = [this] { UpdateRecord(); };
}

void DBCheckBox::SetDataSource(data::DataSource* ds) {
    link_.SetDataSource(ds);
    refresh();
}

void DBCheckBox::SetDataField(const std::string& name) {
    link_.FieldName = name;
    refresh();
}

// Drops a choice not yet written. No field gives a plain unchecked box; Null, or a text in neither
// list, gives a grayed one.
void DBCheckBox::refresh() {
    modified_ = false;
    data::Field* f = Field();
    bool checked = false;
    grayed_ = false;
    if (!f || f->IsNull()) {
        grayed_ = f != nullptr;
    } else if (f->DataType() == data::FieldType::Boolean) {
        checked = f->AsBoolean();
    } else if (listed(ValueChecked, f->AsString())) {
        checked = true;
    } else if (!listed(ValueUnchecked, f->AsString())) {
        grayed_ = true;
    }
    checked_ = checked;  // following the field is no click
}

void DBCheckBox::Click() {
    if (ReadOnly) return;
    focusFirst(*this);
    // Comes before any change, so a refused edit leaves the box as it was, and a refresh set off
    // by Edit cannot clear the flag set below.
    if (!link_.Edit()) return;
    grayed_ = false;
    modified_ = true;
    // A grayed box holds checked_ false, so its first click checks it.
    SetChecked(!checked_);
    if (ImmediatePost) {
        UpdateRecord();
        writeNow(link_, true);
    }
}

void DBCheckBox::UpdateRecord() {
    data::Field* f = Field();
    if (!modified_ || !f) return;
    // Cleared before the write, so a call that comes back here during it does not write again.
    modified_ = false;
    if (f->DataType() == data::FieldType::Boolean) f->SetAsBoolean(checked_);
    else f->SetText(firstOf(checked_ ? ValueChecked : ValueUnchecked));
}

void DBCheckBox::DoExit() {
    // Written before the inherited exit, so that code run there finds the new value in the field.
    UpdateRecord();
    CheckBox::DoExit();
}

DBRadioGroup::DBRadioGroup(Component* owner) : RadioGroup(owner) {
    link_.onActive = [this] { refresh(); };
    link_.onData = [this](data::Field* f) {
        if (!f || f == Field()) refresh();
    };
    link_.onUpdate = [this] { UpdateRecord(); };
}

void DBRadioGroup::SetDataSource(data::DataSource* ds) {
    link_.SetDataSource(ds);
    refresh();
}

void DBRadioGroup::SetDataField(const std::string& name) {
    link_.FieldName = name;
    refresh();
}

// Values may be shorter than Items: with 3 items and 2 values, entry 2 stores its caption.
std::string DBRadioGroup::ItemValue(int i) const {
    if (i < 0 || i >= int(Items.size())) return "";
    return size_t(i) < Values.size() ? Values[size_t(i)] : Items[size_t(i)];
}

// An exact text match wins over a numeric one; Null or an unknown value leaves no entry chosen
// (-1).
void DBRadioGroup::refresh() {
    modified_ = false;
    data::Field* f = Field();
    int found = -1;
    if (f && !f->IsNull()) {
        const std::string v = f->AsString();
        for (int i = 0; i < int(Items.size()) && found < 0; ++i)
            if (ItemValue(i) == v) found = i;
        // A number field reads "1" for the value "1.0" too: numbers compare as numbers.
        auto sameNumber = [&](const std::string& text) {
            // stod throws on text that does not start with a number, which here means no match.
            try {
                return std::stod(text) == f->AsFloat();
            } catch (const std::exception&) {
                return false;
            }
        };
        if (found < 0 && data::IsNumericType(f->DataType()))
            for (int i = 0; i < int(Items.size()) && found < 0; ++i)
                if (sameNumber(ItemValue(i))) found = i;
    }
    if (found != ItemIndex()) {
        // Following the field is no click: set the index without the event.
        auto saved = std::move(OnClick);
        OnClick = nullptr;
        SetItemIndex(found);
        OnClick = std::move(saved);
    }
}

// A bad index raises an error, but a read-only group or disabled entry is ignored silently;
// TypeText reports the disabled entry itself before calling this.
void DBRadioGroup::Select(int i) {
    if (i < 0 || i >= int(Items.size())) throw Error("índice de opção fora dos limites (" + std::to_string(i) + ")");
    if (ReadOnly || !ItemEnabled(i)) return;
    focusFirst(*this);
    if (!link_.Edit()) return;
    modified_ = true;
    SetItemIndex(i);
    if (ImmediatePost) {
        UpdateRecord();
        writeNow(link_, true);
    }
}

void DBRadioGroup::TypeText(const std::string& text) {
    // The first entry that fits by caption or value wins; the value must match exactly, case
    // included.
    for (int i = 0; i < int(Items.size()); ++i)
        if (folded(Items[size_t(i)]) == folded(text) || ItemValue(i) == text) {
            if (!ItemEnabled(i)) throw AgentFailure("a opção '" + text + "' do grupo " + Name() + " está desabilitada");
            return Select(i);
        }
    throw Error("o grupo " + Name() + " não tem a opção '" + text + "'");
}

void DBRadioGroup::UpdateRecord() {
    data::Field* f = Field();
    if (!modified_ || !f) return;
    modified_ = false;
    // No chosen entry is stored as Null, not as an empty text.
    if (ItemIndex() < 0) f->Clear();
    else f->SetText(ItemValue(ItemIndex()));
}

void DBRadioGroup::DoExit() {
    UpdateRecord();
    RadioGroup::DoExit();
}

}  // namespace ui
