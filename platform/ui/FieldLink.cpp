/*
 * Finds the bound field by name at each call and decides from the dataset's state and the source's
 * AutoEdit whether it may be edited.
 */
#include "platform/ui/FieldLink.h"

namespace ui {

data::Field* FieldLink::Field() const {
    data::DataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || FieldName.empty()) return nullptr;
    return ds->FindField(FieldName);
}

bool FieldLink::Editing() const {
    data::DataSet* ds = GetDataSet();
    return ds && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert);
}

bool FieldLink::CanModify() const {
    data::Field* f = Field();
    return f && !f->ReadOnly && f->GetDataSet().CanModify() && (Editing() || GetDataSource()->AutoEdit);
}

bool FieldLink::Edit() {
    if (!CanModify()) return false;
    if (!Editing()) GetDataSource()->Edit();
    // Reads the state again, so true means the dataset really entered edit or insert.
    return Editing();
}

}  // namespace ui
