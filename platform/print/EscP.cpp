/*
 * Turns pages of placed texts into ESC/P bytes. EscPStream sends the printer set-up once, then
 * groups each page's runs by row and emits each run at an absolute position, with its pitch and
 * attributes switched on before the text and undone after it. Each run thus leaves the default
 * pitch behind, which the next run relies on when it sends no pitch command.
 */
#include "platform/print/EscP.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace print {
namespace {

// Indexed by code point less 0xA0, so the order is fixed and the 96 entries match the range tested
// in ToCodePage850.
const unsigned char kLatin1To850[96] = {
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98
};

const std::string ESC = "\x1b";

// Pitch commands: 10 (ESC P), 12 (ESC M), 15 (ESC g); condensed (SI) makes 10 into 17 and 12 into 20.
std::string PitchCommand(double cpi) {
    bool expanded = false;
    // Low pitches are doubled here and brought back by double width: 5 becomes 10, chosen as ESC
    // P, and prints expanded at 5.
    if (cpi < 9) { expanded = true; cpi *= 2; }
    std::string out;
    // The limits lie between the nominal pitches, so 17.14 falls in the second branch. The
    // uncondensed branches send 0x12 to cancel condensed mode left by an earlier command.
    if (cpi >= 19.5) out = ESC + "M\x0f";
    else if (cpi >= 16.5) out = ESC + "P\x0f";
    else if (cpi >= 14.5) out = ESC + "g\x12";
    else if (cpi >= 11.5) out = ESC + "M\x12";
    else out = ESC + "P\x12";
    // The zero is appended as a char because a string literal would end before it.
    out += ESC + (expanded ? std::string("W\x01") : std::string("W") + '\0');
    return out;
}

std::string AttrsOn(Fonte a) {
    std::string out;
    if (Has(a, Fonte::negrito)) out += ESC + "E";
    if (Has(a, Fonte::italico)) out += ESC + "4";
    if (Has(a, Fonte::sublinhado)) out += ESC + "-\x01";
    return out;
}

std::string AttrsOff(Fonte a) {
    std::string out;
    if (Has(a, Fonte::negrito)) out += ESC + "F";
    if (Has(a, Fonte::italico)) out += ESC + "5";
    if (Has(a, Fonte::sublinhado)) out += ESC + "-" + '\0';
    return out;
}

}  // namespace

std::string ToCodePage850(const std::string& utf8) {
    std::string out;
    for (auto& ch : Utf8Chars(utf8)) {
        unsigned char c0 = static_cast<unsigned char>(ch[0]);
        if (ch.size() == 1 && c0 < 0x80) { out += ch; continue; }
        if (ch.size() == 2) {
            // Joins the payload bits of a two-byte sequence: C3 A9 gives 0xC0 | 0x29 = 0xE9.
            unsigned cp = ((c0 & 0x1F) << 6) | (static_cast<unsigned char>(ch[1]) & 0x3F);
            if (cp >= 0xA0 && cp <= 0xFF) { out += static_cast<char>(kLatin1To850[cp - 0xA0]); continue; }
        }
        out += '?';
    }
    return out;
}

std::string EscPStream(const std::vector<TextPage>& pages, const EscPSettings& s) {
    std::string out = ESC + "@";
    // The explicit length 5 keeps the zero bytes inside the literal.
    out += ESC + "(t" + std::string("\x03\x00\x01\x03\x00", 5) + ESC + "t\x01";  // table 1 := PC850
    out += ESC + (s.linesPerInch == 8 ? "0" : "2");
    // The length is a single byte and must not be zero, since ESC C followed by zero begins the
    // form that counts in inches.
    out += ESC + "C" + static_cast<char>(std::clamp(s.linesPerPage, 1, 127));
    std::string pitch = PitchCommand(s.defaultCpi);
    out += pitch;
    for (auto& page : pages) {
        // The map orders the rows, as the paper is only fed forward.
        std::map<int, std::vector<const TextRun*>> rows;
        for (auto& run : page.Runs())
            if (run.row >= 1 && !run.text.empty()) rows[run.row].push_back(&run);
        int current = 1;
        for (auto& [row, runs] : rows) {
            // Row 3 on a fresh page takes two line feeds; current then stays at 3 for all runs of
            // that row.
            for (; current < row; ++current) out += "\r\n";
            std::stable_sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->column < b->column; });
            for (auto* run : runs) {
                // ESC $ positions in 1/60 inch from the left margin, whatever pitch the text uses.
                int pos = static_cast<int>(std::lround((std::max(run->column, 1) - 1) * 60.0 / s.defaultCpi));
                // Low byte first: column 61 at 10 cpi is 360 sixtieths, sent as 0x68 0x01.
                out += ESC + "$" + static_cast<char>(pos & 0xFF) + static_cast<char>((pos >> 8) & 0xFF);
                double cpi = CharsPerInch(run->attrs, s.defaultCpi);
                bool ownPitch = cpi != s.defaultCpi;
                if (ownPitch) out += PitchCommand(cpi);
                out += AttrsOn(run->attrs) + ToCodePage850(run->text) + AttrsOff(run->attrs);
                if (ownPitch) out += pitch;
            }
        }
        out += "\r\f";
    }
    return out;
}

}  // namespace print
