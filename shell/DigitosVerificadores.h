#pragma once
// Check digits of the boleto bar code and typeable line, of bank accounts, of the NF-e access key and
// of the CPF and CNPJ tax numbers.
// A character that is not a digit raises ErroConversao where the routine converts every character.
#include <string>

namespace shell {

// 44 digits; position 5 is the general check digit (FEBRABAN rule). Another length gives False.
bool ValidaCodigoBarrasBoleto(const std::string& CodigoBarras);
// 47 digits without separators; checks the digits of fields 1, 2 and 3. Another length gives False.
bool ValidaLinhaDigitavelBoleto(const std::string& Linha);
// A collection bar code (utility and tax bills): position 4 is the reference digit over positions 1-3
// and 5 onwards, by Modulo10 with base 10 when position 3 is 6 or 7, else base 11. A reference digit
// that is no digit reads as 0; a code of fewer than 4 characters gives False.
bool ValidaCodigoBarrasArrecadacao(const std::string& Codigo);
// Weights 2,7,6,5,4,3,2 over the number padded to 7 digits.
std::string DigitoContaBancaria(const std::string& Numero);
// Weights 2..PesoMaximo from the right; Resto gives the plain remainder instead of the digit.
std::string Modulo11(const std::string& Numero, int PesoMaximo, bool Resto);
// Non-digits are skipped; Base 10 (weights 2,1) or 11 (weights 2..9); any other Base gives 0.
int Modulo10(const std::string& Numero, int Base);
// A person's (11 digits) or a company's (14 digits) tax number whose two last digits are its check
// digits by the Receita Federal's rule. Dots, slashes, hyphens and blanks are formatting and skipped;
// any other character, another count of digits or one digit repeated throughout gives False.
bool ValidaCPF(const std::string& Numero);
bool ValidaCNPJ(const std::string& Numero);

}  // namespace shell
