/*
 * Spells whole numbers and amounts in Spanish. NumberInWordsSpanish splits the number into
 * millions, thousands and units, spells each with Below1000 and joins the parts that are not zero
 * with blanks. AmountInWordsSpanish::Text rounds to cents, spells the whole part through it and
 * adds the cents as a fraction in digits.
 */
#include "platform/print/ExtensoEspanhol.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace print {
namespace {

const char* const kUnits[] = {"cero",       "uno",        "dos",       "tres",        "cuatro",     "cinco",
                              "seis",       "siete",      "ocho",      "nueve",       "diez",       "once",
                              "doce",       "trece",      "catorce",   "quince",      "dieciséis",  "diecisiete",
                              "dieciocho",  "diecinueve", "veinte",    "veintiuno",   "veintidós",  "veintitrés",
                              "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
// The first three entries stay empty because numbers below 30 come from kUnits as single words.
const char* const kTens[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kHundreds[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos",
                                 "seiscientos", "setecientos", "ochocientos", "novecientos"};

// 1 to 999; `apocope` turns a final "uno" into "un" (and "veintiuno" into "veintiún").
std::string Below1000(unsigned n, bool apocope) {
    // Only the exact hundred is "cien"; 101 begins with "ciento".
    if (n == 100) return "cien";
    std::string out;
    if (n >= 100) out = kHundreds[n / 100];
    const unsigned rest = n % 100;
    if (rest == 0) return out;
    if (!out.empty()) out += " ";
    if (rest < 30) {
        // Hundreds already in out are kept, so 101 gives "ciento un" and, on the next line, 121
        // gives "ciento veintiún".
        if (apocope && rest == 1) return out + "un";
        if (apocope && rest == 21) return out + "veintiún";
        return out + kUnits[rest];
    }
    out += kTens[rest / 10];
    // 31 gives "treinta y un" with apocope and "treinta y uno" without.
    if (rest % 10) out += std::string(" y ") + (apocope && rest % 10 == 1 ? "un" : kUnits[rest % 10]);
    return out;
}

}  // namespace

std::string NumberInWordsSpanish(unsigned long long n, bool beforeNoun) {
    if (n == 0) return "cero";
    const unsigned millions = static_cast<unsigned>(n / 1000000);  // up to 999 999: "mil millones"
    const unsigned thousands = static_cast<unsigned>(n / 1000 % 1000);
    const unsigned units = static_cast<unsigned>(n % 1000);
    std::vector<std::string> parts;
    if (millions) {
        std::string m;
        if (millions == 1) {
            m = "un millón";
        } else {
            // The count of millions may itself run to thousands: 2021000000 gives 2021, split into
            // 2 and 21, and reads "dos mil veintiún millones".
            const unsigned high = millions / 1000, low = millions % 1000;
            if (high) m = high == 1 ? "mil" : Below1000(high, true) + " mil";
            if (low) m += (m.empty() ? "" : " ") + Below1000(low, true);
            m += " millones";
        }
        parts.push_back(m);
    }
    // The short form is fixed here because "mil" follows the number; a single thousand is "mil"
    // alone.
    if (thousands) parts.push_back(thousands == 1 ? "mil" : Below1000(thousands, true) + " mil");
    // Only this last group depends on beforeNoun, as nothing in the number follows it.
    if (units) parts.push_back(Below1000(units, beforeNoun));
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

std::string AmountInWordsSpanish::Text() const {
    const long long cents = std::llround(std::fabs(Value) * 100.0);
    // A whole part of zero is still spelled, so 0.5 gives "cero con 50/100".
    std::string out = NumberInWordsSpanish(static_cast<unsigned long long>(cents / 100), true);
    if (cents % 100) {
        char c[8];
        // Two digits keep the leading zero: 5 cents become "05/100".
        std::snprintf(c, sizeof c, "%02d", int(cents % 100));
        out += std::string(" con ") + c + "/100";
    }
    return out;
}

}  // namespace print
