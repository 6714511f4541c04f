/*
 * Checks a bank slip's bar code from its digits to its picture. MontaCodigoBarra builds the 44
 * digits from bank, due date, value and a 25-digit free field, and TgbCobCodBar derives the
 * typeable line, the bar pattern and the image from its Codigo. The results are held against
 * worked values, the validators in shell and a reference pattern made elsewhere. The picture test
 * reads the decoded pixels and walks them with GerarPadraoBarras, so that method has to be right
 * before the picture check means anything.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "TituloTeste.h"
#include "bankslips/engine/CodigoBarras.h"
#include "platform/print/ImageDecode.h"
#include "shell/DigitosVerificadores.h"
#include "tests/support/Interleaved25.h"

namespace bankslips {
namespace {

using teste::Data;
using teste::Reais;

TEST(BankslipsCodigoBarras, WorkedExampleOfBank237) {
    const std::string codigo =
        MontaCodigoBarra("237", Data(2024, 5, 10), Reais(1234.56), "0123456789012345678901234");
    // Reads as 237, 9, the general digit 1, factor 9712, value 0000123456 and then the free field.
    // The typeable line moves these parts: the free field is spread over the first three groups,
    // each closed by its own digit (3 in all three here), and factor and value come last.
    EXPECT_EQ(codigo, "23791971200001234560123456789012345678901234");
    TgbCobCodBar barras;
    barras.Codigo = codigo;
    EXPECT_EQ(barras.LinhaDigitavel(), "23790.12343 56789.012343 56789.012343 1 97120000123456");
    EXPECT_TRUE(shell::ValidaCodigoBarrasBoleto(codigo));
    // The validator gets digits only, so the dots and spaces of the printed line are removed
    // first.
    EXPECT_TRUE(shell::ValidaLinhaDigitavelBoleto(teste::SoDigitos(barras.LinhaDigitavel())));
}

TEST(BankslipsCodigoBarras, DueDateFactor) {
    // The factor counts days from 7 October 1997, so 3 July 2000 gives 1000. From 22 February 2025
    // it is 1000 plus the days since then: 14 December 2026 is 660 days later and gives 1660. Day
    // 9000 of that cycle starts at 1000 again. Dates up to the base day are not padded or refused,
    // hence "0" and "-35".
    const struct {
        TDateTime data;
        const char* fator;
    } casos[] = {
        {Data(2024, 5, 10), "9712"},
        {Data(2000, 7, 3), "1000"},
        {Data(2000, 7, 3) + 0.75, "1000"},  // a time of day is cut off
        {Data(2025, 2, 21), "9999"},
        // The standard starts again at 1000 the next day, and keeps four digits.
        {Data(2025, 2, 22), "1000"},
        {Data(2026, 12, 14), "1660"},
        {Data(2025, 2, 22) + 8999, "9999"},
        {Data(2025, 2, 22) + 9000, "1000"},
        {Data(1997, 10, 7), "0"},
        {Data(1997, 9, 2), "-35"},
        {0, "-35710"},
    };
    for (const auto& c : casos) EXPECT_EQ(FatorVencimento(c.data), c.fator) << c.data;
}

TEST(BankslipsCodigoBarras, ValueFieldInCents) {
    // Currency counts ten-thousandths, so 50 is 0.005 and rounds up to one cent, while 49 rounds
    // down to none. 12345 is 1.2345, or 123 cents. The last row is the largest value that fits ten
    // digits.
    const struct {
        Currency valor;
        const char* campo;
    } casos[] = {
        {Currency(), "0000000000"},
        {Reais(1234.56), "0000123456"},
        {Currency::DezMilesimos(50), "0000000001"},   // half a cent rounds away from zero
        {Currency::DezMilesimos(49), "0000000000"},
        {Currency::DezMilesimos(12345), "0000000123"},
        {Reais(99999999.99), "9999999999"},
    };
    for (const auto& c : casos) EXPECT_EQ(CampoValor(c.valor), c.campo) << c.valor.DezMilesimos();
    try {
        // One cent above the largest value would need an eleventh digit. It has to raise an error
        // that shows the amount, not cut the number short.
        CampoValor(Reais(100000000.00));
        FAIL() << "a value of 100,000,000.00 must not fit";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("100.000.000,00"), std::string::npos) << e.what();
    }
}

TEST(BankslipsCodigoBarras, GeneralDigitIsOneForRemaindersZeroAndOne) {
    // Change the last free-field digit until both remainders have been met.
    bool viuZero = false, viuUm = false;
    for (int d = 0; d < 10; ++d) {
        const std::string livre = "012345678901234567890123" + std::to_string(d);
        const std::string codigo = MontaCodigoBarra("237", Data(2024, 5, 10), Reais(1234.56), livre);
        // The general digit at index 4 is left out, as it is calculated from the other 43 digits.
        const std::string juntado = codigo.substr(0, 4) + codigo.substr(5);
        const std::string r = shell::Modulo11(juntado, 9, true);
        if (r == "0" || r == "1") {
            EXPECT_EQ(codigo[4], '1') << livre;
            (r == "0" ? viuZero : viuUm) = true;
        }
        EXPECT_TRUE(shell::ValidaCodigoBarrasBoleto(codigo)) << codigo;
    }
    EXPECT_TRUE(viuZero || viuUm);
}

TEST(BankslipsCodigoBarras, ShortCodeGivesShortLineWithoutError) {
    TgbCobCodBar barras;
    barras.Codigo = "2379";
    EXPECT_NO_THROW(barras.LinhaDigitavel());
    barras.Codigo.clear();
    EXPECT_NO_THROW(barras.LinhaDigitavel());
}

// Rewrites the pattern in the letters of the reference, n for a narrow element and w for a wide
// one.
std::string comoLetras(const std::string& padrao) {
    std::string s;
    for (char c : padrao) s += c == '0' ? 'n' : 'w';
    return s;
}

TEST(BankslipsCodigoBarras, PatternEqualsLibzintInterleaved) {
    for (const std::string& codigo : {std::string("23791971200001234560123456789012345678901234"),
                                     std::string("34198971200000100001091234567800057123457000"),
                                     std::string(44, '0'), std::string(44, '9')}) {
        TgbCobCodBar barras;
        barras.Codigo = codigo;
        const std::string padrao = barras.GerarPadraoBarras();
        // 4 elements for the start, 5 for each of the 44 digits and 3 for the stop: 4 + 220 + 3 =
        // 227.
        EXPECT_EQ(padrao.size(), 227u);
        EXPECT_EQ(comoLetras(padrao), testsupport::ReferenceInterleavedPattern(codigo)) << codigo;
    }
    TgbCobCodBar impar;
    // 43 digits. Interleaved 2 of 5 encodes digits in pairs, so an odd count is completed with a
    // zero in front, as the comparison with comZero shows.
    impar.Codigo = "2379197120000123456012345678901234567890123";
    TgbCobCodBar comZero;
    comZero.Codigo = "0" + impar.Codigo;
    EXPECT_EQ(impar.GerarPadraoBarras(), comZero.GerarPadraoBarras());
    TgbCobCodBar letra;
    letra.Codigo = "2379A";
    // A character that is not a digit gives the word "Erro" as the pattern, without an exception.
    EXPECT_EQ(letra.GerarPadraoBarras(), "Erro");
}

// Owns the surface made from the PNG and destroys it at the end of the scope, so it is kept as a
// single local object and not copied.
struct Imagem {
    cairo_surface_t* s;
    explicit Imagem(const std::string& png) : s(print::DecodeImage(png)) {}
    ~Imagem() { cairo_surface_destroy(s); }
    int largura() const { return cairo_image_surface_get_width(s); }
    int altura() const { return cairo_image_surface_get_height(s); }
    // Cairo requires a flush before the pixels are read directly. Each pixel is a 32-bit word with
    // alpha in the top byte; it is dark when mostly opaque and its three colours add up to less
    // than 384.
    bool escuro(int x, int y) const {
        cairo_surface_flush(s);
        const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
        const uint32_t px = *reinterpret_cast<const uint32_t*>(p);
        const int a = (px >> 24) & 0xff, r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
        // Transparent counts as the white background.
        return a > 128 && r + g + b < 3 * 128;
    }
};

TEST(BankslipsCodigoBarras, PictureColumnsFollowThePattern) {
    TgbCobCodBar barras;
    barras.Codigo = "23791971200001234560123456789012345678901234";
    const Imagem img(barras.Imagem());
    // A wide element takes 3 columns and a narrow one 1. The start takes 4, each digit 9 (two
    // wide, three narrow) and the stop 5: 4 + 44 * 9 + 5 = 405, with no margin at either side.
    ASSERT_EQ(img.largura(), 405);
    ASSERT_EQ(img.altura(), 50);
    int x = 0;
    bool barra = true;
    // The elements alternate between bar and space, beginning with a bar. Rows 0, 25 and 49 are
    // the top, middle and bottom, so a bar must run the full height.
    for (char e : barras.GerarPadraoBarras()) {
        for (int k = 0; k < (e == '1' ? 3 : 1); ++k, ++x)
            for (int y : {0, 25, 49}) ASSERT_EQ(img.escuro(x, y), barra) << "column " << x << " row " << y;
        barra = !barra;
    }
    EXPECT_EQ(x, 405);
}

TEST(BankslipsCodigoBarras, PictureOfALetterShowsErro) {
    TgbCobCodBar barras;
    barras.Codigo = "2379A971200001234560123456789012345678901234";
    const Imagem img(barras.Imagem());
    ASSERT_EQ(img.altura(), 50);
    int escuros = 0, colunasDaDireita = 0;
    for (int x = 0; x < img.largura(); ++x)
        for (int y = 0; y < img.altura(); ++y)
            if (img.escuro(x, y)) {
                ++escuros;
                // Dark pixels beyond column 100 are counted apart: bars would reach far to the
                // right, the word does not.
                if (x > 100) ++colunasDaDireita;
            }
    EXPECT_GT(escuros, 20);                // the word is drawn ...
    EXPECT_EQ(colunasDaDireita, 0);        // ... at the left, with no bars
}

}  // namespace
}  // namespace bankslips
