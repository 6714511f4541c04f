/*
 * Checks the check-digit functions against known keys, payment slips, collection bar codes and
 * account numbers. Modulo11, Modulo10 and DigitoContaBancaria compute a digit, and the Valida
 * functions compare the digits inside a code with computed ones. A recurring rule is the
 * difference between wrong and malformed: a wrong digit or a short code returns false, while a
 * character that is not a digit raises ErroConversao, except in Modulo10, which skips separators.
 */
#include <gtest/gtest.h>

#include "shell/DigitosVerificadores.h"
#include "shell/ErroConversao.h"

namespace shell {
namespace {

// The worked example of the NF-e manual and a key made of the same parts.
const char* const kChavesReais[] = {
    "52060433009911002506550120000007800267301615",
    "35240612345678000195550010000012341000012348",
};

TEST(ShellDigitos, Modulo11OfTheFirst43DigitsIsTheKeysLastDigit) {
    for (std::string chave : kChavesReais) {
        EXPECT_EQ(Modulo11(chave.substr(0, 43), 9, false), chave.substr(43)) << chave;
    }
    // With true the remainder itself is returned, not the digit: 11 - 6 = 5 is what this key ends
    // in.
    EXPECT_EQ(Modulo11("5206043300991100250655012000000780026730161", 9, true), "6");  // 644 mod 11
    // Remainder 0 would give 11 - 0 = 11, which is no single digit, so the answer is 0.
    EXPECT_EQ(Modulo11("0", 9, false), "0");
    EXPECT_THROW(Modulo11("12a", 9, false), ErroConversao);
}

TEST(ShellDigitos, BarCodeExpectsOneForRemaindersZeroOneAndTen) {
    // The digit under test is the fifth character and takes no part in the sum, so the first and
    // sixth rows share remainder 8 and only 11 - 8 = 3 is accepted.
    const struct { const char* codigo; bool valido; } casos[] = {
        {"00193373700000001000500940144816060680935031", true},   // remainder 8, digit 3
        {"00191373700000001000500940144816060680900001", true},   // remainder 0
        {"00191373700000001000500940144816060680900007", true},   // remainder 1
        {"00191373700000001000500940144816060680900006", true},   // remainder 10
        {"00190373700000001000500940144816060680900001", false},  // 0 where 1 is expected
        {"00192373700000001000500940144816060680935031", false},
        {"0019337370000000100050094014481606068093503", false},   // 43 digits
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCodigoBarrasBoleto(c.codigo), c.valido) << c.codigo;
    // 44 characters long, so the length check does not catch it first.
    EXPECT_THROW(ValidaCodigoBarrasBoleto("0019337370000000100050094014481606068093503X"), ErroConversao);
}

TEST(ShellDigitos, TypeableLineChecksEachField) {
    const std::string linha = "00190500954014481606906809350314337370000000100";
    EXPECT_TRUE(ValidaLinhaDigitavelBoleto(linha));
    // Indexes of the three check digits, which close fields of 9, 10 and 10 digits.
    for (std::size_t digito : {9u, 20u, 31u}) {
        std::string errada = linha;
        // Raises the digit by one and wraps 9 round to 0, so it is always a different digit: 5
        // becomes 6, 9 becomes 0.
        errada[digito] = static_cast<char>('0' + (errada[digito] - '0' + 1) % 10);
        EXPECT_FALSE(ValidaLinhaDigitavelBoleto(errada)) << "campo com digito em " << digito + 1;
    }
    // The general check digit and the value are not compared here.
    std::string outroValor = linha;
    outroValor[46] = '9';
    EXPECT_TRUE(ValidaLinhaDigitavelBoleto(outroValor));
    EXPECT_FALSE(ValidaLinhaDigitavelBoleto(linha.substr(0, 46)));
    // Separators are not skipped here, unlike in Modulo10.
    EXPECT_THROW(ValidaLinhaDigitavelBoleto("0019.0500954014481606906809350314337370000000100"),
                 ErroConversao);
}

// A bill's bar code carries its reference digit in position 4; its value identifier (position 3)
// picks the modulus.
TEST(ShellDigitos, CollectionBarCodeIsCheckedByItsReferenceDigit) {
    struct Caso { std::string semDigito; int base; };
    // Both codes differ only in the first three digits: identifier 6 selects modulus 10, and 8
    // selects 11.
    for (const Caso& c : {Caso{"826" "00000015000" "0001" "20300520" "12345678901234567", 10},
                          Caso{"818" "00000015000" "0001" "20300520" "12345678901234567", 11}}) {
        const int digito = Modulo10(c.semDigito, c.base);
        // The digit is computed over the other 43 and then inserted at index 3, which makes 44.
        const std::string codigo = c.semDigito.substr(0, 3) + std::to_string(digito) + c.semDigito.substr(3);
        EXPECT_TRUE(ValidaCodigoBarrasArrecadacao(codigo)) << codigo;
        std::string outroValor = codigo;
        // Index 8 lies inside the value; the choice between 9 and 8 guarantees that the digit
        // changes.
        outroValor[8] = outroValor[8] == '9' ? '8' : '9';
        std::string outraReferencia = codigo;
        outraReferencia[3] = char('0' + (digito + 1) % 10);
        EXPECT_FALSE(ValidaCodigoBarrasArrecadacao(outroValor)) << outroValor;
        EXPECT_FALSE(ValidaCodigoBarrasArrecadacao(outraReferencia)) << outraReferencia;
    }
    EXPECT_FALSE(ValidaCodigoBarrasArrecadacao("826"));
}

TEST(ShellDigitos, Modulo10SkipsSeparatorsWithoutMovingTheWeights) {
    // If the dot and the space used up a weight, the digits to their left would be weighted
    // differently and the results would part.
    EXPECT_EQ(Modulo10("1.234 5", 10), Modulo10("12345", 10));
    // For 001905009, weights 2 and 1 alternate from the right and the digits of each product are
    // added: 9+5+9+2 = 25, and 30 - 25 = 5. An empty number gives 0, as does a modulus other than
    // 10 or 11.
    const struct { const char* numero; int base, digito; } casos[] = {
        {"001905009", 10, 5},    // field 1 of the line above
        {"4014481606", 10, 9},
        {"0680935031", 10, 4},
        {"", 10, 0},
        {"261533", 11, 9},       // 3*2+3*3+5*4+1*5+6*6+2*7 = 90, 90 mod 11 = 2
        {"0", 11, 0},
        {"12345", 7, 0},
    };
    for (const auto& c : casos) EXPECT_EQ(Modulo10(c.numero, c.base), c.digito) << c.numero;
}

TEST(ShellDigitos, AccountDigit) {
    // Numbers are padded to seven digits and weighted from the right by 2 to 7, then 2 again for
    // the seventh. The digit is 11 minus the remainder: 11 - 6 = 5 in the first case. Remainders 0
    // and 1 would give 11 and 10, so both become 0.
    const struct { const char* numero; const char* digito; } casos[] = {
        {"12345", "5"},    // 0012345: 6+10+12+12+10 = 50, 50 mod 11 = 6
        {"1234567", "4"},  // 2+14+18+20+20+18+14 = 106, mod 11 = 7
        {"11", "6"},       // 0000011: 3+2 = 5
        {"6", "0"},        // 12 mod 11 = 1
        {"0", "0"},        // remainder 0
    };
    for (const auto& c : casos) EXPECT_EQ(DigitoContaBancaria(c.numero), c.digito) << c.numero;
    EXPECT_THROW(DigitoContaBancaria("12-45"), ErroConversao);
    // Eight digits do not fit the seven weights.
    EXPECT_THROW(DigitoContaBancaria("12345678"), ErroConversao);
}

}  // namespace
}  // namespace shell
