/*
 * Converts text between UTF-8 and Windows-1252. Encoding takes one code point at a time and looks
 * for its byte, putting '?' and a note in unmapped where there is none. Decoding maps each byte to
 * a code point and writes that as UTF-8. Both directions share one table for 0x80 to 0x9F, which
 * is what makes a decode followed by an encode give the same bytes.
 */
#include "platform/sys/CodePage1252.h"

#include <array>

namespace sys {

namespace {

// 0x80..0x9F; the other bytes are the Latin-1 code points of the same value.
constexpr std::array<char32_t, 32> kAltos = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are the longest form needed, since the table stays below U+10000: U+20AC becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The next code point of s from i (advanced past it); a malformed sequence gives U+FFFD for one byte.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte's high bits give the number of continuation bytes; -1 marks a stray
    // continuation or an invalid lead.
    const int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three continuation bytes.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            // Skips the lead byte alone, so a valid character right after a broken sequence is
            // still read.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += extra + 1;
    return cp;
}

int byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (std::size_t k = 0; k < kAltos.size(); ++k)
        if (kAltos[k] == cp) return int(0x80 + k);
    return -1;
}

}  // namespace

Windows1252 EncodeWindows1252(std::string_view utf8) {
    Windows1252 r;
    // A code point takes at least one input byte and yields exactly one output byte, so this is
    // enough room.
    r.bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, i);
        const int b = cp == 0xFFFD ? -1 : byteOf(cp);
        if (b < 0) {
            r.unmapped.push_back(cp);
            r.bytes += '?';
        } else {
            r.bytes += static_cast<char>(b);
        }
    }
    return r;
}

std::string DecodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        // The unsigned byte is needed for the index: 0x93 picks entry 0x13, U+201C.
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kAltos[b - 0x80] : char32_t(b));
    }
    return out;
}

}  // namespace sys
