/*
 * Builds the parts of a report layout and looks them up by name or kind. The factory functions
 * each fill an Element through Make and leave the remaining fields at their defaults, to be
 * adjusted with the chained setters. A report holds its bands, and a band its elements, in the
 * order they were added, and searches follow that order. Nothing is measured or drawn here.
 */
#include "platform/print/Report.h"

#include <algorithm>
#include <utility>

#include "platform/print/ImageDecode.h"

namespace print {

PageSetup PageSetup::A4(Orientation o) {
    PageSetup p;
    p.SetOrientation(o);
    return p;
}

// A square sheet counts as portrait. The orientation matters for a later SetOrientation:
// Custom(300, 200) is landscape, so asking for portrait turns it to 200 by 300.
PageSetup PageSetup::Custom(double width, double height) {
    PageSetup p;
    p.width = width;
    p.height = height;
    p.orientation = width > height ? Orientation::Landscape : Orientation::Portrait;
    return p;
}

// Asking for the current orientation changes nothing, so repeated calls do not swap twice. The
// margins stay on their sides and do not turn with the paper.
void PageSetup::SetOrientation(Orientation o) {
    if (o == orientation) return;
    std::swap(width, height);
    orientation = o;
}

void Element::LoadPicture(const std::string& path) { picture = ReadFileBytes(path); }

namespace {
Element Make(ElementKind kind, double left, double top, double width, double height) {
    Element e;
    e.kind = kind;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    return e;
}
}  // namespace

Element Element::Label(std::string text, double left, double top, double width, double height) {
    Element e = Make(ElementKind::Label, left, top, width, height);
    e.text = std::move(text);
    return e;
}

Element Element::DataText(std::string field, double left, double top, double width, std::string format) {
    Element e = Make(ElementKind::DataText, left, top, width, 17);
    e.field = std::move(field);
    e.format = std::move(format);
    return e;
}

Element Element::Memo(std::string field, double left, double top, double width, double height) {
    Element e = Make(ElementKind::Memo, left, top, width, height);
    e.field = std::move(field);
    return e;
}

Element Element::System(SystemVariable v, std::string prefix, double left, double top, double width) {
    Element e = Make(ElementKind::SystemData, left, top, width, 17);
    e.variable = v;
    e.text = std::move(prefix);
    return e;
}

// Width and height are the offsets from the start to the end point, so a height of 0 gives a
// horizontal line.
Element Element::Line(double left, double top, double width, double height, double lineWidth) {
    Element e = Make(ElementKind::Line, left, top, width, height);
    e.lineWidth = lineWidth;
    return e;
}

Element Element::Box(double left, double top, double width, double height, double lineWidth) {
    Element e = Make(ElementKind::Box, left, top, width, height);
    e.lineWidth = lineWidth;
    return e;
}

Element Element::Picture(std::string bytes, double left, double top, double width, double height) {
    Element e = Make(ElementKind::Picture, left, top, width, height);
    e.picture = std::move(bytes);
    return e;
}

Element Element::Bars(std::vector<double> widths, double left, double top, double height) {
    Element e = Make(ElementKind::Bars, left, top, 0, height);
    // Summed before the vector is moved away: widths 2, 1 and 3 give an element 6 wide.
    for (double w : widths) e.width += w;
    e.bars = std::move(widths);
    return e;
}

// The width stays 0, because the runs are worked out from text and moduleWidth only when the
// element is drawn.
Element Element::Code128(std::string data, double left, double top, double moduleWidth, double height) {
    Element e = Make(ElementKind::Code128, left, top, 0, height);
    e.text = std::move(data);
    e.moduleWidth = moduleWidth;
    return e;
}

Element Element::SubReport(std::shared_ptr<Report> child, double left, double top, double width) {
    Element e = Make(ElementKind::SubReport, left, top, width, 0);
    e.subReport = std::move(child);
    return e;
}

Element& Band::Add(Element e) {
    elements.push_back(std::move(e));
    return elements.back();
}

Element* Band::Find(const std::string& elementName) {
    for (auto& e : elements)
        if (e.name == elementName) return &e;
    return nullptr;
}

// Removes the first match only. Erasing from a deque can invalidate references to the other
// elements, so those kept from Add or Find must be fetched again.
bool Band::Remove(const std::string& elementName) {
    auto it = std::find_if(elements.begin(), elements.end(), [&](auto& e) { return e.name == elementName; });
    if (it == elements.end()) return false;
    elements.erase(it);
    return true;
}

Band& Report::AddBand(BandKind kind, double height, std::string bandName) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.name = std::move(bandName);
    bands.push_back(std::move(b));
    return bands.back();
}

Band* Report::FindBand(const std::string& bandName) {
    for (auto& b : bands)
        if (b.name == bandName) return &b;
    return nullptr;
}

Band* Report::FirstBand(BandKind kind) {
    for (auto& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

// Returns the first match in band order; elements inside sub-reports are not searched. An empty
// name matches the first unnamed element.
Element* Report::Find(const std::string& elementName) {
    for (auto& b : bands)
        if (auto e = b.Find(elementName)) return e;
    return nullptr;
}

}  // namespace print
