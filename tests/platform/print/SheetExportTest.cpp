#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/data/FormatSettings.h"
#include "platform/print/SheetExport.h"
#include "platform/print/TableSource.h"

using namespace print;

namespace {

TableSource ThreeRows() {
    TableSource t({{"VALOR", "Valor (R$)", FieldKind::Float},
                   {"QTD", "Quantidade", FieldKind::Integer},
                   {"EMISSAO", "Emissão", FieldKind::Date},
                   {"HORA", "Entrada", FieldKind::DateTime},
                   {"NOME", "Fornecedor", FieldKind::Text}});
    t.AddRow({Cell{1234.56}, Cell{7LL}, Cell{data::EncodeDate(2026, 12, 14).serial}, Cell{data::EncodeDateTime(2026, 12, 14, 17, 30, 5).serial},
              Cell{"Frigorífico São João"}});
    t.AddRow({Cell{-0.5}, Cell{-3LL}, Cell{data::EncodeDate(2000, 2, 29).serial}, Cell{}, Cell{"Açougue Ñandú"}});
    t.AddRow({Cell{0.0}, Cell{100000LL}, Cell{data::EncodeDate(1999, 1, 1).serial}, Cell{data::EncodeDateTime(1999, 1, 1, 0, 0, 1).serial},
              Cell{"plain"}});
    return t;
}

const char* kExpected =
    "sheets Relatório\n"
    "0 0 text Valor (R$)\n0 1 text Quantidade\n0 2 text Emissão\n0 3 text Entrada\n0 4 text Fornecedor\n"
    "1 0 number 1234.56\n1 1 number 7.0\n1 2 date 2026-12-14 00:00:00\n1 3 date 2026-12-14 17:30:05\n"
    "1 4 text Frigorífico São João\n"
    "2 0 number -0.5\n2 1 number -3.0\n2 2 date 2000-02-29 00:00:00\n2 3 empty \n2 4 text Açougue Ñandú\n"
    "3 0 number 0.0\n3 1 number 100000.0\n3 2 date 1999-01-01 00:00:00\n3 3 date 1999-01-01 00:00:01\n"
    "3 4 text plain\n";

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
        if (ext == "xlsx") ExportXlsx(data, file.string()); else ExportXls(data, file.string());
        EXPECT_EQ(ReadBack(file), kExpected) << ext;
    }
}

TEST(PrintSheet, XlsSharedStringsSpanRecords) {
    // Enough long texts that the shared-string table continues over several records, one of
    // them split inside its characters.
    TableSource data({{"T", "Texto", FieldKind::Text}});
    std::string expected = "sheets Dados\n0 0 text Texto\n";
    for (int i = 0; i < 12; ++i) {
        const char* pieces[] = {"ação", "x", "Ñ", "ab"};
        std::string text = std::to_string(i);
        for (int k = 0; k < 700 + i * 37; ++k) text += pieces[i % 4];
        data.AddRow({Cell{text}});
        expected += std::to_string(i + 1) + " 0 text " + text + "\n";
    }
    auto file = printtest::ScratchDir("sst") / "longos.xls";
    ExportXls(data, file.string(), "Dados");
    EXPECT_EQ(ReadBack(file), expected);
}

TEST(PrintSheet, BadSheetNamesAndUnwritablePaths) {
    TableSource data = ThreeRows();
    auto dir = printtest::ScratchDir("badsheet");
    EXPECT_THROW(ExportXls(data, (dir / "a.xls").string(), "a/b"), std::invalid_argument);
    EXPECT_THROW(ExportXlsx(data, (dir / "a.xlsx").string(), "a/b"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xls"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xlsx"));
    EXPECT_THROW(ExportXls(data, (dir / "missing" / "a.xls").string()), std::runtime_error);
    EXPECT_THROW(ExportXlsx(data, (dir / "missing" / "a.xlsx").string()), std::runtime_error);
}
