#pragma once
// The link between a dataset and the controls, grids, reports and detail queries that show it.
//
//   data::DataSource ds("DS_Nota", &q);
//   ds.OnDataChange = [](data::DataSource&, data::Field* f) { /* f null: the row changed */ };
//   struct MyLink : data::DataLink { void DataChanged(data::Field*) override { ... } } link;
//   link.SetDataSource(&ds);
//
// DataChanged(nullptr) comes when the current row or the whole dataset changed (open, scroll,
// post, cancel, delete); DataChanged(field) when one field got a new value. UpdateData asks the
// controls to write their pending text into the fields just before a Post.
#include <functional>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"

namespace data {

class DataSource;

class DataLink {
 public:
  DataLink() = default;
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  DataSet* GetDataSet() const;
  bool Active() const;  // attached to an open dataset

  virtual void ActiveChanged() {}
  virtual void DataChanged(Field* /*field*/) {}
  virtual void StateChanged() {}
  virtual void UpdateData() {}

 protected:
  // A link that follows the rows (the current row, the open, a post, a cancel) and nothing of one
  // field's new value: DataChanged(field) is not sent to it, only DataChanged(nullptr).
  struct RowsOnly {};
  explicit DataLink(RowsOnly) : fieldChanges_(false) {}

 private:
  friend class DataSource;
  DataSource* source_ = nullptr;
  bool fieldChanges_ = true;
};

class DataSource {
 public:
  explicit DataSource(std::string name = {}, DataSet* dataSet = nullptr);
  ~DataSource();
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  std::string Name;
  bool Enabled = true;
  bool AutoEdit = true;

  void SetDataSet(DataSet* dataSet);
  DataSet* GetDataSet() const { return dataSet_; }
  DataSetState State() const { return dataSet_ ? dataSet_->State() : DataSetState::Inactive; }
  // Puts the dataset into edit when AutoEdit allows it (a control starting to change a value).
  void Edit();

  std::function<void(DataSource&, Field*)> OnDataChange;
  std::function<void(DataSource&)> OnStateChange;
  std::function<void(DataSource&)> OnUpdateData;

  // Whether one field's new value has anyone to be told of here (a grid follows rows only): the
  // dataset tells none for every value written otherwise.
  bool TellsFieldChanges() const { return Enabled && (fieldLinks_ > 0 || OnDataChange); }

 private:
  friend class DataSet;
  friend class DataLink;
  void SendDataChange(Field* field);
  void SendStateChange(bool activeChanged);
  void SendUpdateData();

  DataSet* dataSet_ = nullptr;
  std::vector<DataLink*> links_;
  int fieldLinks_ = 0;  // of links_, those told of a field's new value
};

}  // namespace data
