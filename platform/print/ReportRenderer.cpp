/*
 * Turns a report into finished pages by walking its bands and data from top to bottom.
 * RenderReport runs one Pass, or two when the page count is shown: the first goes to a device that
 * only counts, and its total feeds the second. Within a pass, PrintBand measures a band, breaks
 * the page if needed, places its elements as page items and then draws its sub-reports. StartPage
 * and EndPage put headers and footers around the body. Group footers print after the data has
 * moved on, so their field texts come from a snapshot of the previous row.
 */
#include "platform/print/ReportRenderer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "platform/print/BarCode.h"
#include "platform/print/FontFaces.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"

namespace print {
namespace {

double LocalNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return data::EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                local.tm_sec).serial;
}

// Hidden elements count too, since a beforePrint handler can still show them during the pass.
bool UsesPageCount(const Report& report) {
    for (auto& b : report.bands)
        for (auto& e : b.elements)
            if (e.kind == ElementKind::SystemData &&
                (e.variable == SystemVariable::PageCount || e.variable == SystemVariable::PageNofM))
                return true;
    return false;
}

class CountingDevice : public PageDevice {
public:
    void AddPage(const Page&) override { ++pages; }
    int pages = 0;
};

// Field texts of one row, so that group footers and the summary show the row they close.
using RowSnapshot = std::map<std::string, std::pair<std::string, double>>;

// One walk over the report, with its own page, position and record count, so a counting pass
// leaves none of these behind for the real one. Band beforePrint handlers run in both passes and
// must lead to the same layout each time, or the page total will not match.
class Pass {
public:
    Pass(Report& report, PageDevice& device, int totalPages, double now)
        : r_(report), device_(device), totalPages_(totalPages), now_(now) {}

    int Run() {
        StartPage();
        if (auto* title = First(BandKind::Title)) PrintBand(*title);
        if (r_.data) {
            r_.data->First();
            // An unset value differs from any text, even an empty one, so the first row opens
            // every group.
            std::vector<std::optional<std::string>> groupValues(Count(BandKind::GroupHeader));
            bool any = false;
            while (!r_.data->Eof()) {
                // A change at one level also closes and reopens the levels inside it. With three
                // groups and a change in the second, changed is 1: footers 2 and 1 print, then
                // headers 1 and 2.
                size_t changed = GroupChangeLevel(groupValues);
                if (any && changed < groupValues.size()) PrintGroupFooters(changed);
                for (size_t g = changed; g < groupValues.size(); ++g) {
                    groupValues[g] = r_.data->DisplayText(Nth(BandKind::GroupHeader, g)->groupField);
                    PrintBand(*Nth(BandKind::GroupHeader, g));
                }
                for (auto& b : r_.bands)
                    if (b.kind == BandKind::Detail) PrintBand(b);
                // Counted after the detail bands, so a RecordCount printed in them leaves out the
                // current row, while the group footers and the summary include it.
                ++records_;
                any = true;
                // Must come before Next: once the source moves, the row the footers close can no
                // longer be read.
                Snapshot();
                r_.data->Next();
            }
            if (any) PrintGroupFooters(0);
        } else {
            for (auto& b : r_.bands)
                if (b.kind == BandKind::Detail) PrintBand(b);
        }
        for (auto& b : r_.bands)
            if (b.kind == BandKind::Summary) PrintBand(b);
        EndPage();
        return page_.number;
    }

private:
    Band* First(BandKind k) { return r_.FirstBand(k); }
    size_t Count(BandKind k) const {
        size_t n = 0;
        for (auto& b : r_.bands) n += b.kind == k;
        return n;
    }
    Band* Nth(BandKind k, size_t n) {
        for (auto& b : r_.bands)
            if (b.kind == k && n-- == 0) return &b;
        return nullptr;
    }

    size_t GroupChangeLevel(const std::vector<std::optional<std::string>>& values) {
        for (size_t g = 0; g < values.size(); ++g)
            if (!values[g] || *values[g] != r_.data->DisplayText(Nth(BandKind::GroupHeader, g)->groupField))
                return g;
        return values.size();
    }

