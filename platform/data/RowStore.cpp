/*
 * Manages the pages behind a row store and moves values between its cells and Variants. Cells and
 * short texts fill pages taken from BlockPool, while a long text gets a heap block of its own.
 * Cells hold bare pointers into that memory, so a text stays readable only until the store is
 * reset or destroyed.
 */
#include "platform/data/RowStore.h"

#include <cstring>

#include "platform/data/BlockPool.h"

namespace data {

RowStore::~RowStore() { ReleasePages(); }

void RowStore::ReleasePages() {
  for (Cell* p : cellPages_) BlockPool::Give(p, kPageBytes);
  for (char* p : bytePages_) BlockPool::Give(p, kPageBytes);
}

// Leaves cellCapacity_ and byteUsed_ stale; Reset recomputes both right after, and nothing may be
// written in between.
void RowStore::GiveBackPagesAfterFirst() {
  for (std::size_t i = 1; i < cellPages_.size(); ++i) BlockPool::Give(cellPages_[i], kPageBytes);
  if (cellPages_.size() > 1) cellPages_.resize(1);
  for (std::size_t i = 1; i < bytePages_.size(); ++i) BlockPool::Give(bytePages_[i], kPageBytes);
  if (bytePages_.size() > 1) bytePages_.resize(1);
  bigTexts_.clear();
}

// Grows by whole pages of 65,536 cells: a need of 70,000 cells from an empty store takes two
// pages, giving room for 131,072.
void RowStore::AddCellPages(std::size_t cells) {
  while (cellCapacity_ < cells) {
    cellPages_.push_back(static_cast<Cell*>(BlockPool::Take(kPageBytes)));
    cellCapacity_ += kCellMask + 1;
  }
}

const char* RowStore::CopyTextElsewhere(std::string_view v) {
  if (v.size() > kBigText) {
    bigTexts_.push_back(std::make_unique<char[]>(v.size()));
    std::memcpy(bigTexts_.back().get(), v.data(), v.size());
    return bigTexts_.back().get();
  }
  // The text did not fit what was left of the last page, or there is no page yet. That remainder
  // stays unused, and byteUsed_ now counts on the new page.
  bytePages_.push_back(static_cast<char*>(BlockPool::Take(kPageBytes)));
  byteUsed_ = v.size();
  std::memcpy(bytePages_.back(), v.data(), v.size());
  return bytePages_.back();
}

void RowStore::Set(std::uint32_t row, std::size_t col, const Variant& v) {
  switch (v.Type()) {
    case VarType::Null: SetNull(row, col); break;
    case VarType::Boolean: SetBoolean(row, col, v.AsBoolean()); break;
    case VarType::Integer: SetInteger(row, col, v.AsInteger()); break;
    case VarType::Float: SetFloat(row, col, v.AsFloat()); break;
    case VarType::DateTime: SetDate(row, col, v.AsDateTime().serial); break;
    case VarType::String: SetText(row, col, *v.StringPtr()); break;
  }
}

Variant RowStore::ToVariant(const Cell& c) {
  switch (c.tag) {
    case VarType::Null: break;
    case VarType::Boolean: return Variant(c.i != 0);
    case VarType::Integer: return Variant(static_cast<long long>(c.i));
    case VarType::Float: return Variant(c.f);
    case VarType::DateTime: return Variant(DateTime{c.f});
    case VarType::String: return Variant(TextOf(c));
  }
  return Variant();
}

void RowStore::Load(std::uint32_t row, std::size_t col, Variant& into) const {
  const Cell& c = At(row, col);
  if (c.tag == VarType::String) {
    // Keeping the string alternative keeps its buffer, so loading row after row into one Variant
    // seldom allocates.
    if (std::string* s = std::get_if<std::string>(&into.v_)) {
      // A text no longer than the one it replaces (most of a column's are as long) is written over it.
      if (c.len <= s->size()) {
        CopyBytes(s->data(), c.text, c.len);
        s->resize(c.len);
      } else {
        s->assign(c.text, c.len);
      }
    } else {
      into.v_.emplace<std::string>(c.text, c.len);
    }
    return;
  }
  into = ToVariant(c);
}

void RowStore::LoadRow(std::uint32_t row, std::vector<Variant>& into) const {
  into.resize(columns_);
  for (std::size_t i = 0; i < columns_; ++i) Load(row, i, into[i]);
}

}  // namespace data
