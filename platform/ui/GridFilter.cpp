/*
 * Reads a filter from text into conditions joined by AND, writes them back as text and tests rows
 * against them. SetText splits the text and turns each piece into a column index, an operator and
 * a value; Text does the reverse; Passes checks one dataset row. Because conditions hold column
 * indexes, not names, they follow the positions of the grid's columns: reordering the columns
 * changes what a condition tests.
 */
#include "platform/ui/GridFilter.h"

#include <cctype>
#include <cmath>

#include "platform/data/DataSet.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/DBGrid.h"

namespace ui {

namespace {

struct OperatorName {
    FilterOperator op;
    const char* text;
};
// Longer spellings first, so that "<=" is not read as "<".
const OperatorName kOperators[] = {
    {FilterOperator::IsNotNull, "IS NOT NULL"}, {FilterOperator::IsNull, "IS NULL"}, {FilterOperator::Like, "LIKE"},
    {FilterOperator::NotEqual, "<>"}, {FilterOperator::LessEqual, "<="}, {FilterOperator::GreaterEqual, ">="},
    {FilterOperator::Equal, "="}, {FilterOperator::Less, "<"}, {FilterOperator::Greater, ">"},
};

// Works byte by byte and keeps the length, which readCondition relies on: it measures a folded
// name and cuts the unfolded text there.
std::string folded(const std::string& s) {
    std::string out;
    for (char c : s) out += char(std::toupper((unsigned char)c));
    return out;
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

const char* operatorText(FilterOperator op) {
    for (auto& o : kOperators)
        if (o.op == op) return o.text;
    return "=";
}

std::string columnName(const GridColumn& c) { return c.Caption.empty() ? c.FieldName : c.Caption; }

// The conditions of a text, split at AND outside quotes.
std::vector<std::string> conditions(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A doubled quote flips the flag twice, so 'd''água AND sal' stays one piece.
        if (text[i] == '\'') quoted = !quoted;
        if (!quoted && text[i] == ' ' && folded(text.substr(i, 5)) == " AND ") {
            out.push_back(trimmed(current));
            current.clear();
            // Four here and one from the loop pass over the five characters of " AND ".
            i += 4;
            continue;
        }
        current += text[i];
    }
    // Pushed even when empty: a text ending in " AND " is then refused as an unknown column.
    out.push_back(trimmed(current));
    return out;
}

[[noreturn]] void unreadable(const std::string& part, const std::string& why) {
    throw Error("filtro inválido em \"" + part + "\": " + why);
}

GridFilterItem readCondition(const DBGrid& grid, const std::string& part) {
    GridFilterItem item;
    // The column whose caption or field name is the longest start of the condition.
    size_t taken = 0;
    int column = -1;
    const std::string upper = folded(part);
    for (size_t c = 0; c < grid.Columns.size(); ++c)
        for (const std::string& name : {grid.Columns[c].Caption, grid.Columns[c].FieldName}) {
            const std::string n = folded(name);
            // With columns "Valor" and "Valor Total", "Valor Total > 10" goes to the second. On
            // equal lengths the earlier column stays.
            if (n.empty() || n.size() <= taken || upper.compare(0, n.size(), n) != 0) continue;
            const char next = n.size() < part.size() ? part[n.size()] : ' ';
            // Stops "Valor" from matching the start of "Valores = 1".
            if (next != ' ' && next != '<' && next != '>' && next != '=') continue;
            taken = n.size();
            column = int(c);
        }
    if (column < 0) unreadable(part, "coluna desconhecida");
    item.Column = column;
    std::string rest = trimmed(part.substr(taken));
    bool found = false;
    for (auto& o : kOperators) {
        const std::string t = o.text;
        if (folded(rest).compare(0, t.size(), t) != 0) continue;
        item.Operator = o.op;
        rest = trimmed(rest.substr(t.size()));
        found = true;
        break;
    }
    if (!found) unreadable(part, "operador desconhecido");
    if (item.Operator == FilterOperator::IsNull || item.Operator == FilterOperator::IsNotNull) {
        if (!rest.empty()) unreadable(part, "texto a mais depois do operador");
        return item;
    }
    if (rest.empty()) unreadable(part, "falta o valor");
    if (rest.front() == '\'') {
        std::string value;
        size_t i = 1;
        for (; i < rest.size(); ++i) {
            if (rest[i] == '\'') {
                // Two quotes in a row mean one in the value: 'd''água' gives d'água.
                if (i + 1 < rest.size() && rest[i + 1] == '\'') {
                    value += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            value += rest[i];
        }
        // The closing quote must be the last character. For 'ab', i stops at 3 with size 4;
        // without the closing quote i runs to the size, and with text after it i stops short, so
        // both are refused.
        if (i + 1 != rest.size()) unreadable(part, "aspas não fechadas no fim do valor");
        item.Value = value;
    } else if (auto d = rest.find('/') != std::string::npos ? data::TryStrToDateTime(rest) : std::nullopt) {
        // Tried only with a slash in the text, so a plain number goes on to the next test.
        item.Value = *d;
    } else if (auto f = data::TryStrToFloat(rest)) {
        item.Value = *f;
    } else {
        unreadable(part, "valor que não é número, data nem texto entre aspas");
    }
    return item;
}

std::string valueText(const data::Variant& v) {
    switch (v.Type()) {
        case data::VarType::String: {
            // Doubles the quotes that readCondition halves, so the value reads back the same.
            std::string out = "'";
            for (char c : *v.StringPtr()) out += c == '\'' ? std::string("''") : std::string(1, c);
            return out + "'";
        }
        case data::VarType::DateTime: return data::DateTimeToStr(v.AsDateTime());
        case data::VarType::Float:
        case data::VarType::Integer: return data::FloatToStr(v.AsFloat());
        default: return v.AsString();
    }
}

// LIKE with '%' (any run) and '_' (one character), any case.
bool like(const std::string& text, const std::string& pattern) {
    const std::string t = folded(text), p = folded(pattern);
    // star is the last '%' met, mark where its run ends. For "banana" and "%na", "na" at 2 matches
    // but leaves text over, so the run grows until "na" at 4 ends both.
    size_t ti = 0, pi = 0, star = std::string::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '_' || p[pi] == t[ti])) {
            ++ti, ++pi;
        } else if (pi < p.size() && p[pi] == '%') {
            star = pi++;
            mark = ti;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    // Pattern left over fails: "ab" does not match "abc".
    return pi == p.size();
}

}  // namespace

void GridFilter::Add(int column, FilterOperator op, data::Variant value) {
    // The index must be valid for the grid's Columns, or at() raises later in Text and Passes. A
    // filter switched off comes back on with its earlier conditions.
    Items.push_back({column, op, std::move(value)});
    Active = true;
}

void GridFilter::Clear() {
    Items.clear();
    Active = false;
}

void GridFilter::SetText(const DBGrid& grid, const std::string& text) {
    // Read aside first, so a bad condition raises with the old filter intact. Blank text turns the
    // filter off.
    std::vector<GridFilterItem> items;
    if (!trimmed(text).empty())
        for (const std::string& part : conditions(text)) items.push_back(readCondition(grid, part));
    Items = std::move(items);
    Active = !Items.empty();
}

std::string GridFilter::Text(const DBGrid& grid) const {
    std::string out;
    // Active is not looked at, so a filter switched off still gives its text.
    for (const GridFilterItem& i : Items) {
        if (!out.empty()) out += " AND ";
        out += columnName(grid.Columns.at(size_t(i.Column))) + " " + operatorText(i.Operator);
        if (i.Operator != FilterOperator::IsNull && i.Operator != FilterOperator::IsNotNull) out += " " + valueText(i.Value);
    }
    return out;
}

bool GridFilter::Passes(const DBGrid& grid, const data::DataSet& row) const {
    if (!Active) return true;
    for (const GridFilterItem& i : Items) {
        const data::Field* f = row.FindField(grid.Columns.at(size_t(i.Column)).FieldName);
        // A missing field counts as null, and null passes IS NULL alone: "Cidade <> 'Norte'"
        // leaves out rows without a value too.
        const bool null = !f || f->IsNull();
        if (i.Operator == FilterOperator::IsNull) {
            if (!null) return false;
            continue;
        }
        if (i.Operator == FilterOperator::IsNotNull) {
            if (null) return false;
            continue;
        }
        if (null) return false;
        if (i.Operator == FilterOperator::Like) {
            if (!like(f->AsString(), i.Value.AsString())) return false;
            continue;
        }
        int cmp = 0;
        try {
            // Negative, zero or positive as the field is below, equal to or above the value: 5
            // against "> 3" gives a positive result and passes.
            cmp = data::CompareVariants(f->Value(), i.Value);
        } catch (const std::exception&) {
            return false;  // a text column compared with a number passes nothing
        }
        bool ok = false;
        switch (i.Operator) {
            case FilterOperator::Equal: ok = cmp == 0; break;
            case FilterOperator::NotEqual: ok = cmp != 0; break;
            case FilterOperator::Less: ok = cmp < 0; break;
            case FilterOperator::LessEqual: ok = cmp <= 0; break;
            case FilterOperator::Greater: ok = cmp > 0; break;
            case FilterOperator::GreaterEqual: ok = cmp >= 0; break;
            default: break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace ui
