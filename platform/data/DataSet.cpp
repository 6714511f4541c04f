/*
 * Keeps a result's rows in memory and moves a cursor over them through inactive, browse, edit and
 * insert states. Open has OpenCursor load store_. records_ lists the handles of the rows, view_
 * those that are not deleted and pass the filter, and cur_ is an index into view_. A changed row
 * lives in overlays_, which is read before store_, and a row being edited lives in editBuf_ until
 * Post. With CachedUpdates, Post and Delete just mark overlays; ApplyUpdates then writes them and
 * CommitUpdates clears the marks, leaving a trace in an open UpdatesJournal so that Restore can
 * set them again. Steps that change the row under the cursor forget the kept cell pointer and then
 * tell the attached sources.
 */
#include "platform/data/DataSet.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "platform/data/AsciiText.h"
#include "platform/data/DataSource.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/Snapshot.h"

namespace data {

namespace {

// An event with no handler is skipped, so callers fire without testing first.
void Fire(const DataSetEvent& e, DataSet& ds) {
  if (e) e(ds);
}

// One shared Null, so that functions returning a reference have something that outlives the call
// to answer with for a missing cell.
const Variant& NullVariant() {
  static const Variant v;
  return v;
}

}  // namespace

const char* DataSetStateName(DataSetState s) {
  switch (s) {
    case DataSetState::Inactive: return "dsInactive";
    case DataSetState::Browse: return "dsBrowse";
    case DataSetState::Edit: return "dsEdit";
    case DataSetState::Insert: return "dsInsert";
  }
  return "";
}

DataSet::DataSet(std::string name) : Name(std::move(name)) {}

DataSet::~DataSet() {
  // The sources and the journals open on this thread hold plain pointers to this dataset. Both are
  // cleared here, the journals from the innermost outwards, or a later Restore would follow a dead
  // pointer.
  for (DataSource* s : sources_) s->dataSet_ = nullptr;
  for (UpdatesJournal* j = UpdatesJournal::Open(); j; j = j->outer_) j->Forget(this);
}

// ---- fields ---------------------------------------------------------------------------------

Field& DataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount())
    throw DataError(DisplayName() + ": índice de campo fora dos limites (" + std::to_string(index) + ")");
  return *fields_[static_cast<size_t>(index)];
}

namespace {

// A name the inline look did not answer: looked for in the four slots of its group (a name whose own
// slot another holds lives in one of the others, and one spelled in another case is compared so),
// else found by its upper-case text and kept in its own slot, the name there moving beside it when
// that slot is free, else to another free slot of the group or to the next one. Several names of
// one screen that share a slot so never push each other out to the map.
template <class Map, class Entry>
[[gnu::noinline]] Field* SearchByName(const Map& byName, Entry* cache, std::size_t first, std::string_view name) {
  // Rounds down to the start of the group of four: for first = 6 the group is slots 4 to 7.
  const std::size_t group = first & ~std::size_t{3};
  for (std::size_t k = group; k < group + 4; ++k) {
    const Entry& e = cache[k];
    // Address and length alone do not prove a match, since the same memory can hold another text
    // by now, so the field's name is compared as well.
    if (e.ptr == name.data() && e.len == name.size() && e.field &&
        (e.field->FieldName() == name || EqualsNoCase(e.field->FieldName(), name)))
      return e.field;
  }
  auto it = byName.find(UpperText(name));
  if (it == byName.end()) return nullptr;
  // The neighbour within the pair, 5 for 4 and 4 for 5, is the first choice for the entry about to
  // be displaced.
  std::size_t to = first ^ 1;
  if (cache[to].field) {
    // The fallback when the group has no free slot: for first = 5 the entry of slot 6 is given up.
    // The loop below replaces this choice with a free slot if it finds one.
    to = group + ((first + 1) & 3);
    for (std::size_t k = group; k < group + 4; ++k)
      if (k != first && !cache[k].field) {
        to = k;
        break;
      }
  }
  // The old entry must be copied before its slot is overwritten on the next line.
  cache[to] = cache[first];
  cache[first] = {name.data(), name.size(), it->second, decltype(Entry::words)::Of(name.data(), name.size())};
  return it->second;
}

}  // namespace

// The short way to a cell: it answers when no other row is being read through filterRec_, the
// state is Browse and no row has an overlay, because then the stored cell is the current value.
// The row's cells are kept in rowCells_ for the reads that follow. Null means one of these
// conditions failed or the position is outside the store.
const Cell* DataSet::FirstStoredCell(int index) const {
  size_t i = static_cast<size_t>(index);
  if (filterRec_ == kNoRow && state_ == DataSetState::Browse && cur_ >= 0 && overlays_.empty()) {
    Handle h = view_[static_cast<size_t>(cur_)];
    if (h < store_.Rows() && i < store_.Columns()) {
      rowCells_ = store_.RowCells(h);
      rowOfCells_ = h;
      // When the store gives no pointer to the whole row, the single cell is asked for instead.
      return rowCells_ ? rowCells_ + i : &store_.At(h, i);
    }
  }
  return nullptr;
}

// Null for an unknown name, where SearchedField throws.
Field* DataSet::FindField(std::string_view name) const {
  if (Field* f = CachedField(name)) [[likely]]
    return f;
  return SearchByName(byName_, nameCache_, NameSlot(name), name);
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void FieldNotFound(const DataSet& ds, std::string_view name) {
  throw DataError(ds.DisplayName() + ": Campo '" + std::string(name) + "' não encontrado");
}
}  // namespace

Field& DataSet::SearchedField(std::string_view name) const {
  Field* f = SearchByName(byName_, nameCache_, NameSlot(name), name);
  if (!f) [[unlikely]] FieldNotFound(*this, name);
  return *f;
}

std::vector<std::string> DataSet::FieldNames() const {
  std::vector<std::string> out;
  for (auto& f : fields_) out.push_back(f->name_);
  return out;
}

// Fields can be added while the dataset is closed. The name must be new regardless of case, as the
// lookup goes by upper-case text.
Field& DataSet::AddField(std::string name, FieldType type, int size, FieldKind kind) {
  if (Active()) throw DataError(DisplayName() + ": não é possível definir campos com o DataSet aberto");
  if (FindField(name)) throw DataError(DisplayName() + ": Campo '" + name + "' já existe");
  // The kept layouts describe the fields without this one. Dropping them makes the next open
  // compare the fields with the columns again instead of taking the shortcut in DefineFields.
  fieldsFrom_.reset();
  fieldsAlike_.reset();
  fields_.push_back(std::make_unique<Field>(*this, std::move(name), type, size, kind));
  // Marks the field as declared: it keeps its type over the result's, and DefineFields throws when
  // the result has no column for it.
  declared_.push_back(1);
  Field* f = fields_.back().get();
  f->index_ = static_cast<int>(fields_.size()) - 1;
  byName_[UpperText(f->name_)] = f;
  return *f;
}

// True when the data fields match the columns in order and exact spelling and just calculated
// fields follow. Fields ID, NAME and a calculated TOTAL match the columns ID, NAME, but not NAME,
// ID.
bool DataSet::SameResultFields(const std::vector<ColumnDef>& columns) const {
  if (fields_.size() < columns.size()) return false;
  for (size_t i = 0; i < columns.size(); ++i)
    if (fields_[i]->kind_ != FieldKind::Data || fields_[i]->name_ != columns[i].name) return false;
  for (size_t i = columns.size(); i < fields_.size(); ++i)
    if (fields_[i]->kind_ != FieldKind::Calculated) return false;
  return true;
}

// The fields of the last open in the same order: they stay where they are, with their names.
void DataSet::KeepResultFields(const std::vector<ColumnDef>& columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    Field& f = *fields_[i];
    // A declared type wins over the result's unless it is Unknown. Limit and scale below follow
    // the result in either case, since they describe the column and not the field.
    if (!declared_[i] || f.type_ == FieldType::Unknown) {
      f.type_ = columns[i].type;
      f.size_ = columns[i].size;
    }
    f.limit_ = columns[i].limit;
    f.scale_ = columns[i].scale;
  }
  ResetStore();
  // A slot is read only for the row slotRow_ names, so the values (and their text buffers) stay.
  if (slots_.size() != fields_.size()) slots_.assign(fields_.size(), Variant());
  slotRow_.assign(fields_.size(), kNoRow);
}

