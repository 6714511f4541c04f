#pragma once
// The run-time library's conversion error: a text that should hold a number does not. Routines that
// turn digits into numbers raise it and callers let it reach the error dialog, as the original did.
#include <string>

#include "platform/data/Errors.h"

namespace shell {

class ErroConversao : public data::ConversionError {
public:
    using data::ConversionError::ConversionError;
};

// "'x' is not a valid integer value", the text the original run time gave.
[[noreturn]] void erroInteiroInvalido(const std::string& texto);

// Whole text as a decimal integer (optional sign, digits only); anything else raises ErroConversao.
long long textoParaInteiro(const std::string& texto);

}  // namespace shell
