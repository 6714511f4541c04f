#include "platform/print/ImageDecode.h"

#include <charconv>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <jpeglib.h>

#include "platform/sys/Settings.h"

namespace print {
namespace {

struct PngReader { const std::string* data; size_t pos; };

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data->data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// What a cairo image surface can hold on either side.
constexpr std::uint64_t kMaxSide = 32767;

// Refuses a declared size before a byte of it is decoded or allocated.
void CheckSize(const char* kind, std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || width * height > maxPixels)
        throw ImageError(std::string("Imagem ") + kind + " grande demais: " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels (limite de " + std::to_string(maxPixels) + " pixels)");
}

// A new RGB24 surface, or ImageError when cairo could not make it (it hands back an error surface,
// whose data pointer is null, instead of failing).
cairo_surface_t* NewSurface(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_data(s) == nullptr) {
        cairo_surface_destroy(s);
        throw ImageError("Sem memória para a imagem de " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels");
    }
    return s;
}

std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// CMYK without a colour profile: each ink takes its share of the white, black takes it from all three.
// Files with Adobe's marker (Photoshop and most other writers) store the inks inverted.
std::uint32_t FromCmyk(const unsigned char* p, bool inverted) {
    auto white = [inverted](unsigned char ink) { return inverted ? unsigned{ink} : 255u - ink; };
    const unsigned k = white(p[3]);
    return Rgb(white(p[0]) * k / 255, white(p[1]) * k / 255, white(p[2]) * k / 255);
}

struct JpegError { jpeg_error_mgr mgr; std::jmp_buf jump; };

cairo_surface_t* DecodeJpeg(const std::string& data, std::uint64_t maxPixels) {
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    err.mgr.output_message = [](j_common_ptr) {};  // a damaged picture is drawn as far as it goes, silently
    // Set after setjmp and read after a longjmp back: it must live in memory, not in a register.
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        throw ImageError("Imagem JPEG inválida");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&info, TRUE);
    // libjpeg turns no CMYK into RGB: such files are read as their four inks and converted here.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && info.saw_Adobe_marker;
    try {
        CheckSize("JPEG", info.image_width, info.image_height, maxPixels);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    try {
        if (components != (cmyk ? 4 : 3)) throw ImageError("Imagem JPEG inválida");
        surface = NewSurface(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    // The row buffer belongs to libjpeg, so that an error jumping out of it leaks nothing.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                 info.output_width * static_cast<JDIMENSION>(components), 1);
    while (info.output_scanline < info.output_height) {
        const size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        auto* dst = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (unsigned x = 0; x < info.output_width; ++x) {
            const unsigned char* p = rows[0] + static_cast<size_t>(x) * static_cast<size_t>(components);
            dst[x] = cmyk ? FromCmyk(p, inverted) : Rgb(p[0], p[1], p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

std::uint32_t BigEndian32(const std::string& data, size_t at) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
}

}  // namespace

std::uint64_t ImagePixelLimit() {
    const std::string text = sys::Settings().get("image_max_pixels", "50000000");
    std::uint64_t v = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || v == 0)
        throw ImageError("A configuração image_max_pixels deve ser um número inteiro positivo: " + text);
    return v;
}

cairo_surface_t* DecodeImage(const std::string& data) { return DecodeImage(data, ImagePixelLimit()); }

cairo_surface_t* DecodeImage(const std::string& data, std::uint64_t maxPixels) {
    if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG", 4) == 0) {
        // The header chunk comes first: its size is known before cairo allocates anything.
        if (data.size() < 24 || data.compare(12, 4, "IHDR") != 0) throw ImageError("Imagem PNG inválida");
        CheckSize("PNG", BigEndian32(data, 16), BigEndian32(data, 20), maxPixels);
        PngReader reader{&data, 0};
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            throw ImageError("Imagem PNG inválida");
        }
        return s;
    }
    if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xD8)
        return DecodeJpeg(data, maxPixels);
    throw ImageError("Formato de imagem não suportado");
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Arquivo não encontrado: " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace print