// Returns true when the fields and the empty store already stand as this layout left them, and
// false when anything had to be set. The same layout object is recognised by its pointer, so
// repeated opens do not compare column names.
bool DataSet::DefineFields(const std::shared_ptr<const ResultLayout>& layout) {
  // Another text of the same columns (a query switching between searches) lays its fields out alike.
  if (layout && fieldsFrom_ && layout != fieldsFrom_ &&
      (layout == fieldsAlike_ || layout->columns == fieldsFrom_->columns)) {
    // The layout being replaced is remembered as an equal one. Switching from A to B compares the
    // columns once; going back to A then matches fieldsAlike_ by pointer and skips the comparison.
    fieldsAlike_ = std::move(fieldsFrom_);
    fieldsFrom_ = layout;
  }
  if (layout && layout == fieldsFrom_) {
    // Fields as this layout left them, over rows cleared for the open: nothing to set again.
    if (fieldsAsLaidOut_ && store_.Rows() == 0 && store_.Columns() == fields_.size() &&
        slotRow_.size() == fields_.size()) [[likely]]
      return true;
    KeepResultFields(layout->columns);
    fieldsAsLaidOut_ = true;
    return false;
  }
  DefineFields(layout->columns);
  // Set after the call above, which resets fieldsFrom_.
  fieldsFrom_ = layout;
  fieldsAsLaidOut_ = true;
  return false;
}

// Rebuilds the field list in the order of the columns. Existing Field objects are moved, not
// recreated, so references to them stay valid; columns without a field get a new one, and
// calculated fields go to the end.
void DataSet::DefineFields(const std::vector<ColumnDef>& columns) {
  fieldsFrom_.reset();
  fieldsAlike_.reset();
  if (SameResultFields(columns)) {
    KeepResultFields(columns);
    return;
  }
  std::vector<std::unique_ptr<Field>> next;
  std::vector<char> nextDeclared;
  // Each field serves one column, so a second column of the same name gets a field of its own.
  std::vector<char> used(fields_.size(), 0);
  for (const ColumnDef& c : columns) {
    std::unique_ptr<Field> f;
    char declared = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (!used[i] && fields_[i] && fields_[i]->kind_ == FieldKind::Data && EqualsNoCase(fields_[i]->name_, c.name)) {
        used[i] = 1;
        declared = declared_[i];
        f = std::move(fields_[i]);
        break;
      }
    }
    if (f) {
      // A declared field keeps its declared type unless it had none; found ones follow the result.
      if (!declared || f->type_ == FieldType::Unknown) {
        f->type_ = c.type;
        f->size_ = c.size;
      }
    } else {
      f = std::make_unique<Field>(*this, c.name, c.type, c.size);
    }
    f->limit_ = c.limit;
    f->scale_ = c.scale;
    next.push_back(std::move(f));
    nextDeclared.push_back(declared);
  }
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i]) continue;
    if (fields_[i]->kind_ == FieldKind::Calculated) {
      next.push_back(std::move(fields_[i]));
      nextDeclared.push_back(1);
    } else if (declared_[i]) {
      std::string missing = fields_[i]->name_;
      // Put everything back as it was before reporting.
      for (auto& n : next)
        if (n) retired_.push_back(std::move(n));
      throw DataError(DisplayName() + ": Campo '" + missing + "' não encontrado");
    } else {
      // An undeclared field the result no longer has is retired, not destroyed, so a pointer
      // handed out earlier still leads to a live object.
      retired_.push_back(std::move(fields_[i]));
    }
  }
  fields_ = std::move(next);
  declared_ = std::move(nextDeclared);
  byName_.clear();
  for (size_t i = 0; i < fields_.size(); ++i) {
    fields_[i]->index_ = static_cast<int>(i);
    // emplace leaves an existing entry alone, so when two columns share a name, a lookup in the
    // map gives the first of them.
    byName_.emplace(UpperText(fields_[i]->name_), fields_[i].get());
  }
  // The cached names may lead to fields that were just retired, so the whole cache is emptied.
  for (auto& e : nameCache_) e = NameCacheEntry{};
  ResetStore();
  slots_.assign(fields_.size(), Variant());
  slotRow_.assign(fields_.size(), kNoRow);
}

void DataSet::ResetStore() {
  store_.Reset(fields_.size());
  // rowCells_ points into the store's memory and must not outlive the reset.
  ForgetRowCells();
}

// Values beyond the store's columns are dropped; with too few values, the remaining cells stay as
// AddLoadedRow left them.
void DataSet::AppendLoadedRow(std::vector<Variant> values) {
  std::uint32_t row = AddLoadedRow();
  for (size_t i = 0; i < values.size() && i < store_.Columns(); ++i) store_.Set(row, i, values[i]);
}

// Gives a field another type after rows were loaded, and converts its stored cells and the current
// values of changed rows to it.
void DataSet::RetypeField(int index, FieldType type, int size) {
  Field& f = Fields(index);
  // The fields now differ from their layout, so the next open must set the types again even for
  // the same layout.
  fieldsAsLaidOut_ = false;
  f.type_ = type;
  f.size_ = size;
  size_t i = static_cast<size_t>(index);
  if (i < store_.Columns())
    for (std::uint32_t r = 0; r < store_.Rows(); ++r) {
      Variant was = store_.Get(r, i);
      Variant now = f.Coerce(was);
      // A text that stays the same text keeps its bytes where they are.
      if (now.StringPtr() && was.StringPtr() && *now.StringPtr() == *was.StringPtr()) continue;
      store_.Set(r, i, now);
    }
  for (auto& [h, o] : overlays_)
    if (i < o.values.size()) o.values[i] = f.Coerce(o.values[i]);
  // The slot may hold a value decoded before the conversion; forgetting its row makes ValueOf
  // decode it again.
  if (i < slotRow_.size()) slotRow_[i] = kNoRow;
}

// Chooses a type for a column from its loaded values, Nulls aside. Values 3 and 4.5 give Float; 3
// and 'AB' give String of size 2. When no text occurs, the first kind met stays, so a date
// followed by a number gives DateTime.
void DataSet::TypeFieldByValues(int index) {
  const size_t i = static_cast<size_t>(index);
  FieldType t = FieldType::Unknown;
  int size = 1;
  // Values of each kind: when all are of the kind the field takes, none needs converting.
  size_t texts = 0, dates = 0, numbers = 0, others = 0;
  for (std::uint32_t r = 0; r < store_.Rows(); ++r) {
    const Cell& v = store_.At(r, i);
    if (v.tag == VarType::Null) continue;
    FieldType vt = v.tag == VarType::String     ? FieldType::String
                   : v.tag == VarType::DateTime ? FieldType::DateTime
                                                : FieldType::Float;
    // A text overrules whatever kind was found before, and once the type is String no other kind
    // replaces it.
    if (t == FieldType::Unknown || (t != vt && vt == FieldType::String)) t = vt;
    switch (v.tag) {
      case VarType::String:
        ++texts;
        size = std::max(size, static_cast<int>(v.len));
        break;
      case VarType::DateTime: ++dates; break;
      case VarType::Float:
      case VarType::Integer: ++numbers; break;
      default: ++others; break;
    }
  }
  // No rows or nothing but Nulls: the column becomes a text of size 255.
  if (t == FieldType::Unknown) {
    t = FieldType::String;
    size = 255;
  }
  const int typedSize = t == FieldType::String ? size : 0;
  const bool asTaken = (t == FieldType::String && dates + numbers + others == 0) ||
                       (t == FieldType::DateTime && texts + numbers + others == 0) ||
                       (t == FieldType::Float && texts + dates + others == 0);
  // The direct way below touches the store alone, so mixed kinds, or rows with an overlay, go
  // through RetypeField, which converts both.
  if (!asTaken || !overlays_.empty()) {
    RetypeField(index, t, typedSize);
    return;
  }
  // Whole numbers become the field's floats in their cells; texts and dates stay as they are.
  if (t == FieldType::Float)
    for (std::uint32_t r = 0; r < store_.Rows(); ++r)
      if (const Cell& v = store_.At(r, i); v.tag == VarType::Integer) store_.SetFloat(r, i, static_cast<double>(v.i));
  Field& f = *fields_[i];
  fieldsAsLaidOut_ = false;
  f.type_ = t;
  f.size_ = typedSize;
  if (i < slotRow_.size()) slotRow_[i] = kNoRow;
}

