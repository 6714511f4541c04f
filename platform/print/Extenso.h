#pragma once
// The amount-in-words component of the invoice layouts: an amount in reais spelled in Portuguese
// words of reais and centavos ("mil duzentos e trinta e quatro reais e cinquenta e seis centavos").
#include <string>

namespace print {

class AmountInWords {
public:
    double Value = 0;
    // Lower case; the layouts upper-case and cut it themselves. Rounded to the centavo.
    std::string Text() const;
};

using TExtenso = AmountInWords;

// The words of a whole number (0 to 999 999 999 999 999), masculine: "dois milhões e quinhentos mil".
std::string NumberInWords(unsigned long long n);

}  // namespace print
