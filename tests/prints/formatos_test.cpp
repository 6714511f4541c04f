// The family's formats: money right-aligned, quantities, rates, note numbers and the CNPJ and CPF
// slots by length.
#include <gtest/gtest.h>

#include "prints/Formatos.h"
#include "shell/Rotinas.h"

namespace prints_teste {
namespace {

TEST(PrintsFormatos, TaxNumbersTakeTheirSlotsByLength) {
    struct Caso {
        const char* numero;
        const char* impresso;
    };
    // Twelve or more digits go into the CNPJ slots, eleven or fewer into the CPF slots. An empty
    // slot keeps its punctuation, so 1234 gives 123.4.- and no digits at all gives ..- alone.
    for (const Caso& c : {Caso{"23456789000155", "23.456.789/0001-55"}, Caso{"12345678901", "123.456.789-01"},
                          Caso{"123456789012", "12.345.678/9012-"}, Caso{"1234567890123", "12.345.678/9012-3"},
                          Caso{"", "..-"}, Caso{"1234", "123.4.-"}}) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(prints::CnpjCpf(c.numero), c.impresso);
    }
}

TEST(PrintsFormatos, NumbersAsTheFormsPrintThem) {
    // The text 1.234,50 has eight characters, so a field of ten puts two spaces before it.
    EXPECT_EQ(shell::AlinhaDireita(prints::Dinheiro(1234.5), 10), "  1.234,50");
    EXPECT_EQ(shell::AlinhaDireita(prints::Dinheiro(1234567.891), 10), "1.234.567,89") << "longer than its field";
    EXPECT_EQ(prints::Dinheiro(0), "0,00");
    // The whole part is filled to three digits, and decimals appear only when there are some.
    EXPECT_EQ(prints::Quantidade(15), "015");
    EXPECT_EQ(prints::Quantidade(1.25), "001,25");
    EXPECT_EQ(prints::Aliquota(12), "12,0");
    EXPECT_EQ(prints::Aliquota(7.5), "7,5");
    EXPECT_EQ(prints::NumeroNota(4567), "004567");
    EXPECT_EQ(prints::TotalTransporte(250), "250,00");
    EXPECT_EQ(prints::TotalTransporte(12345678.9), "12.345.678,90");
}

TEST(PrintsFormatos, CopiesCountCharactersNotBytes) {
    // Positions start at 1. Ç and Ã take two bytes each in UTF-8, so a copy by bytes would cut
    // them apart.
    EXPECT_EQ(prints::Copia("AÇÃO", 2, 2), "ÇÃ");
    EXPECT_EQ(prints::Copia("ABC", 3, 80), "C");
    EXPECT_EQ(prints::Copia("ABC", 4, 80), "");
    EXPECT_EQ(prints::Comprimento("AÇÃO"), 4);
}

}  // namespace
}  // namespace prints_teste
