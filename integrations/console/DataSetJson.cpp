/*
 * Turns dataset rows into ordered JSON objects for the webhook documents. LinhasComoJson walks the
 * cursor and calls LinhaComoJson for each row, which converts field by field through valorDoCampo.
 * Numbers and money go through helpers that keep the text independent of the application's
 * regional settings.
 */
#include "integrations/console/DataSetJson.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/data/Field.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"

namespace integrations::console {

namespace {

std::string minusculas(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The documents are read by machines: "." as the decimal separator whatever the application's.
const data::FormatSettings& formatoPonto() {
    static const data::FormatSettings f = [] {
        data::FormatSettings s;
        s.DecimalSeparator = '.';
        s.ThousandSeparator = ',';
        s.DateSeparator = '-';
        s.TimeSeparator = ':';
        return s;
    }();
    return f;
}

// A whole number is written without a decimal part ("6", not "6.0"), as the peers have always read it.
JsonOrdenado numero(double v) {
    // Below 9e15 a double still holds whole numbers exactly, so the cast loses nothing and cannot
    // overflow: 6.0 becomes 6 and 2.5 stays 2.5. Infinities and NaN skip the cast, which would be
    // undefined for them.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) return JsonOrdenado(static_cast<long long>(v));
    return JsonOrdenado(v);
}

JsonOrdenado valorDoCampo(const data::Field& f) {
    const bool nulo = f.IsNull();
    switch (f.DataType()) {
        case data::FieldType::String:
        case data::FieldType::Memo:
            return nulo ? std::string() : f.AsString();
        case data::FieldType::SmallInt:
        case data::FieldType::Integer:
        case data::FieldType::LargeInt:
            return nulo ? JsonOrdenado(0) : JsonOrdenado(f.AsInteger());
        case data::FieldType::Float:
            return nulo ? JsonOrdenado(0) : numero(f.AsFloat());
        case data::FieldType::BCD:
            return nulo ? JsonOrdenado() : numero(f.AsFloat());
        case data::FieldType::Currency:
            // Money goes out as text with two to four decimals, so 12.5 becomes "12.50" and 1.2345
            // stays "1.2345".
            return nulo ? JsonOrdenado() : JsonOrdenado(data::FormatFloat("0.00##", f.AsFloat(), formatoPonto()));
        case data::FieldType::Date:
            return nulo ? JsonOrdenado() : JsonOrdenado(data::FormatDateTime("yyyy-mm-dd", f.AsDateTime(), formatoPonto()));
        case data::FieldType::DateTime:
            return nulo ? JsonOrdenado()
                        : JsonOrdenado(data::FormatDateTime("yyyy-mm-dd hh:nn:ss", f.AsDateTime(), formatoPonto()));
        case data::FieldType::Time:
            return nulo ? JsonOrdenado() : JsonOrdenado(data::FormatDateTime("hh:nn:ss", f.AsDateTime(), formatoPonto()));
        default:
            break;
    }
    // One field of an unsupported kind stops the whole document, not just its own pair.
    throw std::runtime_error("Cannot find type for field \"" + f.FieldName() + "\"");
}

}  // namespace

JsonOrdenado LinhaComoJson(const data::DataSet& ADataSet) {
    JsonOrdenado linha = JsonOrdenado::object();
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        const data::Field& f = ADataSet.Fields(i);
        // Names that differ only in case share one pair: the later field's value wins, in the
        // earlier one's position.
        linha[minusculas(f.FieldName())] = valorDoCampo(f);
    }
    return linha;
}

JsonOrdenado LinhasComoJson(data::DataSet& ADataSet) {
    JsonOrdenado linhas = JsonOrdenado::array();
    // The caller's cursor is moved and ends past the last row. An empty dataset gives an empty
    // array, not null.
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) linhas.push_back(LinhaComoJson(ADataSet));
    return linhas;
}

}  // namespace integrations::console
