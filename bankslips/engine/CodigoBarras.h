#pragma once
// The bar code of a title (44 digits, interleaved 2 of 5) and the typeable line a payer keys in.
#include <string>

#include "bankslips/engine/Tipos.h"

namespace bankslips {

class TgbCobCodBar {
public:
    std::string Codigo;
    // Five groups separated by blanks; a shorter code gives shorter groups, never an error.
    std::string LinhaDigitavel() const;
    // PNG bytes: 1 px per narrow element, 3 px per wide one, 50 px high; "Erro" for a code that
    // holds a non-digit.
    std::string Imagem() const;
    // "0" narrow, "1" wide, bars and spaces alternating from a bar; "Erro" for a non-digit.
    std::string GerarPadraoBarras() const;
};

// Days from 7 October 1997, unpadded. The standard starts again at 1000 the day after 9999, so the
// factor stays four digits: ((days - 10000) mod 9000) + 1000 from then on.
std::string FatorVencimento(TDateTime Data);

// The value field: the value in cents as exactly 10 digits. 100,000,000.00 and more does not fit
// and raises, naming the value.
std::string CampoValor(Currency Valor);

// The 44 digits from their parts: bank, "9", the general check digit, factor, value, free field.
// The length is not checked: a free field of another length gives a code of another length.
std::string MontaCodigoBarra(const std::string& Banco, TDateTime Vencimento, Currency Valor,
                             const std::string& CampoLivre);

}  // namespace bankslips
