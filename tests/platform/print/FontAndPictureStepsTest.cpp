// The faces reports get for the families the layouts were drawn in, and the picture steps on PNG
// bytes (one bit per pixel, a stretched rectangle).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <fstream>

#include "PrintTestSupport.h"
#include "platform/print/FontFaces.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PngDevice.h"
#include "platform/print/PngPicture.h"
#include "platform/print/ReportRenderer.h"

namespace {

using namespace print;
using printtest::Quote;
using printtest::ScratchDir;

TEST(PrintFonts, ArialTimesAndCourierNewGetLiberationFacesOthersKeepDejaVu) {
    auto dir = ScratchDir("fonts");
    Report r;
    auto& b = r.AddBand(BandKind::Detail, 60);
    b.Add(Element::Label("Arial", 0, 0, 300).WithFont({"Arial", 10}));
    b.Add(Element::Label("Courier", 0, 20, 300).WithFont({"Courier New", 10}));
    b.Add(Element::Label("Tahoma", 0, 40, 300).WithFont({"Tahoma", 10}));
    PdfDevice pdf((dir / "f.pdf").string());
    RenderReport(r, pdf);
    std::string fontes = printtest::Run("pdffonts " + Quote(dir / "f.pdf"));
    EXPECT_NE(fontes.find("LiberationSans"), std::string::npos) << fontes;
    EXPECT_NE(fontes.find("LiberationMono"), std::string::npos) << fontes;
    EXPECT_NE(fontes.find("DejaVuSans"), std::string::npos) << fontes;
    EXPECT_NE(FontFileFor({"Times New Roman", 10, true}).find("LiberationSerif-Bold.ttf"), std::string::npos);
    EXPECT_NE(FontFileFor({"MS Sans Serif", 8}).find("DejaVuSans"), std::string::npos);
}

TEST(PrintFonts, TextsKeepArialsWidths) {
    // Arial's advance widths (units of 2048 to the em) of "Recibo do Pagador" add up to 17534.
    const double arial = 17534.0 / 2048.0 * 10 / kPointsPerUnit;
    EXPECT_NEAR(TextWidth({"Arial", 10}, "Recibo do Pagador"), arial, 0.5);
    EXPECT_GT(TextWidth({"Verdana", 10}, "Recibo do Pagador"), arial + 5);  // DejaVu Sans is wider
}

TEST(PrintPictures, MonochromeIsOneBitAndKeepsDarkPixelsDark) {
    Page p;
    p.width = 40;
    p.height = 20;
    p.items.push_back(BoxItem{0, 0, 20, 20, 0, true, 0});  // black left half
    p.items.push_back(BoxItem{20, 0, 20, 20, 0, true, 0.6});  // light grey right half
    std::string mono = MonochromePng(RenderPng(p, 96));
    PngInfo info = ReadPngInfo(mono);
    EXPECT_EQ(info.bitDepth, 1);
    EXPECT_EQ(info.colorType, 0);
    EXPECT_EQ(info.width, 40);
    // Read back by cairo, the left half is black and the right half white.
    auto dir = ScratchDir("mono");
    std::ofstream(dir / "m.png", std::ios::binary) << mono;
    cairo_surface_t* s = cairo_image_surface_create_from_png((dir / "m.png").c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(s);
    auto pixel = [&](int x, int y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                           y * cairo_image_surface_get_stride(s));
        return row[x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(5, 5), 0x000000u);
    EXPECT_EQ(pixel(30, 5), 0xFFFFFFu);
    cairo_surface_destroy(s);
}

TEST(PrintPictures, StretchRectTakesTheRectangleOntoTheNewSize) {
    Page p;
    p.width = 100;
    p.height = 100;
    p.items.push_back(BoxItem{50, 50, 50, 50, 0, true, 0});
    std::string png = RenderPng(p, 96);
    std::string parte = StretchRectPng(png, 50, 50, 100, 100, 10, 30);
    PngInfo info = ReadPngInfo(parte);
    EXPECT_EQ(info.width, 10);
    EXPECT_EQ(info.height, 30);
    EXPECT_THROW(StretchRectPng(png, 10, 10, 10, 20, 5, 5), std::invalid_argument);
}

}  // namespace
