/*
 * Pins the text helpers that cut, pad and mask slip fields, and the bank type whose setter
 * normalises the code it is given. Each test walks a table of literal inputs and expected results.
 * The checks do not stop at a failure, and the streamed input tells which row broke.
 */
#include <gtest/gtest.h>

#include "TituloTeste.h"
#include "bankslips/engine/Formatacao.h"

namespace bankslips {
namespace {

TEST(BankslipsFormatarCampo, FillAlignmentAndAllowedSet) {
    const struct {
        const char* texto;
        // Exact width of the result in characters, not bytes: the 24 accented capitals below fill
        // a width of 24. Zero or a negative width gives an empty text.
        int tamanho;
        // True keeps the start of the text and pads on the right; false keeps the end and pads on
        // the left. So "123456" cut to 4 gives "1234" or "3456".
        bool esquerda;
        char preenchimento;
        const char* esperado;
    } casos[] = {
        {"ação?", 6, true, '0', "ACAO 0"},       // "?" is outside the set, the accents go
        {"12", 5, false, '*', "   12"},          // a fill that is no digit or letter is a blank
        {"123456", 4, false, '0', "3456"},
        {"123456", 4, true, '0', "1234"},
        {"  x\t", 3, true, 'a', "XAA"},          // trimmed, and a letter fill is upper-cased too
        {"`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>", 31, true, '0', "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>"},
        {"ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜ", 24, true, '0', "AAAAACEEEEIIIINOOOOOUUUU"},
        {"àéîõüç", 6, true, '0', "AEIOUC"},
        {"ß€?", 3, true, '0', "   "},            // anything else becomes a blank
        {"abc", 0, false, '0', ""},
        {"abc", -1, true, '0', ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarCampo(c.texto, c.tamanho, c.esquerda, c.preenchimento), c.esperado) << c.texto;
}

TEST(BankslipsFormatarCampo, RemoverZerosEsquerda) {
    // More than zeros can go: "A01" loses its letter too, while "00-5" keeps the minus sign. All
    // zeros leave an empty text, not "0".
    const std::pair<const char*, const char*> casos[] = {
        {"000123", "123"}, {"0000", ""}, {"A01", "1"}, {"00-5", "-5"}, {"", ""}, {"100", "100"}};
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(RemoverZerosEsquerda(texto), esperado) << texto;
}

TEST(BankslipsFormatarCampo, TheSixMasksOfTheCallers) {
    const struct {
        // A leading "!" fills the positions from the right, so a short value leaves its blanks in
        // front; without it they end up behind. The separators are written either way.
        const char* mascara;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"!000\\.000\\.000\\-00;0; ", "12345678901", "123.456.789-01"},
        {"!000\\.000\\.000\\-00;0; ", "12345", "   .   .123-45"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678000195", "12.345.678/0001-95"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "195", "  .   .   /   1-95"},
        {"00000-000;0; ", "01310100", "01310-100"},
        {"00000-000;0; ", "0131", "0131 -   "},
        {"!##\\.###\\.###\\/####\\-##;0; ", "12345678000195", "12.345.678/0001-95"},
        {"!##\\.###\\.###\\/####\\-##;0; ", "1234", "  .   .   /  12-34"},
        {"#####\\-##;0; ", "1234567", "12345-67"},
        {"#####\\-##;0; ", "123", "123  -  "},
        {"!###\\.###\\.###\\.###\\-##;0; ", "12345678901234", "123.456.789.012-34"},
        {"!###\\.###\\.###\\.###\\-##;0; ", "1234", "   .   .   . 12-34"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarComMascara(c.mascara, c.valor), c.esperado) << c.mascara << " " << c.valor;
}

TEST(BankslipsBanco, CodigoWriteNormalises) {
    const std::pair<const char*, const char*> casos[] = {
        {"1", "001"}, {"0001", "001"}, {" 341 ", "341"}, {"12345", "345"}, {"", ""}, {"0", ""}, {"000", ""}};
    for (const auto& [escrito, guardado] : casos) {
        TgbBanco banco;
        // A code is set first so that the empty and all-zero rows prove the setter clears the old
        // value.
        banco.SetCodigo("237");
        banco.SetCodigo(escrito);
        EXPECT_EQ(banco.Codigo(), guardado) << "'" << escrito << "'";
    }
}

TEST(BankslipsBanco, DigitoOfTheCode) {
    // The digits agree with modulus 11 over the weights 4, 3, 2: 237 gives 8 + 9 + 14 = 31,
    // remainder 9, and 11 - 9 = 2. For 104 the result 10 is written as "0".
    const std::pair<const char*, const char*> casos[] = {{"001", "9"}, {"237", "2"}, {"341", "7"}, {"104", "0"}, {"", ""}};
    for (const auto& [codigo, digito] : casos) {
        TgbBanco banco;
        banco.SetCodigo(codigo);
        EXPECT_EQ(banco.Digito(), digito) << codigo;
    }
}

}  // namespace
}  // namespace bankslips
