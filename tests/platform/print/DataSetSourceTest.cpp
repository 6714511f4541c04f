/*
 * Feeds one in-memory table through DataSetSource into two outputs, a spreadsheet file and a
 * previewed report, and compares the text of each. The sheet is read back by a Python script, so
 * its cell types are checked along with the values. The same source serves both in turn, so the
 * report must start again from the first row after the export has gone through them all.
 */
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/MemTable.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/PreviewDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/SheetExport.h"

using namespace print;

namespace {

// Fields are defined before CreateDataSet, and labels and formats are set on the created fields.
// Only some fields get them, so the tests can see the fallbacks too.
void Fill(data::MemTable& t) {
    t.AddFieldDef("VALOR", data::FieldType::Float);
    t.AddFieldDef("QTD", data::FieldType::Integer);
    t.AddFieldDef("EMISSAO", data::FieldType::Date);
    t.AddFieldDef("PRECO", data::FieldType::Currency);
    t.AddFieldDef("NOME", data::FieldType::String, 60);
    t.CreateDataSet();
    t.FieldByName("VALOR").DisplayLabel = "Valor";
    t.FieldByName("NOME").DisplayLabel = "Descrição";
    t.FieldByName("PRECO").DisplayFormat = "###,##0.00";
    // The rows include a negative quantity, a zero price and accented names.
    struct { double valor; long long qtd; int day; double preco; const char* nome; } rows[] = {
        {10.25, 3, 1, 1234.5, "Picanha maturada"}, {0.5, -1, 2, 0, "Coração bovino"}, {99.0, 12, 3, 7.1, "Acém"}};
    for (auto& r : rows) {
        t.Append();
        t.FieldByName("VALOR").SetAsFloat(r.valor);
        t.FieldByName("QTD").SetAsInteger(r.qtd);
        t.FieldByName("EMISSAO").SetAsDateTime(data::EncodeDate(2026, 12, r.day));
        t.FieldByName("PRECO").SetAsFloat(r.preco);
        t.FieldByName("NOME").SetAsString(r.nome);
        t.Post();
    }
}

}  // namespace

TEST(PrintDataSet, QueryRowsExportAndPrint) {
    data::MemTable table("Q_Itens");
    Fill(table);
    DataSetSource source(table);
    auto fields = source.Fields();
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0].label, "Valor");
    // No DisplayLabel was set, so the field name serves as the heading.
    EXPECT_EQ(fields[1].label, "QTD");
    // A currency field counts as numeric here, even though its display format makes it text in the
    // sheet.
    EXPECT_EQ(fields[3].kind, FieldKind::Numeric);

    auto dir = printtest::ScratchDir("dataset");
    ExportXls(source, (dir / "itens.xls").string());
    std::string read = printtest::Run("/usr/bin/python3 " + std::string(ZV_SOURCE_DIR) +
                                      "/tests/fixtures/print/read_sheet.py " + printtest::Quote(dir / "itens.xls"));
    // Plain numbers and dates stay typed cells, but PRECO has a display format and is exported as
    // formatted text: 1234.5 becomes "1.234,50".
    EXPECT_EQ(read,
              "sheets Relatório\n"
              "0 0 text Valor\n0 1 text QTD\n0 2 text EMISSAO\n0 3 text PRECO\n0 4 text Descrição\n"
              "1 0 number 10.25\n1 1 number 3.0\n1 2 date 2026-12-01 00:00:00\n1 3 text 1.234,50\n"
              "1 4 text Picanha maturada\n"
              "2 0 number 0.5\n2 1 number -1.0\n2 2 date 2026-12-02 00:00:00\n2 3 text 0,00\n"
              "2 4 text Coração bovino\n"
              "3 0 number 99.0\n3 1 number 12.0\n3 2 date 2026-12-03 00:00:00\n3 3 text 7,10\n3 4 text Acém\n");

    Report r;
    r.data = &source;
    Band& d = r.AddBand(BandKind::Detail, 20);
    d.Add(Element::DataText("NOME", 0, 0, 200));
    // The pattern is written with a comma for thousands and a point for decimals, while the output
    // uses the local signs: 10.25 gives "10,250".
    d.Add(Element::DataText("VALOR", 200, 0, 100, "#,##0.000"));
    d.Add(Element::DataText("EMISSAO", 300, 0, 100, "dd/mm/yy"));
    // With no pattern of its own, this element falls back to the field's DisplayFormat.
    d.Add(Element::DataText("PRECO", 400, 0, 100));
    PreviewDevice preview;
    RenderReport(r, preview);
    EXPECT_EQ(preview.PageAt(1).text,
              "Picanha maturada\n10,250\n01/12/26\n1.234,50\n"
              "Coração bovino\n0,500\n02/12/26\n0,00\n"
              "Acém\n99,000\n03/12/26\n7,10\n");
}
