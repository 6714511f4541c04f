#pragma once
// Run-time listings built column by column from a grid: each column adds a bold title to the
// column-header band and a data text to the detail band, placed after the previous column. A
// column that does not fit a portrait page turns the page to landscape (moving the footer fields
// that sit at the right edge by the extra width); one that still does not fit is left out.
#include <string>
#include <vector>

#include "platform/print/Report.h"

namespace print {

struct ListingColumn {
    std::string caption;
    std::string field;
    double width = 100;
    Align titleAlign = Align::Left;
    Align dataAlign = Align::Left;
    std::string format;
};

struct ListingLayout {
    bool turnedLandscape = false;
    std::vector<std::string> dropped;  // fields of the columns left out
};

constexpr double kLandscapeFooterShift = 328;

ListingLayout AddListingColumns(Report& report, Band& columnHeader, Band& detail,
                                const std::vector<ListingColumn>& columns,
                                const std::vector<std::string>& movedOnLandscape,
                                double shift = kLandscapeFooterShift);

}  // namespace print
