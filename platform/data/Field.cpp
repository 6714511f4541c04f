/*
 * Reads and writes one column on the dataset's current record, converting between its storage
 * type, its shown text and typed text. The reads take numbers and texts straight from a stored
 * cell when CurrentRaw offers one, and otherwise go through Value and the conversions of Variant.
 * Writes from SetText, SetAsString and LoadFromFile meet in SetValue, which hands the value to the
 * owning dataset, while Coerce and CheckFits hold the type and size rules. The field keeps no
 * value itself, only its position index_, so a read depends on the record the dataset stands on.
 */
#include "platform/data/Field.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/data/DataSet.h"
#include "platform/data/EditMask.h"
#include "platform/data/Errors.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/RowStore.h"
#include "platform/db/Utf8.h"
#include "platform/sys/FileCreation.h"

namespace data {

// index_ starts at -1 and limit_ at 0. The reads and writes pass index_ to the owner, so it must
// hold the real position before they are used. The owner is kept as a bare pointer and must
// outlive the field.
Field::Field(DataSet& owner, std::string name, FieldType type, int size, FieldKind kind)
    : owner_(&owner), name_(std::move(name)), type_(type), size_(size), kind_(kind) {}

const Variant& Field::ValueOfOther() const { return owner_->CurrentValue(index_); }

// The reads below take numbers and texts straight from a stored cell; every other case goes
// through the value, so conversions stay those of Variant.

bool Field::NullOfValue() const {
  // Without a cell, raw.value is dereferenced unchecked here and in TextIsEmpty, so CurrentRaw
  // must supply one of the two.
  auto raw = owner_->CurrentRaw(index_);
  return raw.cell ? raw.cell->tag == VarType::Null : raw.value->IsNull();
}

namespace {

// Date and Time fields use the application's formats; a DateTime field falls through to the text
// Variant itself gives. A value that is already text is returned as it is, even in a date field.
std::string TextOfVariant(const Field& f, const Variant& v) {
  if (const std::string* s = v.StringPtr()) return *s;
  if (v.IsNull()) return {};
  if (f.DataType() == FieldType::Date) return FormatDateTime(AppFormatSettings().ShortDateFormat, v.AsDateTime());
  if (f.DataType() == FieldType::Time) return FormatDateTime(AppFormatSettings().LongTimeFormat, v.AsDateTime());
  return v.AsString();
}

}  // namespace

std::string Field::TextOfValue() const {
  auto raw = owner_->CurrentRaw(index_);
  if (raw.cell) {
    if (raw.cell->tag == VarType::String) return std::string(RowStore::TextOf(*raw.cell));
    if (raw.cell->tag == VarType::Null) return {};
  }
  return TextOfVariant(*this, Value());
}

// Must agree with TextOfValue for every kind of value, since callers use it in place of
// AsString().empty().
bool Field::TextIsEmpty() const {
  auto raw = owner_->CurrentRaw(index_);
  if (raw.cell) {
    if (raw.cell->tag == VarType::String) return RowStore::TextOf(*raw.cell).empty();
    if (raw.cell->tag == VarType::Null) return true;
  } else if (raw.value->IsNull()) {
    return true;
  } else if (const std::string* s = raw.value->StringPtr()) {
    return s->empty();
  }
  // A number or a truth value is never written as an empty text; a date goes through its format.
  const VarType t = raw.cell ? raw.cell->tag : raw.value->Type();
  // Date and Time fields are left out because TextOfVariant formats even a plain number there, and
  // only the finished text tells whether the format produced anything.
  const bool numero = t == VarType::Integer || t == VarType::Float || t == VarType::Boolean;
  if (numero && type_ != FieldType::Date && type_ != FieldType::Time) return false;
  return TextOfValue().empty();
}

// Null reads as 0, so a caller that must tell the two apart asks IsNull first. Text and Boolean
// cells leave the switch and are converted by Variant, whose ConversionError is raised again with
// the field's name.
double Field::FloatOfValue() const {
  if (const Cell* c = owner_->CurrentRaw(index_).cell) {
    switch (c->tag) {
      case VarType::Float:
      case VarType::DateTime: return c->f;
      case VarType::Integer: return static_cast<double>(c->i);
      case VarType::Null: return 0;
      default: break;
    }
  }
  try {
    return Value().AsFloat();
  } catch (const ConversionError&) {
    throw ConversionError("'" + Value().AsString() + "' não é um valor numérico válido para o campo '" + name_ + "'");
  }
}

std::int64_t Field::IntegerOfValue() const {
  if (const Cell* c = owner_->CurrentRaw(index_).cell) {
    switch (c->tag) {
      case VarType::Float:
      // nearbyint follows the current rounding mode, by default halves to even: 2.5 reads as 2 and
      // 3.5 as 4. A plain cast would cut 2.9 down to 2.
      case VarType::DateTime: return static_cast<std::int64_t>(std::nearbyint(c->f));
      case VarType::Integer: return c->i;
      case VarType::Null: return 0;
      default: break;
    }
  }
  try {
    return Value().AsInteger();
  } catch (const ConversionError&) {
    throw ConversionError("'" + Value().AsString() + "' não é um valor inteiro válido para o campo '" + name_ + "'");
  }
}

// Numbers are taken as the raw DateTime value, without conversion; Null gives a default DateTime.
DateTime Field::DateOfValue() const {
  if (const Cell* c = owner_->CurrentRaw(index_).cell) {
    switch (c->tag) {
      case VarType::Float:
      case VarType::DateTime: return DateTime{c->f};
      case VarType::Integer: return DateTime{static_cast<double>(c->i)};
      case VarType::Null: return DateTime{};
      default: break;
    }
  }
  try {
    return Value().AsDateTime();
  } catch (const ConversionError&) {
    throw ConversionError("'" + Value().AsString() + "' não é uma data válida para o campo '" + name_ + "'");
  }
}

// Has no shortcut for cells and no message of its own: a ConversionError from Variant passes on
// without the field's name.
bool Field::AsBoolean() const { return Value().AsBoolean(); }

// Null skips the format and the mask, so an empty field shows no mask literals. OnGetText runs
// last, for Null too, and may replace the text prepared here. It takes a non-const Field, hence
// the const_cast.
std::string Field::DisplayText() const {
  std::string text;
  const Variant& v = Value();
  if (v.IsNull()) {
    text.clear();
  } else if (IsNumericType(type_) && !DisplayFormat.empty()) {
    text = FormatFloat(DisplayFormat, v.AsFloat());
  } else if (IsDateType(type_) && !DisplayFormat.empty()) {
    text = FormatDateTime(DisplayFormat, v.AsDateTime());
  } else {
    text = AsString();
    if (type_ == FieldType::String && !EditMask.empty()) text = FormatMaskText(EditMask, text);
  }
  if (OnGetText) OnGetText(const_cast<Field&>(*this), text, true);
  return text;
}

// The editing counterpart of DisplayText: numbers use EditFormat and OnGetText receives false.
// DisplayFormat plays no part, so dates appear as AsString writes them.
std::string Field::Text() const {
  std::string text;
  const Variant& v = Value();
  if (!v.IsNull()) {
    if (IsNumericType(type_) && !EditFormat.empty()) text = FormatFloat(EditFormat, v.AsFloat());
    else text = AsString();
    if (type_ == FieldType::String && !EditMask.empty()) text = FormatMaskText(EditMask, text);
  }
  if (OnGetText) OnGetText(const_cast<Field&>(*this), text, false);
  return text;
}

Variant Field::OldValue() const { return owner_->OldValueOf(index_); }

// Brings a value to the type the field stores. Null passes unchanged, and empty text becomes Null
// for the text, numeric and date types, but stays an empty text in a Blob. An Unknown field keeps
// what it is given.
Variant Field::Coerce(const Variant& v) const {
  if (v.IsNull()) return v;
  // Only builds the exception; the callers throw it, adding the kind of value expected.
  auto conversion = [&](const char* what) {
    return ConversionError("'" + v.AsString() + "' não é " + what + " válido para o campo '" + name_ + "'");
  };
  switch (type_) {
    case FieldType::String:
    case FieldType::Memo: {
      // The database keeps no empty text: an empty value is Null.
      std::string s = v.AsString();
      if (s.empty()) return Variant();
      if (v.StringPtr()) return v;
      return Variant(std::move(s));
    }
    case FieldType::Blob:
      return v.StringPtr() ? v : Variant(v.AsString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
      if (const std::string* s = v.StringPtr()) {
        if (s->empty()) return Variant();
        auto f = TryStrToFloat(*s);
        // Text with a fraction is refused, while a number given as Float is rounded below: a text
        // for 2.5 raises the error, the number 2.5 becomes 2.
        if (!f || *f != std::floor(*f)) throw conversion("um valor inteiro");
        return Variant(static_cast<long long>(*f));
      }
      if (v.Type() == VarType::Integer) return v;
      return Variant(static_cast<long long>(std::nearbyint(v.AsFloat())));
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
      if (const std::string* s = v.StringPtr()) {
        if (s->empty()) return Variant();
        auto f = TryStrToFloat(*s);
        if (!f) throw conversion("um valor numérico");
        return Variant(*f);
      }
      if (v.Type() == VarType::Float) return v;
      return Variant(v.AsFloat());
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
      if (const std::string* s = v.StringPtr()) {
        if (s->empty()) return Variant();
        auto d = TryStrToDateTime(*s);
        if (!d) throw conversion("uma data");
        return Variant(*d);
      }
      if (v.Type() == VarType::DateTime) return v;
      return Variant(DateTime{v.AsFloat()});
    }
    case FieldType::Boolean: {
      try {
        return Variant(v.AsBoolean());
      } catch (const ConversionError&) {
        throw conversion("um valor lógico");
      }
    }
    case FieldType::Unknown: break;
  }
  return v;
}

// Moves a value that already has the storage type, so a long text or blob is not copied. Whatever
// needs converting goes to the const overload, and both must give the same result for the same
// value.
Variant Field::Coerce(Variant&& v) const {
  switch (type_) {
    case FieldType::String:
    case FieldType::Memo:
      if (const std::string* s = v.StringPtr()) return s->empty() ? Variant() : std::move(v);
      break;
    case FieldType::Blob:
      if (v.StringPtr()) return std::move(v);
      break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
      if (v.Type() == VarType::Float) return std::move(v);
      break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
      if (v.Type() == VarType::Integer) return std::move(v);
      break;
    default: break;
  }
  if (v.IsNull()) return std::move(v);
  return Coerce(static_cast<const Variant&>(v));
}

// Checks the converted value, not the given one, because conversion may round it or turn it into
// Null, which fits any limit.
void Field::CheckFits(const Variant& v) const {
  if (limit_ <= 0) return;
  const Variant c = Coerce(v);
  if (c.IsNull()) return;
  if (type_ == FieldType::String || type_ == FieldType::Memo) {
    // Characters, not bytes.
    const long chars = static_cast<long>(db::utf8::length(c.AsString()));
    if (chars > limit_)
      throw ConversionError("O texto tem " + std::to_string(chars) + " caracteres; cabem no máximo " +
                            std::to_string(limit_) + " para o campo '" + name_ + "'");
    return;
  }
  if (!IsNumericType(type_)) return;
  const double x = c.AsFloat();
  // Rounds at the column's scale before comparing, as rounding can add a whole digit. With limit 5
  // and scale 2 the bound is 100000: 999.994 scales to 99999 and fits, but 999.999 scales to
  // 100000 and is refused with a message allowing 3 whole digits.
  const double scaled = std::nearbyint(std::fabs(x) * std::pow(10.0, scale_));
  const double bound = std::pow(10.0, limit_);
  if (std::isfinite(x) && scaled < bound) return;
  const int whole = limit_ - scale_;
  const std::string digitos = whole == 1 ? " dígito inteiro" : " dígitos inteiros";
  throw ConversionError("'" + (v.StringPtr() ? *v.StringPtr() : c.AsString()) + "' não cabe: no máximo " +
                        std::to_string(whole) + digitos + " para o campo '" + name_ + "'");
}

// Neither overload converts or checks here; the dataset receives the value as given.
void Field::SetValue(const Variant& v) { owner_->WriteFieldValue(*this, v); }
void Field::SetValue(Variant&& v) { owner_->SetFieldValue(*this, std::move(v)); }

void Field::SetAsString(std::string_view v) { SetValue(Variant(v)); }

void Field::SetText(std::string_view text) {
  // The handler replaces the write: nothing is stored unless it calls SetValue or one of the SetAs
  // methods. Calling SetText from it would enter the handler again.
  if (OnSetText) {
    OnSetText(*this, std::string(text));
    return;
  }
  if (type_ == FieldType::String && !EditMask.empty()) {
    SetValue(Variant(MaskedTextToValue(EditMask, text)));
    return;
  }
  SetValue(Variant(text));
}

bool Field::Modified() const { return owner_->FieldModified(index_); }

// The file is opened before anything is written, so a path that cannot be opened leaves the record
// as it was. An empty file stores Null, not an empty text.
void Field::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("Não foi possível abrir o arquivo " + path);
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string bytes = buf.str();
  SetValue(bytes.empty() ? Variant() : Variant(std::move(bytes)));
}

// The target is truncated on opening, so earlier content is lost even if the write then fails.
// Only text and blob bytes are written; Null or a number leaves an empty file.
void Field::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw DataError(sys::cannotCreateFile(path));
  if (const std::string* s = Value().StringPtr()) out.write(s->data(), static_cast<std::streamsize>(s->size()));
  if (!out) throw DataError("Não foi possível gravar o arquivo " + path);
}

}  // namespace data
