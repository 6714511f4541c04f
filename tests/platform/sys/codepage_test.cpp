/*
 * Converts text between UTF-8 and Windows-1252 both ways, including bytes and characters that have
 * no counterpart.
 */
#include <gtest/gtest.h>

#include "platform/sys/CodePage1252.h"

namespace {

TEST(SysCodePage1252, LatinTextRoundTrips) {
    const std::string texto = "AÇÚCAR é R$ 5 – “ótimo” €œŸ ~";
    const sys::Windows1252 cp = sys::EncodeWindows1252(texto);
    EXPECT_TRUE(cp.unmapped.empty());
    // The literal is split after \xDA because the hex escape would otherwise take in the C and A
    // that follow.
    EXPECT_EQ(cp.bytes, "A\xC7\xDA" "CAR \xE9 R$ 5 \x96 \x93\xF3timo\x94 \x80\x9C\x9F ~");
    EXPECT_EQ(sys::DecodeWindows1252(cp.bytes), texto);
}

TEST(SysCodePage1252, EveryByteDecodesAndEncodesBack) {
    std::string todos;
    for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
    const sys::Windows1252 cp = sys::EncodeWindows1252(sys::DecodeWindows1252(todos));
    EXPECT_TRUE(cp.unmapped.empty());
    EXPECT_EQ(cp.bytes, todos);
}

TEST(SysCodePage1252, CharactersWithoutAFormAreNamedNotDropped) {
    // The final \xFF and \xC3 are not complete UTF-8, so each gives one "?" and is listed as
    // U+FFFD.
    const sys::Windows1252 cp = sys::EncodeWindows1252("a\u0142b\u4E2D\xFF" "c\xC3");
    EXPECT_EQ(cp.bytes, "a?b??c?");
    EXPECT_EQ(cp.unmapped, (std::vector<char32_t>{0x0142, 0x4E2D, 0xFFFD, 0xFFFD}));
}

}  // namespace
