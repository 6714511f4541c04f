#pragma once
// Data-aware edits: bound to a data source and a field, they show the field's display text (its edit
// text while focused), put the dataset into edit when the user types, and write their text into the
// field when they lose the focus or the record is posted, before their OnExit; an error there keeps
// the focus on them.
//
// A control may carry its own edit mask and display format (the grid library's controls do); without
// them the field's apply. A masked text left incomplete is refused on leaving, as the original did.
// The original screens mix the plain and the grid library's classes (TDBDateEdit, TcxDBDateEdit); the
// screen may give the class name the module's control routines compare with SetClassName.
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/StdControls.h"

namespace ui {

template <class Base>
class DataEdit : public Base, public DataAware {
public:
    DataEdit(Component* owner, std::string className);
    std::string ClassName() const override { return className_; }
    void SetClassName(std::string name) { className_ = std::move(name); }

    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const override { return link_.GetDataSource(); }
    void SetDataField(const std::string& name);
    const std::string& DataField() const override { return link_.FieldName; }
    // The bound field, nullptr when unbound or the dataset is closed.
    data::Field* Field() const override { return link_.Field(); }

    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& mask);
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const std::string& format);
    // The mask in force: the control's, else a text field's own.
    std::string ActiveMask() const;

    // Writes the pending text into the field (what leaving the control does).
    void UpdateRecord();
    void DoEnter() override;
    void DoExit() override;
    void TypeText(const std::string& text) override;

protected:
    bool BeginUserEdit() override;
    // The text shown for the field's value, and the value stored for a text the person typed or picked:
    // the same text, unless a control shows its values under other names (a combo's entries).
    virtual std::string shownText(const std::string& value) const { return value; }
    virtual std::string storedValue(const std::string& text) const { return text; }
    // The field's text as shown now (display text, or edit text while focused).
    std::string fieldText(bool editing) const;
    bool showsEditText() const;
    // What the field is given for a typed text: a number without its thousand separators.
    std::string typedValue(const data::Field& f, const std::string& text) const;
    void refresh();

private:
    FieldLink link_;
    std::string className_;
    std::string editMask_, displayFormat_;
    bool writing_ = false;
};

class DBEdit : public DataEdit<Edit> {
public:
    explicit DBEdit(Component* owner = nullptr) : DataEdit<Edit>(owner, "TDBEdit") {}
};

class DBMemo : public DataEdit<Memo> {
public:
    explicit DBMemo(Component* owner = nullptr) : DataEdit<Memo>(owner, "TDBMemo") {}
};

// A combo box whose text is the field's value; Items are the choices offered. Given a value for each
// entry (SetChoices), it shows the entry whose value the field holds (the value itself when no entry
// has it) and an entry picked or typed by its text stores its value, as a person reads the
// descriptions of stored codes; a text that is no entry's is stored as typed.
class DBComboBox : public DataEdit<ComboBox> {
public:
    explicit DBComboBox(Component* owner = nullptr) : DataEdit<ComboBox>(owner, "TDBComboBox") {}
    // The entries shown and the value each stores (an entry without one stores its text).
    void SetChoices(std::vector<std::string> items, std::vector<std::string> values);
    const std::vector<std::string>& Values() const { return values_; }
    std::string ItemValue(int i) const;

protected:
    std::string shownText(const std::string& value) const override;
    std::string storedValue(const std::string& text) const override;

private:
    std::vector<std::string> values_;
};

// A date edit on a date field; an empty text clears the field. The date-and-time kind shows and
// writes the time of day with the date.
class DBDateEdit : public DataEdit<DateEdit> {
public:
    explicit DBDateEdit(Component* owner = nullptr) : DataEdit<DateEdit>(owner, "TDBDateEdit") {}
};

extern template class DataEdit<Edit>;
extern template class DataEdit<Memo>;
extern template class DataEdit<ComboBox>;
extern template class DataEdit<DateEdit>;

}  // namespace ui
