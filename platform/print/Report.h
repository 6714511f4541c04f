#pragma once
// A band report: page setup, bands top to bottom, elements placed inside their band. Units are
// 1/96 inch, as in the report designers the layouts were drawn in.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/Page.h"
#include "platform/print/RecordSource.h"

namespace print {

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    double width = 794, height = 1123;  // A4 portrait
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 38, marginTop = 38, marginRight = 38, marginBottom = 38;

    static PageSetup A4(Orientation o = Orientation::Portrait);
    static PageSetup Custom(double width, double height);  // slips and forms
    // Turns the paper, keeping its size: width and height swap when the orientation changes.
    void SetOrientation(Orientation o);
    double PrintableWidth() const { return width - marginLeft - marginRight; }
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

enum class ElementKind { Label, DataText, Memo, SystemData, Line, Box, Picture, Bars, Code128, SubReport };

enum class SystemVariable { PageNumber, PageCount, PageNofM, Date, Time, DateTime, RecordCount };

struct Report;

struct Element {
    std::string name;
    ElementKind kind = ElementKind::Label;
    double left = 0, top = 0, width = 100, height = 17;
    std::string text;    // label caption, memo text, system data prefix, bar code data
    std::string field;   // data text, memo, picture or bar code bound to a field
    std::string format;  // display format of a bound number or date (data::FormatFloat, data::FormatDateTime)
    Font font;
    Align align = Align::Left;
    bool visible = true;
    SystemVariable variable = SystemVariable::PageNumber;
    std::string picture;               // PNG or JPEG bytes (LoadPicture reads a file into it)
    std::vector<double> bars;          // Bars: widths of bars and spaces, starting with a bar
    double lineWidth = 1;
    bool filled = false;               // Box
    double moduleWidth = 1;            // Code128: width of one module
    // SubReport: a child report drawn inside the band each time the band prints, from the element's
    // top down: its title and column headers once, its detail bands once per row of its data, then
    // its summary; the band grows to hold it, and the rows go on on the next page when it is full.
    // The band's beforePrint is where the child's data is reopened for the master's current row.
    // Only the child's bands and data are used (not its page setup or page bands).
    std::shared_ptr<Report> subReport;

    double Right() const { return left + width; }
    void LoadPicture(const std::string& path);

    static Element Label(std::string text, double left, double top, double width, double height = 17);
    static Element DataText(std::string field, double left, double top, double width, std::string format = {});
    static Element Memo(std::string field, double left, double top, double width, double height = 17);
    static Element System(SystemVariable v, std::string prefix, double left, double top, double width);
    static Element Line(double left, double top, double width, double height, double lineWidth = 1);
    static Element Box(double left, double top, double width, double height, double lineWidth = 1);
    static Element Picture(std::string bytes, double left, double top, double width, double height);
    static Element Bars(std::vector<double> widths, double left, double top, double height);
    static Element Code128(std::string data, double left, double top, double moduleWidth, double height);
    static Element SubReport(std::shared_ptr<Report> child, double left, double top, double width);

    Element& Named(std::string n) { name = std::move(n); return *this; }
    Element& Aligned(Align a) { align = a; return *this; }
    Element& WithFont(Font f) { font = std::move(f); return *this; }
    Element& Bold() { font.bold = true; return *this; }
    Element& BoundTo(std::string f) { field = std::move(f); return *this; }
};

struct Band {
    std::string name;
    BandKind kind = BandKind::Detail;
    double height = 20;
    std::deque<Element> elements;  // a deque: references from Add stay valid
    std::string groupField;  // group header/footer: a new group starts when its text changes
    bool visible = true;
    std::function<bool(Band&)> beforePrint;  // false skips the band this time

    Element& Add(Element e);
    Element* Find(const std::string& elementName);
    bool Remove(const std::string& elementName);
};

struct Report {
    std::string name;
    std::string title;  // job title on the printer
    PageSetup page;
    std::deque<Band> bands;  // a deque: references from AddBand stay valid
    RecordSource* data = nullptr;  // detail bands print once per record; once when there is none
    std::function<void(Report&)> beforePrint;
    std::function<double()> now;  // the print date and time (day serial); the local clock when empty

    Band& AddBand(BandKind kind, double height, std::string name = {});
    Band* FindBand(const std::string& bandName);
    Band* FirstBand(BandKind kind);
    Element* Find(const std::string& elementName);  // across all bands
};

// What holds reports (a screen, a report component) names them, so that a look over it sees their
// bands, sub-reports and pictures and the events attached to them.
class HoldsReports {
public:
    virtual ~HoldsReports() = default;
    virtual std::vector<const Report*> Reports() const = 0;
};

}  // namespace print
