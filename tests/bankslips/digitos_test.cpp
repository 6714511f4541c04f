/*
 * Checks the check-digit routines used for slips against digits worked by hand and against the
 * shared routines in shell. The plain modulo 10 and 11 have to agree with the shared ones, while
 * the Safra, Rural, Sicoob and Asbace rules are tested where they depart from them. The routines
 * take digits as text and return text. The Asbace pair is the one case where a second digit can
 * change the first, so its tests run the two steps together.
 */
#include <gtest/gtest.h>

#include "bankslips/engine/Digitos.h"
#include "shell/DigitosVerificadores.h"
#include "shell/ErroConversao.h"

namespace bankslips {
namespace {

// For 237 the weights run 2, 3, 4 from the right: 14 + 9 + 8 = 31, remainder 9, digit 11 - 9 = 2.
// With the third argument true the remainder itself is returned, so 0019 gives 21 mod 11 = 10, two
// characters.
TEST(BankslipsDigitos, Modulo11AgreesWithTheCommonRoutine) {
    EXPECT_EQ(DigitoModulo11("237", 9), "2");
    EXPECT_EQ(DigitoModulo11("", 9), "0");
    EXPECT_EQ(DigitoModulo11("0019", 9, true), std::to_string((9 * 2 + 1 * 3) % 11));
    for (const char* v : {"1", "35", "12345678901234567", "98765432109876543210", "00000000019"}) {
        for (int base : {7, 9, 10}) {
            EXPECT_EQ(DigitoModulo11(v, base), shell::Modulo11(v, base, false)) << v << " " << base;
            EXPECT_EQ(DigitoModulo11(v, base, true), shell::Modulo11(v, base, true)) << v << " " << base;
        }
        EXPECT_EQ(DigitoModulo11Base9(v), DigitoModulo11(v, 9)) << v;
        EXPECT_EQ(DigitoModulo10(v), std::to_string(shell::Modulo10(v, 10))) << v;
    }
}

TEST(BankslipsDigitos, Modulo10) {
    // 2x9=18 -> 1+8; the weights start at 2 on the rightmost digit.
    const std::pair<const char*, const char*> casos[] = {
        {"0", "0"}, {"9", "1"}, {"19", "0"}, {"237901234", "3"}, {"0123456789", "7"}, {"", "0"}};
    // For 19, 9x2 = 18 counts as 9, plus 1 makes 10, and a sum ending in zero gives 0, not 10. The
    // empty value also gives 0.
    for (const auto& [valor, digito] : casos) EXPECT_EQ(DigitoModulo10(valor), digito) << valor;
}

TEST(BankslipsDigitos, SafraSwapsTheDigitsOfRemaindersZeroAndOne) {
    EXPECT_EQ(DigitoModulo11("0", 9), "0");
    EXPECT_EQ(DigitoModulo11Safra("0", 9), "1");      // remainder 0
    EXPECT_EQ(DigitoModulo11Safra("6", 9), "0");      // 12 -> remainder 1
    EXPECT_EQ(DigitoModulo11Safra("2", 9), "7");      // 4 -> 11 - 4
    // Asking for the remainder skips the swap: 12 mod 11 stays 1.
    EXPECT_EQ(DigitoModulo11Safra("6", 9, true), "1");
    EXPECT_EQ(DigitoModulo11Safra("12345678", 9), DigitoModulo11("12345678", 9));  // remainder 2..10 agree
}

TEST(BankslipsDigitos, RuralWeightsFromTheLeftAndIsNotComplemented) {
    // The first digit weighs 0, then 1, 9, 7, 3 repeat.
    EXPECT_EQ(DigitoModulo10Rural("900000000000000000000"), "0");
    // Indexes 1 to 4 carry the weights 1, 9, 7 and 3, so the sum is 20 and the digit 0.
    EXPECT_EQ(DigitoModulo10Rural("011110000000000000000"), std::to_string((1 + 9 + 7 + 3) % 10));
    EXPECT_EQ(DigitoModulo10Rural("000000100000000000002"), std::to_string((1 * 9 + 2 * 3) % 10));
}

TEST(BankslipsDigitos, SicoobFitsItsThreePartsAndWeighsFromTheLeft) {
    // "0001" + "0000000001" + "0000001": weights 3,1,9,7 ... over 21 digits.
    // digit 1 at index 3 (weight 7), index 13 (weight 1), index 20 (weight 3): 11 -> remainder 0 -> 0.
    EXPECT_EQ(DigitoModulo11Sicoob("1", "1", "1"), "0");
    EXPECT_EQ(DigitoModulo11Sicoob("0001", "0000000001", "0000002"), "8");  // 7 + 1 + 6 = 14, remainder 3
    // Parts are fitted to 4, 10 and 7 digits: short ones are filled with zeros on the left, and
    // 03069 loses its leading zero.
    EXPECT_EQ(DigitoModulo11Sicoob("3069", "0000000123", "1"), DigitoModulo11Sicoob("03069", "123", "0000001"));
}

TEST(BankslipsDigitos, AsbaceKey) {
    EXPECT_EQ(DigitosChaveAsbace("12345678123456789014021"), "31");
    for (const char* chave : {"00000000000000000000000", "99999999999999999999999", "00000001000000000014021",
                              "12345678000000000014021", "87654321999999999994021"}) {
        const std::string d = DigitosChaveAsbace(chave);
        ASSERT_EQ(d.size(), 2u) << chave;
        // The second digit never comes from remainder 1: the pair checks out under the same rule.
        std::string primeiro = d.substr(0, 1);
        // The second-digit routine can change the first digit it is given, hence the copy in a
        // variable and the check after the call that it stayed as it was.
        EXPECT_EQ(SegundoDigitoAsbace(chave, primeiro), d.substr(1)) << chave;
        EXPECT_EQ(primeiro, d.substr(0, 1)) << chave;
    }
}

TEST(BankslipsDigitos, AsbaceSecondDigitMovesTheFirstOnRemainderOne) {
    // Find a key whose first digit gives remainder 1, and check the first digit moves on by one.
    for (int n = 0; n < 200; ++n) {
        // Twenty zeros and a number from 100 to 299 make the 23 digits of a key.
        std::string chave = std::string(20, '0') + std::to_string(100 + n);
        const std::string inicial = PrimeiroDigitoAsbace(chave);
        if (DigitoModulo11(chave + inicial, 7, true) != "1") continue;
        const std::string d = DigitosChaveAsbace(chave);
        // The modulo 10 makes a first digit of 9 move on to 0.
        EXPECT_EQ(d[0], char('0' + (inicial[0] - '0' + 1) % 10)) << chave;
        return;
    }
    FAIL() << "no key with remainder 1 among the ones tried";
}

// A blank, a letter or a sign must raise the error in each routine, never be skipped or counted as
// zero.
TEST(BankslipsDigitos, NonDigitsFailWithAConversionError) {
    for (const char* v : {"12 3", "12A", "-123"}) {
        EXPECT_THROW(DigitoModulo10(v), shell::ErroConversao) << v;
        EXPECT_THROW(DigitoModulo11(v, 9), shell::ErroConversao) << v;
        EXPECT_THROW(DigitoModulo11Base9(v), shell::ErroConversao) << v;
        EXPECT_THROW(DigitoModulo11Safra(v, 9), shell::ErroConversao) << v;
        EXPECT_THROW(DigitoModulo10Rural(v), shell::ErroConversao) << v;
        EXPECT_THROW(DigitoModulo11Sicoob("1", "1", v), shell::ErroConversao) << v;
        EXPECT_THROW(DigitosChaveAsbace(v), shell::ErroConversao) << v;
    }
}

}  // namespace
}  // namespace bankslips
