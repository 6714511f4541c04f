#pragma once
// Values across the database boundary: dataset variants to database values and back, by the
// field's or parameter's type.
#include "platform/data/FieldType.h"
#include "platform/data/Variant.h"
#include "platform/db/Value.h"

namespace data {

db::Value ToDbValue(const Variant& v, FieldType type = FieldType::Unknown);
Variant FromDbValue(const db::Value& v, FieldType type);
// A value as it comes, for parameters read back and columns typed by their values.
Variant FromDbValue(const db::Value& v);

}  // namespace data
