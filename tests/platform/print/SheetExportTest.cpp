/*
 * Writes small tables to xlsx and xls files, has a Python script read them back, and compares the
 * script's text dump with the expected one cell by cell. One table builder feeds the typed round
 * trip, the sheet name checks and the folder checks. Where just the choice between date and
 * date-time matters, a recording writer takes the place of a file. Another helper points
 * descriptor 2 at a file while an export fails, to show that the failure is reported by exception
 * and not on standard error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "PrintTestSupport.h"
#include "platform/data/FormatSettings.h"
#include "platform/print/SheetExport.h"
#include "platform/print/TableSource.h"

using namespace print;

namespace {

// Gives the five columns a different field kind each and fills them with edge values: a fraction,
// negatives, zero, a leap day, a time one second past midnight, and accented letters that take two
// bytes in UTF-8. The headings and rows are spelled out again in kExpected, so a change here needs
// the same change there.
TableSource ThreeRows() {
    TableSource t({{"VALOR", "Valor (R$)", FieldKind::Float},
                   {"QTD", "Quantidade", FieldKind::Integer},
                   {"EMISSAO", "Emissão", FieldKind::Date},
                   {"HORA", "Entrada", FieldKind::DateTime},
                   {"NOME", "Fornecedor", FieldKind::Text}});
    t.AddRow({Cell{1234.56}, Cell{7LL}, Cell{data::EncodeDate(2026, 12, 14).serial}, Cell{data::EncodeDateTime(2026, 12, 14, 17, 30, 5).serial},
              Cell{"Frigorífico São João"}});
    // The empty cell sits in a date-time column and has to come back as "2 3 empty ", not as a
    // zero date.
    t.AddRow({Cell{-0.5}, Cell{-3LL}, Cell{data::EncodeDate(2000, 2, 29).serial}, Cell{}, Cell{"Açougue Ñandú"}});
    t.AddRow({Cell{0.0}, Cell{100000LL}, Cell{data::EncodeDate(1999, 1, 1).serial}, Cell{data::EncodeDateTime(1999, 1, 1, 0, 0, 1).serial},
              Cell{"plain"}});
    return t;
}

// One line per cell: row, column, type, value. Row 0 is the headings, so the first record is row
// 1. Integers are expected as "7.0" because sheet cells hold floating-point numbers, and a pure
// date comes back with 00:00:00. Both formats are held to this same text.
const char* kExpected =
    "sheets Relatório\n"
    "0 0 text Valor (R$)\n0 1 text Quantidade\n0 2 text Emissão\n0 3 text Entrada\n0 4 text Fornecedor\n"
    "1 0 number 1234.56\n1 1 number 7.0\n1 2 date 2026-12-14 00:00:00\n1 3 date 2026-12-14 17:30:05\n"
    "1 4 text Frigorífico São João\n"
    "2 0 number -0.5\n2 1 number -3.0\n2 2 date 2000-02-29 00:00:00\n2 3 empty \n2 4 text Açougue Ñandú\n"
    "3 0 number 0.0\n3 1 number 100000.0\n3 2 date 1999-01-01 00:00:00\n3 3 date 1999-01-01 00:00:01\n"
    "3 4 text plain\n";

// Returns what the script printed for the file. ZV_SOURCE_DIR has to come from the build, as the
// script is found in the source tree and not beside the test.
std::string ReadBack(const std::filesystem::path& file) {
    return printtest::Run("/usr/bin/python3 " + std::string(ZV_SOURCE_DIR) + "/tests/fixtures/print/read_sheet.py " +
                          printtest::Quote(file));
}

}  // namespace

TEST(PrintSheet, XlsxAndXlsReadBackTyped) {
    auto dir = printtest::ScratchDir("sheets");
    for (std::string ext : {"xlsx", "xls"}) {
        TableSource data = ThreeRows();
        auto file = dir / ("dados." + ext);
        // No sheet name is passed, so the default one must match the first line of kExpected.
        if (ext == "xlsx") ExportXlsx(data, file.string()); else ExportXls(data, file.string());
        EXPECT_EQ(ReadBack(file), kExpected) << ext;
    }
}

TEST(PrintSheet, XlsSharedStringsSpanRecords) {
    // Enough long texts that the shared-string table continues over several records, one of
    // them split inside its characters.
    TableSource data({{"T", "Texto", FieldKind::Text}});
    std::string expected = "sheets Dados\n0 0 text Texto\n";
    // Row 0 is "0" plus 700 times "ação", 2801 characters in 4201 UTF-8 bytes; row 11 is "11" plus
    // 1107 times "ab". The twelve texts come to over 21,000 characters, more than the 8224 bytes a
    // BIFF record can hold even at one byte per character.
    for (int i = 0; i < 12; ++i) {
        const char* pieces[] = {"ação", "x", "Ñ", "ab"};
        // The leading number and the growing length keep the texts distinct, so a table that
        // stores equal strings once still has twelve long entries.
        std::string text = std::to_string(i);
        for (int k = 0; k < 700 + i * 37; ++k) text += pieces[i % 4];
        data.AddRow({Cell{text}});
        // The heading takes row 0, so record i is read back from row i + 1.
        expected += std::to_string(i + 1) + " 0 text " + text + "\n";
    }
    auto file = printtest::ScratchDir("sst") / "longos.xls";
    ExportXls(data, file.string(), "Dados");
    EXPECT_EQ(ReadBack(file), expected);
}

TEST(PrintSheet, BadSheetNamesAndUnwritablePaths) {
    TableSource data = ThreeRows();
    auto dir = printtest::ScratchDir("badsheet");
    // Excel does not allow a slash in a sheet name. The caller's mistake is an invalid_argument,
    // which is not a runtime_error, so the two kinds of failure below cannot be mistaken for one
    // another.
    EXPECT_THROW(ExportXls(data, (dir / "a.xls").string(), "a/b"), std::invalid_argument);
    EXPECT_THROW(ExportXlsx(data, (dir / "a.xlsx").string(), "a/b"), std::invalid_argument);
    // A refused name must leave no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xls"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xlsx"));
    EXPECT_THROW(ExportXls(data, (dir / "missing" / "a.xls").string()), std::runtime_error);
    EXPECT_THROW(ExportXlsx(data, (dir / "missing" / "a.xlsx").string()), std::runtime_error);
}

namespace {

// What a sheet receives, cell by cell, with whether each date carries its time.
struct RecordingSheet : SheetWriter {
    // Kept in call order, so comparing the whole vector also catches a cell written twice, out of
    // order or for an empty value.
    std::vector<std::string> cells;
    void Text(int r, int c, const std::string& t) override { cells.push_back(Where(r, c) + "text " + t); }
    // std::to_string prints a double with six decimals: 7.5 is recorded as "number 7.500000".
    void Number(int r, int c, double v) override { cells.push_back(Where(r, c) + "number " + std::to_string(v)); }
    void Integer(int r, int c, long long v) override { cells.push_back(Where(r, c) + "integer " + std::to_string(v)); }
    // The day value is left out of the record; just the flag that picks the cell's format is kept.
    void DateTime(int r, int c, double, bool withTime) override {
        cells.push_back(Where(r, c) + (withTime ? "date-time" : "date"));
    }
    static std::string Where(int r, int c) { return std::to_string(r) + " " + std::to_string(c) + " "; }
};

// Runs `f` with standard error going to a file, and returns what was written there.
template <class F>
std::string StderrOf(F f) {
    auto file = printtest::ScratchDir("stderr") / "stderr.txt";
    // Text already buffered belongs to the real standard error and must leave before the
    // descriptor changes.
    std::fflush(stderr);
    // Keeps the original standard error open under another number. Both ways out of this function
    // have to put it back and close this copy.
    const int saved = dup(2);
    FILE* sink = std::fopen(file.c_str(), "w");
    // Redirecting the descriptor itself also catches output that does not pass through the C
    // stream, such as std::cerr.
    dup2(fileno(sink), 2);
    try {
        f();
    } catch (...) {
        // The same restoring as on the normal path; without it an exception from f would leave the
        // rest of the test run writing to the file.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(sink);
        throw;
    }
    // Flushed while descriptor 2 still leads to the file; after the dup2 below, buffered text
    // would miss the capture.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(sink);
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The format is chosen per column, from its values in all rows. EMISSAO holds one whole day and an
// empty cell, so it is written as a date. ENTRADA has 08:00 in its second row, so its first row, a
// whole day, is a date-time too.
TEST(PrintSheet, DateTimeColumnsOfWholeDaysAreWrittenAsDates) {
    TableSource t({{"EMISSAO", "Emissão", FieldKind::DateTime},
                   {"ENTRADA", "Entrada", FieldKind::DateTime},
                   {"DIA", "Dia", FieldKind::Date}});
    t.AddRow({Cell{data::EncodeDate(2026, 12, 14).serial}, Cell{data::EncodeDate(2026, 12, 14).serial},
              Cell{data::EncodeDate(2026, 12, 1).serial}});
    t.AddRow({Cell{}, Cell{data::EncodeDateTime(2026, 12, 15, 8, 0, 0).serial}, Cell{}});
    RecordingSheet sheet;
    // The count is of records; the heading row is not in it.
    EXPECT_EQ(WriteRecords(t, sheet), 2);
    // Row 2 has a single entry: the empty cells in columns 0 and 2 cause no call on the writer.
    EXPECT_EQ(sheet.cells, (std::vector<std::string>{"0 0 text Emissão", "0 1 text Entrada", "0 2 text Dia",
                                                     "1 0 date", "1 1 date-time", "1 2 date", "2 1 date-time"}));
}

TEST(PrintSheet, AFolderThatCannotTakeTheFileIsNamedInPortugueseAndNothingGoesToStderr) {
    auto dir = printtest::ScratchDir("folders");
    std::filesystem::create_directories(dir / "somente-leitura");
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // created in it.
    std::filesystem::permissions(dir / "somente-leitura", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
    // An ordinary file where the export expects a folder.
    std::ofstream(dir / "arquivo") << "x";
    struct Case {
        std::filesystem::path folder;
        const char* says;
    } cases[] = {
        {dir / "faltando", "não existe"},
        {dir / "arquivo", "não é uma pasta"},
        {dir / "somente-leitura", "sem permissão de gravação"},
    };
    for (const Case& c : cases) {
        for (std::string ext : {"xlsx", "xls"}) {
            SCOPED_TRACE(c.folder.string() + " " + ext);
            const auto file = c.folder / ("dados." + ext);
            std::string message;
            // The exception is caught inside the lambda, so StderrOf returns normally and both the
            // message and the captured text can be checked.
            const std::string err = StderrOf([&] {
                TableSource data = ThreeRows();
                try {
                    if (ext == "xlsx") ExportXlsx(data, file.string());
                    else ExportXls(data, file.string());
                } catch (const std::runtime_error& e) {
                    message = e.what();
                }
            });
            // The message has to quote the folder, not the file path. If nothing was thrown,
            // message is empty and this check fails as well.
            EXPECT_NE(message.find("\"" + c.folder.string() + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_EQ(err, "");
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
    std::filesystem::permissions(dir / "somente-leitura", std::filesystem::perms::owner_all);
}
