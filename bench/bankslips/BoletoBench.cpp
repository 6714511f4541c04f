// A slip's bar code end to end (registry look-up, bank instance, check digits, free field), its bar
// pattern and its picture, each beside the raw library doing the nearest job on the same digits:
// libzint encoding the Interleaved 2 of 5 symbol, and cairo drawing the same bars straight onto an
// image surface and writing it as PNG.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <zint.h>

#include <string>

#include "bankslips/engine/CodigoBarras.h"
#include "bankslips/engine/Modelo.h"
#include "bankslips/engine/RegistroBancos.h"
#include "shell/Rotinas.h"

using namespace bankslips;

namespace {

// 44 digits, shared by the pattern, picture and raw benchmarks so that they work on the same
// symbol. The count must stay even, because Interleaved 2 of 5 encodes digits in pairs.
const std::string kCodigo = "34198971200000100001091234567800057123457000";

void preenche341(TgbTitulo& t) {
    t.Cedente.ContaBancaria.Banco.SetCodigo("341");
    t.Cedente.ContaBancaria.CodigoAgencia = "57";
    t.Cedente.ContaBancaria.NumeroConta = "12345";
    t.Carteira = "109";
    t.NossoNumero = "12345678";
    t.DataVencimento = shell::CodificaDataHora(2024, 5, 10);
    t.ValorDocumento = Currency::DeDouble(100);
}

void BM_TituloCodigoBarraELinha(benchmark::State& state) {
    // Registration and filling stay outside the loop: the timed part is building the bar code from
    // the title and deriving its typeable line.
    RegistraBancos();
    TgbTitulo t;
    preenche341(t);
    for (auto _ : state) {
        auto barras = t.CodigoBarra();
        benchmark::DoNotOptimize(barras->LinhaDigitavel());
    }
}
BENCHMARK(BM_TituloCodigoBarraELinha);

void BM_PadraoBarras(benchmark::State& state) {
    TgbCobCodBar barras;
    barras.Codigo = kCodigo;
    for (auto _ : state) benchmark::DoNotOptimize(barras.GerarPadraoBarras());
}
BENCHMARK(BM_PadraoBarras);

void BM_RawZintInterleaved(benchmark::State& state) {
    for (auto _ : state) {
        // A new symbol for each pass, since it holds the result of its encoding; creating and
        // deleting it is therefore part of the time.
        zint_symbol* s = ZBarcode_Create();
        s->symbology = BARCODE_C25INTER;
        ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(kCodigo.data()), int(kCodigo.size()));
        benchmark::DoNotOptimize(s->width);
        ZBarcode_Delete(s);
    }
}
BENCHMARK(BM_RawZintInterleaved);

void BM_Imagem(benchmark::State& state) {
    TgbCobCodBar barras;
    barras.Codigo = kCodigo;
    for (auto _ : state) benchmark::DoNotOptimize(barras.Imagem());
}
BENCHMARK(BM_Imagem);

// Cairo hands over the PNG in pieces, so each one is appended; a status other than success would
// stop the writing.
cairo_status_t acrescenta(void* destino, const unsigned char* dados, unsigned int tamanho) {
    static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), tamanho);
    return CAIRO_STATUS_SUCCESS;
}

void BM_RawCairoPng(benchmark::State& state) {
    TgbCobCodBar barras;
    barras.Codigo = kCodigo;
    // Worked out once before the loop, so that only drawing and PNG writing are timed.
    const std::string padrao = barras.GerarPadraoBarras();
    for (auto _ : state) {
        // The width follows from the bars: a digit has two wide and three narrow elements, 2 x 3 +
        // 3 x 1 = 9 pixels, so 44 digits take 396; the start adds 4 and the stop 3 + 1 + 1, giving
        // 405.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 405, 50);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        int x = 0;
        bool barra = true;
        // Elements alternate between bar and space, starting with a bar, and both advance x. "100"
        // gives a bar 3 wide at 0, a space at 3 and a bar 1 wide at 4.
        for (char e : padrao) {
            const int largura = e == '1' ? 3 : 1;
            if (barra) cairo_rectangle(cr, x, 0, largura, 50);
            x += largura;
            barra = !barra;
        }
        // One fill paints all the rectangles gathered in the path.
        cairo_fill(cr);
        cairo_destroy(cr);
        std::string png;
        cairo_surface_write_to_png_stream(s, acrescenta, &png);
        cairo_surface_destroy(s);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_RawCairoPng);

}  // namespace

BENCHMARK_MAIN();
