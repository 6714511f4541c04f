#pragma once
// Amounts in English words, for the documents of companies that invoice abroad in English (the
// invoice layouts): "one thousand two hundred thirty-four and 56/100". TExtenso spells Portuguese
// only and AmountInWordsSpanish Spanish.
#include <string>

namespace print {

// The words of a whole number (0 to 999 999 999 999 999), in the short scale, without "and":
// "two million five hundred thousand", "twenty-one".
std::string NumberInWordsEnglish(unsigned long long n);

class AmountInWordsEnglish {
public:
    double Value = 0;
    // Lower case: the whole part and " and NN/100" when the amount has cents. Rounded to the cent;
    // the sign is not spelled.
    std::string Text() const;
};

}  // namespace print
