/*
 * Keeps one key and the text shown for it in step with a bound field and a list dataset. Field
 * changes and new bindings pass through chooseKey, which stores the key and has showKey find its
 * text in the list. A user's pick runs the other way: TypeText turns text into an index, Select
 * moves the list there and reads the key, and a bound field is written before the key is shown.
 * text_ is derived, so code that changes key_ must end in showKey.
 */
#include "platform/ui/DBLookupComboBox.h"

#include <cctype>

#include "platform/ui/Form.h"

namespace ui {

namespace {
std::string lower(const std::string& s) {
    std::string out = s;
    // The cast matters: std::tolower is undefined for the negative values a plain char may hold.
    for (char& c : out) c = char(std::tolower((unsigned char)c));
    return out;
}
// An index past the last name falls back to the first: in "A;B", 1 gives "B" and 2 gives "A".
std::string nth(const std::string& names, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t semi = names.find(';', start);
        if (semi == std::string::npos) return names.substr(0, names.find(';'));
        start = semi + 1;
    }
    return names.substr(start, names.find(';', start) - start);
}
}  // namespace

DBLookupComboBox::DBLookupComboBox(Component* owner) : Control(owner) {
    TabStop = true;
    Color_ = clWindow;
    link_.onActive = [this] { chooseKey(Field() ? Field()->Value() : data::Variant()); };
    link_.onData = [this](data::Field* f) {
        // A null field stands for a change of the whole row; a change of another field leaves the
        // key alone.
        if (!f || f == Field()) chooseKey(Field() ? Field()->Value() : data::Variant());
    };
}

void DBLookupComboBox::SetDataSource(data::DataSource* ds) {
    link_.SetDataSource(ds);
    if (Field()) chooseKey(Field()->Value());
}

void DBLookupComboBox::SetDataField(const std::string& name) {
    link_.FieldName = name;
    if (Field()) chooseKey(Field()->Value());
}

void DBLookupComboBox::SetListSource(data::DataSource* ds) {
    list_.SetDataSource(ds);
    showKey(true);
}

void DBLookupComboBox::SetKeyField(const std::string& name) {
    keyField_ = name;
    showKey(true);
}

void DBLookupComboBox::SetListField(const std::string& names) {
    listField_ = names;
    showKey(false);
}

data::Field* DBLookupComboBox::listFieldOf(data::DataSet& ds) const {
    const std::string name = nth(listField_.empty() ? keyField_ : listField_, ListFieldIndex);
    return ds.FindField(name);
}

void DBLookupComboBox::chooseKey(const data::Variant& key) {
    key_ = key;
    showKey(true);
}

void DBLookupComboBox::SetKeyValue(const data::Variant& key) { chooseKey(key); }

void DBLookupComboBox::showKey(bool locate) {
    std::string t;
    data::DataSet* ds = list_.GetDataSet();
    // When one of these conditions fails, t stays empty, so the old text is cleared rather than
    // kept.
    if (ds && ds->Active() && !key_.IsNull() && !keyField_.empty() && ds->FindField(keyField_)) {
        if (locate) {
            if (ds->Locate(keyField_, key_)) {
                if (data::Field* lf = listFieldOf(*ds)) t = lf->DisplayText();
            }
        } else {
            const std::string name = nth(listField_.empty() ? keyField_ : listField_, ListFieldIndex);
            if (ds->FindField(name)) t = ds->Lookup(keyField_, {key_}, name).AsString();
        }
    }
    if (t != text_) {
        text_ = t;
        Changed();
    }
}

std::vector<std::string> DBLookupComboBox::ListTexts() const {
    std::vector<std::string> out;
    data::DataSet* ds = list_.GetDataSet();
    if (!ds || !ds->Active()) return out;
    data::Field* lf = listFieldOf(*ds);
    // Read in place: showing the list (each view the agents print) neither scrolls the list dataset
    // nor runs its handlers.
    for (int r = 1; r <= ds->RecordCount(); ++r) {
        ds->ReadRow(r);
        // A missing list field still yields one entry per row, which keeps positions here equal to
        // the index Select takes.
        out.push_back(lf ? lf->DisplayText() : "");
    }
    ds->ReadRow(0);
    return out;
}

int DBLookupComboBox::ListCount() const {
    data::DataSet* ds = list_.GetDataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

void DBLookupComboBox::Select(int i) {
    data::DataSet* ds = list_.GetDataSet();
    // Checked before ReadOnly, so a bad index raises even then; a closed list counts 0 rows and
    // refuses every index.
    if (!ds || i < 0 || i >= ListCount()) throw Error("índice de lista fora dos limites em " + Name());
    if (ReadOnly) return;
    if (!Focused() && CanFocus() && ParentForm() && ParentForm()->Visible()) SetFocus();
    if (OnDropDown) OnDropDown(this);
    // Entries count from 0 and records from 1: entry 0 is record 1. The move must precede reading
    // the key, which comes from the current row.
    ds->SetRecNo(i + 1);
    data::Field* kf = ds->FindField(keyField_);
    if (!kf) throw Error("a lista de " + Name() + " não tem o campo " + keyField_);
    const data::Variant key = kf->Value();
    if (!link_.GetDataSource() || link_.FieldName.empty()) {
        chooseKey(key);
    } else {
        data::Field* f = Field();
        if (!f || !link_.Edit()) return;
        f->SetValue(key);  // the field's change shows the new key
        // Read back from the field, so the control holds the value the field kept.
        chooseKey(f->Value());
    }
    Control::Click();
    if (OnCloseUp) OnCloseUp(this);
}

void DBLookupComboBox::TypeText(const std::string& text) {
    if (text.empty()) {
        if (ReadOnly) return;
        if (Field()) {
            if (!link_.Edit()) return;
            Field()->Clear();
        }
        chooseKey(data::Variant());
        return;
    }
    const std::vector<std::string> texts = ListTexts();
    // When several rows show the same text, the first one is picked.
    for (size_t i = 0; i < texts.size(); ++i)
        if (lower(texts[i]) == lower(text)) return Select(int(i));
    throw Error("a lista " + Name() + " não tem a opção '" + text + "'");
}

}  // namespace ui