void DataSet::ClearRows() {
  records_.clear();
  view_.clear();
  ForgetRowCells();
  // Most datasets close with no row changed: an empty map's buckets need no clearing.
  if (!overlays_.empty()) overlays_.clear();
  ForgetKeptOverlay();
  ResetStore();
  std::fill(slotRow_.begin(), slotRow_.end(), kNoRow);
  // Handles start again from zero at the next open, so the same number will name another row.
  // Raising generation_ tells the two apart: ViewIndexOfId and the journal refuse rows of an
  // earlier generation.
  nextHandle_ = 0;
  ++generation_;
  cur_ = -1;
  eof_ = bof_ = true;
  editBuf_.clear();
  editWritten_.clear();
  // Lets Open skip a second clearing.
  rowsCleared_ = true;
}

// Gives the row's overlay, and on the first change makes one from a full copy of its values. From
// then on ValueOf reads the overlay and no longer the store.
DataSet::Overlay& DataSet::MutableOverlay(Handle h) {
  auto it = overlays_.find(h);
  if (it != overlays_.end()) return it->second;
  Overlay o;
  LoadRowValues(h, o.values);
  // The kept cells come from the store, which stops being this row's source once the overlay
  // exists.
  ForgetRowCells();
  return overlays_.emplace(h, std::move(o)).first->second;
}

// The overlay comes first, then the stored cell decoded into the column's slot. There is one slot
// per column, so the reference may change its value when the same column of another row is read;
// copy it to keep it longer. Unknown rows or columns give Null.
const Variant& DataSet::ValueOf(Handle h, int index) const {
  size_t i = static_cast<size_t>(index);
  if (const Overlay* o = OverlayOf(h)) return i < o->values.size() ? o->values[i] : NullVariant();
  if (h >= store_.Rows() || i >= store_.Columns()) return NullVariant();
  if (slotRow_.size() < store_.Columns()) {
    slots_.resize(store_.Columns());
    slotRow_.resize(store_.Columns(), kNoRow);
  }
  // Repeated reads of one field in one row decode it once.
  if (slotRow_[i] != h) FillSlot(h, i);
  return slots_[i];
}

void DataSet::FillSlot(Handle h, size_t i) const {
  store_.Load(h, i, slots_[i]);
  slotRow_[i] = h;
}

void DataSet::LoadRowValues(Handle h, std::vector<Variant>& into) const {
  if (const Overlay* o = OverlayOf(h)) {
    into = o->values;
  } else if (h < store_.Rows()) {
    store_.LoadRow(h, into);
  } else {
    into.clear();
  }
  // Brings the row to one value per field, so calculated fields have a place too; a row that is
  // not found becomes all Nulls.
  into.resize(fields_.size());
}

std::vector<Variant> DataSet::RowValues(Handle h) const {
  std::vector<Variant> out;
  LoadRowValues(h, out);
  return out;
}

// Tells where the current value lies: a Variant in the first member or an undecoded cell in the
// second, the other being null. The row under filterRec_ goes before the edit buffer, and the
// buffer before the row at the cursor.
DataSet::CurrentRef DataSet::CurrentRawOther(int index) const {
  size_t i = static_cast<size_t>(index);
  Handle h = kNoRow;
  if (filterRec_ != kNoRow) {
    h = filterRec_;
  } else if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    return {i < editBuf_.size() ? &editBuf_[i] : &NullVariant(), nullptr};
  } else if (cur_ >= 0) {
    h = view_[static_cast<size_t>(cur_)];
  } else {
    return {&NullVariant(), nullptr};
  }
  if (!OverlayOf(h) && h < store_.Rows() && i < store_.Columns()) return {nullptr, &store_.At(h, i)};
  return {&ValueOf(h, index), nullptr};
}

// Uses the same order as CurrentRawOther, but decodes a stored cell. Even during an edit, a row
// set by ReadRow or PassesFilter is read instead of the buffer.
const Variant& DataSet::CurrentValue(int index) const {
  if (filterRec_ != kNoRow) return ValueOf(filterRec_, index);
  size_t i = static_cast<size_t>(index);
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
    return i < editBuf_.size() ? editBuf_[i] : NullVariant();
  if (cur_ >= 0) return ValueOf(view_[static_cast<size_t>(cur_)], index);
  return NullVariant();
}

// The value before the change. For an uncached edit that is the row itself, since the new values
// are still in editBuf_; for a cached change it is the copy in old, which survives several posts.
// Inserted rows had no earlier value and give Null.
Variant DataSet::OldValueOf(int index) const {
  size_t i = static_cast<size_t>(index);
  if (state_ == DataSetState::Insert) return Variant();
  if (cur_ < 0) return Variant();
  Handle h = view_[static_cast<size_t>(cur_)];
  if (const Overlay* o = OverlayOf(h)) {
    if (o->status == UpdateStatus::Inserted) return Variant();
    if (o->old) return i < o->old->size() ? (*o->old)[i] : Variant();
  }
  return ValueOf(h, index);
}

// Tells that the field was written during this edit, even when the value written equals the old
// one.
bool DataSet::FieldModified(int index) const {
  size_t i = static_cast<size_t>(index);
  return (state_ == DataSetState::Edit || state_ == DataSetState::Insert) && i < editWritten_.size() &&
         editWritten_[i];
}

namespace {
// The first `size` characters of a text (whole UTF-8 characters; a field's size counts characters).
Variant CutText(Variant v, int size) {
  const std::string* s = v.StringPtr();
  // A text with no more bytes than the allowed characters cannot have too many characters, so most
  // short texts are done here.
  if (!s || s->size() <= static_cast<std::size_t>(size)) return v;
  std::size_t at = 0;
  // Each round takes one lead byte and the continuation bytes after it. "ação" cut to 2 steps over
  // 'a' (1 byte) and 'ç' (2 bytes), so at ends at 3 and "aç" remains, with no character split.
  for (int n = 0; n < size && at < s->size(); ++n) {
    ++at;
    while (at < s->size() && (static_cast<unsigned char>((*s)[at]) & 0xC0) == 0x80) ++at;
  }
  if (at >= s->size()) return v;
  return Variant(s->substr(0, at));
}
}  // namespace

namespace {
// Whether Coerce gives the value back as it is for a field of this type.
bool KeptAsIs(FieldType type, const Variant& v) {
  // An empty text and a Boolean are reported as not kept, which sends them through Coerce whatever
  // the field's type.
  switch (v.Type()) {
    case VarType::Null: return true;
    case VarType::String:
      return (type == FieldType::String || type == FieldType::Memo) && !v.StringPtr()->empty();
    case VarType::Float: return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
    case VarType::Integer:
      return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt;
    case VarType::DateTime: return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
    case VarType::Boolean: break;
  }
  return false;
}
}  // namespace