    // Footers pair with headers by their position among the bands of their kind, not by
    // groupField.
    void PrintGroupFooters(size_t fromLevel) {
        useSnapshot_ = true;
        size_t footers = Count(BandKind::GroupFooter);
        for (size_t g = footers; g-- > fromLevel;) PrintBand(*Nth(BandKind::GroupFooter, g));
        useSnapshot_ = false;
    }

    void Snapshot() {
        snapshot_.clear();
        for (auto& b : r_.bands)
            if (b.kind == BandKind::GroupFooter || b.kind == BandKind::Summary)
                for (auto& e : b.elements)
                    if (!e.field.empty())
                        snapshot_[e.field] = {r_.data->DisplayText(e.field),
                                              r_.data->IsNull(e.field) || KindOf(e.field) == FieldKind::Text
                                                  ? 0.0 : r_.data->AsFloat(e.field)};
    }

    // The rows fields are read from: the report's, or a sub-report's while it draws.
    RecordSource* Data() const { return sub_ ? sub_ : r_.data; }
    bool HasRow() const { return Data() && (useSnapshot_ || !Data()->Eof()); }

    // Gives the source's display text unless the element has a format and the field holds a number
    // or a date; then the raw value is formatted. A null is returned before formatting, so it does
    // not show as 0.
    std::string FieldText(const Element& e) {
        if (!HasRow()) return {};
        FieldKind kind = KindOf(e.field);
        bool null;
        std::string text;
        double number;
        if (useSnapshot_) {
            auto it = snapshot_.find(e.field);
            if (it == snapshot_.end()) return {};
            text = it->second.first;
            number = it->second.second;
            null = text.empty();
        } else {
            null = Data()->IsNull(e.field);
            text = Data()->DisplayText(e.field);
            number = null || kind == FieldKind::Text || e.format.empty() ? 0 : Data()->AsFloat(e.field);
        }
        if (null || e.format.empty() || kind == FieldKind::Text) return text;
        if (kind == FieldKind::Date || kind == FieldKind::DateTime) return data::FormatDateTime(e.format, data::DateTime{number});
        return data::FormatFloat(e.format, number);
    }

    // Looks a field's kind up once and keeps it by name, as Fields builds a list on each call. An
    // unknown name is kept as Text. Data() must not be null here.
    FieldKind KindOf(const std::string& field) {
        if (auto it = kinds_.find(field); it != kinds_.end()) return it->second;
        FieldKind k = FieldKind::Text;
        for (auto& f : Data()->Fields())
            if (f.name == field) k = f.kind;
        kinds_[field] = k;
        return k;
    }

    std::string SystemText(const Element& e) {
        std::string value;
        switch (e.variable) {
            case SystemVariable::PageNumber: value = std::to_string(page_.number); break;
            // The total is 0 during the counting pass. This text plays no part in the band height,
            // so the page breaks are not affected.
            case SystemVariable::PageCount: value = std::to_string(totalPages_); break;
            case SystemVariable::PageNofM:
                value = std::to_string(page_.number) + " de " + std::to_string(totalPages_);
                break;
            case SystemVariable::Date: value = data::FormatDateTime("dd/mm/yyyy", data::DateTime{now_}); break;
            case SystemVariable::Time: value = data::FormatDateTime("hh:nn:ss", data::DateTime{now_}); break;
            case SystemVariable::DateTime: value = data::FormatDateTime("dd/mm/yyyy hh:nn:ss", data::DateTime{now_}); break;
            case SystemVariable::RecordCount: value = std::to_string(records_); break;
        }
        return e.text + value;
    }

    std::string MemoText(const Element& e) { return e.field.empty() ? e.text : FieldText(e); }

    // The band's height once its memos have grown to hold their text.
    double BandHeight(const Band& b) {
        // A band set to 20 with a memo at top 2 that wraps to three lines of 15 returns 2 + 45 =
        // 47. Only memos stretch a band, and elements below them keep their place.
        double h = b.height;
        for (auto& e : b.elements) {
            if (!e.visible || e.kind != ElementKind::Memo) continue;
            double need = WrapText(e.font, MemoText(e), e.width).size() * LineHeight(e.font);
            h = std::max(h, e.top + std::max(e.height, need));
        }
        return h;
    }

