/*
 * Holds field definitions that outlive each open, and turns them into columns when the cursor
 * opens. Rows copied from another dataset wait in pending_ until that open moves them in.
 */
#include "platform/data/MemTable.h"

namespace data {

MemTable::MemTable(std::string name) : DataSet(std::move(name)) {}

void MemTable::AddFieldDef(std::string name, FieldType type, int size) {
  if (Active()) throw DataError(DisplayName() + ": não é possível definir campos com a tabela aberta");
  defs_.push_back({std::move(name), type, size});
}

void MemTable::ClearFieldDefs() {
  if (Active()) throw DataError(DisplayName() + ": não é possível definir campos com a tabela aberta");
  defs_.clear();
}

void MemTable::OpenCursor() {
  std::vector<ColumnDef> cols;
  for (const FieldDef& d : defs_) cols.push_back({d.name, d.type, d.size});
  DefineFields(cols);
  // Rows are moved, then the list is cleared, so a later open starts empty.
  for (auto& row : pending_) AppendLoadedRow(std::move(row));
  pending_.clear();
}

void MemTable::EmptyTable() {
  if (!Active()) return;
  // Reopening rebuilds the same columns from defs_, with no pending rows to load.
  Close();
  Open();
}

void MemTable::LoadFromDataSet(DataSet& source) {
  Close();
  defs_.clear();
  for (int i = 0; i < source.FieldCount(); ++i) {
    Field& f = source.Fields(i);
    defs_.push_back({f.FieldName(), f.DataType(), f.Size()});
  }
  pending_.clear();
  if (source.Active()) {
    // The copy walks the source's own cursor, so its place is remembered and its controls are held
    // off meanwhile.
    Bookmark b = source.GetBookmark();
    source.DisableControls();
    try {
      for (source.First(); !source.Eof(); source.Next()) {
        std::vector<Variant> row;
        for (int i = 0; i < source.FieldCount(); ++i) row.push_back(source.Fields(i).Value());
        pending_.push_back(std::move(row));
      }
      if (source.BookmarkValid(b)) source.GotoBookmark(b);
    } catch (...) {
      // Enabled here too, to pair the disable when a read throws.
      source.EnableControls();
      throw;
    }
    source.EnableControls();
  }
  Open();
}

}  // namespace data
