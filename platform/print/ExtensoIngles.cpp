/*
 * Spells whole numbers and amounts in English. NumberInWordsEnglish walks the three-digit groups
 * from trillions down to units and spells each with Below1000, while AmountInWordsEnglish::Text
 * rounds to cents, spells the whole part through it and appends the cents in digits.
 */
#include "platform/print/ExtensoIngles.h"

#include <cmath>
#include <cstdio>

namespace print {
namespace {

const char* const kUnits[] = {"zero",    "one",     "two",       "three",    "four",     "five",    "six",
                              "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                              "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
// Numbers below 20 come from kUnits, so the first two entries are never read.
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
const char* const kScales[] = {"", " thousand", " million", " billion", " trillion"};

// 1 to 999.
std::string Below1000(unsigned n) {
    std::string out;
    if (n >= 100) out = std::string(kUnits[n / 100]) + " hundred";
    const unsigned rest = n % 100;
    if (rest == 0) return out;
    if (!out.empty()) out += " ";
    if (rest < 20) return out + kUnits[rest];
    out += kTens[rest / 10];
    // 42 becomes "forty-two", while 40 gets no hyphen.
    if (rest % 10) out += std::string("-") + kUnits[rest % 10];
    return out;
}

}  // namespace

std::string NumberInWordsEnglish(unsigned long long n) {
    if (n == 0) return "zero";
    std::string out;
    for (int scale = 4; scale >= 0; --scale) {
        unsigned long long unit = 1;
        // Three rounds give 1000000000, so the division below leaves the billions in the lowest
        // three digits.
        for (int i = 0; i < scale; ++i) unit *= 1000;
        const unsigned group = static_cast<unsigned>(n / unit % 1000);
        if (group == 0) continue;
        // Scale words carry their own leading blank; the blank added here only separates groups,
        // as in "one thousand two hundred".
        out += (out.empty() ? "" : " ") + Below1000(group) + kScales[scale];
    }
    return out;
}

std::string AmountInWordsEnglish::Text() const {
    const long long cents = std::llround(std::fabs(Value) * 100.0);
    std::string out = NumberInWordsEnglish(static_cast<unsigned long long>(cents / 100));
    // Whole amounts get no fraction; 0.05 reads "zero and 05/100".
    if (cents % 100) {
        char c[8];
        std::snprintf(c, sizeof c, "%02d", int(cents % 100));
        out += std::string(" and ") + c + "/100";
    }
    return out;
}

}  // namespace print
