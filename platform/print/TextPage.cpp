/*
 * Places texts on a character grid and notes what falls outside it or lands on cells already
 * taken. Write keeps each run, then works out from its pitch which cells it covers and adds
 * problems without throwing. Lines redraws the page from the kept runs and not from the used
 * cells, which is why text beyond the last column still shows up there.
 */
#include "platform/print/TextPage.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace print {

double CharsPerInch(Fonte attrs, double defaultCpi) {
    double cpi = defaultCpi;
    if (Has(attrs, Fonte::comp12)) cpi = 12;
    if (Has(attrs, Fonte::comp15)) cpi = 15;
    if (Has(attrs, Fonte::comp17)) cpi = 17.14;
    if (Has(attrs, Fonte::comp20)) cpi = 20;
    // If several pitches are set, the last one tested wins. Expandido halves the result whatever
    // it is: comp20 with expandido gives 10.
    if (Has(attrs, Fonte::expandido)) cpi /= 2;
    return cpi;
}

std::vector<std::string> Utf8Chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. A stray continuation byte counts as one
        // character, and substr cuts a truncated last sequence at the end of the string.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

size_t Utf8Length(const std::string& s) { return Utf8Chars(s).size(); }

std::string TextProblem::Describe() const {
    std::string where = "página " + std::to_string(page) + ", linha " + std::to_string(row) + ", coluna " +
                        std::to_string(column);
    switch (kind) {
        case BeyondLastColumn: return "Texto além da última coluna (" + where + "): " + text;
        case BeyondLastRow: return "Texto além da última linha (" + where + "): " + text;
        case Overlap: return "Texto sobreposto (" + where + "): " + text;
    }
    return where;
}

// One extra row and column let the 1-based positions index used_ directly.
TextPage::TextPage(int number, int rows, int columns, double defaultCpi)
    : number_(number), rows_(rows), columns_(columns), cpi_(defaultCpi),
      used_(static_cast<size_t>(std::max(rows, 0) + 1), std::vector<bool>(static_cast<size_t>(std::max(columns, 0) + 1))) {}

void TextPage::Write(int row, int column, const std::string& text, Fonte attrs) {
    runs_.push_back({row, column, text, attrs});
    if (text.empty()) return;
    auto chars = Utf8Chars(text);
    // A row below 1 is reported under the same kind, and the return keeps it from indexing used_.
    if (row < 1 || row > rows_) {
        problems_.push_back({TextProblem::BeyondLastRow, number_, row, column, text});
        return;
    }
    // Cells covered: a wider pitch covers more than one cell per character.
    double ratio = cpi_ / CharsPerInch(attrs, cpi_);
    // On a 10 cpi grid, expandido has ratio 2, so 3 characters cover 6 cells; comp20 has ratio
    // 0.5, so 5 characters cover 3. The small subtraction keeps a rounding error from adding a
    // cell to an exact result.
    int cells = static_cast<int>(std::ceil(chars.size() * ratio - 1e-9));
    int last = column + cells - 1;
    if (last > columns_) {
        // The reverse conversion, from free cells to whole characters: with 80 columns, column 78
        // and ratio 2, 3 cells are left and 1 character fits.
        int inside = column > columns_ ? 0 : static_cast<int>((columns_ - column + 1) / ratio + 1e-9);
        std::string beyond;
        for (size_t i = static_cast<size_t>(std::max(inside, 0)); i < chars.size(); ++i) beyond += chars[i];
        problems_.push_back({TextProblem::BeyondLastColumn, number_, row, column, beyond});
    }
    bool overlap = false;
    // The range is clipped to the grid, and blanks inside the text take up cells like other
    // characters.
    for (int c = std::max(column, 1); c <= std::min(last, columns_); ++c) {
        if (used_[row][c]) overlap = true;
        used_[row][c] = true;
    }
    if (overlap) problems_.push_back({TextProblem::Overlap, number_, row, column, text});
}

std::vector<std::string> TextPage::Lines() const {
    std::map<int, std::vector<std::string>> grid;
    int lastRow = 0;
    for (auto& run : runs_) {
        if (run.row < 1 || run.text.empty()) continue;
        lastRow = std::max(lastRow, run.row);
        auto& cells = grid[run.row];
        auto chars = Utf8Chars(run.text);
        size_t start = static_cast<size_t>(std::max(run.column, 1) - 1);
        // One cell per character here, whatever the pitch; a later run overwrites an earlier one.
        if (cells.size() < start + chars.size()) cells.resize(start + chars.size(), " ");
        for (size_t i = 0; i < chars.size(); ++i) cells[start + i] = chars[i];
    }
    // Rows that got no text stay as empty strings, so an index is still row - 1.
    std::vector<std::string> lines(static_cast<size_t>(lastRow));
    for (auto& [row, cells] : grid) {
        std::string line;
        for (auto& c : cells) line += c;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines[static_cast<size_t>(row - 1)] = line;
    }
    return lines;
}

}  // namespace print