// A shortcut for the plain case; everything else goes to SetFieldValue. The steps after the write
// must stay the same as at the end of that method, or a value's side effects would depend on its
// type.
void DataSet::WriteFieldValue(Field& field, const Variant& value) {
  const size_t i = static_cast<size_t>(field.index_);
  // Nothing to put back (no OnValidate) and nothing to convert or cut: written where it goes.
  if (field.kind_ == FieldKind::Data && (state_ == DataSetState::Edit || state_ == DataSetState::Insert) &&
      !field.ReadOnly && !field.OnValidate && KeptAsIs(field.type_, value) &&
      !(value.StringPtr() && field.size_ > 0 && CutsTextsToSize())) {
    editBuf_[i] = value;
    editWritten_[i] = 1;
    modified_ = true;
    if (field.OnChange) field.OnChange(field);
    CalcFields();
    NotifyDataChange(&field);
    return;
  }
  SetFieldValue(field, value);
}

// Writes one value into the edit buffer: convert, cut, validate, mark, then tell the handlers and
// sources.
void DataSet::SetFieldValue(Field& field, Variant value) {
  size_t i = static_cast<size_t>(field.index_);
  // Calculated fields can be written while browsing too, into the row's overlay. Returning here,
  // without CalcFields or a notification, is what lets OnCalcFields set them without calling
  // itself again.
  if (field.kind_ == FieldKind::Calculated) {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
      editBuf_[i] = field.Coerce(std::move(value));
    } else if (cur_ >= 0) {
      Overlay& o = MutableOverlay(view_[static_cast<size_t>(cur_)]);
      if (i < o.values.size()) o.values[i] = field.Coerce(std::move(value));
    }
    return;
  }
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    throw DataError(DisplayName() + ": O DataSet não está em modo de edição ou inserção");
  if (field.ReadOnly) throw DataError(DisplayName() + ": O campo '" + field.name_ + "' não pode ser modificado");
  Variant v = field.Coerce(std::move(value));
  if (CutsTextsToSize() && field.size_ > 0 && (field.type_ == FieldType::String)) v = CutText(std::move(v), field.size_);
  // OnValidate reads the new value through the field, so it must be in the buffer already. The old
  // one is kept aside and put back if the handler throws.
  Variant previous = std::move(editBuf_[i]);
  editBuf_[i] = std::move(v);
  if (field.OnValidate) {
    try {
      field.OnValidate(field);
    } catch (...) {
      editBuf_[i] = std::move(previous);
      throw;
    }
  }
  // Reached once validation has passed, so a refused value leaves the marks and modified_ as they
  // were.
  editWritten_[i] = 1;
  modified_ = true;
  if (field.OnChange) field.OnChange(field);
  CalcFields();
  NotifyDataChange(&field);
}

// ---- state, open, close ---------------------------------------------------------------------

void DataSet::SetState(DataSetState s) {
  if (state_ == s) return;
  // True when the dataset opens or closes, false for a change between browse, edit and insert.
  bool activeChanged = (state_ == DataSetState::Inactive) != (s == DataSetState::Inactive);
  state_ = s;
  ForgetRowCells();
  if (disableCount_ > 0) {
    // While controls are disabled the change is just noted; EnableControls sends it later.
    disabledStateChanged_ = true;
    return;
  }
  ForEachAsItStood(sources_, [&](DataSource* src) { src->SendStateChange(activeChanged); });
}

void DataSet::NotifyStateChange() {
  if (disableCount_ > 0) {
    disabledStateChanged_ = true;
    return;
  }
  ForEachAsItStood(sources_, [&](DataSource* src) { src->SendStateChange(false); });
}

// A null field means the whole row may have changed and goes to all sources; a single field goes
// to those that ask for such changes.
void DataSet::NotifyDataChange(Field* field) {
  if (disableCount_ > 0) return;
  ForEachAsItStood(sources_, [&](DataSource* src) {
    if (!field || src->TellsFieldChanges()) src->SendDataChange(field);
  });
}

// Unlike the two notifications above, this one is sent while controls are disabled as well. Post
// and CheckBrowseMode look at the state or modified_ after it, so what the sources write in
// response still counts.
void DataSet::NotifyUpdateData() {
  ForEachAsItStood(sources_, [&](DataSource* src) { src->SendUpdateData(); });
}

// Calls nest: with two DisableControls, the second EnableControls does the telling. A surplus call
// is ignored.
void DataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  if (disabledStateChanged_) {
    disabledStateChanged_ = false;
    // Several state changes may have been merged, such as the close and open in Refresh, so it is
    // reported as a change of activity.
    ForEachAsItStood(sources_, [&](DataSource* src) { src->SendStateChange(true); });
  }
  NotifyDataChange(nullptr);
}

// The state becomes Browse after the cursor, filter and view are ready. If any of those throws,
// the rows are cleared and the dataset stays closed.
void DataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen, *this);
  // Closing cleared the rows, and nothing adds any to a closed dataset.
  if (!rowsCleared_) ClearRows();
  rowsCleared_ = false;
  try {
    OpenCursor();
    // Loaded rows have the handles 0 to Rows() - 1 and inserted ones continue from there: after
    // loading 10 rows, the first insert gets handle 10.
    nextHandle_ = static_cast<Handle>(store_.Rows());
    // Field positions may differ from the last open: read the filter against these fields.
    filterExpr_.reset();
    if (!std::all_of(filterText_.begin(), filterText_.end(), IsBlank)) filterExpr_ = FilterExpression::Parse(filterText_, *this);
    Refilter(false);
  } catch (...) {
    ClearRows();
    throw;
  }
  cur_ = view_.empty() ? -1 : 0;
  ForgetRowCells();
  SyncEofBof();
  // Set after SyncEofBof, which clears both flags when there are rows.
  bof_ = true;
  SetState(DataSetState::Browse);
  CalcAll();
  NotifyDataChange(nullptr);
  Fire(AfterOpen, *this);
  if (!view_.empty()) Fire(AfterScroll, *this);
}

// Closing drops an edit in progress, and any cached changes go with the rows; nothing is posted.
// BeforeClose is fired while both can still be read.
void DataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose, *this);
  EndEdit();
  CloseCursor();
  ClearRows();
  SetState(DataSetState::Inactive);
  NotifyDataChange(nullptr);
  Fire(AfterClose, *this);
}

// ---- navigation -----------------------------------------------------------------------------

void DataSet::SyncEofBof() {
  // Brings cur_ back into the view and clears both flags, so First, Last and Open set their own
  // flag afterwards. An empty view has cur_ = -1 and both flags true.
  if (view_.empty()) {
    cur_ = -1;
    ForgetRowCells();
    eof_ = bof_ = true;
    return;
  }
  // After the last of five rows is deleted, cur_ = 4 lies past the four left and becomes 3.
  if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
  if (cur_ < 0) cur_ = 0;
  ForgetRowCells();
  eof_ = bof_ = false;
}

static void RequireActive(const DataSet& ds) {
  if (!ds.Active()) throw DataError(ds.DisplayName() + ": Não é possível executar esta operação em um DataSet fechado");
}

void DataSet::First() {
  RequireActive(*this);
  CheckBrowseMode();
  Fire(BeforeScroll, *this);
  // The position is worked out after CheckBrowseMode, which may post a new row into the view.
  cur_ = view_.empty() ? -1 : 0;
  ForgetRowCells();
  SyncEofBof();
  bof_ = true;
  CalcFields();
  NotifyDataChange(nullptr);
  Fire(AfterScroll, *this);
}

void DataSet::Last() {
  RequireActive(*this);
  CheckBrowseMode();
  Fire(BeforeScroll, *this);
  // The size is read after CheckBrowseMode for the same reason as in First: a posted insert makes
  // the view longer. An empty view gives -1.
  cur_ = static_cast<int>(view_.size()) - 1;
  ForgetRowCells();
  SyncEofBof();
  eof_ = true;
  CalcFields();
  NotifyDataChange(nullptr);
  Fire(AfterScroll, *this);
}

