/*
 * Checks how FormatarBoleto turns the raw texts of a slip into the form the title's bank prints.
 * The titulo helper gives the banks the same account data, entrada derives the raw texts from it,
 * and FormatarBoleto rewrites those texts in place, choosing by the bank code. Because the texts
 * are changed in place, a second call works on formatted ones unless the test builds them anew.
 * The fixture holds the clock at 1 June 2026 so that results do not depend on the day of the run.
 */
#include <gtest/gtest.h>

#include "TituloTeste.h"
#include "bankslips/engine/Digitos.h"
#include "platform/sys/Clock.h"
#include "shell/ErroConversao.h"

namespace bankslips {
namespace {

using teste::Titulo;

// What the slip filling hands in: agency/payee, the nosso número, the title's portfolio, two empties.
TextosBoleto entrada(TgbTitulo& t) {
    // The values go into TextosBoleto by position and are all strings, so reordering its fields
    // would shift the texts without a compile error.
    const TgbContaBancaria& c = t.Cedente.ContaBancaria;
    return {c.CodigoAgencia + "/" + t.Cedente.CodigoCedente, t.NossoNumero, t.Carteira, "", ""};
}

// The values are short or untidy on purpose, so that filling and trimming show: a one-character
// portfolio, a six-digit payee code, an agreement code with blanks around it.
std::unique_ptr<TgbTitulo> titulo(const std::string& banco) {
    auto t = Titulo(banco);
    TgbContaBancaria& c = t->Cedente.ContaBancaria;
    c.CodigoAgencia = "1234";
    c.DigitoAgencia = "5";
    c.NumeroConta = "98765";
    c.DigitoConta = "4";
    c.TipoConta = "1";
    t->Cedente.CodigoCedente = "123456";
    t->Cedente.DigitoCodigoCedente = "7";
    t->Cedente.CodigoConvenio = " 987 ";
    t->Carteira = "9";
    t->NossoNumero = "1234567";
    return t;
}

class BankslipsTextos : public ::testing::Test {
protected:
    // The clock is declared before the scope that refers to it, so it is also destroyed after it.
    sys::ManualClock relogio{teste::Data(2026, 6, 1)};
    sys::ClockScope escopo{relogio};
};

TEST_F(BankslipsTextos, HsbcUnregisteredChangesOnlyTheKind) {
    auto t = titulo("399");
    t->CobrancaRegistrada = 0;
    TextosBoleto textos = entrada(*t);
    textos.EspecieDocumento = "XX";
    textos.UsoBanco = "uso";
    // Copied before the call, since FormatarBoleto overwrites its argument. The kind "XX" has to
    // vanish and the bank-use text has to survive.
    TextosBoleto esperado = textos;
    esperado.EspecieDocumento = "";
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos, esperado);
    // Registered: the account part and the number with its digit.
    t->CobrancaRegistrada = 1;
    textos = entrada(*t);
    FormatarBoleto(*t, textos);
    // The account digit 4 is filled to two places, and the number 1234567 to ten before its check
    // digit.
    EXPECT_EQ(textos.AgenciaCodigoCedente, "1234/98765-04");
    EXPECT_EQ(textos.NossoNumero, "0001234567-" + t->DigitoNossoNumero());
    EXPECT_EQ(textos.Carteira, "9");
}

TEST_F(BankslipsTextos, CitibankKeepsAReceiptsKindAndThePortfolio) {
    auto t = titulo("745");
    TextosBoleto textos = entrada(*t);
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.EspecieDocumento, "");
    EXPECT_EQ(textos.Carteira, "9");
    // The agreement code " 987 " takes the payee's place, trimmed and zero-filled to nine digits.
    EXPECT_EQ(textos.AgenciaCodigoCedente, "1234/000000987");
    t->EspecieDocumento = TEspecieDocumento::edDuplicataMercantialIndicacao;
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.EspecieDocumento, "DMI");
}

