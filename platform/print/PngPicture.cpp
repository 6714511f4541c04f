/*
 * Takes PNG bytes in a string and gives back either new PNG bytes or facts about the picture.
 * MonochromePng and StretchRectPng both decode with Le into a cairo surface and fill a second
 * surface from it. The stretched picture is encoded by cairo through Grava, the one-bit picture by
 * GravaUmBit, which builds the PNG chunks itself with zlib. ReadPngInfo decodes nothing and reads
 * fixed offsets of the header.
 */
#include "platform/print/PngPicture.h"

#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace print {
namespace {

struct Leitura {
    const std::string* bytes;
    std::size_t pos = 0;
};

using Superficie = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Decodes the bytes into a surface the caller owns. Cairo pulls the data through the callback in
// pieces, and pos remembers how far it has read.
Superficie Le(const std::string& png) {
    Leitura l{&png};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* l = static_cast<Leitura*>(closure);
            // A request past the end is an error, not a short read, so a truncated picture ends in
            // the exception below.
            if (l->pos + length > l->bytes->size()) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, l->bytes->data() + l->pos, length);
            l->pos += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &l);
    // On failure cairo returns an error surface, not null, so the status has to be asked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw std::runtime_error("Imagem PNG inválida");
    }
    return {s, &cairo_surface_destroy};
}

std::string Grava(cairo_surface_t* s) {
    std::string out;
    cairo_status_t status = cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("Erro ao gerar a imagem");
    return out;
}

