#pragma once
// The check digits of the slip set. Every routine takes decimal digits only: a blank, a letter or a
// minus sign raises shell::ErroConversao. Each returns its digit as text.
#include <string>

namespace bankslips {

// Weights 2, 1, 2, 1 ... from the right, the digits of the products added; 10 - (sum mod 10), 10 -> 0.
std::string DigitoModulo10(const std::string& Valor);
// Weights 2 .. Base from the right, then again from 2. Resto: the remainder itself (0 to 10);
// otherwise 11 - remainder, where 10 and 11 give 0.
std::string DigitoModulo11(const std::string& Valor, int Base = 9, bool Resto = false);
std::string DigitoModulo11Base9(const std::string& Valor);
// As DigitoModulo11, but remainder 0 gives 1 and remainder 1 gives 0.
std::string DigitoModulo11Safra(const std::string& Valor, int Base = 9, bool Resto = false);
// Weights 0, 1, 9, 7, 3, 1, 9, 7, 3 ... from the left; the sum mod 10, not complemented.
std::string DigitoModulo10Rural(const std::string& Valor);
// Agency:4 + client:10 + nosso número:7, weights 3, 1, 9, 7 from the left; remainders 0 and 1 give 0.
std::string DigitoModulo11Sicoob(const std::string& Agencia, const std::string& Cliente,
                                 const std::string& NossoNumero);
// The two digits of the 23-digit ASBACE key.
std::string PrimeiroDigitoAsbace(const std::string& Chave);
// May move the first digit on by one (remainder 1), so it takes it in and out.
std::string SegundoDigitoAsbace(const std::string& Chave, std::string& PrimeiroDigito);
std::string DigitosChaveAsbace(const std::string& Chave);

}  // namespace bankslips