TEST_F(BankslipsTextos, Bradesco) {
    auto t = titulo("237");
    t->Carteira = "09";
    t->Cedente.ContaBancaria.BancoCorrespondente = "422";
    TextosBoleto textos = entrada(*t);
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.UsoBanco, "CIP130");
    EXPECT_EQ(textos.AgenciaCodigoCedente, "1234-5/0123456-7");
    EXPECT_EQ(textos.EspecieDocumento, "DM");
    // Portfolio 09, the year as two digits, the number filled to eight, a digit computed from
    // portfolio and number, and last the title's own check digit.
    EXPECT_EQ(textos.NossoNumero, "09/26" "01234567" + DigitoModulo11Safra("1234567", 9) + "-" + t->DigitoNossoNumero());
    // The account's own bank-use text, trimmed, replaces the CIP130 shown for correspondent 422.
    t->Cedente.ContaBancaria.UsoBanco = "  X  ";
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.UsoBanco, "X");
    // The standard display of a title without correspondent.
    t->Cedente.ContaBancaria.BancoCorrespondente = "";
    // With this flag and no correspondent the number reads portfolio/branch/number, and portfolio
    // "09" grows to "009" in both places.
    t->Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1;
    textos = entrada(*t);
    textos.UsoBanco = "dado";
    t->Cedente.ContaBancaria.UsoBanco = " ";
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.NossoNumero, "009/1234/1234567-" + t->DigitoNossoNumero());
    EXPECT_EQ(textos.Carteira, "009");
    EXPECT_EQ(textos.UsoBanco, "dado");  // nothing of its own to show: the handed-in text stays
}

TEST_F(BankslipsTextos, RuralShowsCVAndTenCharactersOfBankUse) {
    auto t = titulo("453");
    t->Cedente.ContaBancaria.UsoBanco = "12";
    TextosBoleto textos = entrada(*t);
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.Carteira, "CV");
    EXPECT_EQ(textos.UsoBanco, "0000000012");
    // Account type 1 becomes 01 and account 98765 is filled to seven digits, followed by its digit
    // 4.
    EXPECT_EQ(textos.AgenciaCodigoCedente, "1234 01.0098765-4");
}

TEST_F(BankslipsTextos, BankBostonBlankPadsTheNossoNumero) {
    auto t = titulo("479");
    TextosBoleto textos = entrada(*t);
    FormatarBoleto(*t, textos);
    // Seven blanks and seven digits make 14 places. The portfolio below is filled with blanks too,
    // but on the right, to three.
    EXPECT_EQ(textos.NossoNumero, "       1234567-" + t->DigitoNossoNumero());
    EXPECT_EQ(textos.AgenciaCodigoCedente, "1234/123456");
    EXPECT_EQ(textos.Carteira, "9  ");
}

TEST_F(BankslipsTextos, CaixaKinds) {
    auto t = titulo("104");
    const std::pair<TEspecieDocumento, const char*> casos[] = {{TEspecieDocumento::edFatura, "FAT"},
                                                               {TEspecieDocumento::edWarrant, ""},
                                                               {TEspecieDocumento::edRecibo, "RC"},
                                                               {TEspecieDocumento::edAluguel, ""}};
    for (const auto& [especie, texto] : casos) {
        t->EspecieDocumento = especie;
        TextosBoleto textos = entrada(*t);
        // A text already in place shows that warrant and rent clear the kind instead of leaving it
        // alone.
        textos.EspecieDocumento = "antes";
        FormatarBoleto(*t, textos);
        EXPECT_EQ(textos.EspecieDocumento, texto) << int(especie);
    }
    TextosBoleto textos = entrada(*t);
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.AgenciaCodigoCedente, "1234/123456-7");
    EXPECT_EQ(textos.Carteira, "9 ");
    // The payee part is built again from the title, not from the text formatted above: 123456
    // becomes 0123456 even though the texts are reused.
    t->Cedente.Cedente7posicoes = true;
    FormatarBoleto(*t, textos);
    EXPECT_EQ(textos.AgenciaCodigoCedente, "1234/0123456-7");
}

TEST_F(BankslipsTextos, FailureAndMissingClassLeaveTheTexts) {
    auto t = titulo("341");
    // A letter in the number makes the conversion throw, and a failed call must leave no text half
    // formatted. Bank 999 below has no formatting, which is no error: the call returns with the
    // texts as they were.
    t->NossoNumero = "12A";
    TextosBoleto textos = entrada(*t);
    const TextosBoleto antes = textos;
    EXPECT_THROW(FormatarBoleto(*t, textos), shell::ErroConversao);
    EXPECT_EQ(textos, antes);
    auto semClasse = titulo("999");
    textos = entrada(*semClasse);
    FormatarBoleto(*semClasse, textos);
    EXPECT_EQ(textos, entrada(*semClasse));
}

}  // namespace
}  // namespace bankslips
