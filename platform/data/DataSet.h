#pragma once
// The dataset interface shared by queries, stored procedures and memory tables, and seen by
// data sources, data-aware controls, grids and reports.
//
//   data::Query q("Q_Nota");                          // see Query.h
//   q.SQL().Add("SELECT * FROM KORVA_MAT.NOTA_ENTRADA WHERE SITUACAO = :S");
//   q.ParamByName("s").SetAsString("A");
//   q.Open();
//   for (q.First(); !q.Eof(); q.Next()) total += q.FieldByName("VALOR_TOTAL").AsFloat();
//   q.Edit(); q.FieldByName("SITUACAO").SetAsString("F"); q.Post();
//   if (q.Locate("SEQUENCIAL_NOTA_ENTRADA;NOME_MATERIAL", {1, "par"},
//                data::loCaseInsensitive | data::loPartialKey)) ...
//   q.BeforePost = [](data::DataSet& ds) { if (...) data::Abort(); };
//
// Semantics are those of the original's datasets: states inactive/browse/edit/insert; moving or
// re-opening posts a pending edit first (or cancels it when nothing was written); Edit on an empty
// dataset inserts; an exception thrown by a Before event (Abort is the silent one) stops the
// operation, keeps the state and writes nothing. With CachedUpdates, Post and Delete only change the
// cache; ApplyUpdates writes it (inside the caller's transaction), CommitUpdates empties it,
// CancelUpdates brings the read values back.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/BlockPool.h"
#include "platform/data/Errors.h"
#include "platform/data/Field.h"
#include "platform/data/ResultLayout.h"
#include "platform/data/RowStore.h"
#include "platform/data/Variant.h"

namespace data {

class DataSource;
class FilterExpression;
class DataSet;
class UpdatesJournal;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

enum LocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = unsigned;

// A row's place that stays valid while the row exists, also across a re-open of the same query
// (the row is then found again by its key fields, or by all its values).
struct Bookmark {
  std::uint64_t id = 0;
  int position = -1;
  std::vector<Variant> values;
  explicit operator bool() const { return id != 0; }
};

using DataSetEvent = std::function<void(DataSet&)>;

class DataSet {
 public:
  explicit DataSet(std::string name = {});
  virtual ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  std::string Name;
  // The name errors quote ("DataSet" for an unnamed one).
  std::string DisplayName() const { return Name.empty() ? std::string("DataSet") : Name; }

  // Life cycle.
  void Open();
  void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  DataSetState State() const { return state_; }
  virtual bool CanModify() const { return true; }

  // Fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& Fields(int index) const;
  // Any case; unknown names raise naming the dataset. A name read again from the same text is
  // answered from a small cache without a call (loops and screens read the same few names row
  // after row).
  Field& FieldByName(std::string_view name) const {
    if (Field* f = CachedField(name)) [[likely]] return *f;
    return SearchedField(name);
  }
  Field* FindField(std::string_view name) const;  // nullptr when absent
  std::vector<std::string> FieldNames() const;
  // Fields declared before opening keep their events and properties; a calculated field gets its
  // value from OnCalcFields.
  Field& AddField(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);

  // Navigation (each move posts a pending edit first and fires BeforeScroll / AfterScroll).
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  int RecordCount() const { return static_cast<int>(view_.size()); }
  bool IsEmpty() const { return view_.empty() && state_ != DataSetState::Insert; }
  int RecNo() const;  // 1-based; 0 with no current row
  void SetRecNo(int recNo);
  // Points the fields at row `recNo` (numbered as RecNo numbers them, a row being inserted counted
  // at its place) for reading only, until ReadRow(0): nothing scrolls, posts or fires. A view draws
  // the other rows so while the current one is edited, where moving would post it.
  void ReadRow(int recNo);

  // Editing.
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }  // a field was written since Edit/Insert
  void CheckBrowseMode();                       // posts or cancels a pending edit

  // Cached updates.
  bool CachedUpdates = false;
  bool UpdatesPending() const;
  void ApplyUpdates();
  void CommitUpdates();
  void CancelUpdates();
  UpdateStatus GetUpdateStatus() const;  // of the current row

  // Search.
  bool Locate(std::string_view keyFields, const std::vector<Variant>& keyValues, LocateOptions options = 0);
  bool Locate(std::string_view keyField, const Variant& keyValue, LocateOptions options = 0) {
    return Locate(keyField, std::vector<Variant>{keyValue}, options);
  }
  // The values of resultFields (one, or an array joined by ';' as Variant texts: first only) of the
  // first row that matches; Null when none. The current row does not move.
  Variant Lookup(std::string_view keyFields, const std::vector<Variant>& keyValues, std::string_view resultField);