// A step through rows as read, with nobody to tell: a loop's Next is only the cursor's move, and
// the kept cells, when the row before had them, move on to the next row's. Returns the rows moved,
// or -1 when the step needs the full move.
inline int DataSet::QuietStep() {
  if (state_ != DataSetState::Browse || !sources_.empty() || BeforeScroll || AfterScroll || OnCalcFields || cur_ < 0)
    return -1;
  if (cur_ + 1 < static_cast<int>(view_.size())) {
    ++cur_;
    eof_ = bof_ = false;
    // FirstStoredCell sets rowCells_ while no overlays exist, and making an overlay forgets it. So
    // a pointer still held means the next row can be read from the store as well.
    if (rowCells_) {
      const Handle h = view_[static_cast<size_t>(cur_)];
      rowCells_ = h < store_.Rows() ? store_.RowCells(h) : nullptr;
      rowOfCells_ = h;
    }
    return 1;
  }
  // On the last row the cursor stays where it is and only eof_ changes, which is what ends a loop
  // over the rows.
  eof_ = true;
  bof_ = false;
  return 0;
}

// Moves by a signed number of rows, stops at either end and returns the rows really moved. With
// five rows and cur_ = 3, a distance of 4 aims at 7, stops at 4, sets eof_ and returns 1.
int DataSet::MoveBy(int distance) {
  if (distance == 1)
    if (int moved = QuietStep(); moved >= 0) [[likely]] return moved;
  RequireActive(*this);
  CheckBrowseMode();
  Fire(BeforeScroll, *this);
  int moved = 0;
  if (!view_.empty()) {
    int target = cur_ + distance;
    int last = static_cast<int>(view_.size()) - 1;
    eof_ = bof_ = false;
    if (target > last) {
      target = last;
      eof_ = true;
    }
    if (target < 0) {
      target = 0;
      bof_ = true;
    }
    moved = target - cur_;
    cur_ = target;
    ForgetRowCells();
  }
  // When the cursor could not move, the row is not recalculated or announced, yet AfterScroll is
  // still fired.
  if (moved != 0) {
    CalcFields();
    NotifyDataChange(nullptr);
  }
  Fire(AfterScroll, *this);
  return moved;
}

void DataSet::Next() {
  if (QuietStep() < 0) [[unlikely]] MoveBy(1);
}
void DataSet::Prior() { MoveBy(-1); }

// Counts from 1, with 0 for no current row. During an insert it is the place the new row will
// take.
int DataSet::RecNo() const {
  if (state_ == DataSetState::Insert) return insertAt_ + 1;
  return cur_ + 1;
}

// Makes field reads come from another row without moving the cursor or firing events. Zero, the
// current number or one out of range sends the reads back to the current row.
void DataSet::ReadRow(int recNo) {
  filterRec_ = kNoRow;
  ForgetRowCells();
  if (recNo <= 0 || recNo == RecNo()) return;
  int index = recNo - 1;
  // The new row is not in view_ yet, so numbers after it are one too high. Inserting at index 2,
  // record 4 is view_[2], while record 2 is still view_[1].
  if (state_ == DataSetState::Insert && recNo > insertAt_ + 1) --index;
  if (index < 0 || index >= static_cast<int>(view_.size())) return;
  filterRec_ = view_[static_cast<size_t>(index)];
  ForgetRowCells();
}

void DataSet::SetRecNo(int recNo) {
  RequireActive(*this);
  if (recNo < 1 || recNo > RecordCount()) return;
  DoScrollTo(recNo - 1);
}

// The full move to a view index, with events and notification; SyncEofBof pulls an index beyond
// the view back to its last row.
void DataSet::DoScrollTo(int index) {
  CheckBrowseMode();
  Fire(BeforeScroll, *this);
  cur_ = index;
  ForgetRowCells();
  SyncEofBof();
  CalcFields();
  NotifyDataChange(nullptr);
  Fire(AfterScroll, *this);
}

// ---- editing --------------------------------------------------------------------------------

void DataSet::StartEditBuffer(Handle from) {
  // kNoRow starts a blank row of Nulls; a handle starts from a copy of that row, so the row itself
  // stays untouched until Post.
  if (from != kNoRow) {
    LoadRowValues(from, editBuf_);
  } else {
    editBuf_.assign(fields_.size(), Variant());
  }
  editBuf_.resize(fields_.size());
  editWritten_.assign(fields_.size(), 0);
  modified_ = false;
}

// Must run before SetState, as it acts on the state being left; outside an edit it does nothing.
// The caller sets the new state.
void DataSet::EndEdit() {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    // The buffer is read only while editing; its values stay for the next edit to write over.
    editWritten_.clear();
    modified_ = false;
    insertAt_ = -1;
  }
}

// Leaves an edit before the cursor moves or the rows are rearranged. Sources hand in their values
// first, as that may set modified_, which decides between Post and Cancel.
void DataSet::CheckBrowseMode() {
  RequireActive(*this);
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    NotifyUpdateData();
    if (modified_) Post();
    else Cancel();
  }
}

void DataSet::BeginInsert(bool append) {
  RequireActive(*this);
  CheckBrowseMode();
  if (!CanModify()) throw DataError(DisplayName() + ": Não é possível modificar um DataSet somente leitura");
  Fire(BeforeInsert, *this);
  Fire(BeforeScroll, *this);
  // Append, or an insert without a current row, takes the place after the last row; otherwise the
  // new row goes before the current one. The row enters view_ in Post.
  insertAt_ = append || cur_ < 0 ? static_cast<int>(view_.size()) : cur_;
  // The buffer is prepared before the state changes, because the sources told by SetState may read
  // fields at once.
  StartEditBuffer(kNoRow);
  SetState(DataSetState::Insert);
  try {
    Fire(OnNewRecord, *this);
  } catch (...) {
    EndEdit();
    SetState(DataSetState::Browse);
    throw;
  }
  // Values given by OnNewRecord do not count as changes, so moving away from a new row that nobody
  // filled in cancels it instead of posting it.
  modified_ = false;
  CalcFields();
  NotifyDataChange(nullptr);
  Fire(AfterInsert, *this);
  Fire(AfterScroll, *this);
}

void DataSet::Insert() { BeginInsert(false); }
void DataSet::Append() { BeginInsert(true); }

// On an empty view, editing means inserting a first row. During an edit or insert the call changes
// nothing.
void DataSet::Edit() {
  RequireActive(*this);
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
  if (view_.empty()) {
    Insert();
    return;
  }
  if (!CanModify()) throw DataError(DisplayName() + ": Não é possível modificar um DataSet somente leitura");
  Fire(BeforeEdit, *this);
  StartEditBuffer(view_[static_cast<size_t>(cur_)]);
  SetState(DataSetState::Edit);
  NotifyDataChange(nullptr);
  Fire(AfterEdit, *this);
}

