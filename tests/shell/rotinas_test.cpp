/*
 * Checks the general routines for text, numbers, dates, hashing and encoding, mostly through
 * tables of input and expected output. The text cases count characters and not bytes, so accented
 * input appears among them. The number cases compare parsing with the standard conversion down to
 * the bits, and the date cases go both ways between calendar parts and a serial day number, up to
 * the limits of the calendar.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <limits>
#include <string_view>

#include "shell/Codifica64.h"
#include "shell/ErroConversao.h"
#include "shell/Rotinas.h"
#include "shell/Sha1Texto.h"

namespace shell {
namespace {

// The result is computed while the table is built; the loop only compares.
struct CasoTexto {
    const char* nome;
    std::string obtido;
    std::string esperado;
};

// Positions in RemoveTrecho start at 1: from \"abcdef\", 2 and 3 remove \"bcd\", and an index of 0
// or past the end changes nothing. AlinhaDireita takes the padding from the raw text but writes
// the trimmed one: \" 12\" in 5 gets two blanks and then \"12\", four characters in all. The
// padding routines never cut text that is already too long.
TEST(ShellRotinas, TextRoutines) {
    const CasoTexto casos[] = {
        {"SoNumeros", SoNumeros("R$ 1.234,56"), "123456"},
        {"SoNumeros15", SoNumeros15("R$ 1.234,56"), "000000000123456"},
        {"SoNumeros15 sem digito", SoNumeros15("abc"), "000000000000000"},
        {"SoNumeros15 longo", SoNumeros15("1234567890123456"), "1234567890123456"},
        {"TrocaCaractere", TrocaCaractere("1.234.5", '.', ','), "1,234,5"},
        {"TrocaCaractere acento", TrocaCaractere("ação", U'ç', U'c'), "acão"},
        {"TrimEsquerda", TrimEsquerda("   ab"), "ab"},
        {"TrimEsquerda so blanco", TrimEsquerda("\tab"), "\tab"},
        {"TrimDireita", TrimDireita("ab  "), "ab"},
        {"TrimTexto blancos", TrimTexto("    "), ""},
        {"RepeteCaractere", RepeteCaractere('x', 3), "xxx"},
        {"RepeteCaractere zero", RepeteCaractere('x', 0), ""},
        {"RepeteCaractere negativo", RepeteCaractere('x', -2), ""},
        {"AlinhaDireita conta o texto cru", AlinhaDireita(" 12", 5), "  12"},
        {"AlinhaDireita acento", AlinhaDireita("é", 3), "  é"},
        {"AlinhaDireita estreito", AlinhaDireita("123456", 3), "123456"},
        {"ZerosEsquerda", ZerosEsquerda("123", 7), "0000123"},
        {"RemoveTrecho", RemoveTrecho("abcdef", 2, 3), "aef"},
        {"RemoveTrecho alem do fim", RemoveTrecho("abc", 3, 10), "ab"},
        {"RemoveTrecho indice 0", RemoveTrecho("abc", 0, 1), "abc"},
        {"RemoveTrecho indice fora", RemoveTrecho("abc", 4, 1), "abc"},
        {"RemoveTrecho acentos", RemoveTrecho("çãb", 2, 1), "çb"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

// Letters lose their accent, superscript digits become plain digits, and a group of signs turns
// into blanks. The characters in the last row come back unchanged.
TEST(ShellRotinas, RemoveAcentosTable) {
    const std::pair<const char*, const char*> casos[] = {
        {"Ação", "Acao"},
        {"", ""},
        {"ÀÁÂÃÄÅÆ", "AAAAAAA"},
        {"ÇÈÉÊËÌÍÎÏ¡ÐÑ", "CEEEEIIIIIDN"},
        {"ÒÓÔÕÖØÙÚÛÝŸß", "OOOOOOUUUYYb"},
        {"àáâãäåæ¦ªç¢", "aaaaaaaaacc"},
        {"èéêëìíîïñ", "eeeeiiiin"},
        {"òóôõöø§°º", "ooooooooo"},
        {"ùúûµýÿ¥²³", "uuuuyyy23"},
        {"ŒœŠŽžƒ", "RSSZzf"},
        {"\"'£¤©¬±¶¼½¾¿Þ÷þ”†‡", "                  "},
        {"ÜüרšA1", "ÜüרšA1"},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(RemoveAcentos(texto), esperado) << texto;
}

// The format is fixed, with a point for thousands and a comma for decimals, whatever locale the
// process has set.
TEST(ShellRotinas, TextoParaFloatIgnoresProcessLocale) {
    const char* locais[] = {"C", "pt_BR.UTF-8", "de_DE.UTF-8", "C.UTF-8"};
    for (const char* local : locais) {
        std::setlocale(LC_ALL, local);  // a missing locale leaves the previous one, still a valid run
        EXPECT_DOUBLE_EQ(TextoParaFloat("1.234,56", -1), 1234.56) << local;
        EXPECT_DOUBLE_EQ(TextoParaFloat(" -0,5 ", -1), -0.5) << local;
        EXPECT_DOUBLE_EQ(TextoParaFloat("12", -1), 12) << local;
        EXPECT_DOUBLE_EQ(TextoParaFloat("1,5E2", -1), 150) << local;
        // Words such as inf and nan, and hexadecimal, are accepted by the C conversion functions
        // but must give the fallback here.
        for (const char* ruim : {"abc", "", "1,2,3", "inf", "nan", "0x10", "1 2", "+", "--1", ","})
            EXPECT_DOUBLE_EQ(TextoParaFloat(ruim, -1), -1) << local << " " << ruim;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

// A typed value reads as the nearest double to its decimal text, whatever its length: the same bits
// as the standard conversion of the text with a point, negative zero kept.
TEST(ShellRotinas, TextoParaFloatGivesTheNearestDouble) {
    const struct { const char* texto; const char* comPonto; } casos[] = {
        {"1.234.567,89", "1234567.89"},
        {"0,1", "0.1"},
        {"0,3", "0.3"},
        {"-0", "-0"},
        {"-0,00", "-0.00"},
        {"  -12,5  ", "-12.5"},
        {"5,", "5."},
        {",5", ".5"},
        {"9.007.199.254.740.992", "9007199254740992"},      // 2^53
        {"9.007.199.254.740.993", "9007199254740993"},      // past 2^53: rounds to even
        {"90.071.992.547.409,93", "90071992547409.93"},
        {"1234567890123456789", "1234567890123456789"},     // 19 digits
        {"12345678901234567890,5", "12345678901234567890.5"},  // more digits than a whole number holds
        {"0,0000000000000000001", "0.0000000000000000001"},
        {"0,1234567890123456789", "0.1234567890123456789"},
        {"1,5E-3", "1.5E-3"},
        {"4,35", "4.35"},
        {"2,675", "2.675"},
    };
    for (const auto& c : casos) {
        double esperado = 0;
        const std::string_view t = c.comPonto;
        // from_chars does not depend on the locale, which makes it a steady reference for every
        // case.
        std::from_chars(t.data(), t.data() + t.size(), esperado);
        const double obtido = TextoParaFloat(c.texto, -1);
        // Comparing bits tells -0 from 0 and allows no tolerance, unlike EXPECT_DOUBLE_EQ.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(obtido), std::bit_cast<std::uint64_t>(esperado))
            << c.texto << " " << obtido << " " << esperado;
    }
}

TEST(ShellRotinas, ArredondaValorTiesToEvenOnTheBinaryValue) {
    const struct { int casas; double valor, esperado; } casos[] = {
        {1, 0.25, 0.2}, {1, 0.75, 0.8}, {1, 0.35, 0.3}, {2, 1.005, 1.0},
        {2, 2.5, 2.5}, {0, 2.5, 2.0}, {0, 3.5, 4.0}, {0, -2.5, -2.0}, {2, 1234.5678, 1234.57},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(ArredondaValor(static_cast<std::uint8_t>(c.casas), c.valor), c.esperado)
            << c.valor << " @" << c.casas;
}

// The whole part counts days from 1899-12-30 and the fraction is the time of day. For a negative
// serial the fraction still runs forward: -1.25 is day -1, the 29th, at 0.25 of a day, 06:00.
TEST(ShellRotinas, DecodificaDataHoraRoundTrips) {
    const struct { double serial; PartesDataHora partes; } casos[] = {
        {0, {1899, 12, 30, 0, 0, 0, 0}},
        {2, {1900, 1, 1, 0, 0, 0, 0}},
        {45658.75, {2025, 1, 1, 18, 0, 0, 0}},
        {CodificaDataHora(2024, 2, 29, 23, 59, 59, 999), {2024, 2, 29, 23, 59, 59, 999}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
    };
    for (const auto& c : casos) {
        PartesDataHora p{};
        DecodificaDataHora(p, c.serial);
        EXPECT_EQ(p, c.partes) << c.serial;
    }
    EXPECT_DOUBLE_EQ(CodificaDataHora(2025, 1, 1, 18), 45658.75);
}

TEST(ShellRotinas, DatesOutsideTheCalendarRaiseTheConversionError) {
    // 2958466 is the day after 9999-12-31 and -693594 the day before 0001-01-01. 9.2e18 still fits
    // a 64-bit integer and -9.3e18 does not, so the range has to be checked before converting. NaN
    // fails every ordered comparison and needs a check that still rejects it.
    const double serials[] = {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity(), 2958466, -693594, 9.2e18, -9.3e18};
    for (double serial : serials) {
        PartesDataHora p{};
        EXPECT_THROW(DecodificaDataHora(p, serial), ErroConversao) << serial;
    }
    const struct { double serial; PartesDataHora partes; } limites[] = {
        {-693593, {1, 1, 1, 0, 0, 0, 0}},
        {-693593.5, {1, 1, 1, 12, 0, 0, 0}},
        {2958465.5, {9999, 12, 31, 12, 0, 0, 0}},
    };
    for (const auto& c : limites) {
        PartesDataHora p{};
        DecodificaDataHora(p, c.serial);
        EXPECT_EQ(p, c.partes) << c.serial;
    }

    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // Mostly one bad part per row. The extreme integers would overflow if arithmetic were done on
    // them before the range check.
    const std::array<int, 7> partesRecusadas[] = {
        {0, 1, 1, 0, 0, 0, 0},       {10000, 1, 1, 0, 0, 0, 0},  {kMax, 1, 1, 0, 0, 0, 0},
        {kMin, 1, 1, 0, 0, 0, 0},    {2024, 13, 1, 0, 0, 0, 0},  {2024, kMin, 1, 0, 0, 0, 0},
        {2024, kMax, 1, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0},  {2024, 4, 31, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0},    {2024, 1, kMin, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0},   {2024, 1, 1, 0, 0, -1, 0},  {2024, 1, 1, 0, 0, 0, 1000},
        {2024, 1, 1, kMax, kMax, kMax, kMax},
    };
    for (const auto& a : partesRecusadas)
        EXPECT_THROW(CodificaDataHora(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), ErroConversao)
            << a[0] << "-" << a[1] << "-" << a[2] << " " << a[3] << ":" << a[4] << ":" << a[5] << "." << a[6];
    EXPECT_DOUBLE_EQ(CodificaDataHora(1, 1, 1), -693593);
    // 36526 is 2000-01-01; adding 31 days of January and 28 of February gives 36585.
    EXPECT_DOUBLE_EQ(CodificaDataHora(2000, 2, 29), 36585);
    EXPECT_DOUBLE_EQ(CodificaDataHora(9999, 12, 31, 12), 2958465.5);
}

TEST(ShellRotinas, Sha1AndSixBitEncoding) {
    EXPECT_EQ(DigestParaHex(SHA1Texto("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(DigestParaHex(SHA1Texto("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // UTF-8 bytes of "ç" (c3 a7).
    EXPECT_EQ(DigestParaHex(SHA1Texto("ç")), DigestParaHex(SHA1Texto(std::string("\xc3\xa7"))));

    // Every six bits pick one character from an alphabet that starts with the digits, then the
    // capitals: 010011 is 19, which is J. A short last group is filled with zero bits, and no
    // padding character is added.
    const std::pair<std::string, std::string> casos[] = {
        {"", ""},
        {"M", "JG"},          // 010011 01(0000)
        {"Ma", "JM4"},        // 010011 010110 0001(00)
        {"Man", "JM5k"},      // 010011 010110 000101 101110
        {std::string("\xff\xff\xff", 3), "////"},
        {std::string("\0", 1), "00"},
    };
    // The zero byte must count as content, which is why its string is built with an explicit
    // length.
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(Codifica64(texto), esperado) << texto;
}

TEST(ShellRotinas, CaminhoModuloNamesTheFileHoldingTheCode) {
    const std::string caminho = CaminhoModulo();
    ASSERT_FALSE(caminho.empty());
    // The routines are linked into the test program here, so its own name is expected.
    EXPECT_NE(caminho.find("test_shell"), std::string::npos) << caminho;
}

}  // namespace
}  // namespace shell