// cairo writes an A1 surface as 8-bit grey; a 1-bit grey PNG is written here. A set bit of the
// surface is a white pixel.
std::string GravaUmBit(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* dados = cairo_image_surface_get_data(s);
    // A PNG row is one filter byte and then the pixels, eight to a byte, rounded up: a width of 10
    // gives 1 + 17 / 8 = 3 bytes.
    const std::size_t linha = 1 + (std::size_t(w) + 7) / 8;
    // Zero bytes serve twice: filter type 0 (none) at the start of each row, and black for the
    // pixels, so the loop only has to set the white ones.
    std::string cru(linha * h, '\0');
    for (int y = 0; y < h; ++y) {
        auto* palavras = reinterpret_cast<const std::uint32_t*>(dados + y * stride);
        unsigned char* saida = reinterpret_cast<unsigned char*>(&cru[linha * y + 1]);
        for (int x = 0; x < w; ++x) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // Cairo packs A1 pixels into 32-bit words in the machine's bit order, while PNG puts
            // the leftmost pixel in the highest bit of a byte. Here pixel 10 is bit 10 of word 0,
            // and goes to byte 1 of the row with the mask 0x80 >> 2 = 0x20.
            bool branco = (palavras[x >> 5] >> (x & 31)) & 1;
#else
            bool branco = (palavras[x >> 5] >> (31 - (x & 31))) & 1;
#endif
            if (branco) saida[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    // compressBound gives the worst-case size; compress2 then puts the real length into tamanho,
    // and the resize cuts the string to it.
    uLongf tamanho = compressBound(uLong(cru.size()));
    std::string comprimido(tamanho, '\0');
    if (compress2(reinterpret_cast<Bytef*>(comprimido.data()), &tamanho, reinterpret_cast<const Bytef*>(cru.data()),
                  uLong(cru.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("Erro ao gerar a imagem");
    comprimido.resize(tamanho);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // PNG integers are big-endian: 258 is appended as the bytes 0, 0, 1, 2.
    auto u32 = [](std::string& o, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) o += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Appends one chunk. The length counts the content alone, while the CRC covers the four type
    // letters and the content, which is why both are joined in corpo first.
    auto bloco = [&](const char* tipo, const std::string& conteudo) {
        u32(png, std::uint32_t(conteudo.size()));
        std::string corpo = std::string(tipo, 4) + conteudo;
        png += corpo;
        u32(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(corpo.data()), uInt(corpo.size()))));
    };
    std::string ihdr;
    u32(ihdr, std::uint32_t(w));
    u32(ihdr, std::uint32_t(h));
    // The explicit length 5 is needed because the literal holds zero bytes, at the first of which
    // a plain conversion would stop.
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter method, no interlace
    bloco("IHDR", ihdr);
    bloco("IDAT", comprimido);
    bloco("IEND", {});
    return png;
}

// Grey level 0..255 of a pixel of a 32-bit surface (alpha taken over white).
int Cinza(std::uint32_t p, bool comAlfa) {
    // The weights add up to 1000, so an opaque pixel stays within 0..255; pure red gives 255 * 299
    // / 1000 = 76. The missing alpha is added as white: a fully transparent pixel gives 0 + 255 =
    // 255, and black at alpha 128 gives 0 + 127 = 127, just under the threshold in MonochromePng.
    int a = comAlfa ? int(p >> 24) : 255;
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    int y = (r * 299 + g * 587 + b * 114) / 1000;  // premultiplied: y is already scaled by alpha
    return y + (255 - a);
}

}  // namespace

std::string MonochromePng(const std::string& png) {
    Superficie origem = Le(png);
    cairo_surface_t* o = origem.get();
    // Cairo asks for a flush before the pixels of a surface are touched directly.
    cairo_surface_flush(o);
    const int w = cairo_image_surface_get_width(o), h = cairo_image_surface_get_height(o);
    const cairo_format_t formato = cairo_image_surface_get_format(o);
    // The loop below reads one 32-bit word per pixel, which holds for these two formats.
    if (formato != CAIRO_FORMAT_ARGB32 && formato != CAIRO_FORMAT_RGB24)
        throw std::runtime_error("Formato de imagem não suportado");
    Superficie destino(cairo_image_surface_create(CAIRO_FORMAT_A1, w, h), &cairo_surface_destroy);
    cairo_surface_t* d = destino.get();
    cairo_surface_flush(d);
    const unsigned char* src = cairo_image_surface_get_data(o);
    unsigned char* dst = cairo_image_surface_get_data(d);
    const int ss = cairo_image_surface_get_stride(o), ds = cairo_image_surface_get_stride(d);
    // A1 keeps coverage, and a PNG of it reads a set bit as white: set bits are the light pixels.
    for (int y = 0; y < h; ++y) {
        auto* linha = reinterpret_cast<const std::uint32_t*>(src + y * ss);
        auto* saida = reinterpret_cast<std::uint32_t*>(dst + y * ds);
        // Clears the whole stride, padding included, so only light pixels need a bit set.
        std::memset(saida, 0, ds);
        for (int x = 0; x < w; ++x)
            if (Cinza(linha[x], formato == CAIRO_FORMAT_ARGB32) >= 128) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                saida[x >> 5] |= std::uint32_t(1) << (x & 31);
#else
                saida[x >> 5] |= std::uint32_t(1) << (31 - (x & 31));
#endif
            }
    }
    // Tells cairo that the pixels were changed behind its back, the counterpart of the flush
    // above.
    cairo_surface_mark_dirty(d);
    return GravaUmBit(d);
}

std::string StretchRectPng(const std::string& png, double x0, double y0, double x1, double y1, int width,
                           int height) {
    // Also keeps the divisions by x1 - x0 and y1 - y0 below from a zero or negative divisor.
    if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0) throw std::invalid_argument("Retângulo de imagem vazio");
    Superficie origem = Le(png);
    Superficie destino(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    cairo_t* cr = cairo_create(destino.get());
    // A new RGB24 surface is black; the white ground shows through transparent pixels and wherever
    // the rectangle reaches outside the source picture.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // From here on a unit is a source pixel. With x0 = 10, x1 = 60 and a width of 100 the factor
    // is 2; the source is moved left by 10, so its column 35 lands at (35 - 10) * 2 = 50.
    cairo_scale(cr, width / (x1 - x0), height / (y1 - y0));
    cairo_set_source_surface(cr, origem.get(), -x0, -y0);
    // Nearest keeps pixel edges hard instead of blending neighbours. The filter belongs to the
    // current source, so it has to be set after cairo_set_source_surface.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, x0 - x0, 0, x1 - x0, y1 - y0);
    cairo_fill(cr);
    cairo_destroy(cr);
    return Grava(destino.get());
}

PngInfo ReadPngInfo(const std::string& png) {
    static const char assinatura[] = "\x89PNG\r\n\x1a\n";
    // 33 bytes are the signature (8) and a whole IHDR chunk: length 4, type 4, data 13, CRC 4.
    // With them present, the reads up to offset 25 below stay inside the string.
    if (png.size() < 33 || png.compare(0, 8, assinatura, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        throw std::runtime_error("Imagem PNG inválida");
    auto u32 = [&](std::size_t i) {
        return int((unsigned char)png[i] << 24 | (unsigned char)png[i + 1] << 16 | (unsigned char)png[i + 2] << 8 |
                   (unsigned char)png[i + 3]);
    };
    // The IHDR data starts at offset 16: width, height, then one byte each of bit depth and colour
    // type.
    return {u32(16), u32(20), (unsigned char)png[24], (unsigned char)png[25]};
}

}  // namespace print
