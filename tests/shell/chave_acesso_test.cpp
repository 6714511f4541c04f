/*
 * Checks the comparison of a 44-digit access key with the data typed for a note, whose result is a
 * message left empty when nothing differs. Each case starts from a Digitado that agrees with
 * kChave, changes some of its fields and runs it through valida. The checks go in stages, first
 * the length, then the check digit, then the typed fields, and a failure in an early stage hides
 * the later ones.
 */
#include <gtest/gtest.h>

#include <limits>

#include "shell/DigitosVerificadores.h"
#include "shell/ErroConversao.h"
#include "shell/U_KORVA_ChaveAcesso.h"

namespace shell {
namespace {

// State 52, April 2006, CNPJ 33009911002506, model 55, series 12, number 780.
const std::string kChave = "52060433009911002506550120000007800267301615";
// The same key in series 890, issued by the tax authority.
const std::string kChaveFisco = "52060433009911002506558900000007800267301612";

// Each mismatch adds one line between these two texts, indented by three spaces; the closing text
// has no line break after it.
const std::string kCab = "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n";
const std::string kRodape = "Por Favor Corrija a Informação e Tente Novamente!";

struct Digitado {
    std::string chave = kChave;
    int uf = 52;
    std::string cnpj = "33009911002506";
    // The key holds only year and month, 0604 for April 2006, so the day may be any of that month.
    TDateTime emissao = CodificaDataHora(2006, 4, 15);
    int modelo = 55, serie = 12, numero = 780;
    std::string cnpj2;
};

std::string valida(const Digitado& d) {
    // Starts dirty, so an empty result proves that the call cleared its output parameter.
    std::string m = "lixo";
    ValidaChaveAcesso(d.chave, d.uf, d.cnpj, d.emissao, d.modelo, d.serie, d.numero, d.cnpj2, m);
    return m;
}

TEST(ShellChaveAcesso, MessagesOfEachCheck) {
    using Muda = void (*)(Digitado&);
    // The second and third cases also type a wrong state, which must add no line: the early
    // failure ends the comparison.
    const struct { const char* nome; Muda muda; std::string esperado; } casos[] = {
        {"confere", [](Digitado&) {}, ""},
        {"43 digitos", [](Digitado& d) { d.chave = kChave.substr(0, 43); d.uf = 11; },
         "Chave de Acesso deve possuir 44 dígitos\r\n"},
        {"digito errado", [](Digitado& d) { d.chave = kChave.substr(0, 43) + "4"; d.uf = 11; },
         "Chave de Acesso Inválida!\r\n"},
        {"sem CNPJ nada mais se compara", [](Digitado& d) { d.uf = 11; d.cnpj = ""; d.modelo = 57; }, ""},
        {"mes", [](Digitado& d) { d.emissao = CodificaDataHora(2006, 5, 10); },
         kCab + "   Mês Inválido\r\n" + kRodape},
        {"todos em ordem",
         [](Digitado& d) {
             d.uf = 35; d.emissao = CodificaDataHora(2007, 5, 1); d.modelo = 57; d.serie = 1; d.numero = 1;
         },
         kCab + "   Estado inválido\r\n   Mês Inválido\r\n   Ano Inválido\r\n   Modelo inválido\r\n"
                "   Série inválida\r\n   Número inválido\r\n" + kRodape},
        {"CNPJ diferente sem CNPJ2", [](Digitado& d) { d.cnpj = "11111111000111"; }, ""},
        {"CNPJ diferente dos dois", [](Digitado& d) { d.cnpj = "11111111000111"; d.cnpj2 = "22222222000122"; },
         kCab + "   CNPJ/CPF inválido\r\n" + kRodape},
        {"CNPJ2 confere", [](Digitado& d) { d.cnpj = "11111111000111"; d.cnpj2 = "33009911002506"; }, ""},
        {"serie do fisco",
         [](Digitado& d) { d.chave = kChaveFisco; d.cnpj = "11111111000111"; d.serie = 890; d.cnpj2 = "2"; }, ""},
    };
    for (const auto& c : casos) {
        Digitado d;
        c.muda(d);
        EXPECT_EQ(valida(d), c.esperado) << c.nome;
    }
}

TEST(ShellChaveAcesso, ADateBeyondTheCalendarAgreesWithNoKey) {
    // 2958466 is the day after 31/12/9999, the first whole day past the calendar.
    for (double emissao : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), 2958466.0}) {
        Digitado d;
        d.emissao = emissao;
        EXPECT_EQ(valida(d), kCab + "   Mês Inválido\r\n   Ano Inválido\r\n" + kRodape) << emissao;
    }
    // A key of the year 2000 reads "00" where a date without parts would print its year too.
    Digitado de2000;
    // Characters 6 to 42 of kChave follow the state, year 00 and month 04, which makes 43 digits;
    // Modulo11 supplies the last one.
    const std::string semDigito = "52" "0004" + kChave.substr(6, 37);
    de2000.chave = semDigito + Modulo11(semDigito, 9, false);
    de2000.emissao = CodificaDataHora(2000, 4, 15);
    EXPECT_EQ(valida(de2000), "");
    de2000.emissao = 1e300;
    EXPECT_EQ(valida(de2000), kCab + "   Mês Inválido\r\n   Ano Inválido\r\n" + kRodape);
    const std::string mesZero = "52" "0000" + kChave.substr(6, 37);  // typed, its check digit right
    de2000.chave = mesZero + Modulo11(mesZero, 9, false);
    EXPECT_EQ(valida(de2000), kCab + "   Mês Inválido\r\n   Ano Inválido\r\n" + kRodape);
    Digitado d;
    d.emissao = 1e300;
    d.cnpj = "";  // nothing past the check digit is compared, the date neither
    EXPECT_EQ(valida(d), "");
}

TEST(ShellChaveAcesso, NonDigitsRaiseTheConversionError) {
    Digitado d;
    d.chave = "52060433009911002506550120000007800267301X15";
    EXPECT_THROW(valida(d), ErroConversao);
    // The length must be counted in characters: counted in bytes, this key would give the length
    // message instead of the exception.
    d.chave = "5206043300991100250655012000000780026730161é";  // 44 characters, 45 bytes
    EXPECT_THROW(valida(d), ErroConversao);
}

}  // namespace
}  // namespace shell
