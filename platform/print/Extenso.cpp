/*
 * Spells whole numbers and amounts in reais in Portuguese. NumberInWords cuts the number into
 * groups of three digits, has Below1000 spell each one and adds the scale word.
 * AmountInWords::Text rounds its value to centavos first and then spells the reais and the
 * centavos separately through NumberInWords.
 */
#include "platform/print/Extenso.h"

#include <cmath>
#include <vector>

namespace print {
namespace {

const char* const kUnits[] = {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                              "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                              "dezoito", "dezenove"};
// The first two entries stay empty because numbers below 20 come from kUnits.
const char* const kTens[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                             "noventa"};
const char* const kHundreds[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};

// Zero gives an empty string, so callers skip empty groups. 234 becomes "duzentos", then "trinta",
// then "quatro", joined with "e".
std::string Below1000(unsigned n) {
    // Only the exact hundred is "cem"; 101 takes "cento" from the table.
    if (n == 100) return "cem";
    std::string out;
    if (n >= 100) out = kHundreds[n / 100];
    unsigned rest = n % 100;
    if (rest == 0) return out;
    if (!out.empty()) out += " e ";
    if (rest < 20) return out + kUnits[rest];
    out += kTens[rest / 10];
    if (rest % 10) out += std::string(" e ") + kUnits[rest % 10];
    return out;
}

struct Scale { const char* singular; const char* plural; };
// Indexed by group position, so the five entries cover numbers below 10 to the 15th.
const Scale kScales[] = {{"", ""}, {"mil", "mil"}, {"milhão", "milhões"}, {"bilhão", "bilhões"},
                         {"trilhão", "trilhões"}};

}  // namespace

std::string NumberInWords(unsigned long long n) {
    if (n == 0) return "zero";
    std::vector<unsigned> groups;  // least significant first
    // 1234567 is stored as 567, 234, 1.
    for (; n; n /= 1000) groups.push_back(static_cast<unsigned>(n % 1000));
    std::vector<std::pair<unsigned, std::string>> parts;  // (group value, words), most significant first
    // Testing before the decrement lets the unsigned index reach 0 without wrapping.
    for (size_t i = groups.size(); i-- > 0;) {
        unsigned g = groups[i];
        // A zero group leaves no part, so 1000005 has "cinco" right after "um milhão" and reads
        // "um milhão e cinco".
        if (g == 0) continue;
        std::string words;
        if (i == 1 && g == 1) words = "mil";  // "mil", never "um mil"
        else {
            words = Below1000(g);
            if (i > 0) words += std::string(" ") + (g == 1 ? kScales[i].singular : kScales[i].plural);
        }
        parts.emplace_back(g, words);
    }
    // The last group joins with "e" when it is below a hundred or a round hundred
    // ("mil e duzentos", "mil e trinta"); otherwise groups follow one another with a blank.
    std::string out;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            unsigned g = parts[k].first;
            bool last = k + 1 == parts.size();
            // For 1234 the last group is 234, so a blank follows "mil"; for 2500000 it is 500,
            // which gives "dois milhões e quinhentos mil".
            out += last && (g < 100 || g % 100 == 0) ? " e " : " ";
        }
        out += parts[k].second;
    }
    return out;
}

std::string AmountInWords::Text() const {
    // Rounding absorbs binary fractions: 0.29 * 100 falls just under 29 and would lose a centavo
    // if truncated.
    long long cents = std::llround(std::fabs(Value) * 100.0);
    unsigned long long reais = static_cast<unsigned long long>(cents / 100);
    unsigned centavos = static_cast<unsigned>(cents % 100);
    std::string out;
    if (reais > 0) {
        out = NumberInWords(reais);
        // "um milhão de reais", "dois milhões de reais": a round million takes "de".
        bool roundMillions = reais >= 1000000 && reais % 1000000 == 0;
        out += roundMillions ? " de reais" : (reais == 1 ? " real" : " reais");
    }
    if (centavos > 0) {
        // Without whole reais there is nothing to join, so 0.01 is just "um centavo".
        if (!out.empty()) out += " e ";
        out += NumberInWords(centavos) + (centavos == 1 ? " centavo" : " centavos");
    }
    if (out.empty()) out = "zero reais";
    // A negative value that rounds to nothing, such as -0.001, stays "zero reais" without "menos".
    if (Value < 0 && cents > 0) out = "menos " + out;
    return out;
}

}  // namespace print
