#pragma once
// An in-memory table with typed field definitions, sharing the dataset interface.
//
//   data::MemTable t("MemTitulos");
//   t.AddFieldDef("SequencialTitulo", data::FieldType::Integer);
//   t.AddFieldDef("Vencimento", data::FieldType::DateTime);
//   t.Open();
//   t.Append(); t.FieldByName("SequencialTitulo").SetAsInteger(3); t.Post();
//   t.SortOnFields("Vencimento");
//
// Rows live only while the table is open; Close or EmptyTable discards them.
#include <string>
#include <vector>

#include "platform/data/DataSet.h"

namespace data {

class MemTable : public DataSet {
 public:
  explicit MemTable(std::string name = {});

  struct FieldDef {
    std::string name;
    FieldType type;
    int size = 0;
  };
  void AddFieldDef(std::string name, FieldType type, int size = 0);
  const std::vector<FieldDef>& FieldDefs() const { return defs_; }
  void ClearFieldDefs();

  // Opens with no rows (the original's CreateDataSet).
  void CreateDataSet() { Open(); }
  // Removes every row; the table stays open.
  void EmptyTable();
  // Takes the other dataset's field list as definitions and copies its rows as they are shown.
  void LoadFromDataSet(DataSet& source);

  // A text longer than its string field's size is cut to the size when written (off: kept whole).
  bool CutTexts = false;

 protected:
  void OpenCursor() override;
  bool CutsTextsToSize() const override { return CutTexts; }

 private:
  std::vector<FieldDef> defs_;
  std::vector<std::vector<Variant>> pending_;  // rows LoadFromDataSet hands to the next open
};

}  // namespace data