  // Bookmarks.
  Bookmark GetBookmark() const;
  void GotoBookmark(const Bookmark& bookmark);
  bool BookmarkValid(const Bookmark& bookmark) const;
  // The bookmark of row recNo without moving there (empty when there is none), and the RecNo the row
  // of a bookmark has now (0 when it is gone): a view keeps rows so across a sort or a filter.
  Bookmark BookmarkAt(int recNo) const;
  int BookmarkRecNo(const Bookmark& bookmark) const;
  void FreeBookmark(Bookmark& bookmark) { bookmark = Bookmark{}; }
  // Reads the rows again and returns to the current row when it still exists (else the first).
  // Refused while cached updates are pending, which a re-read would throw away.
  void Refresh();

  // Filter: a text such as "Situacao = 'P' AND VALOR > 10" (field names any case, 'P*' compares the
  // start) and/or OnFilterRecord; both apply while Filtered is true.
  const std::string& Filter() const { return filterText_; }
  void SetFilter(std::string text);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  std::function<bool(DataSet&)> OnFilterRecord;

  // Sorting of the rows in memory (stable; "A;B", each name optionally followed by " DESC").
  void SortOnFields(std::string_view fields, bool caseInsensitive = false);

  // Data sources see no changes between DisableControls and the matching EnableControls.
  void DisableControls() { ++disableCount_; }
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Events.
  DataSetEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  DataSetEvent BeforeInsert, AfterInsert, OnNewRecord;
  DataSetEvent BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel;
  DataSetEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  DataSetEvent OnCalcFields;

  // Data sources attached to this dataset (managed by DataSource).
  const std::vector<DataSource*>& DataSources() const { return sources_; }

 protected:
  enum class WriteKind { Insert, Modify, Delete };

  // Subclasses fill the field list (DefineFields) and rows (AppendLoadedRow, or AddLoadedRow and
  // the store's setters) when opened.
  virtual void OpenCursor() = 0;
  virtual void CloseCursor() {}
  // Writes one change to where the rows live; the default writes nothing (memory rows). Called by
  // Post and Delete without cached updates, and by ApplyUpdates for each cached change.
  virtual void WriteRecord(WriteKind kind, const std::vector<Variant>& values, const std::vector<Variant>& old);
  // Whether a text written into a field is cut to the field's size (the memory tables that ask for
  // it, as the original's in-memory datasets did); queries keep whole texts.
  virtual bool CutsTextsToSize() const { return false; }

  // For OpenCursor: make the fields of the result (existing Field objects of the same name are
  // kept, others created), then add rows already converted to the fields' types.
  using ColumnDef = data::ColumnDef;
  void DefineFields(const std::vector<ColumnDef>& columns);
  // The same for a layout kept across opens (a query's, per text): fields laid out from this very
  // layout by the last call, and not changed since, are kept as they are without looking at them
  // again by name. True when they are also as that call left them (no field retyped since): the
  // loader may then keep what it worked out of their types.
  bool DefineFields(const std::shared_ptr<const ResultLayout>& layout);
  bool SameResultFields(const std::vector<ColumnDef>& columns) const;
  // The type the open fields are read with (as DefineFields left them); index in range.
  FieldType LoadType(std::size_t index) const { return fields_[index]->type_; }
  void ReserveRows(std::size_t n) { records_.reserve(n); }
  void AppendLoadedRow(std::vector<Variant> values);
  // A row of Nulls in the store, filled by the caller through LoadedRows().
  std::uint32_t AddLoadedRow() {
    if (store_.Columns() != fields_.size()) [[unlikely]] ResetStore();
    const std::uint32_t row = store_.AddRow();
    records_.push_back(row);
    return row;
  }
  // The same for a loader that writes every cell of the row (RowStore::AddRowToWrite).
  RowStore::NewRow AddLoadedRowToWrite() {
    if (store_.Columns() != fields_.size()) [[unlikely]] ResetStore();
    const RowStore::NewRow row = store_.AddRowToWrite();
    records_.push_back(row.index);
    return row;
  }
  void ResetStore();
  RowStore& LoadedRows() { return store_; }
  // Changes a field's type after the rows are loaded (columns typed by their values).
  void RetypeField(int index, FieldType type, int size);
  // Types a field that nothing else typed by the loaded values: texts when any is a text (as long
  // as the longest), else dates or numbers as the first value is; texts of 255 when all are Null.
  void TypeFieldByValues(int index);
  std::size_t LoadedRowCount() const { return store_.Rows(); }
  void ClearRows();

