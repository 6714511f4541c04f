#pragma once
// An in-memory record source: rows of cells held by value, for small exports and for tests.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/print/RecordSource.h"

namespace print {

using Cell = std::variant<std::monostate, double, long long, std::string>;

class TableSource : public RecordSource {
public:
    explicit TableSource(std::vector<FieldInfo> fields);
    void AddRow(std::vector<Cell> row);  // one cell per field, in field order

    std::vector<FieldInfo> Fields() const override { return fields_; }
    void First() override { current_ = 0; }
    void Next() override { if (current_ < rows_.size()) ++current_; }
    bool Eof() const override { return current_ >= rows_.size(); }
    bool IsNull(const std::string& field) const override;
    double AsFloat(const std::string& field) const override;
    std::string DisplayText(const std::string& field) const override;

private:
    const Cell& At(const std::string& field) const;
    std::vector<FieldInfo> fields_;
    std::vector<std::vector<Cell>> rows_;
    size_t current_ = 0;
};

}  // namespace print
