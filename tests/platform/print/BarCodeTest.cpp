/*
 * Draws bar codes through the report renderer into a PNG and has the zbarimg program read them
 * back, so the check covers the finished image and not just the computed bars. The last test calls
 * the pattern functions directly, with short and invalid input.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PrintTestSupport.h"
#include "platform/print/BarCode.h"
#include "platform/print/PngDevice.h"
#include "platform/print/ReportRenderer.h"
#include "tests/support/Interleaved25.h"

using namespace print;
using testsupport::ReferenceInterleavedPattern;

namespace {

// Renders a copy, leaving the caller's report as it was. The %d in the name becomes the page
// number, so a one-page report is found in page-1.png. The decoder ends its output with a line
// break, which the tests append to the expected code.
std::string DecodePng(const std::filesystem::path& dir, const Report& report) {
    Report r = report;
    auto device = PngDevice::ToFiles((dir / "page-%d.png").string(), 96);
    RenderReport(r, device);
    return printtest::Run("zbarimg --quiet --raw --set i25.enable=1 " + printtest::Quote(dir / "page-1.png"));
}

}  // namespace

TEST(PrintBarCode, Code128OfAccessKeyDecodes) {
    const std::string key = "35261212345678000199550010000012341000012345";
    ASSERT_EQ(key.size(), 44u);
    Report r;
    r.page = PageSetup::Custom(600, 140);
    r.page.marginLeft = r.page.marginTop = 30;
    r.AddBand(BandKind::Detail, 80).Add(Element::Code128(key, 0, 0, 2, 60));
    EXPECT_EQ(DecodePng(printtest::ScratchDir("code128"), r), key + "\n");
}

TEST(PrintBarCode, InterleavedPatternOfSlipCodeDecodes) {
    const std::string code = "34191790010104351004791020150008291070026000";
    ASSERT_EQ(code.size(), 44u);
    std::string pattern = ReferenceInterleavedPattern(code);
    // Four elements to start, five for each of the 44 digits and three to stop: 227.
    ASSERT_EQ(pattern.size(), 4 + 44 * 5 + 3u);
    Report r;
    r.page = PageSetup::Custom(900, 140);
    r.page.marginLeft = 40;  // quiet zone: well over ten narrow bars on either side
    r.page.marginTop = 30;
    r.AddBand(BandKind::Detail, 80).Add(Element::Bars(BarsFromNarrowWide(pattern, 2, 6), 0, 0, 60));
    EXPECT_EQ(DecodePng(printtest::ScratchDir("i25"), r), code + "\n");
}

TEST(PrintBarCode, PatternLettersAndBadInput) {
    // Letters count in either case, 0 and 1 stand for narrow and wide, and the blank adds no bar.
    EXPECT_EQ(BarsFromNarrowWide("nW 01", 1, 3), (std::vector<double>{1, 3, 1, 3}));
    EXPECT_THROW(BarsFromNarrowWide("nx", 1, 3), std::invalid_argument);
    EXPECT_THROW(Code128Runs(std::string("\xff\xfe", 2) + std::string(200, 'A')), std::invalid_argument);
}
