#pragma once
// The rows a dataset read, kept compact: one fixed-width cell per value (type tag, number inline,
// text as a pointer into shared byte pages), cells of row r at r * columns. Memory comes in
// pooled pages, so re-opening a query reuses what the last open touched and reading a row
// allocates nothing. Rows are written while loading and read afterwards; changes made by editing
// live outside, in the dataset's overlay.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/data/Variant.h"

namespace data {

struct Cell {
  union {
    double f;
    std::int64_t i;
    const char* text;
  };
  std::uint32_t len;
  VarType tag;  // Null for an unset cell (zeroed memory)
};

class RowStore {
 public:
  RowStore() = default;
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // Drops all rows and sets the width of the next ones: the first page of cells and of texts stay
  // for them, the others go back to the pool.
  void Reset(std::size_t columns) {
    // A dataset re-opened again and again (a search by key, a detail following its master) fills
    // the same first pages each time: they stay with the store instead of going through the pool
    // and back.
    if (cellPages_.size() > 1 || bytePages_.size() > 1 || !bigTexts_.empty()) [[unlikely]]
      GiveBackPagesAfterFirst();
    cellCapacity_ = cellPages_.size() << kCellShift;
    byteUsed_ = bytePages_.empty() ? kPageBytes : 0;
    columns_ = columns;
    rows_ = 0;
  }
  std::size_t Columns() const { return columns_; }
  std::size_t Rows() const { return rows_; }

  // Appends a row its loader writes whole: when it lies in one page its cells are handed out
  // unwritten, for the loader to write every one of them; else they are Null and `cells` is nullptr
  // (then At and the setters serve).
  struct NewRow {
    std::uint32_t index;
    Cell* cells;
  };
  NewRow AddRowToWrite() {
    std::size_t k = rows_ * columns_, end = k + columns_;
    if (end > cellCapacity_) AddCellPages(end);
    if (columns_ && (k >> kCellShift) == ((end - 1) >> kCellShift))
      return {static_cast<std::uint32_t>(rows_++), &cellPages_[k >> kCellShift][k & kCellMask]};
    for (; k < end; ++k) {
      Cell& c = cellPages_[k >> kCellShift][k & kCellMask];
      c.i = 0;
      c.len = 0;
      c.tag = VarType::Null;
    }
    return {static_cast<std::uint32_t>(rows_++), nullptr};
  }
  // Appends a row of Nulls and returns its index.
  std::uint32_t AddRow() {
    const NewRow row = AddRowToWrite();
    // A Null cell is all zero bytes: a row within one page is cleared at once.
    if (row.cells) std::memset(row.cells, 0, columns_ * sizeof(Cell));
    return row.index;
  }
  void SetFloat(std::uint32_t row, std::size_t col, double v) { Put(row, col, VarType::Float).f = v; }
  void SetDate(std::uint32_t row, std::size_t col, double serial) { Put(row, col, VarType::DateTime).f = serial; }
  void SetInteger(std::uint32_t row, std::size_t col, std::int64_t v) { Put(row, col, VarType::Integer).i = v; }
  void SetBoolean(std::uint32_t row, std::size_t col, bool v) { Put(row, col, VarType::Boolean).i = v ? 1 : 0; }
  void SetNull(std::uint32_t row, std::size_t col) { Put(row, col, VarType::Null).i = 0; }
  void SetText(std::uint32_t row, std::size_t col, std::string_view v) {
    const char* at = v.empty() ? "" : CopyText(v);
    Cell& c = Put(row, col, VarType::String);
    c.text = at;
    c.len = static_cast<std::uint32_t>(v.size());
  }
  void Set(std::uint32_t row, std::size_t col, const Variant& v);

  const Cell& At(std::uint32_t row, std::size_t col) const {
    std::size_t k = static_cast<std::size_t>(row) * columns_ + col;
    return cellPages_[k >> kCellShift][k & kCellMask];
  }
  // The cells of a row when they lie in one page, else nullptr (then At and the setters serve): a
  // loader filling a whole row writes them in place.
  Cell* RowCells(std::uint32_t row) {
    return const_cast<Cell*>(static_cast<const RowStore&>(*this).RowCells(row));
  }
  const Cell* RowCells(std::uint32_t row) const {
    std::size_t k = static_cast<std::size_t>(row) * columns_;
    if (!columns_ || (k >> kCellShift) != ((k + columns_ - 1) >> kCellShift)) return nullptr;
    return &cellPages_[k >> kCellShift][k & kCellMask];
  }
  // A text kept in the store's pages for a cell written in place; "" for an empty one.
  const char* KeepText(std::string_view v) { return v.empty() ? "" : CopyText(v); }
  static std::string_view TextOf(const Cell& c) { return {c.text, c.len}; }
  static Variant ToVariant(const Cell& c);
  Variant Get(std::uint32_t row, std::size_t col) const { return ToVariant(At(row, col)); }
  // Into an existing value: a text reuses the value's own buffer when it is one already.
  void Load(std::uint32_t row, std::size_t col, Variant& into) const;
  void LoadRow(std::uint32_t row, std::vector<Variant>& into) const;

 private:
  static constexpr std::size_t kPageBytes = std::size_t{1} << 20;
  static constexpr int kCellShift = 16;  // 65,536 cells of 16 bytes per page
  static constexpr std::size_t kCellMask = (std::size_t{1} << kCellShift) - 1;
  static_assert(sizeof(Cell) << kCellShift == kPageBytes);
  static constexpr std::size_t kBigText = kPageBytes / 8;

  Cell& Put(std::uint32_t row, std::size_t col, VarType tag) {
    Cell& c = const_cast<Cell&>(At(row, col));
    c.tag = tag;
    c.len = 0;
    return c;
  }
  const char* CopyText(std::string_view v) {
    if (v.size() <= kBigText && byteUsed_ + v.size() <= kPageBytes) {
      char* at = bytePages_.back() + byteUsed_;
      CopyBytes(at, v.data(), v.size());
      byteUsed_ += v.size();
      return at;
    }
    return CopyTextElsewhere(v);
  }
  // Short texts (codes, flags, series) are most of a result's: copied without a library call, by
  // two overlapping moves that stay within the text's own bytes.
  static void CopyBytes(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) return Overlapping<std::uint64_t>(to, from, n);
    if (n >= 4 && n < 8) return Overlapping<std::uint32_t>(to, from, n);
    if (n > 0 && n < 4) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
      return;
    }
    std::memcpy(to, from, n);
  }
  template <class Word>
  static void Overlapping(char* to, const char* from, std::size_t n) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
  }
  const char* CopyTextElsewhere(std::string_view v);  // on a new page, or alone when long
  void AddCellPages(std::size_t cells);
  void ReleasePages();
  void GiveBackPagesAfterFirst();  // and the long texts

  std::size_t columns_ = 0;
  std::size_t rows_ = 0;
  std::size_t cellCapacity_ = 0;
  std::vector<Cell*> cellPages_;
  std::vector<char*> bytePages_;
  std::size_t byteUsed_ = kPageBytes;  // of the last byte page
  std::vector<std::unique_ptr<char[]>> bigTexts_;  // texts too long to share a page
};

}  // namespace data