  // Field access used by Field.
  friend class Field;
  friend class DataSource;
  friend class UpdatesJournal;
  const Variant& CurrentValue(int index) const;
  // The current value undecoded: a stored cell when the row is as read, else the value.
  struct CurrentRef {
    const Variant* value;
    const Cell* cell;
  };
  CurrentRef CurrentRaw(int index) const {
    if (const Cell* c = StoredCell(index)) return {nullptr, c};
    return CurrentRawOther(index);
  }
  // Browsing rows as read, the common case of grids, reports and loops: the current row's stored
  // cell; nullptr in every other case.
  const Cell* StoredCell(int index) const {
    if (rowCells_ && static_cast<size_t>(index) < store_.Columns()) [[likely]] return rowCells_ + index;
    return FirstStoredCell(index);
  }
  // The first read of a row finds its cells, and keeps them for the next reads when they lie in one
  // page of the store.
  const Cell* FirstStoredCell(int index) const;
  // Whatever moves the cursor, changes the state, the rows shown, their overlays or the store, or
  // points the fields at another row drops the kept cells (a loop's quiet Next moves them on).
  void ForgetRowCells() const { rowCells_ = nullptr; }
  // The same for the current row's value: the column's decoded slot, filled when it holds another
  // row; nullptr when the current row is no stored row as read.
  const Variant* StoredValue(int index) const {
    size_t i = static_cast<size_t>(index);
    if (!StoredCell(index) || i >= slotRow_.size()) return nullptr;
    Handle h = rowCells_ ? rowOfCells_ : view_[static_cast<size_t>(cur_)];
    if (slotRow_[i] != h) FillSlot(h, i);
    return &slots_[i];
  }
  void FillSlot(std::uint32_t row, size_t index) const;
  CurrentRef CurrentRawOther(int index) const;
  Variant OldValueOf(int index) const;
  void SetFieldValue(Field& field, Variant value);
  // The same for a value held elsewhere: one the field keeps as it is goes over the edit buffer's
  // value in place (a text into the room of the text it replaces), without a copy of its own.
  void WriteFieldValue(Field& field, const Variant& value);
  bool FieldModified(int index) const;

  // Notifications to data sources.
  void NotifyDataChange(Field* field);
  void NotifyStateChange();
  void NotifyUpdateData();

 private:
  // A row is named by a handle: the loaded rows are the store's rows 0..n-1, inserted ones come
  // after. A row that was changed (edited, inserted, cached, or given calculated values) has an
  // overlay holding all its values, which then replace the stored ones.
  using Handle = std::uint32_t;
  using HandleList = std::vector<Handle, PooledAllocator<Handle>>;
  static constexpr Handle kNoRow = ~Handle{0};
  struct Overlay {
    std::vector<Variant> values;
    std::unique_ptr<std::vector<Variant>> old;  // values before the first cached change
    UpdateStatus status = UpdateStatus::Unmodified;
  };
  const Overlay* OverlayOf(Handle h) const {
    if (overlays_.empty()) return nullptr;
    // A loop over rows that were appended or edited reads many fields of each: the row's overlay is
    // found once. Inserting into the map moves no element; erasing forgets the kept one.
    if (h == keptOverlayRow_) return keptOverlay_;
    auto it = overlays_.find(h);
    if (it == overlays_.end()) return nullptr;
    keptOverlayRow_ = h;
    keptOverlay_ = &it->second;
    return keptOverlay_;
  }
  void ForgetKeptOverlay() const {
    keptOverlayRow_ = kNoRow;
    keptOverlay_ = nullptr;
  }
  void SetState(DataSetState s);
  void DoScrollTo(int index);  // moves the cursor with scroll events
  int QuietStep();             // Next's move when no event or source is to be told
  void Refilter(bool keepCurrent);
  bool PassesFilter(Handle h);
  void BeginInsert(bool append);
  void StartEditBuffer(Handle from);
  void EndEdit();
  void CalcFields();
  void CalcAll();
  bool HasCalcFields() const;
  void SyncEofBof();
  int ViewIndexOfId(std::uint64_t id) const;
  int FindBookmarkRow(const Bookmark& b) const;
  std::vector<int> ResolveFieldList(std::string_view names) const;
  bool RowMatches(Handle h, const std::vector<int>& idx, const std::vector<Variant>& vals,
                  LocateOptions options) const;
  void RegisterSource(DataSource* s);
  void UnregisterSource(DataSource* s);
  void KeepResultFields(const std::vector<ColumnDef>& columns);

