/*
 * Renders table rows through report bands to PDF, preview and printer devices, and checks page
 * breaks, row order, groups, totals and the recorded job. RenderReport takes the device as an
 * argument, so the listing built here serves for both PDF and printer, and the checks read the
 * text that comes out. The report points to its data source, which therefore has to outlive the
 * rendering.
 */
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PreviewDevice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/TableSource.h"

using namespace print;

namespace {

TableSource Rows(int n) {
    TableSource t({{"CODIGO", "Código", FieldKind::Integer}, {"NOME", "Nome", FieldKind::Text},
                   {"VALOR", "Valor", FieldKind::Float}});
    for (int i = 1; i <= n; ++i)
        t.AddRow({Cell{static_cast<long long>(i)}, Cell{"Linha " + std::to_string(i)}, Cell{i * 1000.5}});
    return t;
}

// A listing whose page holds exactly 40 detail rows: 1123 high, margins 38, header 47, footer 40.
Report Listing(RecordSource& data) {
    // 1123 - 2 * 38 - 47 - 40 leaves 960, and 960 / 24 gives the 40 rows. Changing one of these
    // heights moves the page break that the tests expect.
    Report r;
    r.page = PageSetup::A4();
    r.data = &data;
    // A fixed clock keeps the printed date the same from run to run.
    r.now = [] { return 46000.5; };
    Band& header = r.AddBand(BandKind::PageHeader, 47, "QRBand2");
    header.Add(Element::Label("Relação de Teste", 0, 0, 400).Named("QRLabel1"));
    Band& detail = r.AddBand(BandKind::Detail, 24, "DetailBand1");
    detail.Add(Element::DataText("CODIGO", 0, 0, 60));
    detail.Add(Element::DataText("NOME", 80, 0, 200));
    detail.Add(Element::DataText("VALOR", 300, 0, 120, "###,###,##0.00").Aligned(Align::Right));
    Band& footer = r.AddBand(BandKind::PageFooter, 40, "QRBand4");
    footer.Add(Element::Label("Emissão:", 300, 0, 60).Named("QRLabel5"));
    footer.Add(Element::System(SystemVariable::Date, "", 360, 0, 150).Named("QRSysData1"));
    footer.Add(Element::System(SystemVariable::PageNumber, "Pag.: ", 600, 0, 100).Named("QRSysData2"));
    return r;
}

}  // namespace

TEST(PrintReport, SixtyRowsOnFortyRowPagesGiveTwoPagesInOrder) {
    auto dir = printtest::ScratchDir("sixty");
    TableSource data = Rows(60);
    Report r = Listing(data);
    PdfDevice pdf((dir / "listing.pdf").string());
    EXPECT_EQ(RenderReport(r, pdf), 2);

    EXPECT_EQ(printtest::PdfPages(dir / "listing.pdf"), 2);
    std::string text = printtest::PdfText(dir / "listing.pdf");
    // pdftotext ends a page with a form feed, so the first one divides page 1 from page 2.
    auto page2 = text.find('\f');
    ASSERT_NE(page2, std::string::npos);
    EXPECT_NE(text.find("Pag.: 1"), std::string::npos);
    EXPECT_LT(text.find("Pag.: 1"), page2);
    EXPECT_GT(text.find("Pag.: 2"), page2);
    EXPECT_LT(text.find("Linha 40 "), page2);
    EXPECT_GT(text.find("Linha 41 "), page2);
    size_t last = 0;
    for (int i = 1; i <= 60; ++i) {
        // The space after the number keeps "Linha 4" from matching "Linha 40".
        auto at = text.find("Linha " + std::to_string(i) + " ");
        ASSERT_NE(at, std::string::npos) << i;
        EXPECT_GT(at, last) << "row " << i << " out of order";
        last = at;
    }
    // The last row's value is 60 * 1000.5 = 60030, shown with a dot for thousands and a comma for
    // decimals.
    EXPECT_NE(text.find("60.030,00"), std::string::npos);
    EXPECT_NE(text.find("Emissão:"), std::string::npos);
}

TEST(PrintReport, PageCountGroupsMemoAndSummary) {
    TableSource data({{"GRUPO", "Grupo", FieldKind::Text}, {"OBS", "Obs", FieldKind::Text}});
    data.AddRow({Cell{"A"}, Cell{"curto"}});
    // Two spaces split the 400 characters into runs of 100, 99 and 199, a long text for a memo 300
    // wide.
    data.AddRow({Cell{"A"}, Cell{std::string(400, 'x').replace(100, 1, " ").replace(200, 1, " ")}});
    data.AddRow({Cell{"B"}, Cell{"fim"}});
    Report r;
    r.data = &data;
    Band& gh = r.AddBand(BandKind::GroupHeader, 20);
    gh.groupField = "GRUPO";
    gh.Add(Element::DataText("GRUPO", 0, 0, 100));
    Band& d = r.AddBand(BandKind::Detail, 18);
    d.Add(Element::Memo("OBS", 0, 0, 300));
    Band& gf = r.AddBand(BandKind::GroupFooter, 20);
    gf.Add(Element::Label("fim do grupo", 0, 0, 100));
    // Group A ends because a row of B follows, yet its footer must show the group just closed: the
    // expected text has A after the first "fim do grupo" and B after the second.
    gf.Add(Element::DataText("GRUPO", 120, 0, 100));
    Band& s = r.AddBand(BandKind::Summary, 20);
    s.Add(Element::System(SystemVariable::RecordCount, "Total: ", 0, 0, 200));
    Band& f = r.AddBand(BandKind::PageFooter, 20);
    // The total in "1 de 1" is known once the whole report is laid out, so this text cannot be
    // settled while the page is being filled.
    f.Add(Element::System(SystemVariable::PageNofM, "Página ", 0, 0, 200));

    PreviewDevice preview;
    ASSERT_EQ(RenderReport(r, preview), 1);
    std::string text = preview.PageAt(1).text;
    EXPECT_NE(text.find("A\ncurto\n"), std::string::npos) << text;
    EXPECT_NE(text.find("fim do grupo\nA\nB\nfim\nfim do grupo\nB\nTotal: 3\nPágina 1 de 1\n"), std::string::npos)
        << text;
    // A PNG file starts with one non-text byte, then the letters "PNG".
    EXPECT_EQ(preview.PageAt(1).png.substr(1, 3), "PNG");
}

TEST(PrintReport, PrinterDeviceRecordsTheJob) {
    PrintJobLog log;
    // 45 rows make one page of 40 and one of 5. The job is expected to report 2 pages although 2
    // copies are asked for, so copies do not multiply the count.
    TableSource data = Rows(45);
    Report r = Listing(data);
    PrinterSettings ajustes;
    ajustes.printer = "EPSON LX-300";
    ajustes.copies = 2;
    ajustes.title = "Listagem";
    ajustes.paperForm = "Custom";
    PrinterDevice printer(ajustes, log);
    RenderReport(r, printer);
    auto jobs = log.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "EPSON LX-300");
    EXPECT_EQ(jobs[0].paperForm, "Custom");
    EXPECT_EQ(jobs[0].copies, 2);
    EXPECT_EQ(jobs[0].pages, 2);
    // pageTexts counts from 0, unlike PageAt, so index 1 is the second page, where row 45 falls.
    EXPECT_NE(jobs[0].pageTexts[1].find("Linha 45"), std::string::npos);
}
