#pragma once
// The look-up combo box: it lists the rows of a list source, shows the list field of the row whose key
// field equals its key value, and, bound to a data source and field, keeps that key in the field. The
// user's choice writes the key at once (putting the dataset into edit), then OnClick and OnCloseUp
// run, as in the original; the list dataset moves to the chosen row. Without a data source the key
// lives in the control (KeyValue).
#include <string>
#include <vector>

#include "platform/data/Variant.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/StdControls.h"

namespace ui {

class DBLookupComboBox : public Control, public DataAware {
public:
    explicit DBLookupComboBox(Component* owner = nullptr);
    std::string ClassName() const override { return className_; }
    void SetClassName(std::string name) { className_ = std::move(name); }
    std::string Kind() const override { return "lista"; }
    bool Editable() const override { return true; }
    std::string ValueText() const override { return Text(); }
    // The shown text: the list field of the chosen row ("" when none).
    std::string Text() const override { return text_; }
    void SetText(const std::string&) override {}

    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const override { return link_.GetDataSource(); }
    void SetDataField(const std::string& name);
    const std::string& DataField() const override { return link_.FieldName; }
    data::Field* Field() const override { return link_.Field(); }

    void SetListSource(data::DataSource* ds);
    data::DataSource* ListSource() const { return list_.GetDataSource(); }
    // "A;B" shows A (ListFieldIndex picks another).
    void SetKeyField(const std::string& name);
    const std::string& KeyField() const { return keyField_; }
    void SetListField(const std::string& names);
    const std::string& ListField() const { return listField_; }
    int ListFieldIndex = 0;

    const data::Variant& KeyValue() const { return key_; }
    // Programmatic: shows the row of that key; writes nothing to the field.
    void SetKeyValue(const data::Variant& key);

    // The entries offered: the list field of every row of the list dataset, in its order.
    std::vector<std::string> ListTexts() const;
    int ListCount() const;
    // The user opens the list and picks entry i (0-based): OnDropDown, the key written, OnClick, OnCloseUp.
    void Select(int i);
    // Typing picks the entry with that text (any case); "" clears the key.
    void TypeText(const std::string& text) override;

    NotifyEvent OnDropDown, OnCloseUp;

private:
    struct ListLink : data::DataLink {
        DBLookupComboBox* box;
        explicit ListLink(DBLookupComboBox* b) : data::DataLink(RowsOnly{}), box(b) {}
        void ActiveChanged() override { box->showKey(false); }
    };
    data::Field* listFieldOf(data::DataSet& ds) const;
    // Finds the key in the list (moving the list dataset there when `locate`) and shows its text.
    void showKey(bool locate);
    void chooseKey(const data::Variant& key);
    FieldLink link_;
    ListLink list_{this};
    std::string className_ = "TDBLookupComboBox";
    std::string keyField_, listField_;
    data::Variant key_;
};

}  // namespace ui
