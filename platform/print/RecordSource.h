#pragma once
// The rows a report, listing or spreadsheet export reads. Reports stay independent of the dataset
// layer: any row provider (a dataset, an in-memory table) is read through this.
#include <string>
#include <vector>

namespace print {

// The types the exports tell apart; dates are day serials (days since 1899-12-30, fraction = time).
// Numeric is any other number (small or large integer, currency, BCD): formatted as a number in
// reports, written as its display text by the spreadsheet export, as the grid export did.
enum class FieldKind { Text, Float, Integer, Date, DateTime, Numeric };

struct FieldInfo {
    std::string name;
    std::string label;  // display label: the spreadsheet header and the default column title
    FieldKind kind = FieldKind::Text;
};

class RecordSource {
public:
    virtual ~RecordSource() = default;
    virtual std::vector<FieldInfo> Fields() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual bool IsNull(const std::string& field) const = 0;
    // Numbers and dates as a double (a date as its day serial); a text that is not a number gives 0.
    virtual double AsFloat(const std::string& field) const = 0;
    // The text the field shows; empty for null.
    virtual std::string DisplayText(const std::string& field) const = 0;
};

}  // namespace print
