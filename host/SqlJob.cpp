/*
 * Runs one statement and prints its outcome as text: a query becomes an aligned table with a row
 * count, a block a fixed phrase, and anything else the number of rows changed. Query rows are
 * turned into strings and held in memory before anything is printed, because the column widths
 * depend on every cell. A std::exception raised on the way becomes a message on the error stream
 * and a result of 1.
 */
#include "host/SqlJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

namespace host {

namespace {

// A day serial (days since 1899-12-30) as the Brazilian screens show it; midnight shows the date only.
std::string dateText(double serial) {
    // floor, unlike truncation, keeps the time part from going negative for serials below zero.
    long long days = static_cast<long long>(std::floor(serial));
    long long seconds = std::llround((serial - double(days)) * 86400.0);
    // A fraction just short of midnight can round up to 86400 seconds, which is 00:00:00 of the
    // next day.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
    long long z = days - 25569 + 719468;
    // Years are counted from 1 March, which puts the leap day last; an era is 400 years, or 146097
    // days. Serial 45292 gives z = 739191, era 5, doe 8706, yoe 23, doy 306 and mp 10, hence
    // 01/01/2024.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const long long y = yoe + era * 400 + (m <= 2);
    char b[96];
    if (seconds == 0)
        std::snprintf(b, sizeof b, "%02lld/%02lld/%04lld", d, m, y);
    else
        std::snprintf(b, sizeof b, "%02lld/%02lld/%04lld %02lld:%02lld:%02lld", d, m, y, seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    return b;
}

std::string cellText(const db::Value& v) {
    switch (v.type()) {
        case db::ValueType::Null: return "";
        case db::ValueType::DateTime: return dateText(v.asDateTime());
        case db::ValueType::Blob: return "(" + std::to_string(v.asBlob().size()) + " bytes)";
        default: return v.asString();
    }
}

// Width on a terminal: UTF-8 continuation bytes take no column.
std::size_t columns(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

void printTable(const std::vector<std::string>& head, const std::vector<std::vector<std::string>>& rows,
                std::ostream& out) {
    // Each row must have no more cells than `head`, since `width` is sized and indexed by the
    // head's columns.
    std::vector<std::size_t> width(head.size());
    for (std::size_t c = 0; c < head.size(); ++c) width[c] = columns(head[c]);
    for (const auto& r : rows)
        for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], columns(r[c]));
    auto line = [&](const std::vector<std::string>& cells) {
        std::string l;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c) l += " | ";
            l += cells[c];
            // The last cell gets no padding, so lines carry no trailing blanks.
            if (c + 1 < cells.size()) l += std::string(width[c] - columns(cells[c]), ' ');
        }
        out << l << "\n";
    };
    line(head);
    std::string rule;
    // "-+-" is as wide as the " | " between cells, which keeps the rule aligned with the columns.
    for (std::size_t c = 0; c < head.size(); ++c) rule += (c ? "-+-" : "") + std::string(width[c], '-');
    out << rule << "\n";
    for (const auto& r : rows) line(r);
}

}  // namespace

int runSql(db::Session& session, const std::string& sql, std::ostream& out, std::ostream& err) {
    try {
        db::Statement st = session.prepare(sql);
        if (st.isQuery()) {
            std::vector<std::string> head;
            for (const db::Column& c : st.columns()) head.push_back(c.name);
            std::vector<std::vector<std::string>> rows;
            while (st.next()) {
                std::vector<std::string> r;
                for (int c = 0; c < st.columnCount(); ++c) r.push_back(cellText(st.value(c)));
                rows.push_back(std::move(r));
            }
            printTable(head, rows, out);
            out << "(" << rows.size() << (rows.size() == 1 ? " linha)\n" : " linhas)\n");
        } else if (st.isBlock()) {
            st.execute();
            out << "bloco executado.\n";
        } else {
            const long long changed = st.execute();
            out << changed << (changed == 1 ? " linha alterada.\n" : " linhas alteradas.\n");
        }
        return 0;
    } catch (const std::exception& e) {
        err << "erro: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace host
