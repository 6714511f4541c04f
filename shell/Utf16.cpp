/*
 * Converts between UTF-8 and UTF-16, counts UTF-16 units and makes upper case. Decoding goes
 * through decodifica, which never fails: a byte that starts no valid sequence stands for the code
 * point of the same value, as in Latin-1. Both upper-case routines convert to UTF-16, change the
 * letters and convert back, so invalid bytes come out as proper UTF-8. The simpler one covers
 * ASCII and Latin-1 and is the fallback of the other.
 */
#include "shell/Utf16.h"

#include <locale.h>
#include <wctype.h>

namespace shell {

namespace {

// Decodes one code point at texto[i]; returns the number of bytes used (1 for an invalid byte,
// whose value is then returned as the code point).
std::size_t decodifica(std::string_view texto, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(texto[i]);
    auto continuacao = [&](std::size_t k) {
        return i + k < texto.size() && (static_cast<unsigned char>(texto[i + k]) & 0xC0) == 0x80;
    };
    auto byte = [&](std::size_t k) { return static_cast<char32_t>(texto[i + k] & 0x3F); };
    if (b0 < 0x80) { cp = b0; return 1; }
    // Lead bytes 0xC0 and 0xC1 are left out because they could only spell ASCII in two bytes. For
    // "ç", bytes C3 A7, the value is (0x03 << 6) | 0x27 = 0xE7.
    if (b0 >= 0xC2 && b0 < 0xE0 && continuacao(1)) {
        cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
        return 2;
    }
    if (b0 >= 0xE0 && b0 < 0xF0 && continuacao(1) && continuacao(2)) {
        cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
        // Refuses overlong forms and surrogate values; a refused sequence falls through to the
        // end, where only its first byte is consumed.
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return 3;
    }
    if (b0 >= 0xF0 && b0 < 0xF5 && continuacao(1) && continuacao(2) && continuacao(3)) {
        cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
        // Same guard for four bytes: below 0x10000 the form is overlong, above 0x10FFFF there is
        // no Unicode character.
        if (cp >= 0x10000 && cp <= 0x10FFFF) return 4;
    }
    cp = b0;
    return 1;
}

// A surrogate without its partner is written in the three-byte form, which decodifica refuses, so
// such text does not survive a round trip.
void codifica(char32_t cp, std::string& saida) {
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (cp >> 18));
        saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string paraUtf16(std::string_view texto) {
    std::u16string saida;
    // The byte count is enough room: no sequence yields more units than it has bytes.
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        char32_t cp = 0;
        i += decodifica(texto, i, cp);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD83D and its lower ten bits
            // 0xDE00.
            cp -= 0x10000;
            saida += static_cast<char16_t>(0xD800 + (cp >> 10));
            saida += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            saida += static_cast<char16_t>(cp);
        }
    }
    return saida;
}

std::string deUtf16(std::u16string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char32_t cp = texto[i];
        // A high surrogate is joined only with a low one right after it; the extra step of i keeps
        // that low half from being written again.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < texto.size() && texto[i + 1] >= 0xDC00 &&
            texto[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (texto[i + 1] - 0xDC00);
            ++i;
        }
        codifica(cp, saida);
    }
    return saida;
}

std::size_t comprimentoUtf16(std::string_view texto) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < texto.size();) {
        char32_t cp = 0;
        i += decodifica(texto, i, cp);
        // Matches the length paraUtf16 would give, without building the text.
        n += cp >= 0x10000 ? 2 : 1;
    }
    return n;
}

std::string maiusculas(std::string_view texto) {
    std::u16string u = paraUtf16(texto);
    // In Latin-1 the capitals stand 32 below the small letters, so "à" 0xE0 becomes 0xC0. 0xF7 is
    // the division sign and would turn into the multiplication sign; "ÿ" 0xFF is left alone
    // because its capital lies outside Latin-1.
    for (auto& c : u) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<char16_t>(c - 32);
    }
    return deUtf16(u);
}

std::string maiusculasUnicode(std::string_view texto) {
    // The case tables of the C.UTF-8 locale are glibc's full Unicode ones, the same a pt_BR UTF-8
    // locale carries; the locale object is our own, so the process's setlocale plays no part.
    static locale_t const localidade = [] {
        // Created at the first call and kept for the life of the process, so later calls share it.
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "pt_BR.UTF-8", static_cast<locale_t>(0));
        return l;
    }();
    if (!localidade) return maiusculas(texto);
    std::u16string u = paraUtf16(texto);
    std::u32string pontos;
    // Surrogate pairs are joined first because towupper_l needs whole code points; a half alone
    // has no capital.
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        // The mapping is one to one, so "ß" does not become "SS" and the number of code points
        // stays the same.
        pontos += static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), localidade));
    }
    std::u16string saida;
    for (char32_t c : pontos) {
        if (c >= 0x10000) {
            c -= 0x10000;
            saida += static_cast<char16_t>(0xD800 + (c >> 10));
            saida += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            saida += static_cast<char16_t>(c);
        }
    }
    return deUtf16(saida);
}

}  // namespace shell
