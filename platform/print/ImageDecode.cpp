#include "platform/print/ImageDecode.h"

#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <jpeglib.h>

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

struct JpegError { jpeg_error_mgr mgr; std::jmp_buf jump; };

cairo_surface_t* DecodeJpeg(const std::string& data) {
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
        throw std::runtime_error("Imagem JPEG inválida");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, info.output_width, info.output_height);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // The row buffer belongs to libjpeg, so that an error jumping out of it leaks nothing.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                 info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        unsigned y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        auto* dst = reinterpret_cast<uint32_t*>(pixels + y * stride);
        for (unsigned x = 0; x < info.output_width; ++x) {
            const unsigned char* p = rows[0] + x * 3;
            dst[x] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(surface);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

}  // namespace

cairo_surface_t* DecodeImage(const std::string& data) {
    if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG", 4) == 0) {
        PngReader reader{&data, 0};
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            throw std::runtime_error("Imagem PNG inválida");
        }
        return s;
    }
    if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xD8)
        return DecodeJpeg(data);
    throw std::runtime_error("Formato de imagem não suportado");
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Arquivo não encontrado: " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace print