  DataSetState state_ = DataSetState::Inactive;
  std::vector<std::unique_ptr<Field>> fields_;
  std::vector<char> declared_;  // field declared by AddField (kept and required on open)
  // The layout the fields were last laid out from; reset by any other change of the field list.
  std::shared_ptr<const ResultLayout> fieldsFrom_;
  // Another layout found to have the same columns as fieldsFrom_ (the text a query switches back
  // to): the two take turns without their columns compared again. Reset with fieldsFrom_.
  std::shared_ptr<const ResultLayout> fieldsAlike_;
  bool fieldsAsLaidOut_ = false;  // and no field retyped since
  bool rowsCleared_ = false;      // no row, overlay or cursor since the last ClearRows
  std::unordered_map<std::string, Field*> byName_;  // upper-case name
  // A name as it was asked for: where its text lies, and that text's bytes then, in two words
  // that cover a name of up to 16 bytes (a longer one is compared with the field's name).
  struct NameWords {
    std::uint64_t head = 0, tail = 0;
    static NameWords Of(const char* p, std::size_t n) {
      NameWords w;
      if (n >= 8) {
        std::memcpy(&w.head, p, 8);
        std::memcpy(&w.tail, p + n - 8, 8);
      } else if (n >= 4) {
        std::uint32_t h, t;
        std::memcpy(&h, p, 4);
        std::memcpy(&t, p + n - 4, 4);
        w.head = h;
        w.tail = t;
      } else if (n > 0) {
        w.head = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
                 static_cast<unsigned char>(p[n - 1]) << 16;
      }
      return w;
    }
    bool operator==(const NameWords&) const = default;
  };
  struct NameCacheEntry {
    const char* ptr = nullptr;
    std::size_t len = 0;
    Field* field = nullptr;
    NameWords words;
  };
  // Room for the names one screen's loops read of one dataset (a save's item steps read some sixty
  // of each item table): with fewer slots they push each other out and each read searches the map.
  mutable NameCacheEntry nameCache_[256];
  static std::size_t NameSlot(std::string_view name) {
    return ((reinterpret_cast<std::uintptr_t>(name.data()) + name.size()) * 0x9E3779B97F4A7C15ull) >> 56;
  }
  // The cache is keyed by the text's address; its bytes are still compared with those it held when
  // kept, so a reused buffer cannot mislead it.
  Field* CachedField(std::string_view name) const {
    // A name whose own slot another holds is mostly in the slot beside it.
    const std::size_t slot = NameSlot(name);
    const NameCacheEntry* e = &nameCache_[slot];
    if (e->ptr != name.data() || e->len != name.size()) [[unlikely]] {
      e = &nameCache_[slot ^ 1];
      if (e->ptr != name.data() || e->len != name.size()) return nullptr;
    }
    if (NameWords::Of(name.data(), name.size()) != e->words) [[unlikely]] return nullptr;
    if (name.size() > 16 && (!e->field || std::memcmp(e->field->name_.data(), name.data(), name.size()) != 0))
      [[unlikely]] return nullptr;
    return e->field;
  }
  Field& SearchedField(std::string_view name) const;

  Overlay& MutableOverlay(Handle h);
  UpdateStatus StatusOf(Handle h) const {
    const Overlay* o = OverlayOf(h);
    return o ? o->status : UpdateStatus::Unmodified;
  }
  // A value of a row; stored values are decoded into a per-column slot, valid until that column
  // of another stored row is read.
  const Variant& ValueOf(Handle h, int index) const;
  std::vector<Variant> RowValues(Handle h) const;
  void LoadRowValues(Handle h, std::vector<Variant>& into) const;
  std::uint64_t BookmarkId(Handle h) const { return (std::uint64_t{generation_} << 32) | (std::uint64_t{h} + 1); }
  int IndexInRecords(Handle h) const;
  int ViewIndexOfHandle(Handle h) const;

