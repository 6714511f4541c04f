#pragma once
// One laid-out page: what a device receives. Coordinates are layout units of 1/96 inch (screen
// pixels of the report designers), the origin at the top-left corner of the paper.
#include <string>
#include <variant>
#include <vector>

namespace print {

constexpr double kUnitsPerInch = 96.0;
constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;

enum class Align { Left, Center, Right };

struct Font {
    std::string family = "Arial";  // Arial/Helvetica -> Sans, Courier -> Mono, Times -> Serif
    double size = 10;               // points
    bool bold = false, italic = false, underline = false;
};

struct TextItem {
    double x = 0, y = 0, width = 0, height = 0;
    std::string text;
    Font font;
    Align align = Align::Left;
    bool wrap = false;  // memo: broken into lines at the width, lines also break at '\n'
};

struct LineItem { double x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 1; };

struct BoxItem {
    double x = 0, y = 0, width = 0, height = 0, lineWidth = 1;
    bool filled = false;
    double gray = 0;  // fill grey level, 0 black .. 1 white
};

struct ImageItem {
    double x = 0, y = 0, width = 0, height = 0;
    std::string data;  // encoded PNG or JPEG
};

// Bars and spaces alternate, starting with a bar; widths in layout units.
struct BarsItem {
    double x = 0, y = 0, height = 0;
    std::vector<double> widths;
};

using PageItem = std::variant<TextItem, LineItem, BoxItem, ImageItem, BarsItem>;

struct Page {
    int number = 1;
    double width = 794, height = 1123;  // A4 portrait
    std::vector<PageItem> items;
};

// The page's texts top to bottom, left to right, one item per line: what a reader of the page sees.
std::string PageText(const Page& page);

}  // namespace print