// Ends the edit by writing the record, or by marking it when updates are cached, and then moving
// the buffer into the row's overlay. The filter is not applied again, so a posted row stays
// visible even if it no longer matches.
void DataSet::Post() {
  RequireActive(*this);
  NotifyUpdateData();
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  Fire(BeforePost, *this);
  // Checked after BeforePost, so that handler can still fill a required field. A failure leaves
  // the edit open with its values.
  for (auto& f : fields_) {
    if (f->Required && f->kind_ == FieldKind::Data && editBuf_[static_cast<size_t>(f->index_)].IsNull())
      throw DataError(DisplayName() + ": O campo '" + f->GetDisplayLabel() + "' deve ter um valor");
  }
  if (state_ == DataSetState::Insert) {
    if (!CachedUpdates) {
      // An inserted row had no values before: the same row of Nulls serves every insert.
      if (nullRow_.size() != fields_.size()) nullRow_.assign(fields_.size(), Variant());
      // Written before anything in memory changes: if it throws, the insert stays open and can be
      // posted again.
      WriteRecord(WriteKind::Insert, editBuf_, nullRow_);
    }
    Handle raw = nextHandle_++;
    Overlay& o = overlays_[raw];
    ForgetRowCells();
    o.values = std::move(editBuf_);
    if (CachedUpdates) o.status = UpdateStatus::Inserted;
    int at = std::clamp(insertAt_, 0, static_cast<int>(view_.size()));
    // view_ and records_ have different positions under a filter, so the place is found through
    // the row being pushed down. With records 10, 11, 12, 13 and view 11, 13, an insert at view
    // index 1 goes before record index 3.
    size_t recordsAt = at < static_cast<int>(view_.size()) ? static_cast<size_t>(IndexInRecords(view_[static_cast<size_t>(at)]))
                                                            : records_.size();
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(recordsAt), raw);
    view_.insert(view_.begin() + at, raw);
    ForgetRowCells();
    cur_ = at;
  } else {
    Handle h = view_[static_cast<size_t>(cur_)];
    if (!CachedUpdates) {
      // A changed row's values are handed as they are; a stored row's are decoded.
      const Overlay* was = OverlayOf(h);
      if (was && was->values.size() == fields_.size()) WriteRecord(WriteKind::Modify, editBuf_, was->values);
      else WriteRecord(WriteKind::Modify, editBuf_, RowValues(h));
    } else if (StatusOf(h) == UpdateStatus::Unmodified) {
      Overlay& o = MutableOverlay(h);
      // Copied on the first cached change alone. A later post finds the status Modified or
      // Inserted and leaves old as it is, so it still holds the values from before all the
      // changes.
      o.old = std::make_unique<std::vector<Variant>>(o.values);
      o.status = UpdateStatus::Modified;
    }
    // The buffer takes the values it replaces: the next edit copies a row into their texts' room.
    std::swap(MutableOverlay(h).values, editBuf_);
  }
  EndEdit();
  SetState(DataSetState::Browse);
  SyncEofBof();
  CalcFields();
  NotifyDataChange(nullptr);
  Fire(AfterPost, *this);
}

// Drops the edit without touching the row, which Post alone would have changed.
void DataSet::Cancel() {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  Fire(BeforeCancel, *this);
  EndEdit();
  SetState(DataSetState::Browse);
  SyncEofBof();
  NotifyDataChange(nullptr);
  Fire(AfterCancel, *this);
}

// Removes the current row; cur_ keeps its index, so the next row becomes current, or the new last
// one. In an insert it just cancels, and a pending edit is posted or cancelled first.
void DataSet::Delete() {
  RequireActive(*this);
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  if (view_.empty()) throw DataError(DisplayName() + ": Não é possível executar esta operação em um DataSet vazio");
  CheckBrowseMode();
  if (!CanModify()) throw DataError(DisplayName() + ": Não é possível modificar um DataSet somente leitura");
  Fire(BeforeDelete, *this);
  Fire(BeforeScroll, *this);
  Handle r = view_[static_cast<size_t>(cur_)];
  bool remove = true;
  if (!CachedUpdates) {
    std::vector<Variant> values = RowValues(r);
    WriteRecord(WriteKind::Delete, values, values);
  } else if (StatusOf(r) != UpdateStatus::Inserted) {
    Overlay& o = MutableOverlay(r);
    // A row changed earlier keeps its first old values, which are the ones handed to WriteRecord
    // for the deletion.
    if (!o.old) o.old = std::make_unique<std::vector<Variant>>(o.values);
    o.status = UpdateStatus::Deleted;
    remove = false;
  }
  view_.erase(view_.begin() + cur_);
  ForgetRowCells();
  if (remove) {
    records_.erase(records_.begin() + IndexInRecords(r));
    overlays_.erase(r);
    ForgetKeptOverlay();
  }
  SyncEofBof();
  CalcFields();
  NotifyDataChange(nullptr);
  Fire(AfterDelete, *this);
  Fire(AfterScroll, *this);
}

// This implementation writes nowhere: with it, changes affect the rows in memory alone.
void DataSet::WriteRecord(WriteKind, const std::vector<Variant>&, const std::vector<Variant>&) {}

int DataSet::IndexInRecords(Handle r) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i] == r) return static_cast<int>(i);
  return -1;
}

// ---- cached updates -------------------------------------------------------------------------

bool DataSet::UpdatesPending() const {
  // An overlay by itself is no pending change; calculated values and committed rows have one too,
  // with the status Unmodified.
  for (auto& [h, o] : overlays_)
    if (o.status != UpdateStatus::Unmodified) return true;
  return false;
}

UpdateStatus DataSet::GetUpdateStatus() const {
  if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
  if (cur_ < 0) return UpdateStatus::Unmodified;
  return StatusOf(view_[static_cast<size_t>(cur_)]);
}

// Hands the marked rows to WriteRecord in the order of records_. The marks stay until
// CommitUpdates, so if a write throws, the changes are all still pending.
void DataSet::ApplyUpdates() {
  RequireActive(*this);
  if (!CachedUpdates) throw DataError(DisplayName() + ": Atualizações em cache não estão habilitadas");
  CheckBrowseMode();
  if (overlays_.empty()) return;
  for (Handle h : records_) {
    const Overlay* r = OverlayOf(h);
    if (!r) continue;
    switch (r->status) {
      case UpdateStatus::Unmodified: break;
      case UpdateStatus::Inserted:
        WriteRecord(WriteKind::Insert, r->values, std::vector<Variant>(r->values.size()));
        break;
      // Relies on old being set for Modified and Deleted rows, as Post and Delete do when they
      // give a row that status.
      case UpdateStatus::Modified: WriteRecord(WriteKind::Modify, r->values, *r->old); break;
      case UpdateStatus::Deleted: WriteRecord(WriteKind::Delete, *r->old, *r->old); break;
    }
  }
}

// Accepts the cached changes as written. Rows that were inserted or modified keep their overlay,
// since the store still has the earlier values or none.
void DataSet::CommitUpdates() {
  RequireActive(*this);
  if (overlays_.empty()) return;
  // Recorded before the marks are cleared. A deleted row's values are saved as well, because its
  // overlay is about to go, with its index in records_ before the removal.
  if (UpdatesJournal* j = UpdatesJournal::Open()) {
    UpdatesJournal::Emptied e{this, generation_, {}};
    for (size_t i = 0; i < records_.size(); ++i) {
      const Overlay* o = OverlayOf(records_[i]);
      if (!o || o->status == UpdateStatus::Unmodified) continue;
      const bool deleted = o->status == UpdateStatus::Deleted;
      e.rows.push_back({records_[i], o->status, o->old ? *o->old : std::vector<Variant>{},
                        deleted ? o->values : std::vector<Variant>{}, i});
    }
    if (!e.rows.empty()) j->emptied_.push_back(std::move(e));
  }
  // records_ goes first, as StatusOf needs the overlays that the next line removes.
  std::erase_if(records_, [this](Handle h) { return StatusOf(h) == UpdateStatus::Deleted; });
  std::erase_if(overlays_, [](const auto& e) { return e.second.status == UpdateStatus::Deleted; });
  ForgetKeptOverlay();
  for (auto& [h, o] : overlays_) {
    o.status = UpdateStatus::Unmodified;
    o.old.reset();
  }
}

// ---- the journal of emptied caches ----------------------------------------------------------

namespace {
// Journals form a chain per thread, so a commit is recorded in the innermost one of its own
// thread.
thread_local UpdatesJournal* innermostJournal = nullptr;
}  // namespace

UpdatesJournal::UpdatesJournal() : outer_(innermostJournal) { innermostJournal = this; }

// Puts the outer journal back, which requires journals to end in the reverse order of their
// creation.
UpdatesJournal::~UpdatesJournal() { innermostJournal = outer_; }

UpdatesJournal* UpdatesJournal::Open() { return innermostJournal; }

void UpdatesJournal::Forget(const DataSet* d) {
  std::erase_if(emptied_, [d](const Emptied& e) { return e.dataSet == d; });
}

