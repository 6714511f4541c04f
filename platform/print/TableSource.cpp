/*
 * Serves rows held in memory through the record source interface. AddRow fills the table, First
 * and Next move a row index, and the reads by field name go through At, which picks the cell of
 * the current row. An empty table is at its end from the start, so a read there throws.
 */
#include "platform/print/TableSource.h"

#include <stdexcept>

#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"

namespace print {

TableSource::TableSource(std::vector<FieldInfo> fields) : fields_(std::move(fields)) {}

void TableSource::AddRow(std::vector<Cell> row) {
    // At uses a field's position as the index into a row, so a row of another width must not get
    // in.
    if (row.size() != fields_.size())
        throw std::invalid_argument("linha com " + std::to_string(row.size()) + " valores para " +
                                    std::to_string(fields_.size()) + " campos");
    rows_.push_back(std::move(row));
}

const Cell& TableSource::At(const std::string& field) const {
    if (Eof()) throw std::out_of_range("sem registro corrente");
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == field) return rows_[current_][i];
    // An unknown field name throws rather than reading as null.
    throw std::out_of_range("Campo não encontrado: " + field);
}

bool TableSource::IsNull(const std::string& field) const {
    return std::holds_alternative<std::monostate>(At(field));
}

double TableSource::AsFloat(const std::string& field) const {
    const Cell& c = At(field);
    if (auto d = std::get_if<double>(&c)) return *d;
    if (auto i = std::get_if<long long>(&c)) return static_cast<double>(*i);
    if (auto s = std::get_if<std::string>(&c)) {
        // std::stod takes the leading number and ignores the rest, so "12abc" gives 12; text that
        // does not start with a number, or overflows, gives 0.
        try { return std::stod(*s); } catch (...) { return 0; }
    }
    return 0;
}

std::string TableSource::DisplayText(const std::string& field) const {
    const Cell& c = At(field);
    FieldKind kind = FieldKind::Text;
    for (auto& f : fields_) if (f.name == field) kind = f.kind;
    if (auto s = std::get_if<std::string>(&c)) return *s;
    if (auto i = std::get_if<long long>(&c)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&c)) {
        // The field kind matters only for double cells; texts and integers have already been
        // returned as they are.
        if (kind == FieldKind::Date) return data::FormatDateTime("dd/mm/yyyy", data::DateTime{*d});
        if (kind == FieldKind::DateTime) return data::FormatDateTime("dd/mm/yyyy hh:nn:ss", data::DateTime{*d});
        return data::FloatToStr(*d);
    }
    return {};
}

}  // namespace print
