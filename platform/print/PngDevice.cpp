/*
 * Draws a page onto an in-memory cairo surface and encodes it as PNG bytes in a string. RenderPng
 * does that work; AddPage calls it at the device's resolution and passes the bytes with the page
 * number to the sink. ToFiles builds a device whose sink writes the bytes to a path made from the
 * pattern.
 */
#include "platform/print/PngDevice.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/print/CairoPainter.h"

namespace print {

std::string RenderPng(const Page& page, double dpi) {
    double scale = dpi / kUnitsPerInch;
    // Rounded up so that a fractional last column or row still gets a pixel: a scaled width of
    // 793.7 gives 794.
    int w = static_cast<int>(std::ceil(page.width * scale)), h = static_cast<int>(std::ceil(page.height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    std::string out;
    try {
        PaintPage(cr, page);
    } catch (...) {
        // The cairo handles have no destructors, so both are released before the exception goes
        // on.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("Erro ao gerar a imagem da página");
    return out;
}

PngDevice::PngDevice(Sink sink, double dpi) : sink_(std::move(sink)), dpi_(dpi) {}

PngDevice PngDevice::ToFiles(const std::string& pattern, double dpi) {
    return PngDevice(
        [pattern](int n, const std::string& png) {
            std::string path = pattern;
            // The first "%d" alone is replaced; a pattern without one gives the same path for each
            // page, and a later page then replaces the earlier one.
            if (auto at = path.find("%d"); at != std::string::npos) path.replace(at, 2, std::to_string(n));
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(png.data(), static_cast<std::streamsize>(png.size()));
            if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + path);
        },
        dpi);
}

void PngDevice::AddPage(const Page& page) {
    sink_(page.number, RenderPng(page, dpi_));
    // Reached only when the sink returned, so a page whose rendering or writing threw is not
    // counted.
    ++pages_;
}

}  // namespace print
