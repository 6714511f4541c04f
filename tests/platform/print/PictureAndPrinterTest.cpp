#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "PrintTestSupport.h"
#include "platform/print/ImageDecode.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PngDevice.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/TableSource.h"

using namespace print;

namespace {

std::string SmallPng() {
    Page p;
    p.width = 40;
    p.height = 20;
    p.items.push_back(BoxItem{0, 0, 40, 20, 0, true, 0.2});
    return RenderPng(p, 96);
}

}  // namespace

TEST(PrintPicture, PicturesFromFileAndBlob) {
    auto dir = printtest::ScratchDir("pictures");
    // A JPEG made by poppler from a one-page PDF, so that the decoder reads a real third-party file.
    {
        PdfDevice pdf((dir / "logo.pdf").string());
        Page p;
        p.width = 60;
        p.height = 30;
        p.items.push_back(BoxItem{5, 5, 50, 20, 2, true, 0.5});
        pdf.AddPage(p);
        pdf.Finish();
    }
    printtest::Run("pdftoppm -jpeg -r 96 -singlefile " + printtest::Quote(dir / "logo.pdf") + " " +
                   printtest::Quote(dir / "logo"));
    TableSource data({{"FOTO", "Foto", FieldKind::Text}});
    data.AddRow({Cell{SmallPng()}});
    data.AddRow({Cell{}});  // no picture: nothing drawn, nothing fails
    Report r;
    r.data = &data;
    Band& title = r.AddBand(BandKind::Title, 40);
    Element logo = Element::Picture({}, 0, 0, 120, 60);
    logo.LoadPicture((dir / "logo.jpg").string());
    title.Add(logo);
    r.AddBand(BandKind::Detail, 30).Add(Element::Picture({}, 0, 0, 40, 20).BoundTo("FOTO"));
    PdfDevice pdf((dir / "fotos.pdf").string());
    RenderReport(r, pdf);
    std::string list = printtest::Run("pdfimages -list " + printtest::Quote(dir / "fotos.pdf"));
    const std::regex imageRow("\\n\\s+1\\s+\\d+\\s+image");
    EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), imageRow), std::sregex_iterator()), 2)
        << list;

    EXPECT_THROW(DecodeImage("GIF89a..."), std::runtime_error);
    EXPECT_THROW(DecodeImage("\xff\xd8\xff\xe0 truncated"), std::runtime_error);
    Element missing;
    EXPECT_THROW(missing.LoadPicture((dir / "nada.png").string()), std::runtime_error);
}

TEST(PrintPrinter, CatalogueAndDialog) {
    PrinterCatalog catalog;
    catalog.Set({"HP LaserJet", "Microsoft Print to PDF", "PDFCreator"}, "HP LaserJet");
    EXPECT_EQ(catalog.FirstContaining("PDF"), "Microsoft Print to PDF");
    EXPECT_EQ(catalog.FirstContaining("XPS"), "");
    PrinterSettings s;
    s.printer.clear();
    EXPECT_TRUE(catalog.Choose(s));
    EXPECT_EQ(s.printer, "HP LaserJet");
    catalog.SetDialog([](PrinterSettings& chosen) {
        chosen.copies = 3;
        return chosen.printer != "Cancelar";
    });
    EXPECT_TRUE(catalog.Choose(s));
    EXPECT_EQ(s.copies, 3);
    s.printer = "Cancelar";
    EXPECT_FALSE(catalog.Choose(s));
}
