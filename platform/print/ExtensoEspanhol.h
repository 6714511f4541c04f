#pragma once
// Amounts in Spanish words, for the documents of companies that invoice in Spanish (the IVA retention
// receipt, the invoice layouts): "mil doscientos treinta y cuatro con 56/100". TExtenso spells
// Portuguese only.
#include <string>

namespace print {

// The words of a whole number (0 to 999 999 999 999), masculine; "uno" is cut to "un" before "mil"
// and "millón" ("veintiún mil", "un millón") and, with `beforeNoun`, at the end ("treinta y un").
std::string NumberInWordsSpanish(unsigned long long n, bool beforeNoun = false);

class AmountInWordsSpanish {
public:
    double Value = 0;
    // Lower case: the whole part as it stands before the currency's name, and " con NN/100" when the
    // amount has cents. Rounded to the cent; the sign is not spelled.
    std::string Text() const;
};

}  // namespace print
