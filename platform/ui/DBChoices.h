#pragma once
// Data-aware choices: a check box whose field holds ValueChecked or ValueUnchecked, and a radio group
// whose field holds the chosen entry's value. Their value follows the field on every row; the user's
// choice puts the dataset into edit and reaches the field when the control loses the focus or the
// record is posted, as the original's did (ImmediatePost writes and posts at once, as the grid
// library's controls can). A programmatic Checked or ItemIndex only changes what is shown.
#include <string>
#include <vector>

#include "platform/ui/FieldLink.h"
#include "platform/ui/StdControls.h"

namespace ui {

class DBCheckBox : public CheckBox, public DataAware {
public:
    explicit DBCheckBox(Component* owner = nullptr);
    std::string ClassName() const override { return className_; }
    void SetClassName(std::string name) { className_ = std::move(name); }

    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const override { return link_.GetDataSource(); }
    void SetDataField(const std::string& name);
    const std::string& DataField() const override { return link_.FieldName; }
    data::Field* Field() const override { return link_.Field(); }

    // Each may list several texts separated by ';' (any case); the first is the one written.
    std::string ValueChecked = "True";
    std::string ValueUnchecked = "False";
    bool ImmediatePost = false;
    // A Null or unknown value shows as neither checked nor unchecked.
    bool Grayed() const { return grayed_; }

    void Click() override;
    void DoExit() override;
    void UpdateRecord();

private:
    void refresh();
    FieldLink link_;
    std::string className_ = "TDBCheckBox";
    bool grayed_ = false;
    bool modified_ = false;
};

class DBRadioGroup : public RadioGroup, public DataAware {
public:
    explicit DBRadioGroup(Component* owner = nullptr);
    std::string ClassName() const override { return className_; }
    void SetClassName(std::string name) { className_ = std::move(name); }
    bool Editable() const override { return true; }

    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const override { return link_.GetDataSource(); }
    void SetDataField(const std::string& name);
    const std::string& DataField() const override { return link_.FieldName; }
    data::Field* Field() const override { return link_.Field(); }

    // The value stored for entry i; entries without one store their caption.
    std::vector<std::string> Values;
    bool ImmediatePost = false;
    std::string ItemValue(int i) const;

    // The user picks entry i (0-based); OnClick runs.
    void Select(int i);
    // Typing an entry's caption (without "&", any case) or value picks it.
    void TypeText(const std::string& text) override;
    void DoExit() override;
    void UpdateRecord();

private:
    void refresh();
    FieldLink link_;
    std::string className_ = "TDBRadioGroup";
    bool modified_ = false;
};

}  // namespace ui
