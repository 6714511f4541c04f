#include "platform/ui/DBControls.h"

namespace ui {

DBEdit::DBEdit(Component* owner) : Edit(owner) {}

void DBEdit::SetDataSource(data::DataSource* ds) {
    link_.SetDataSource(ds);
    refresh();
}

void DBEdit::SetDataField(const std::string& name) {
    dataField_ = name;
    refresh();
}

data::Field* DBEdit::Field() const {
    data::DataSet* ds = link_.GetDataSet();
    if (!ds || !ds->Active() || dataField_.empty()) return nullptr;
    return ds->FindField(dataField_);
}

void DBEdit::Link::DataChanged(data::Field* f) {
    if (!edit->writing_ && (!f || f == edit->Field())) edit->refresh();
}

void DBEdit::refresh() {
    data::Field* f = Field();
    std::string t = f ? (Focused() ? f->Text() : f->DisplayText()) : "";
    Modified = false;
    if (t != text_) {
        text_ = t;
        Changed();
    }
}

bool DBEdit::BeginUserEdit() {
    data::Field* f = Field();
    if (ReadOnly || !f || f->ReadOnly) return false;
    data::DataSet& ds = f->GetDataSet();
    if (ds.State() != data::DataSetState::Edit && ds.State() != data::DataSetState::Insert) DataSource()->Edit();
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}

void DBEdit::UpdateRecord() {
    data::Field* f = Field();
    if (!Modified || !f) return;
    writing_ = true;
    try {
        f->SetText(Text());
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    Modified = false;
}

void DBEdit::DoEnter() {
    if (data::Field* f = Field(); f && !Modified) text_ = f->Text();
    Edit::DoEnter();
}

void DBEdit::DoExit() {
    UpdateRecord();  // raising here keeps the focus on the edit
    if (data::Field* f = Field()) text_ = f->DisplayText();
    Edit::DoExit();
}

}  // namespace ui
