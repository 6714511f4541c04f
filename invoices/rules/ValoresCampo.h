#pragma once
// The small conversions the screens and rules of this area use between their dataset fields and the
// database's values: a field as a number or as a bound value, a database value back as a variant, and
// a query reopened with new parameters.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"
#include "platform/db/Value.h"

namespace invoices::apoio {

// An empty field counts as zero.
inline double numero(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Null or an empty text.
inline bool vazio(const data::Field& f) { return f.IsNull() || f.AsString().empty(); }

// The field as a bound value: text stays text, everything else goes as a number; empty is Null.
inline db::Value valorBanco(const data::Field& f) {
    if (f.IsNull()) return {};
    if (f.DataType() == data::FieldType::String) return db::Value(f.AsString());
    return db::Value(f.AsFloat());
}

// A database value for a field or a parameter: text stays text, everything else is a number.
inline data::Variant variante(const db::Value& v) {
    if (v.isNull()) return {};
    if (v.type() == db::ValueType::Text) return data::Variant(v.asString());
    return data::Variant(v.asDouble());
}

inline bool editando(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

// Closes the query, sets the parameters it has among the given ones, and opens it again.
inline void reabre(data::Query& q, std::initializer_list<std::pair<const char*, data::Variant>> parametros) {
    q.Close();
    for (const auto& [nome, valor] : parametros)
        if (data::Param* p = q.GetParams().FindParam(nome)) p->SetValue(valor);
    q.Open();
}

// The shortest decimal text of a number, as the original's conversion writes it: whole numbers
// without decimals, others with up to 15 significant digits.
inline std::string textoNumero(double v) {
    char b[40];
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        std::snprintf(b, sizeof b, "%.0f", v);
    else
        std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}

}  // namespace invoices::apoio
