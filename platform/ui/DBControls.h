#pragma once
// Data-aware edits: bound to a data source and a field, they show the field's display text (its edit
// text while focused), put the dataset into edit when the user types, and write their text into the
// field when they lose the focus, before their OnExit; an error there keeps the focus on them.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/ui/StdControls.h"

namespace ui {

class DBEdit : public Edit {
public:
    explicit DBEdit(Component* owner = nullptr);
    std::string ClassName() const override { return "TDBEdit"; }
    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const { return link_.GetDataSource(); }
    void SetDataField(const std::string& name);
    const std::string& DataField() const { return dataField_; }
    // The bound field, nullptr when unbound or the dataset is closed.
    data::Field* Field() const;
    // Writes the pending text into the field (what leaving the control does).
    void UpdateRecord();
    void DoEnter() override;
    void DoExit() override;

protected:
    bool BeginUserEdit() override;

private:
    struct Link : data::DataLink {
        DBEdit* edit;
        explicit Link(DBEdit* e) : edit(e) {}
        void ActiveChanged() override { edit->refresh(); }
        void DataChanged(data::Field* f) override;
        void UpdateData() override { edit->UpdateRecord(); }
    };
    void refresh();
    Link link_{this};
    std::string dataField_;
    bool writing_ = false;
};

}  // namespace ui
