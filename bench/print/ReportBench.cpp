// A 1,000-page listing (20,000 detail rows; 3 pages in a smoke run) to PDF and to PNG pages, against cairo drawing the same
// texts straight onto a PDF surface. Resident memory is sampled as pages go out: it should stay
// flat, since pages are streamed to the device and never kept.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/Iterations.h"
#include "platform/print/FontFaces.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PngDevice.h"
#include "platform/print/ReportRenderer.h"

using namespace print;

namespace {

// The page arithmetic of the file hangs on this: Listing divides the detail area by it and the raw
// benchmarks loop over it, so the contenders put the same rows on each page.
constexpr int kRowsPerPage = 20;
// Keep this a multiple of kRowsPerPage. The raw benchmarks take kRows / kRowsPerPage as an
// integer, 20000 / 20 = 1000 pages, and would drop a partly filled last page.
const int kRows = zv_bench::size(20000, 3 * kRowsPerPage);

// The second figure of statm is the resident set in memory pages, so it is scaled by the page
// size: 25,600 pages of 4,096 bytes give 100 MiB. If the file cannot be read the result is 0.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Rows made up on the fly, so that the data holds no memory of its own.
class GeneratedRows : public RecordSource {
public:
    std::vector<FieldInfo> Fields() const override {
        return {{"CODIGO", "Código", FieldKind::Integer}, {"NOME", "Nome", FieldKind::Text},
                {"VALOR", "Valor", FieldKind::Float}};
    }
    void First() override { i_ = 0; }
    void Next() override { ++i_; }
    bool Eof() const override { return i_ >= kRows; }
    bool IsNull(const std::string&) const override { return false; }
    // Row 4 gives 41.0 for VALOR and plain 4 for the other names. DisplayText does not apply the
    // factor, so the amount exists only here.
    double AsFloat(const std::string& f) const override { return f == "VALOR" ? i_ * 10.25 : i_; }
    std::string DisplayText(const std::string& f) const override {
        if (f == "NOME") return "Fornecedor de carne bovina número " + std::to_string(i_);
        return std::to_string(i_);
    }

private:
    int i_ = 0;
};

Report Listing(RecordSource& data) {
    Report r;
    // The report keeps just a pointer, so the source must outlive it; the callers declare their
    // rows before the report.
    r.data = &data;
    r.now = [] { return 46000.5; };
    Band& header = r.AddBand(BandKind::PageHeader, 47);
    header.Add(Element::Label("Relação de fornecedores", 0, 0, 400).Bold());
    // 1123 - 76 - 47 - 40 leaves 960 units, where 47 and 40 are the header and footer heights;
    // over 20 rows that is 48 each, the step the raw benchmarks use. The double keeps a fraction
    // should the row count not divide evenly.
    Band& detail = r.AddBand(BandKind::Detail, (1123 - 76 - 47 - 40) / double(kRowsPerPage));
    detail.Add(Element::DataText("CODIGO", 0, 0, 60));
    detail.Add(Element::DataText("NOME", 80, 0, 400));
    detail.Add(Element::DataText("VALOR", 500, 0, 120, "###,###,##0.00").Aligned(Align::Right));
    Band& footer = r.AddBand(BandKind::PageFooter, 40);
    footer.Add(Element::System(SystemVariable::PageNofM, "Pag.: ", 600, 0, 118));
    return r;
}

// Passes pages on and samples memory at the 100th and the last page.
class Sampling : public PageDevice {
public:
    explicit Sampling(PageDevice& inner) : inner_(inner) {}
    void AddPage(const Page& p) override {
        // The page goes to the device first, so the sample after it includes whatever the device
        // still holds for that page.
        inner_.AddPage(p);
        // A smoke run has 3 pages and never gets here, which leaves at100 at 0. atEnd is
        // overwritten at each page, so the last one stays, taken before Finish.
        if (p.number == 100) at100 = ResidentMiB();
        atEnd = ResidentMiB();
    }
    void Finish() override { inner_.Finish(); }
    double at100 = 0, atEnd = 0;

private:
    PageDevice& inner_;
};

std::string Scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / "zv-bench-print";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// kIsRate divides by the elapsed time: 1,000 pages in 2 s show as 500. The count is that of one
// iteration, which fits the single iteration registered below. From here on this function's name
// hides the report type, hence the auto at the callers.
void Report(benchmark::State& state, int pages, const Sampling& s) {
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["rss_MiB_page100"] = s.at100;
    state.counters["rss_MiB_last"] = s.atEnd;
}

void BM_ReportToPdf(benchmark::State& state) {
    for (auto _ : state) {
        GeneratedRows rows;
        auto r = Listing(rows);
        PdfDevice pdf(Scratch("listing.pdf"));
        Sampling s(pdf);
        int pages = RenderReport(r, s);
        Report(state, pages, s);
    }
}

void BM_ReportToPng(benchmark::State& state) {
    for (auto _ : state) {
        GeneratedRows rows;
        auto r = Listing(rows);
        size_t bytes = 0;
        // The sink only adds up sizes, so no disk writing is timed, and 96 dpi matches the raw
        // image surface.
        PngDevice png([&](int, const std::string& data) { bytes += data.size(); }, 96);
        Sampling s(png);
        int pages = RenderReport(r, s);
        benchmark::DoNotOptimize(bytes);
        Report(state, pages, s);
    }
}

// The raw library: the same texts drawn by hand on a cairo PDF surface, no layout at all.
void BM_RawCairoPdf(benchmark::State& state) {
    for (auto _ : state) {
        // The size is in points: 794 x 1123 pixels at 96 dpi, times 72/96, give 595.5 x 842.25,
        // the page of the PNG benchmark.
        cairo_surface_t* surface = cairo_pdf_surface_create(Scratch("raw.pdf").c_str(), 595.5, 842.25);
        Font font;
        for (int page = 0; page < kRows / kRowsPerPage; ++page) {
            cairo_t* cr = cairo_create(surface);
            // Each page has a new context, which starts unscaled, so the scale and the font are
            // set again. The columns at 38, 118 and 538 are those of Listing, 0, 80 and 500, moved
            // by 38.
            cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
            ApplyFont(cr, font);
            for (int row = 0; row < kRowsPerPage; ++row) {
                int i = page * kRowsPerPage + row;
                double y = 100 + row * 48;
                cairo_move_to(cr, 38, y);
                cairo_show_text(cr, std::to_string(i).c_str());
                cairo_move_to(cr, 118, y);
                cairo_show_text(cr, ("Fornecedor de carne bovina número " + std::to_string(i)).c_str());
                cairo_move_to(cr, 538, y);
                cairo_show_text(cr, std::to_string(i * 10.25).c_str());
            }
            cairo_show_page(cr);
            cairo_destroy(cr);
        }
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        state.counters["pages_per_s"] = benchmark::Counter(kRows / kRowsPerPage, benchmark::Counter::kIsRate);
    }
}

// The raw library for pictures: the same texts on a 96 dpi image surface, encoded as PNG.
void BM_RawCairoPng(benchmark::State& state) {
    for (auto _ : state) {
        Font font;
        size_t bytes = 0;
        for (int page = 0; page < kRows / kRowsPerPage; ++page) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 794, 1123);
            cairo_t* cr = cairo_create(surface);
            // A new image surface is all zeros, which is black in RGB24. It is painted white, and
            // the source must go back to black or the text would be white on white.
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            ApplyFont(cr, font);
            for (int row = 0; row < kRowsPerPage; ++row) {
                int i = page * kRowsPerPage + row;
                double y = 100 + row * 48;
                cairo_move_to(cr, 38, y);
                cairo_show_text(cr, std::to_string(i).c_str());
                cairo_move_to(cr, 118, y);
                cairo_show_text(cr, ("Fornecedor de carne bovina número " + std::to_string(i)).c_str());
                cairo_move_to(cr, 538, y);
                cairo_show_text(cr, std::to_string(i * 10.25).c_str());
            }
            cairo_destroy(cr);
            cairo_surface_write_to_png_stream(
                surface,
                [](void* c, const unsigned char*, unsigned int n) {
                    *static_cast<size_t*>(c) += n;
                    // Any other status would make cairo stop encoding, and the byte count would be
                    // short.
                    return CAIRO_STATUS_SUCCESS;
                },
                &bytes);
            cairo_surface_destroy(surface);
        }
        benchmark::DoNotOptimize(bytes);
        state.counters["pages_per_s"] = benchmark::Counter(kRows / kRowsPerPage, benchmark::Counter::kIsRate);
    }
}

}  // namespace

// Resident memory belongs to the whole process, so what an earlier benchmark leaves behind shows
// in the later ones. Compare page 100 with the last page of one run, not one benchmark with
// another.
BENCHMARK(BM_RawCairoPng)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCairoPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPng)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
