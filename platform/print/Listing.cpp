/*
 * Lays out listing columns left to right, widening the page when needed. The orientation test lets
 * the turn, and the shift of the named elements, happen once at most.
 */
#include "platform/print/Listing.h"

namespace print {

ListingLayout AddListingColumns(Report& report, Band& columnHeader, Band& detail,
                                const std::vector<ListingColumn>& columns,
                                const std::vector<std::string>& movedOnLandscape, double shift) {
    ListingLayout layout;
    double next = 0;
    for (auto& c : columns) {
        double right = next + c.width;
        if (right > report.page.PrintableWidth() && report.page.orientation == Orientation::Portrait) {
            report.page.SetOrientation(Orientation::Landscape);
            layout.turnedLandscape = true;
            for (auto& name : movedOnLandscape)
                if (Element* e = report.Find(name)) e->left += shift;
        }
        // The width is read again after a possible turn. A dropped column does not advance next,
        // so a later, narrower one can still take the place.
        if (right > report.page.PrintableWidth()) {
            layout.dropped.push_back(c.field);
            continue;
        }
        columnHeader.Add(Element::Label(c.caption, next, 0, c.width).Bold().Aligned(c.titleAlign));
        detail.Add(Element::DataText(c.field, next, 0, c.width, c.format).Aligned(c.dataAlign));
        next = right;
    }
    return layout;
}

}  // namespace print
