// 200 slips of one title written as PDF through the slip output (layout copy, fill, render, PDF
// device), against cairo drawing the same page (its text runs, boxes, lines and bar columns)
// straight onto a PDF surface.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>

#include "bench/Iterations.h"
#include "bankslips/engine/Modelo.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/output/Saida.h"
#include "platform/print/FontFaces.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/TempFolder.h"
#include "shell/Rotinas.h"

using namespace bankslips;

namespace {

// Both benchmarks write this many PDFs in an iteration and report that many items, so their
// items-per-second rates can be compared.
const int kSlips = zv_bench::size(200, 3);

// The folder is made and set as the temp folder once, on the first call; later calls return the
// stored path. It ends in a slash so that callers can append a file name directly.
std::string Scratch() {
    static const std::string dir = [] {
        // The process id keeps two runs at the same time out of each other's folder.
        auto p = std::filesystem::temp_directory_path() / ("zv_bench_boleto_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        sys::setTempFolder(p.string());
        return p.string() + "/";
    }();
    return dir;
}

// Runs on every entry to either benchmark, so RegistraBancos must tolerate being called again in
// one process.
void Preenche(TgbTitulo& t) {
    RegistraBancos();
    t.Cedente.ContaBancaria.Banco.SetCodigo("237");
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.Cedente.CodigoCedente = "1234567";
    t.Cedente.Nome = "Frigorífico Modelo";
    t.Carteira = "09";
    t.NossoNumero = "123";
    t.NumeroDocumento = "4567";
    t.LocalPagamento = "Pagável em qualquer banco";
    t.DataDocumento = shell::CodificaDataHora(2026, 12, 1);
    t.DataVencimento = shell::CodificaDataHora(2026, 12, 30);
    t.ValorDocumento = Currency::DeDouble(100);
    t.Sacado.Nome = "JOAO";
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Instrucoes = {"Não receber após 30 dias"};
}

void BM_GerarPDF(benchmark::State& state) {
    // Called for its effect of setting the temp folder; the path it returns is not needed here.
    Scratch();
    TgbTitulo t;
    Preenche(t);
    std::vector<std::string> mensagem;
    for (auto _ : state)
        for (int i = 0; i < kSlips; ++i) benchmark::DoNotOptimize(GerarPDF(t, "X", "A", mensagem));
    state.SetItemsProcessed(state.iterations() * kSlips);
}
BENCHMARK(BM_GerarPDF)->Unit(benchmark::kMillisecond);

// The filled page, captured once, drawn with plain cairo calls.
class Captura : public print::PageDevice {
public:
    // Copies the page, so it outlives the render; with several pages only the last one stays.
    void AddPage(const print::Page& p) override { page = p; }
    print::Page page;
};

void BM_RawCairoPdf(benchmark::State& state) {
    const std::string arquivo = Scratch() + "raw.pdf";
    TgbTitulo t;
    Preenche(t);
    Captura captura;
    // Fill and render happen once, before the timed loop, so only the cairo work is measured.
    print::RenderReport(LayoutPreenchido(t)->Relatorio, captura);
    const print::Page& page = captura.page;
    for (auto _ : state) {
        for (int i = 0; i < kSlips; ++i) {
            cairo_surface_t* surface = cairo_pdf_surface_create(arquivo.c_str(), 595.5, 842.25);
            cairo_t* cr = cairo_create(surface);
            // Item coordinates can then be passed unconverted, as cairo multiplies them into
            // points.
            cairo_scale(cr, print::kPointsPerUnit, print::kPointsPerUnit);
            cairo_set_source_rgb(cr, 0, 0, 0);
            for (const auto& item : page.items) {
                if (auto* tx = std::get_if<print::TextItem>(&item)) {
                    cairo_set_font_face(cr, print::FaceFor(tx->font));
                    // Divided because the scale above multiplies it back: the text comes out at
                    // font.size points.
                    cairo_set_font_size(cr, tx->font.size / print::kPointsPerUnit);
                    // cairo places text by its baseline, hence the shift down from the item's y.
                    cairo_move_to(cr, tx->x, tx->y + tx->font.size);
                    cairo_show_text(cr, tx->text.c_str());
                } else if (auto* ln = std::get_if<print::LineItem>(&item)) {
                    cairo_move_to(cr, ln->x1, ln->y1);
                    cairo_line_to(cr, ln->x2, ln->y2);
                    cairo_stroke(cr);
                } else if (auto* bx = std::get_if<print::BoxItem>(&item)) {
                    cairo_rectangle(cr, bx->x, bx->y, bx->width, bx->height);
                    cairo_stroke(cr);
                } else if (auto* br = std::get_if<print::BarsItem>(&item)) {
                    double x = br->x;
                    for (std::size_t k = 0; k < br->widths.size(); ++k) {
                        // Even entries are bars, odd ones gaps that only advance x. With x = 10
                        // and widths 1, 3, 2, bars start at 10 and 14.
                        if (k % 2 == 0) cairo_rectangle(cr, x, br->y, br->widths[k], br->height);
                        x += br->widths[k];
                    }
                    // One fill paints the item's bars together and clears the path for the next
                    // item.
                    cairo_fill(cr);
                }
            }
            cairo_show_page(cr);
            cairo_destroy(cr);
            // Finishing writes out the rest of the PDF, so file output counts in the time.
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSlips);
}
BENCHMARK(BM_RawCairoPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
