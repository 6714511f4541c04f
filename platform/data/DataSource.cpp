/*
 * Relays a dataset's changes through a source to the links attached to it. Links enter themselves
 * in links_ and the count fieldLinks_, while the source registers with its dataset. The Send
 * methods run the source's own handler before the links and stay silent while Enabled is false;
 * SetDataSet notifies regardless.
 */
#include "platform/data/DataSource.h"

#include <algorithm>

#include "platform/data/Snapshot.h"

namespace data {

// During destruction the ActiveChanged call reaches only the empty base version, not a derived
// override.
DataLink::~DataLink() { SetDataSource(nullptr); }

void DataLink::SetDataSource(DataSource* source) {
  if (source_ == source) return;
  if (source_) {
    std::erase(source_->links_, this);
    // The flag counts as 1 or 0, so a RowsOnly link leaves the total unchanged.
    source_->fieldLinks_ -= fieldChanges_;
  }
  source_ = source;
  if (source_) {
    source_->links_.push_back(this);
    source_->fieldLinks_ += fieldChanges_;
  }
  ActiveChanged();
}

DataSet* DataLink::GetDataSet() const { return source_ ? source_->GetDataSet() : nullptr; }

bool DataLink::Active() const {
  DataSet* ds = GetDataSet();
  return ds && ds->Active() && source_->Enabled;
}

DataSource::DataSource(std::string name, DataSet* dataSet) : Name(std::move(name)) { SetDataSet(dataSet); }

DataSource::~DataSource() {
  SetDataSet(nullptr);
  for (DataLink* l : std::vector<DataLink*>(links_)) l->source_ = nullptr;
}

void DataSource::SetDataSet(DataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->UnregisterSource(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->RegisterSource(this);
  // Walks a copy, because ActiveChanged may attach or detach links and so alter links_.
  for (DataLink* l : std::vector<DataLink*>(links_)) l->ActiveChanged();
  if (OnStateChange) OnStateChange(*this);
}

void DataSource::Edit() {
  if (AutoEdit && dataSet_ && dataSet_->State() == DataSetState::Browse) dataSet_->Edit();
}

void DataSource::SendDataChange(Field* field) {
  if (!Enabled) return;
  if (OnDataChange) OnDataChange(*this, field);
  ForEachAsItStood(links_, [&](DataLink* l) {
    // A null field reaches every link, RowsOnly ones included.
    if (!field || l->fieldChanges_) l->DataChanged(field);
  });
}

void DataSource::SendStateChange(bool activeChanged) {
  if (!Enabled) return;
  if (OnStateChange) OnStateChange(*this);
  ForEachAsItStood(links_, [&](DataLink* l) {
    if (activeChanged) l->ActiveChanged();
    l->StateChanged();
  });
}

void DataSource::SendUpdateData() {
  if (!Enabled) return;
  if (OnUpdateData) OnUpdateData(*this);
  ForEachAsItStood(links_, [&](DataLink* l) { l->UpdateData(); });
}

}  // namespace data