void UpdatesJournal::Restore() {
  // The newest commit is undone first. A row inserted before one commit and modified before the
  // next becomes Modified, then Inserted, and ends as it was before the first.
  for (auto e = emptied_.rbegin(); e != emptied_.rend(); ++e) {
    DataSet& d = *e->dataSet;
    // Read again since: its rows are what the database holds now.
    if (!d.Active() || d.generation_ != e->generation) continue;
    for (Row& r : e->rows) {
      if (r.status == UpdateStatus::Deleted) {
        if (d.IndexInRecords(r.handle) >= 0) continue;
        // Rows were saved in rising order, so each index fits once the earlier ones are back. With
        // B and C gone from A, B, C, D, B returns at 1 and C at 2. The minimum covers a list that
        // is shorter now.
        const std::size_t at = std::min(r.at, d.records_.size());
        d.records_.insert(d.records_.begin() + static_cast<std::ptrdiff_t>(at), r.handle);
        DataSet::Overlay& o = d.overlays_[r.handle];
        d.ForgetRowCells();
        o.values = r.values;
        o.old = std::make_unique<std::vector<Variant>>(r.old);
        o.status = UpdateStatus::Deleted;
        continue;
      }
      auto it = d.overlays_.find(r.handle);
      // A row deleted since keeps that deletion.
      if (it == d.overlays_.end() || it->second.status == UpdateStatus::Deleted) continue;
      it->second.status = r.status;
      if (r.status == UpdateStatus::Modified) it->second.old = std::make_unique<std::vector<Variant>>(r.old);
      else it->second.old.reset();
    }
  }
  emptied_.clear();
}

// Undoes the cached changes: inserted rows go, changed ones get their old values, and deleted
// ones, still in records_, show up again when the view is rebuilt.
void DataSet::CancelUpdates() {
  RequireActive(*this);
  Cancel();
  Handle current = cur_ >= 0 ? view_[static_cast<size_t>(cur_)] : kNoRow;
  // Done before the overlays are erased, since those hold the status that is being asked for.
  std::erase_if(records_, [this](Handle h) { return StatusOf(h) == UpdateStatus::Inserted; });
  std::erase_if(overlays_, [](const auto& e) { return e.second.status == UpdateStatus::Inserted; });
  ForgetKeptOverlay();
  for (auto& [h, o] : overlays_) {
    if (o.old) o.values = std::move(*o.old);
    o.old.reset();
    o.status = UpdateStatus::Unmodified;
  }
  view_.clear();
  ForgetRowCells();
  Refilter(false);
  int at = ViewIndexOfHandle(current);
  // Stays on the same row if it still exists, otherwise goes to the first; SyncEofBof turns the 0
  // into -1 when the view is empty.
  cur_ = at >= 0 ? at : 0;
  ForgetRowCells();
  SyncEofBof();
  CalcAll();
  NotifyDataChange(nullptr);
}

// ---- filter and sort ------------------------------------------------------------------------

bool DataSet::PassesFilter(Handle r) {
  // With the filter on, a row must pass the expression and then OnFilterRecord, each where
  // present.
  if (!filtered_) return true;
  if (filterExpr_) {
    const Overlay* o = OverlayOf(r);
    if (!o) LoadRowValues(r, filterRow_);
    if (!filterExpr_->Evaluate(o ? o->values : filterRow_)) return false;
  }
  if (OnFilterRecord) {
    // Field reads in the handler now give the tested row instead of the current one. It must be
    // reset on every way out, including a throw, or later reads would stay on that row.
    filterRec_ = r;
    ForgetRowCells();
    bool ok = false;
    try {
      ok = OnFilterRecord(*this);
    } catch (...) {
      filterRec_ = kNoRow;
      ForgetRowCells();
      throw;
    }
    filterRec_ = kNoRow;
    ForgetRowCells();
    return ok;
  }
  return true;
}

// Rebuilds view_ from records_, keeping their order. The cursor follows its row by handle if asked
// to and the row is still there, else it goes to the first. Nobody is told; that is left to the
// callers.
void DataSet::Refilter(bool keepCurrent) {
  Handle current = keepCurrent && cur_ >= 0 && cur_ < static_cast<int>(view_.size())
                       ? view_[static_cast<size_t>(cur_)]
                       : kNoRow;
  view_.clear();
  ForgetRowCells();
  if (!filtered_ && overlays_.empty()) {
    // With no filter and no overlays no row can be hidden or deleted, so the list is copied whole.
    view_.assign(records_.begin(), records_.end());
  } else {
    view_.reserve(records_.size());
    for (Handle r : records_)
      if (StatusOf(r) != UpdateStatus::Deleted && PassesFilter(r)) view_.push_back(r);
  }
  int at = current != kNoRow ? ViewIndexOfHandle(current) : -1;
  cur_ = at >= 0 ? at : (view_.empty() ? -1 : 0);
  ForgetRowCells();
}

void DataSet::SetFilter(std::string text) {
  std::unique_ptr<FilterExpression> expr;
  // Parsed before anything is assigned, so a text with an error leaves the old filter in force.
  // Without fields the text is just kept, to be read at Open.
  if (!TrimText(text).empty() && !fields_.empty()) expr = FilterExpression::Parse(text, *this);
  filterText_ = std::move(text);
  filterExpr_ = std::move(expr);
  if (Active() && filtered_) {
    CheckBrowseMode();
    Refilter(false);
    First();
  }
}

void DataSet::SetFiltered(bool filtered) {
  // Catches up on a text that was set before there were fields to read it against.
  if (filtered && !filterExpr_ && !TrimText(filterText_).empty() && !fields_.empty())
    filterExpr_ = FilterExpression::Parse(filterText_, *this);
  if (filtered_ == filtered) return;
  filtered_ = filtered;
  if (Active()) {
    CheckBrowseMode();
    Refilter(false);
    First();
  }
}

// Takes a list such as "NAME; CODE DESC", where later fields decide between rows equal in the
// earlier ones. Rows equal in all keys keep their order. records_ itself is sorted, so rows hidden
// by the filter are in order when they appear, and the cursor stays on its row.
void DataSet::SortOnFields(std::string_view names, bool caseInsensitive) {
  RequireActive(*this);
  CheckBrowseMode();
  std::vector<std::pair<int, bool>> keys;  // field index, descending
  std::string list(names);
  size_t start = 0;
  while (start <= list.size()) {
    size_t e = list.find(';', start);
    std::string item = TrimText(list.substr(start, e == std::string::npos ? std::string::npos : e - start));
    if (!item.empty()) {
      bool desc = false;
      std::string up = UpperText(item);
      // "CODE DESC" has 9 characters; the 5 from position 4 are " DESC", which leaves "CODE". The
      // match ignores case.
      if (up.size() > 5 && up.compare(up.size() - 5, 5, " DESC") == 0) {
        desc = true;
        item = TrimText(item.substr(0, item.size() - 5));
      }
      keys.emplace_back(FieldByName(item).index_, desc);
    }
    if (e == std::string::npos) break;
    start = e + 1;
  }
  // The keys are decoded once per row, not once per comparison.
  const size_t n = records_.size();
  std::vector<std::vector<Variant>> keyValues(keys.size(), std::vector<Variant>(n));
  // Each key is copied out, since ValueOf reuses one slot per column and the next row would
  // overwrite it.
  for (size_t k = 0; k < keys.size(); ++k)
    for (size_t p = 0; p < n; ++p) keyValues[k][p] = ValueOf(records_[p], keys[k].first);
  std::vector<std::uint32_t> order(n);
  for (size_t p = 0; p < n; ++p) order[p] = static_cast<std::uint32_t>(p);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int c = CompareVariants(keyValues[k][a], keyValues[k][b], caseInsensitive);
      if (c != 0) return keys[k].second ? c > 0 : c < 0;
    }
    return false;
  });
  HandleList sorted(n);
  for (size_t p = 0; p < n; ++p) sorted[p] = records_[order[p]];
  records_ = std::move(sorted);
  Refilter(true);
  SyncEofBof();
  NotifyDataChange(nullptr);
}

// ---- locate and bookmarks -------------------------------------------------------------------

