// The decoding of a document's texts: a text that was encoded to UTF-8 twice (its characters are the
// Windows-1252 reading of UTF-8 bytes) is taken back once; every other text stays.
#include <cstdint>
#include <optional>

#include "xmlimport/category/Categoria.h"

namespace xmlimport::category {

namespace {

// The Windows-1252 byte of a character, nothing when the code page has none. The five bytes the code
// page leaves undefined read as the control characters of their own value, as Windows converts them.
std::optional<unsigned char> byte1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    switch (c) {
        case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D: return static_cast<unsigned char>(c);
        case 0x20AC: return 0x80;
        case 0x201A: return 0x82;
        case 0x0192: return 0x83;
        case 0x201E: return 0x84;
        case 0x2026: return 0x85;
        case 0x2020: return 0x86;
        case 0x2021: return 0x87;
        case 0x02C6: return 0x88;
        case 0x2030: return 0x89;
        case 0x0160: return 0x8A;
        case 0x2039: return 0x8B;
        case 0x0152: return 0x8C;
        case 0x017D: return 0x8E;
        case 0x2018: return 0x91;
        case 0x2019: return 0x92;
        case 0x201C: return 0x93;
        case 0x201D: return 0x94;
        case 0x2022: return 0x95;
        case 0x2013: return 0x96;
        case 0x2014: return 0x97;
        case 0x02DC: return 0x98;
        case 0x2122: return 0x99;
        case 0x0161: return 0x9A;
        case 0x203A: return 0x9B;
        case 0x0153: return 0x9C;
        case 0x017E: return 0x9E;
        case 0x0178: return 0x9F;
    }
    return std::nullopt;
}

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates, nothing
// above U+10FFFF), 0 when there is none; its character in `c`.
std::size_t sequencia(const std::string& s, std::size_t i, char32_t& c) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = b(i);
    std::size_t n;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, c = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, c = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, c = b0 & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

bool utf8Valido(const std::string& s) {
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequencia(s, i, c);
        if (!n) return false;
        i += n;
    }
    return true;
}

}  // namespace

std::string Decodifica(const std::string& texto) {
    std::string bytes;
    bytes.reserve(texto.size());
    bool alto = false;
    char32_t c;
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t n = sequencia(texto, i, c);
        if (!n) return texto;  // not UTF-8 to begin with: nothing to take back
        const std::optional<unsigned char> b = byte1252(c);
        if (!b) return texto;
        alto = alto || *b >= 0x80;
        bytes.push_back(static_cast<char>(*b));
        i += n;
    }
    if (!alto || !utf8Valido(bytes)) return texto;
    return bytes;
}

}  // namespace xmlimport::category