  RowStore store_;
  std::unordered_map<Handle, Overlay> overlays_;
  mutable Handle keptOverlayRow_ = kNoRow;  // OverlayOf's last row found, and its overlay
  mutable const Overlay* keptOverlay_ = nullptr;
  HandleList records_;  // the rows that belong to the dataset, in order, deleted cached ones included
  HandleList view_;     // rows shown: not deleted, passing the filter
  int cur_ = -1;        // index in view_
  mutable const Cell* rowCells_ = nullptr;  // the current row's cells, as StoredCell keeps them
  mutable Handle rowOfCells_ = kNoRow;      // and the row they are
  bool eof_ = true, bof_ = true;
  Handle nextHandle_ = 0;
  std::uint32_t generation_ = 0;  // per open, so bookmarks of an earlier open never match by handle
  mutable std::vector<Variant> slots_;  // decoded values of stored rows, one per column
  mutable std::vector<Handle> slotRow_;
  std::vector<Variant> filterRow_;  // a stored row as the filter text sees it

  std::vector<Variant> editBuf_;
  std::vector<Variant> nullRow_;  // the values before an insert, for WriteRecord
  std::vector<char> editWritten_;
  int insertAt_ = -1;  // view position of the row being inserted
  bool modified_ = false;
  std::vector<Variant> calcBuf_;

  std::string filterText_;
  bool filtered_ = false;
  std::unique_ptr<FilterExpression> filterExpr_;

  int disableCount_ = 0;
  bool disabledStateChanged_ = false;
  std::vector<DataSource*> sources_;
  Handle filterRec_ = kNoRow;  // the row OnFilterRecord looks at
  std::vector<std::unique_ptr<Field>> retired_;  // fields of an earlier result, kept for holders
};

const char* DataSetStateName(DataSetState s);

// The reads of Field answered by a stored cell; the rest is in Field.cpp.

inline const Variant& Field::Value() const {
  if (const Variant* v = owner_->StoredValue(index_)) return *v;
  return ValueOfOther();
}

inline bool Field::IsNull() const {
  if (const Cell* c = owner_->StoredCell(index_)) return c->tag == VarType::Null;
  return NullOfValue();
}

inline std::string Field::AsString() const {
  if (const Cell* c = owner_->StoredCell(index_)) {
    if (c->tag == VarType::String) return std::string(c->text, c->len);
    if (c->tag == VarType::Null) return {};
  }
  return TextOfValue();
}

inline double Field::AsFloat() const {
  if (const Cell* c = owner_->StoredCell(index_)) {
    if (c->tag == VarType::Float || c->tag == VarType::DateTime) return c->f;
    if (c->tag == VarType::Integer) return static_cast<double>(c->i);
    if (c->tag == VarType::Null) return 0;
  }
  return FloatOfValue();
}

inline std::int64_t Field::AsInteger() const {
  if (const Cell* c = owner_->StoredCell(index_)) {
    if (c->tag == VarType::Integer) return c->i;
    if (c->tag == VarType::Null) return 0;
  }
  return IntegerOfValue();
}

inline DateTime Field::AsDateTime() const {
  if (const Cell* c = owner_->StoredCell(index_)) {
    if (c->tag == VarType::Float || c->tag == VarType::DateTime) return DateTime{c->f};
    if (c->tag == VarType::Integer) return DateTime{static_cast<double>(c->i)};
    if (c->tag == VarType::Null) return DateTime{};
  }
  return DateOfValue();
}

// The caches CommitUpdates empties while a transaction may still be rolled back. While a journal is
// open (the innermost one of the thread), every dataset's CommitUpdates keeps in it what it emptied;
// Restore() puts it all back, latest first, so that after a rollback each dataset holds its changes
// pending as before its first apply (inserted rows as inserts, modified rows with the values read,
// deleted rows as deletes) and an apply in the next transaction writes them again. Closing the
// journal without Restore() forgets what it kept: its transaction committed.
class UpdatesJournal {
 public:
  UpdatesJournal();
  ~UpdatesJournal();
  UpdatesJournal(const UpdatesJournal&) = delete;
  UpdatesJournal& operator=(const UpdatesJournal&) = delete;
  void Restore();

 private:
  friend class DataSet;
  struct Row {
    std::uint32_t handle;
    UpdateStatus status;
    std::vector<Variant> old;     // the values read, for a modified or deleted row
    std::vector<Variant> values;  // a deleted row's, which the commit dropped
    std::size_t at;               // a deleted row's place among the dataset's rows
  };
  struct Emptied {
    DataSet* dataSet;
    std::uint32_t generation;
    std::vector<Row> rows;
  };
  static UpdatesJournal* Open();
  void Forget(const DataSet* d);
  std::vector<Emptied> emptied_;
  UpdatesJournal* outer_;
};

}  // namespace data
