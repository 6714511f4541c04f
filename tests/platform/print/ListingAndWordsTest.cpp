/*
 * Lays out listings of different column widths and checks when the page turns landscape, which
 * columns are dropped and how far the footer shifts, then puts amounts in reais into words. The
 * parameterised test inspects the report itself after AddListingColumns has filled the header and
 * detail bands. A second test sends a landscape listing on through RenderReport to a PreviewDevice
 * and reads back the page text.
 */
#include <gtest/gtest.h>

#include "platform/print/Extenso.h"
#include "platform/print/Listing.h"
#include "platform/print/PreviewDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/TableSource.h"

using namespace print;

namespace {

struct ListingCase {
    std::vector<double> widths;
    Orientation expected;
    // Holds field names, not captions: column 3 has the caption "Coluna 3" and the field "C3", and
    // the layout reports "C3".
    std::vector<std::string> dropped;
    double footerLeft;
};

class PrintListing : public ::testing::TestWithParam<ListingCase> {};

}  // namespace

TEST_P(PrintListing, WideListingsTurnLandscapeAndDropWhatStillDoesNotFit) {
    const ListingCase& c = GetParam();
    Report r;
    r.page = PageSetup::A4();
    Band& header = r.AddBand(BandKind::ColumnHeader, 20, "ColumnHeaderBand1");
    Band& detail = r.AddBand(BandKind::Detail, 20, "DetailBand1");
    // The header and detail references are still used after this call, so a band reference has to
    // stay valid while further bands are added.
    Band& footer = r.AddBand(BandKind::PageFooter, 20, "QRBand4");
    footer.Add(Element::Label("Emissão:", 500, 0, 60).Named("QRLabel5"));
    footer.Add(Element::Label("KORVA", 0, 0, 200).Named("QRLabel4"));
    std::vector<ListingColumn> cols;
    for (size_t i = 0; i < c.widths.size(); ++i) {
        ListingColumn col;
        col.caption = "Coluna " + std::to_string(i);
        col.field = "C" + std::to_string(i);
        col.width = c.widths[i];
        cols.push_back(col);
    }
    ListingLayout layout = AddListingColumns(r, header, detail, cols, {"QRLabel5"});

    EXPECT_EQ(r.page.orientation, c.expected);
    EXPECT_EQ(layout.dropped, c.dropped);
    EXPECT_EQ(r.Find("QRLabel5")->left, c.footerLeft);
    EXPECT_EQ(r.Find("QRLabel4")->left, 0);
    EXPECT_EQ(header.elements.size(), c.widths.size() - c.dropped.size());
    // The bands pair up by index, so a dropped column must be missing from both or the later left
    // edges would disagree.
    for (size_t i = 0; i < detail.elements.size(); ++i) {
        EXPECT_EQ(detail.elements[i].left, header.elements[i].left);
        EXPECT_TRUE(header.elements[i].font.bold);
        EXPECT_LE(detail.elements[i].Right(), r.page.PrintableWidth());
    }
    EXPECT_EQ(r.page.width > r.page.height, c.expected == Orientation::Landscape);
}

// Widths of 700 in total stay portrait and 900 turns the page. A lone column of 1200 is too wide
// even then, so it is dropped and both bands stay empty.
INSTANTIATE_TEST_SUITE_P(
    Widths, PrintListing,
    ::testing::Values(ListingCase{{300, 300, 100}, Orientation::Portrait, {}, 500},
                      ListingCase{{300, 300, 300}, Orientation::Landscape, {}, 828},
                      // the fourth column ends past the landscape width; the narrow fifth still fits after the third
                      ListingCase{{300, 300, 300, 300, 100}, Orientation::Landscape, {"C3"}, 828},
                      ListingCase{{1200}, Orientation::Landscape, {"C0"}, 828}));

TEST(PrintListing, LandscapeListingRendersShiftedFooter) {
    TableSource data({{"A", "A", FieldKind::Text}, {"B", "B", FieldKind::Text}, {"C", "C", FieldKind::Text}});
    data.AddRow({Cell{"a1"}, Cell{"b1"}, Cell{"c1"}});
    Report r;
    r.data = &data;
    Band& header = r.AddBand(BandKind::ColumnHeader, 20);
    Band& detail = r.AddBand(BandKind::Detail, 20);
    Band& footer = r.AddBand(BandKind::PageFooter, 20);
    footer.Add(Element::System(SystemVariable::PageNumber, "Página: ", 600, 0, 100).Named("QRSysData2"));
    std::vector<ListingColumn> cols(3);
    for (int i = 0; i < 3; ++i) {
        cols[i].caption = cols[i].field = std::string(1, char('A' + i));
        cols[i].width = 300;
    }
    AddListingColumns(r, header, detail, cols, {"QRSysData2"});
    PreviewDevice preview;
    RenderReport(r, preview);
    EXPECT_DOUBLE_EQ(preview.PageAt(1).width, 1123);
    EXPECT_EQ(preview.PageAt(1).text, "A\nB\nC\na1\nb1\nc1\nPágina: 1\n");
}

TEST(PrintWords, AmountsInReaisAndCentavos) {
    // 100 is "cem" but 101 starts with "cento". "mil" takes "e" before a round hundred (1200) but
    // not before 234. "de" appears when nothing follows the millions: 2000000.01 has it, 2500000
    // does not.
    struct { double value; const char* words; } cases[] = {
        {1.00, "um real"},
        {0.01, "um centavo"},
        {1234.56, "mil duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {2000000.01, "dois milhões de reais e um centavo"},
        {100.00, "cem reais"},
        {1200.10, "mil e duzentos reais e dez centavos"},
        {2500000.00, "dois milhões e quinhentos mil reais"},
        {101.99, "cento e um reais e noventa e nove centavos"},
        {1000000.00, "um milhão de reais"},
        {0.0, "zero reais"},
    };
    for (auto& c : cases) {
        TExtenso extenso;
        extenso.Value = c.value;
        EXPECT_EQ(extenso.Text(), c.words) << c.value;
    }
}