    void Place(const Band& b, double y) { Place(b, y, r_.page.marginLeft); }
    void Place(const Band& b, double y, double x0) {
        for (auto& e : b.elements) {
            if (!e.visible) continue;
            double x = x0 + e.left, top = y + e.top;
            switch (e.kind) {
                case ElementKind::Label:
                case ElementKind::DataText:
                case ElementKind::SystemData: {
                    std::string text = e.kind == ElementKind::Label ? e.text
                                     : e.kind == ElementKind::DataText ? FieldText(e) : SystemText(e);
                    page_.items.push_back(TextItem{x, top, e.width, e.height, text, e.font, e.align, false});
                    break;
                }
                case ElementKind::Memo: {
                    std::string text = MemoText(e);
                    // The same measure as in BandHeight, so the item fits the room the band was
                    // given; change both together.
                    double need = WrapText(e.font, text, e.width).size() * LineHeight(e.font);
                    page_.items.push_back(
                        TextItem{x, top, e.width, std::max(e.height, need), text, e.font, e.align, true});
                    break;
                }
                case ElementKind::Line:
                    page_.items.push_back(LineItem{x, top, x + e.width, top + e.height, e.lineWidth});
                    break;
                case ElementKind::Box:
                    page_.items.push_back(BoxItem{x, top, e.width, e.height, e.lineWidth, e.filled, 0.85});
                    break;
                case ElementKind::Picture: {
                    std::string bytes = e.field.empty() ? e.picture : (HasRow() ? Data()->DisplayText(e.field) : "");
                    if (!bytes.empty()) page_.items.push_back(ImageItem{x, top, e.width, e.height, bytes});
                    break;
                }
                case ElementKind::Bars:
                    page_.items.push_back(BarsItem{x, top, e.height, e.bars});
                    break;
                case ElementKind::Code128: {
                    std::string data = e.field.empty() ? e.text : FieldText(e);
                    if (!data.empty())
                        page_.items.push_back(BarsItem{x, top, e.height, ScaleRuns(Code128Runs(data), e.moduleWidth)});
                    break;
                }
                case ElementKind::SubReport:
                    break;  // drawn by PrintSubReports once the band is placed

            }
        }
    }

    // Uses the set heights of the visible footers, including one that beforePrint later skips.
    // EndPage steps by the same heights, so the two must agree.
    double FooterHeight() {
        double h = 0;
        for (auto& b : r_.bands)
            if (b.kind == BandKind::PageFooter && b.visible) h += b.height;
        return h;
    }

    // The lowest point the body may reach: on portrait A4 with a footer of 30, 1123 - 38 - 30 =
    // 1055.
    double Limit() { return r_.page.height - r_.page.marginBottom - FooterHeight(); }

    void PrintBand(Band& b, bool pageFurniture = false) {
        if (!b.visible) return;
        // Runs before the band is measured, because the handler may change texts the height
        // depends on.
        if (b.beforePrint && !b.beforePrint(b)) return;
        double h = BandHeight(b);
        // Headers are exempt, as they print from within StartPage and a break there would start
        // pages without end. The test against bodyTop_ lets a band taller than the page print at
        // the top of an empty body instead of breaking again. The 1e-9 absorbs rounding, so a band
        // that just fits stays.
        if (!pageFurniture && y_ + h > Limit() + 1e-9 && y_ > bodyTop_ + 1e-9) {
            EndPage();
            ++page_.number;
            StartPage();
        }
        Place(b, y_);
        const double top = y_;
        y_ += h;
        PrintSubReports(b, top);
    }

    bool HasSubReports(const Band& b) const {
        for (auto& e : b.elements)
            if (e.visible && e.kind == ElementKind::SubReport && e.subReport) return true;
        return false;
    }

