/*
 * Presents a dataset's fields and values in the terms that record sources use. Stepping through
 * the source moves the borrowed dataset's own cursor, and values come from its current record.
 */
#include "platform/print/DataSetSource.h"

namespace print {

// Integer keeps a kind of its own, while the other whole-number types share Numeric with the
// decimal ones. Types not listed become Text.
FieldKind KindOf(data::FieldType type) {
    using data::FieldType;
    switch (type) {
        case FieldType::Float: return FieldKind::Float;
        case FieldType::Integer: return FieldKind::Integer;
        case FieldType::Date: return FieldKind::Date;
        case FieldType::DateTime: return FieldKind::DateTime;
        case FieldType::SmallInt:
        case FieldType::LargeInt:
        case FieldType::Currency:
        case FieldType::BCD: return FieldKind::Numeric;
        default: return FieldKind::Text;
    }
}

std::vector<FieldInfo> DataSetSource::Fields() const {
    std::vector<FieldInfo> fields;
    for (int i = 0; i < ds_.FieldCount(); ++i) {
        data::Field& f = ds_.Fields(i);
        fields.push_back({f.FieldName(), f.GetDisplayLabel(), KindOf(f.DataType())});
    }
    return fields;
}

double DataSetSource::AsFloat(const std::string& field) const {
    data::Field& f = ds_.FieldByName(field);
    // Dates are given as their serial number, so callers can treat them as plain numbers.
    if (data::IsDateType(f.DataType())) return f.AsDateTime().serial;
    return f.AsFloat();
}

std::string DataSetSource::DisplayText(const std::string& field) const {
    data::Field& f = ds_.FieldByName(field);
    return f.IsBlob() ? f.AsString() : f.DisplayText();
}

}  // namespace print