std::vector<int> DataSet::ResolveFieldList(std::string_view names) const {
  // Field indexes in the order given; blank entries are skipped, so "A;;B" gives two.
  std::vector<int> out;
  std::string list(names);
  size_t start = 0;
  for (;;) {
    size_t e = list.find(';', start);
    std::string item = TrimText(list.substr(start, e == std::string::npos ? std::string::npos : e - start));
    if (!item.empty()) out.push_back(FieldByName(item).index_);
    if (e == std::string::npos) break;
    start = e + 1;
  }
  return out;
}

bool DataSet::RowMatches(Handle r, const std::vector<int>& idx, const std::vector<Variant>& vals,
                         LocateOptions options) const {
  for (size_t k = 0; k < idx.size(); ++k) {
    const Variant& v = ValueOf(r, idx[k]);
    // Missing key values count as Null, and a Null matches just another Null.
    const Variant& key = k < vals.size() ? vals[k] : NullVariant();
    if (key.IsNull() || v.IsNull()) {
      if (key.IsNull() != v.IsNull()) return false;
      continue;
    }
    const Field& f = *fields_[static_cast<size_t>(idx[k])];
    bool textual = f.DataType() == FieldType::String || f.DataType() == FieldType::Memo || v.StringPtr();
    if (textual) {
      std::string a = v.AsString(), b = key.AsString();
      if (options & loPartialKey) {
        // For a partial key the field's text is cut to the key's length: "MARIA" becomes "MAR" for
        // the key "MAR". A text shorter than the key cannot match.
        if (a.size() < b.size()) return false;
        a.resize(b.size());
      }
      bool same = (options & loCaseInsensitive) ? EqualsNoCase(a, b) : a == b;
      if (!same) return false;
    } else if (CompareVariants(v, key) != 0) {
      return false;
    }
  }
  return true;
}

// Goes to the first match in view order. Without one the cursor stays on its row and no scroll
// event is fired, though an open edit has been ended by then.
bool DataSet::Locate(std::string_view keyFields, const std::vector<Variant>& keyValues, LocateOptions options) {
  RequireActive(*this);
  CheckBrowseMode();
  std::vector<int> idx = ResolveFieldList(keyFields);
  for (size_t i = 0; i < view_.size(); ++i) {
    if (RowMatches(view_[i], idx, keyValues, options)) {
      DoScrollTo(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

// Reads from the first matching row without moving the cursor or ending an edit; the rows are
// compared as posted, not as in the buffer. No match gives Null.
Variant DataSet::Lookup(std::string_view keyFields, const std::vector<Variant>& keyValues, std::string_view resultField) {
  RequireActive(*this);
  std::vector<int> idx = ResolveFieldList(keyFields);
  int result = FieldByName(resultField).index_;
  for (Handle r : view_)
    if (RowMatches(r, idx, keyValues, 0)) return ValueOf(r, result);
  return Variant();
}

int DataSet::ViewIndexOfId(std::uint64_t id) const {
  // The upper 32 bits hold the generation and the lower ones the handle plus 1, so 0 can mean no
  // row. A lower half of 5 is handle 4. An id from before a re-open does not match.
  if (!id || (id >> 32) != generation_) return -1;
  return ViewIndexOfHandle(static_cast<Handle>((id & 0xffffffffu) - 1));
}

int DataSet::ViewIndexOfHandle(Handle h) const {
  if (h == kNoRow) return -1;
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i] == h) return static_cast<int>(i);
  return -1;
}

// Takes a copy of the row's values along, by which FindBookmarkRow can find the row after a
// re-open.
Bookmark DataSet::GetBookmark() const {
  if (!Active() || cur_ < 0) return {};
  Handle h = view_[static_cast<size_t>(cur_)];
  return Bookmark{BookmarkId(h), cur_, RowValues(h)};
}

int DataSet::FindBookmarkRow(const Bookmark& b) const {
  if (!b || !Active()) return -1;
  int at = ViewIndexOfId(b.id);
  if (at >= 0) return at;
  // After a re-open the row has a new identity. It is found again by its key fields; without
  // declared keys, by all its values, and when it was changed meanwhile, by its first column (the
  // key in the module's selects). The match nearest to the old position wins.
  auto nearest = [&](const std::vector<int>& keys) {
    int best = -1;
    for (size_t i = 0; i < view_.size(); ++i) {
      bool same = true;
      for (int k : keys) {
        size_t ki = static_cast<size_t>(k);
        const Variant& c = ki < b.values.size() ? b.values[ki] : NullVariant();
        if (!(ValueOf(view_[i], k) == c)) {
          same = false;
          break;
        }
      }
      // The comparison is strict, so of two matches at the same distance the earlier stays: with
      // an old position of 4, a match at 2 is kept over one at 6.
      if (same && (best < 0 || std::abs(static_cast<int>(i) - b.position) < std::abs(best - b.position)))
        best = static_cast<int>(i);
    }
    return best;
  };
  std::vector<int> keys, all;
  for (auto& f : fields_) {
    if (f->kind_ != FieldKind::Data) continue;
    if (f->InKey) keys.push_back(f->index_);
    if (!f->IsBlob()) all.push_back(f->index_);
  }
  // With key fields the answer is final; the looser searches below are for datasets that declare
  // none.
  if (!keys.empty()) return nearest(keys);
  if (all.empty()) return -1;
  int found = nearest(all);
  return found >= 0 ? found : nearest({all.front()});
}

bool DataSet::BookmarkValid(const Bookmark& b) const { return FindBookmarkRow(b) >= 0; }

Bookmark DataSet::BookmarkAt(int recNo) const {
  if (!Active() || recNo < 1 || recNo > static_cast<int>(view_.size())) return {};
  Handle h = view_[static_cast<size_t>(recNo - 1)];
  return Bookmark{BookmarkId(h), recNo - 1, RowValues(h)};
}

// Gives 0 when the row is not found, as -1 + 1.
int DataSet::BookmarkRecNo(const Bookmark& b) const { return FindBookmarkRow(b) + 1; }

void DataSet::GotoBookmark(const Bookmark& b) {
  RequireActive(*this);
  int at = FindBookmarkRow(b);
  if (at < 0) throw DataError(DisplayName() + ": Registro não encontrado");
  DoScrollTo(at);
}

// Reads the rows again and returns to the same record if it can be found, else stays on the first.
// Pending changes are refused because Close would drop them.
void DataSet::Refresh() {
  RequireActive(*this);
  CheckBrowseMode();
  if (UpdatesPending()) throw DataError(DisplayName() + ": Há atualizações pendentes; aplique ou cancele antes de reler os dados");
  Bookmark b = GetBookmark();
  // Sources then hear of the close and open once, from EnableControls, which is called on the
  // failing way too so that the count stays balanced.
  DisableControls();
  try {
    Close();
    Open();
    if (BookmarkValid(b)) GotoBookmark(b);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

// ---- calculated fields ----------------------------------------------------------------------

bool DataSet::HasCalcFields() const {
  if (!OnCalcFields) return false;
  for (auto& f : fields_)
    if (f->kind_ == FieldKind::Calculated) return true;
  return false;
}

// Runs the handler for the current row or the row being inserted; its writes come back through the
// calculated branch of SetFieldValue.
void DataSet::CalcFields() {
  if (!HasCalcFields() || (cur_ < 0 && state_ != DataSetState::Insert)) return;
  OnCalcFields(*this);
}

// Walks cur_ over the whole view so the handler sees each row as current, without scroll events or
// notifications, and then puts the cursor back. The kept cells are forgotten at each step, as they
// belong to the row before.
void DataSet::CalcAll() {
  if (!HasCalcFields()) return;
  int keep = cur_;
  for (size_t i = 0; i < view_.size(); ++i) {
    cur_ = static_cast<int>(i);
    ForgetRowCells();
    OnCalcFields(*this);
  }
  cur_ = keep;
  ForgetRowCells();
}

void DataSet::RegisterSource(DataSource* s) {
  // Registering a source twice has no effect, so it is told of each change once.
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void DataSet::UnregisterSource(DataSource* s) { std::erase(sources_, s); }

}  // namespace data
