#pragma once
// A character page of a dot-matrix form: rows and columns of cells (1-based, as the layouts count)
// in the grid's default pitch. Writes are kept as written, so that nothing is lost: text beyond the
// last column or row is kept and reported, and a cell written twice is reported as an overlap.
#include <string>
#include <vector>

namespace print {

// Font attributes of one text; the pitches say how wide its characters are.
enum class Fonte : unsigned {
    normal = 0,
    negrito = 1u << 0,
    italico = 1u << 1,
    sublinhado = 1u << 2,
    expandido = 1u << 3,
    comp12 = 1u << 4,
    comp17 = 1u << 5,
    comp20 = 1u << 6,
    comp15 = 1u << 7,
};
constexpr Fonte operator|(Fonte a, Fonte b) { return Fonte(unsigned(a) | unsigned(b)); }
constexpr bool Has(Fonte set, Fonte f) { return (unsigned(set) & unsigned(f)) != 0; }

// Characters per inch of the grid's default pitch and of a text's pitch.
double CharsPerInch(Fonte attrs, double defaultCpi);

struct TextRun {
    int row = 0, column = 0;
    std::string text;  // UTF-8
    Fonte attrs = Fonte::normal;
};

struct TextProblem {
    enum Kind { BeyondLastColumn, BeyondLastRow, Overlap } kind;
    int page = 0, row = 0, column = 0;
    std::string text;  // the part beyond the grid, or the text that overlapped
    std::string Describe() const;
};

class TextPage {
public:
    TextPage(int number, int rows, int columns, double defaultCpi);
    void Write(int row, int column, const std::string& text, Fonte attrs);
    bool Empty() const { return runs_.empty(); }
    int Number() const { return number_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    double DefaultCpi() const { return cpi_; }
    const std::vector<TextRun>& Runs() const { return runs_; }
    const std::vector<TextProblem>& Problems() const { return problems_; }
    // Each row as text, one character per cell, trailing blanks cut; text beyond the last column
    // continues the row. Rows up to the last one written.
    std::vector<std::string> Lines() const;

private:
    int number_, rows_, columns_;
    double cpi_;
    std::vector<TextRun> runs_;
    std::vector<TextProblem> problems_;
    std::vector<std::vector<bool>> used_;
};

size_t Utf8Length(const std::string& s);
std::vector<std::string> Utf8Chars(const std::string& s);

}  // namespace print
