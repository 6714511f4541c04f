/*
 * Feeds whole and damaged image bytes to DecodeImage and checks size limits, colour conversion and
 * refusals, then draws pictures into a PDF and exercises the choice of a printer. The helpers
 * build images in memory, so the tests know their exact size and colour. Surfaces returned by
 * DecodeImage belong to the caller and are destroyed here. The pixel limit can come from the
 * process environment, so the test that changes it clears it again for those that follow.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <vector>

#include <jpeglib.h>

#include "PrintTestSupport.h"
#include "platform/print/ImageDecode.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PngDevice.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/TableSource.h"
#include "platform/sys/HostNames.h"

using namespace print;

namespace {

// At 96 dpi one page unit is one pixel, so this gives 40 x 20 = 800 pixels; the limits of 799 and
// 800 used below rest on that.
std::string SmallPng() {
    Page p;
    p.width = 40;
    p.height = 20;
    p.items.push_back(BoxItem{0, 0, 40, 20, 0, true, 0.2});
    return RenderPng(p, 96);
}

// A real JPEG of one colour, written by libjpeg from pixels of `input` stored as `stored`.
std::string SolidJpeg(int width, int height, J_COLOR_SPACE input, J_COLOR_SPACE stored,
                      const std::vector<unsigned char>& pixel) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Because buffer starts null, libjpeg allocates it. Pointer and size are final once
    // compression has finished, and the caller must then copy the bytes before releasing them with
    // free.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = static_cast<int>(pixel.size());
    c.in_color_space = input;
    // The defaults are derived from in_color_space, so that is set first. jpeg_set_colorspace
    // comes after, because the defaults would overwrite the stored colour space.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, stored);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// The same bytes declaring another size in their frame header, as a damaged or hostile file would.
std::string WithDeclaredSize(std::string jpeg, unsigned width, unsigned height) {
    // After the two marker bytes come two of segment length and one of precision, so height starts
    // at offset 5 and width at 7, high byte first: 40000 is 0x9C40, written as 9C and then 40. The
    // marker searched for is that of a baseline frame.
    const size_t sof = jpeg.find("\xff\xc0");
    EXPECT_NE(sof, std::string::npos);
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xff);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xff);
    return jpeg;
}

// A high-water mark, in kilobytes on Linux: it does not fall when memory is freed, so a difference
// between two readings shows growth past the earlier peak.
long PeakResidentKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Rows are stepped by the stride in bytes, since cairo may pad them, and then indexed as 32-bit
// pixels.
std::uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x];
}

// Compares red, green and blue but not alpha; the allowance of 4 levels takes up JPEG's loss and
// rounding.
void ExpectNear(std::uint32_t argb, std::uint32_t expected, const std::string& what) {
    for (int shift : {16, 8, 0}) {
        const int got = static_cast<int>((argb >> shift) & 0xff), want = static_cast<int>((expected >> shift) & 0xff);
        EXPECT_LE(std::abs(got - want), 4) << what << " channel " << shift << ": " << std::hex << argb;
    }
}

}  // namespace

TEST(PrintPicture, DeclaredSizesBeyondTheLimitsAreRefusedBeforeDecoding) {
    // 40,000 x 16 is 640,000 pixels, under the default limit of 50,000,000, so that case needs a
    // limit on the side as well. 65,500 x 65,500 at 4 bytes a pixel comes to 17,161,000,000 bytes,
    // more than 32 bits can hold.
    const std::string small = SolidJpeg(16, 16, JCS_RGB, JCS_YCbCr, {200, 30, 30});
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"40,000 wide", WithDeclaredSize(small, 40000, 16)},
        {"16,000 x 16,000", WithDeclaredSize(small, 16000, 16000)},
        {"65,500 x 65,500", WithDeclaredSize(small, 65500, 65500)},
    };
    for (const Case& c : cases) {
        const long rssBefore = PeakResidentKb();
        const auto start = std::chrono::steady_clock::now();
        try {
            cairo_surface_destroy(DecodeImage(c.bytes));
            ADD_FAILURE() << c.what << " decoded";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("grande demais"), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
        EXPECT_LT(PeakResidentKb() - rssBefore, 64 * 1024) << c.what;  // its pixels were never touched
    }
    // The limit counts pixels, for PNG as for JPEG: 16 x 16 and the 40 x 20 PNG sit on either side.
    EXPECT_THROW(DecodeImage(small, 255), ImageError);
    // The limit is inclusive: 256 pixels pass at 256 and fail at 255.
    cairo_surface_destroy(DecodeImage(small, 256));
    const std::string png = SmallPng();
    EXPECT_THROW(DecodeImage(png, 799), ImageError);
    cairo_surface_t* s = DecodeImage(png, 800);
    EXPECT_EQ(cairo_image_surface_get_width(s), 40);
    EXPECT_EQ(cairo_image_surface_get_height(s), 20);
    cairo_surface_destroy(s);
}

TEST(PrintPicture, PixelLimitIsASetting) {
    const auto dir = printtest::ScratchDir("pixel-limit");
    sys::setEnvironment("XDG_CONFIG_HOME", dir.string());  // no settings file of the machine's
    sys::setEnvironment("ZARVENTO_IMAGE_MAX_PIXELS", std::nullopt);
    EXPECT_EQ(ImagePixelLimit(), 50000000u);
    const std::string png = SmallPng();
    // The variable is changed between calls in one process, so the limit must be read afresh and
    // not kept from the first use.
    sys::setEnvironment("ZARVENTO_IMAGE_MAX_PIXELS", "799");
    EXPECT_THROW(DecodeImage(png), ImageError);
    sys::setEnvironment("ZARVENTO_IMAGE_MAX_PIXELS", "800");
    cairo_surface_destroy(DecodeImage(png));
    // A bad value is an error that names the setting, not a silent return to the default, and
    // "12x" shows that the whole text has to be a number.
    for (const char* bad : {"abc", "0", "-5", "12x"}) {
        sys::setEnvironment("ZARVENTO_IMAGE_MAX_PIXELS", bad);
        try {
            cairo_surface_destroy(DecodeImage(png));
            ADD_FAILURE() << bad;
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("image_max_pixels"), std::string::npos) << e.what();
        }
    }
    sys::setEnvironment("ZARVENTO_IMAGE_MAX_PIXELS", std::nullopt);
    sys::setEnvironment("XDG_CONFIG_HOME", std::nullopt);
}

TEST(PrintPicture, CmykJpegsAreConvertedToTheirColours) {
    // Inverted inks, as Photoshop and most writers store them beside Adobe's marker (which libjpeg
    // writes for these colour spaces): red is no cyan, full magenta and yellow, no black.
    const std::vector<unsigned char> red = {255, 0, 0, 255}, grey = {255, 255, 255, 128};
    struct Case { const char* what; J_COLOR_SPACE stored; std::vector<unsigned char> inks; std::uint32_t rgb; };
    // With inverted inks a channel is ink times black over 255: the grey gives 255 * 128 / 255 =
    // 128, or 0x80, and the red gives 255, 0, 0.
    const Case cases[] = {
        {"CMYK red", JCS_CMYK, red, 0xFF0000},
        {"YCCK red", JCS_YCCK, red, 0xFF0000},
        {"CMYK half black", JCS_CMYK, grey, 0x808080},
    };
    for (const Case& c : cases) {
        cairo_surface_t* s = DecodeImage(SolidJpeg(24, 10, JCS_CMYK, c.stored, c.inks));
        EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << c.what;
        EXPECT_EQ(cairo_image_surface_get_width(s), 24) << c.what;
        EXPECT_EQ(cairo_image_surface_get_height(s), 10) << c.what;
        // The two pixels read are opposite corners of the 24 x 10 image, so a wrong row length or
        // a missing last row would show.
        ExpectNear(PixelAt(s, 0, 0), c.rgb, c.what);
        ExpectNear(PixelAt(s, 23, 9), c.rgb, c.what);
        cairo_surface_destroy(s);
    }
    // Blue tells the channel order: with red and blue swapped it would come out red.
    cairo_surface_t* s = DecodeImage(SolidJpeg(8, 8, JCS_RGB, JCS_YCbCr, {0, 0, 255}));
    ExpectNear(PixelAt(s, 4, 4), 0x0000FF, "RGB blue");
    cairo_surface_destroy(s);
}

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
    // With -singlefile the tool adds no page number to the name, so the result is logo.jpg, as
    // loaded below.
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
    // A row of the listing starts with the page number, then the image number and the type. Two
    // are expected on page 1, the logo and the first row's PNG, since the empty cell draws none.
    const std::regex imageRow("\\n\\s+1\\s+\\d+\\s+image");
    EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), imageRow), std::sregex_iterator()), 2)
        << list;

    EXPECT_THROW(DecodeImage("GIF89a..."), ImageError);
    EXPECT_THROW(DecodeImage("\xff\xd8\xff\xe0 truncated"), ImageError);
    // The length is given because the literal holds zero bytes: 8 of signature, 4 of chunk length
    // and 4 of chunk name make 16.
    EXPECT_THROW(DecodeImage(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)), ImageError);
    Element missing;
    EXPECT_THROW(missing.LoadPicture((dir / "nada.png").string()), std::runtime_error);
}

TEST(PrintPrinter, CatalogueAndDialog) {
    PrinterCatalog catalog;
    catalog.Set({"HP LaserJet", "Microsoft Print to PDF", "PDFCreator"}, "HP LaserJet");
    // Two names contain "PDF" and the first in list order wins; no match gives an empty string.
    EXPECT_EQ(catalog.FirstContaining("PDF"), "Microsoft Print to PDF");
    EXPECT_EQ(catalog.FirstContaining("XPS"), "");
    PrinterSettings s;
    // With no printer named and no dialog set, Choose fills in the default and accepts.
    s.printer.clear();
    EXPECT_TRUE(catalog.Choose(s));
    EXPECT_EQ(s.printer, "HP LaserJet");
    // The dialog edits the caller's settings in place and its result becomes that of Choose, so
    // false stands for a cancelled choice.
    catalog.SetDialog([](PrinterSettings& chosen) {
        chosen.copies = 3;
        return chosen.printer != "Cancelar";
    });
    EXPECT_TRUE(catalog.Choose(s));
    EXPECT_EQ(s.copies, 3);
    s.printer = "Cancelar";
    EXPECT_FALSE(catalog.Choose(s));
}
