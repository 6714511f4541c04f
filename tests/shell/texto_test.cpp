/*
 * Checks the text helpers: replacing, joining lines, splitting, choosing values, naming months,
 * formatting a CNPJ and cleaning file names. Most tests are tables that concentrate on empty
 * input, separators at the edges and accented characters.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/ErroConversao.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"

namespace shell {
namespace {

// The scan moves left to right and does not look again at inserted text, so \"aa\" with a replaced
// by aa stops at \"aaaa\". An empty search text changes nothing.
TEST(ShellTexto, SubstituiTexto) {
    const struct { const char *texto, *antigo, *novo, *esperado; } casos[] = {
        {"aaa", "aa", "b", "ba"},
        {"aa", "a", "aa", "aaaa"},
        {"Aa", "a", "x", "Ax"},  // case-sensitive
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"x:y::z", ":", "::", "x::y::::z"},
    };
    for (const auto& c : casos) EXPECT_EQ(SubstituiTexto(c.texto, c.antigo, c.novo), c.esperado) << c.texto;
}

// CR LF counts as one break, an empty line leaves two blanks, and a final break leaves none.
TEST(ShellTexto, TextoEmUmaLinha) {
    const std::pair<const char*, const char*> casos[] = {
        {" a \r\n\r\nb", "a  b"},
        {" a \n\nb", "a  b"},
        {"a\rb\r\n", "a b"},
        {"", ""},
        {"\tx\t", "x"},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(TextoEmUmaLinha(texto), esperado) << texto;
}

// Each character of the delimiter separates by itself. A trailing separator yields an empty last
// piece, but empty text yields no pieces.
TEST(ShellTexto, SeparaTexto) {
    using V = std::vector<std::string>;
    const struct { const char *texto, *delimitador; V esperado; } casos[] = {
        {"1|2||3", "|", V{"1", "2", "", "3"}},
        {"", "|", V{}},
        {"a;b|c", ";|", V{"a", "b", "c"}},
        {"a\r\n|b\n", "|", V{"a", "b"}},
        {"1|", "|", V{"1", ""}},
        {"maçã§pêra", "§", V{"maçã", "pêra"}},
        {"abc", "", V{"abc"}},
    };
    for (const auto& c : casos) EXPECT_EQ(SeparaTexto(c.texto, c.delimitador), c.esperado) << c.texto;
}

TEST(ShellTexto, IIfVariantAndNvl) {
    using data::Variant;
    EXPECT_EQ(IIfVariant(true, 1, "b"), Variant(1));
    EXPECT_EQ(IIfVariant(0, 1, "b"), Variant("b"));
    EXPECT_EQ(IIfVariant("S", 1.5, 2), Variant(1.5));
    // Null alone is replaced; 0 and empty text are values and stay.
    EXPECT_EQ(Nvl(Variant(), 7), Variant(7));
    EXPECT_EQ(Nvl(0, 7), Variant(0));
    EXPECT_EQ(Nvl("", 7), Variant(""));
}

TEST(ShellTexto, NomeMes) {
    EXPECT_EQ(NomeMes(1), "Janeiro");
    EXPECT_EQ(NomeMes(3), "Março");
    EXPECT_EQ(NomeMes(12), "Dezembro");
    EXPECT_THROW(NomeMes(0), std::out_of_range);
    EXPECT_THROW(NomeMes(13), std::out_of_range);
}

// The digits are filled with zeros on the left to 14: \"1.234\" becomes 00000000001234 before the
// punctuation goes in.
TEST(ShellTexto, FormataCNPJWritesBothArguments) {
    const std::pair<const char*, const char*> casos[] = {
        {"1.234", "00.000.000/0012-34"},
        {"12345678000195", "12.345.678/0001-95"},
        {"12.345.678/0001-95", "12.345.678/0001-95"},
        {"0", "00.000.000/0000-00"},
    };
    for (const auto& [texto, esperado] : casos) {
        std::string t = texto, f;
        FormataCNPJ(t, f);
        EXPECT_EQ(f, esperado) << texto;
        EXPECT_EQ(t, esperado) << texto;
    }
    // No digits at all, or more than 14, cannot form a number and must raise the error.
    EXPECT_THROW(FormataCNPJ("abc"), ErroConversao);
    EXPECT_THROW(FormataCNPJ("123456789012345"), ErroConversao);
}

TEST(ShellTexto, NomeArquivoValido) {
    EXPECT_EQ(NomeArquivoValido("a/b:c"), "a-b-c");
    // Each forbidden character becomes one hyphen, so the length stays the same.
    EXPECT_EQ(NomeArquivoValido("\"*/:<>?\\|"), "---------");
    EXPECT_EQ(NomeArquivoValido("nota_123.pdf"), "nota_123.pdf");
}

}  // namespace
}  // namespace shell
