/*
 * Runs the item tax calculation in CalculaIcmsItem against fixed readings and pins the base, tax,
 * rate and reduction it leaves behind. Those four values travel by reference or inside the item's
 * data struct, so one call both reads and rewrites an Item. LeiturasFixas stands between the
 * calculation and the database: it answers the country and currency questions from plain fields
 * and counts the calls that would adjust an apportionment difference. The Paraguay tests switch
 * those fields to reach the tax-included arithmetic, and the last test covers the rounding helper
 * by itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/U_KORVA_Icms.h"

namespace shell {
namespace {

// Readings of a company outside Paraguay with no apportionment remainder; the database-backed
// readings are tested against stored invoices.
struct LeiturasFixas : LeiturasCalculoIcms {
    bool paraguai = false;
    bool moedaNacional = true;
    int ajustes = 0;
    bool empresaNoParaguai() override { return paraguai; }
    bool notaEmMoedaNacional(double) override { return moedaNacional; }
    // Leaves both reference arguments untouched, so the tests see the plain proportional shares
    // and the counter tells whether the adjustment was requested.
    void DiferencaRateioNotaEntrada(double&, double&, double, double, double, double, double) override {
        ++ajustes;
    }
};

struct Item {
    double aliquota = 18, reducao = 0, base = 0;
    TDadosCalculoIcms d{};
};

// The note total equals the goods, so the item carries the whole note unless a case overrides
// TotalProdutosNota.
Item item(double mercadoria) {
    Item i;
    i.d.ValorMercadoria = mercadoria;
    i.d.CodigoTipoTributacao = 1;
    i.d.CalculaValorIcms = 1;
    i.d.RecalculaBase = 1;
    i.d.TotalProdutosNota = mercadoria;
    return i;
}

// A reduction shrinks the base before the rate applies: 100 less 10% is 90, and 18% of that is
// 16.2. A deferral leaves the base at 100 and cuts the tax, from 18 to 9.
TEST(ShellIcms, BaseValueReductionAndDeferral) {
    const struct {
        const char* nome;
        Item i;
        double base, valor, aliquota, reducao;
    } casos[] = {
        {"simples", item(100), 100, 18, 18, 0},
        {"reducao 10", [] { auto i = item(100); i.reducao = 10; return i; }(), 90, 16.2, 18, 10},
        {"diferimento 50", [] { auto i = item(100); i.d.PercentualDiferimento = 50; return i; }(), 100, 9, 18, 0},
        {"ipi frete desconto do item",
         [] { auto i = item(90); i.d.ValorDescontoItem = 10; i.d.ValorIpiBase = 5; i.d.ValorFrete = 5;
              // The item discount is added back to the goods: 90 + 10 + 5 + 5 = 110, and 18% gives
              // 19.8.
              i.d.TotalProdutosNota = 100; return i; }(), 110, 19.8, 18, 0},
        {"sem icms", [] { auto i = item(100); i.d.CodigoTipoTributacao = 2; i.reducao = 10; return i; }(),
         100, 0, 0, 0},
        {"sem icms base mantida",
         [] { auto i = item(100); i.d.CodigoTipoTributacao = 2; i.d.RecalculaBase = 0; i.base = 70;
              // The kept base of 70 survives, but the 5 of tax the item already held must be
              // cleared to 0.
              i.d.ValorIcmsNfe = 5; return i; }(), 70, 0, 0, 0},
        {"somente valor",
         [] { auto i = item(100); i.d.CodigoTipoTributacao = 2; i.d.IcmsSomenteValor = 1; i.base = 50;
              // The given base of 50 is used instead of the goods: 18% is 9, less the 20% deferral
              // is 7.2.
              i.d.PercentualDiferimento = 20; return i; }(), 50, 7.2, 18, 0},
        {"base mantida", [] { auto i = item(100); i.d.RecalculaBase = 0; i.base = 80; return i; }(), 80, 14.4, 18, 0},
        {"valor nao pedido", [] { auto i = item(100); i.d.CalculaValorIcms = 0; i.d.ValorIcmsNfe = 3; return i; }(),
         100, 3, 18, 0},
        {"arredonda a reducao", [] { auto i = item(33.33); i.reducao = 33.33; return i; }(), 22.22, 4.0, 18, 33.33},
    };
    // Copied by value because the calculation writes into the item and the table is const.
    for (auto c : casos) {
        LeiturasFixas l;
        CalculaIcmsItem(c.i.aliquota, c.i.reducao, c.i.base, c.i.d, l);
        EXPECT_DOUBLE_EQ(c.i.base, c.base) << c.nome;
        EXPECT_DOUBLE_EQ(c.i.d.ValorIcmsNfe, c.valor) << c.nome;
        EXPECT_DOUBLE_EQ(c.i.aliquota, c.aliquota) << c.nome;
        EXPECT_DOUBLE_EQ(c.i.reducao, c.reducao) << c.nome;
        EXPECT_EQ(l.ajustes, 0) << c.nome;
    }
}

// The item is half of the note (50 of 100), so it takes 5 of the 10 discount and 1.5 of the 3
// expenses: 50 - 5 + 1.5 = 46.5.
TEST(ShellIcms, SharesOfDiscountAndExpenses) {
    auto i = item(50);
    i.d.TotalProdutosNota = 100;
    i.d.DescontosNota = 10;
    i.d.DespesasAcessoriasNota = 3;
    i.d.AjustaDiferencaRateio = 1;
    LeiturasFixas l;
    CalculaIcmsItem(i.aliquota, i.reducao, i.base, i.d, l);
    EXPECT_DOUBLE_EQ(i.d.DescontoNotaItem, 5);
    EXPECT_DOUBLE_EQ(i.d.DespesasAcessoriasItem, 1.5);
    EXPECT_DOUBLE_EQ(i.base, 46.5);
    EXPECT_EQ(l.ajustes, 1);

    // The same item is calculated again, and its base restarts from the goods instead of building
    // on 46.5: 50 + 1.5 = 51.5.
    i.d.NaoConsideraDesconto = 1;
    CalculaIcmsItem(i.aliquota, i.reducao, i.base, i.d, l);
    EXPECT_DOUBLE_EQ(i.base, 51.5);

    // A zero note total leaves nothing to divide by, so the share must fail with an exception.
    i.d.TotalProdutosNota = 0;
    EXPECT_THROW(CalculaIcmsItem(i.aliquota, i.reducao, i.base, i.d, l), std::domain_error);
}

// The tax is already inside the base, so at 10% it is one eleventh: 110 splits into 10 of tax and
// 100 of net base.
TEST(ShellIcms, TaxIncludedInParaguay) {
    const struct { bool moedaNacional; double aliquota, base, valor, baseFinal; } casos[] = {
        {true, 10, 110, 10, 100},
        {true, 10, 115.4, 10, 105},       // 115.4 -> 115 whole units, 115 / 11 = 10.45 -> 10
        {false, 10, 115.4, 10.49, 104.91},  // 115.4 / 11 = 10.4909...
        {true, 0, 110, 0, 110},
    };
    for (const auto& c : casos) {
        auto i = item(200);
        // Makes the calculation start from the table's base and not from the goods of 200.
        i.d.RecalculaBase = 0;
        i.aliquota = c.aliquota;
        i.base = c.base;
        LeiturasFixas l;
        l.paraguai = true;
        l.moedaNacional = c.moedaNacional;
        CalculaIcmsItem(i.aliquota, i.reducao, i.base, i.d, l);
        EXPECT_DOUBLE_EQ(i.d.ValorIcmsNfe, c.valor) << c.base;
        EXPECT_DOUBLE_EQ(i.base, c.baseFinal) << c.base;
    }
}

// A base already net of the tax (the stored one) keeps itself and the tax the item holds; one worked
// out from the goods, or typed (not marked net), is taken net once.
TEST(ShellIcms, ANetBaseIsNotTakenNetAgainInParaguay) {
    const struct { const char* caso; double recalcula, base, liquida, valorItem, valor, baseFinal; } casos[] = {
        {"stored net base", 0, 455, 1, 45, 45, 455},
        {"typed base", 0, 660, 0, 0, 60, 600},
        {"worked out from the goods", 1, 455, 1, 45, 45, 455},
    };
    // In the last row the net mark does not matter, since the base restarts from the goods: 500 /
    // 11 = 45.45, rounded to 45, leaves 455.
    for (const auto& c : casos) {
        auto i = item(500);
        i.d.RecalculaBase = c.recalcula;
        i.d.BaseSemImpostoIncluido = c.liquida;
        i.d.ValorIcmsNfe = c.valorItem;
        i.aliquota = 10;
        i.base = c.base;
        LeiturasFixas l;
        l.paraguai = true;
        l.moedaNacional = true;
        CalculaIcmsItem(i.aliquota, i.reducao, i.base, i.d, l);
        EXPECT_DOUBLE_EQ(i.d.ValorIcmsNfe, c.valor) << c.caso;
        EXPECT_DOUBLE_EQ(i.base, c.baseFinal) << c.caso;
    }
}

TEST(ShellIcms, RoundingIsHalfEvenOnTheExtendedValue) {
    // 0.125 is an exact tie between 0.12 and 0.13 and goes to the even digit. Two decimal places
    // are the default.
    EXPECT_DOUBLE_EQ(ArredondaIcms(0.125L), 0.12);
    EXPECT_DOUBLE_EQ(ArredondaIcms(0.135L), 0.14);
    EXPECT_DOUBLE_EQ(ArredondaIcms(2.5L, 0), 2);
    EXPECT_DOUBLE_EQ(ArredondaIcms(16.2L), 16.2);
}

}  // namespace
}  // namespace shell
