#pragma once
// Amounts in English words, for the invoice layouts of export sales: "one thousand two hundred
// thirty-four and 56/100". Beside the Spanish speller; TExtenso spells Portuguese only.
#include <string>

namespace print {

// The words of a whole number (0 to 999 999 999 999 999), lower case, hyphenated tens
// ("twenty-one"), no "and" inside the number ("one hundred five").
std::string NumberInWordsEnglish(unsigned long long n);

class AmountInWordsEnglish {
public:
    double Value = 0;
    // The whole part and " and NN/100" when the amount has cents. Rounded to the cent; the sign is
    // not spelled.
    std::string Text() const;
};

}  // namespace print