    // The band's sub-reports, each from its element's top down; y_ ends below the lowest.
    void PrintSubReports(const Band& b, double bandTop) {
        if (!HasSubReports(b) || useSnapshot_) return;
        double bottom = y_;
        for (auto& e : b.elements) {
            if (!e.visible || e.kind != ElementKind::SubReport || !e.subReport) continue;
            Report& child = *e.subReport;
            RecordSource* saved = sub_;
            // Kinds are cached by field name alone, and the child may have a field of the same
            // name but another kind, so it starts with an empty cache. The saved one returns after
            // the child is drawn.
            auto savedKinds = std::move(kinds_);
            kinds_.clear();
            // A child without data leaves this null, and its fields are then read from the
            // report's current row.
            sub_ = child.data;
            double y = bandTop + e.top;
            const double x0 = r_.page.marginLeft + e.left;
            // PrintBand's counterpart for child bands, with its own x0 and y. After a break, y and
            // bottom restart at the new page's body, as the old positions belonged to the page
            // just sent. Place skips sub-reports, so a child's own are not drawn.
            auto put = [&](Band& cb) {
                if (!cb.visible) return;
                if (cb.beforePrint && !cb.beforePrint(cb)) return;
                const double h = BandHeight(cb);
                if (y + h > Limit() + 1e-9 && y > bodyTop_ + 1e-9) {
                    EndPage();
                    ++page_.number;
                    StartPage();
                    y = y_;
                    bottom = y_;
                }
                Place(cb, y, x0);
                y += h;
            };
            for (auto& cb : child.bands)
                if (cb.kind == BandKind::Title || cb.kind == BandKind::ColumnHeader) put(cb);
            // Without data the child prints no detail bands, unlike the main report, which prints
            // them once. The loop moves the source to its end, so it must not be the one the main
            // report is walking.
            if (child.data) {
                for (child.data->First(); !child.data->Eof(); child.data->Next())
                    for (auto& cb : child.bands)
                        if (cb.kind == BandKind::Detail) put(cb);
            }
            for (auto& cb : child.bands)
                if (cb.kind == BandKind::Summary) put(cb);
            bottom = std::max(bottom, y);
            sub_ = saved;
            kinds_ = std::move(savedKinds);
        }
        y_ = bottom;
    }

    // The page number must already be raised, since headers may show it. Page headers come before
    // column headers whatever their order in the report, and bodyTop_ is set last to mark where
    // the body begins.
    void StartPage() {
        page_.items.clear();
        page_.width = r_.page.width;
        page_.height = r_.page.height;
        y_ = r_.page.marginTop;
        for (auto& b : r_.bands)
            if (b.kind == BandKind::PageHeader) PrintBand(b, true);
        for (auto& b : r_.bands)
            if (b.kind == BandKind::ColumnHeader) PrintBand(b, true);
        bodyTop_ = y_;
    }

    // Footers stack down from Limit; one skipped by beforePrint takes no room, so the next moves
    // up. StartPage clears and reuses the page, so a device that needs it after AddPage must keep
    // a copy.
    void EndPage() {
        double y = Limit();
        for (auto& b : r_.bands) {
            if (b.kind != BandKind::PageFooter || !b.visible) continue;
            if (b.beforePrint && !b.beforePrint(b)) continue;
            Place(b, y);
            y += b.height;
        }
        device_.AddPage(page_);
    }

    Report& r_;
    PageDevice& device_;
    int totalPages_;
    double now_;
    Page page_;
    double y_ = 0, bodyTop_ = 0;
    int records_ = 0;
    bool useSnapshot_ = false;
    RowSnapshot snapshot_;
    std::map<std::string, FieldKind> kinds_;
    RecordSource* sub_ = nullptr;
};

}  // namespace

// The report's beforePrint runs first and once, so it may still add bands or a page count. The
// time is read once, so both passes and every page show the same moment. Each pass starts the data
// again with First, so the source must allow a second reading.
int RenderReport(Report& report, PageDevice& device) {
    if (report.beforePrint) report.beforePrint(report);
    double now = report.now ? report.now() : LocalNow();
    int total = 0;
    if (UsesPageCount(report)) {
        CountingDevice counter;
        total = Pass(report, counter, 0, now).Run();
    }
    int pages = Pass(report, device, total, now).Run();
    device.Finish();
    return pages;
}

}  // namespace print
