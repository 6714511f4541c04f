#pragma once
// One column of a dataset, read and written on the dataset's current record.
//
//   double total = q.FieldByName("VALOR_TOTAL").AsFloat();
//   q.FieldByName("SITUACAO").SetAsString("F");
//   f.DisplayFormat = "###,###,##0.00";   f.DisplayText() -> "1.234,50"
//
// A field object lives as long as its dataset and survives a re-open when the column keeps its
// name, so properties and events set on it (formats, masks, labels, OnChange) stay.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/data/FieldType.h"
#include "platform/data/Variant.h"

namespace data {

class DataSet;

enum class FieldKind { Data, Calculated };

class Field {
 public:
  Field(DataSet& owner, std::string name, FieldType type, int size, FieldKind kind = FieldKind::Data);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const std::string& FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  const char* ClassName() const { return FieldClassName(type_); }
  int Size() const { return size_; }
  // What the table column behind the field holds at most (0: no bound known): characters of a
  // text, digits of a number, Scale() of them decimals.
  int Limit() const { return limit_; }
  int Scale() const { return scale_; }
  int Index() const { return index_; }  // position among the dataset's fields
  FieldKind Kind() const { return kind_; }
  bool IsBlob() const { return IsBlobType(type_); }
  DataSet& GetDataSet() const { return *owner_; }

  // Properties the screens set; they survive a re-open.
  std::string DisplayLabel;   // empty: the field name
  std::string DisplayFormat;  // numbers: FormatFloat pattern; dates: FormatDateTime pattern
  std::string EditFormat;     // numbers while edited; empty: plain text
  std::string EditMask;       // "mask;save-literals;blank"
  bool ReadOnly = false;
  bool Visible = true;
  bool Required = false;
  bool InKey = false;         // part of the row's key for generated updates and bookmarks
  int DisplayWidth = 0;

  std::function<void(Field&)> OnChange;    // after a new value is stored
  std::function<void(Field&)> OnValidate;  // before; the new value is already readable; throw to refuse
  std::function<void(Field&, std::string& text, bool displayText)> OnGetText;
  std::function<void(Field&, const std::string& text)> OnSetText;

  const std::string& GetDisplayLabel() const { return DisplayLabel.empty() ? name_ : DisplayLabel; }

  // Reading the current record.
  // The typed reads of a stored cell are inline (DataSet.h, which this header includes at its end):
  // loops read them row after row; every other case goes through the value, out of line.
  inline const Variant& Value() const;
  inline bool IsNull() const;
  Variant AsVariant() const { return Value(); }
  inline std::string AsString() const;
  bool TextIsEmpty() const;  // AsString().empty(), told without building the text
  inline double AsFloat() const;
  inline std::int64_t AsInteger() const;
  bool AsBoolean() const;
  inline DateTime AsDateTime() const;
  std::string DisplayText() const;  // through DisplayFormat, EditMask or OnGetText
  std::string Text() const;         // the edit text: through EditFormat / EditMask

  // Before and after the edit: the value as it was read (or as the cached row had it before its
  // first cached change), and the value now.
  Variant OldValue() const;
  Variant NewValue() const { return Value(); }

  // Writing the current record (the dataset must be in edit or insert state). Values are converted
  // to the field's type; a text that is no number or date raises ConversionError naming the field.
  void SetValue(const Variant& v);
  void SetValue(Variant&& v);  // the value moves into the record: a text is not copied again
  void SetAsString(std::string_view v);
  void SetAsFloat(double v) { SetValue(Variant(v)); }
  void SetAsInteger(std::int64_t v) { SetValue(Variant(static_cast<long long>(v))); }
  void SetAsBoolean(bool v) { SetValue(Variant(v)); }
  void SetAsDateTime(DateTime v) { SetValue(Variant(v)); }
  void SetText(std::string_view text);  // through EditMask and OnSetText, as a control writes it
  void Clear() { SetValue(Variant()); }

  // Blobs and memos: Modified tells whether the value was written in the current edit.
  bool Modified() const;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

  // Converts a value to this field's storage type (used by the datasets when they load rows).
  Variant Coerce(const Variant& v) const;
  Variant Coerce(Variant&& v) const;  // a value already of the storage type moves through
  // Raises ConversionError naming the field when the value, converted, does not fit the column:
  // a text longer than its characters, a number with more whole digits than the column keeps.
  // Decimals beyond the scale are not refused (the column rounds them).
  void CheckFits(const Variant& v) const;

 private:
  friend class DataSet;
  // What the inline reads hand on when no stored cell answers them.
  const Variant& ValueOfOther() const;
  bool NullOfValue() const;
  std::string TextOfValue() const;
  double FloatOfValue() const;
  std::int64_t IntegerOfValue() const;
  DateTime DateOfValue() const;
  DataSet* owner_;
  std::string name_;
  FieldType type_;
  int size_;
  int limit_ = 0;
  int scale_ = 0;
  FieldKind kind_;
  int index_ = -1;
};

}  // namespace data

// The inline reads need the dataset's definition.
#include "platform/data/DataSet.h"
