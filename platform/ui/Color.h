#pragma once
// Colours as the original's 0x00BBGGRR values, with the named system colours the forms use. System
// colours keep their own codes (high byte set) so a test can tell clWindow from white.
#include <cstdint>
#include <optional>
#include <string>

namespace ui {

using Color = std::uint32_t;

constexpr Color RGB(int r, int g, int b) { return Color(r & 255) | Color(g & 255) << 8 | Color(b & 255) << 16; }

constexpr Color clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
constexpr Color clScrollBar = 0xFF000000, clBackground = 0xFF000001, clActiveCaption = 0xFF000002,
                clMenu = 0xFF000004, clWindow = 0xFF000005, clWindowFrame = 0xFF000006,
                clMenuText = 0xFF000007, clWindowText = 0xFF000008, clCaptionText = 0xFF000009,
                clInactiveBorder = 0xFF00000B, clHighlight = 0xFF00000D, clHighlightText = 0xFF00000E, clBtnFace = 0xFF00000F,
                clBtnShadow = 0xFF000010, clGrayText = 0xFF000011, clBtnText = 0xFF000012,
                clInfoText = 0xFF000017, clInfoBk = 0xFF000018, clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// "clWindowText" -> clWindowText; also "$00BBGGRR" and decimal codes. std::nullopt for unknown names.
std::optional<Color> colorFromName(const std::string& name);
// The name when the colour has one, else "$00BBGGRR".
std::string colorToName(Color c);

struct Font {
    Color color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int size = 8;
    std::string name = "MS Sans Serif";
    bool operator==(const Font&) const = default;
};

}  // namespace ui
