/*
 * Checks how CalculaIcmsItem spreads an invoice's discount and extra expenses over its items, and
 * how it takes included tax out of the base for a company whose country code is 5860. Each test
 * inserts its invoice rows, fills a TDadosCalculoIcms and reads results from that structure and
 * from the base passed by reference. The function is not handed the session, so the BancoTeste
 * object must exist before the call. Shares already stored for the other items affect the
 * remainder, which makes the order of computing and storing part of the test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BancoTeste.h"
#include "shell/U_KORVA_IcmsBanco.h"

namespace shell {
namespace {

using teste::BancoTeste;

struct Resultado {
    double desconto, despesas, base;
};

// One item of invoice 1 computed as the item form does it, with the remainder adjustment on.
Resultado calcula(double item, double mercadoria, double descontos, double despesas, double total) {
    // The empty braces give a starting value to every field that is not assigned below.
    TDadosCalculoIcms d{};
    d.SequencialItemEntrada = item;
    d.SequencialNotaEntrada = 1;
    d.ValorMercadoria = mercadoria;
    d.TotalProdutosNota = total;
    d.DescontosNota = descontos;
    d.DespesasAcessoriasNota = despesas;
    d.AjustaDiferencaRateio = 1;
    d.CodigoTipoTributacao = 1;
    d.CalculaValorIcms = 1;
    d.RecalculaBase = 1;
    double aliquota = 12, reducao = 0, base = 0;
    // The results come back through the arguments: the item's shares in the structure and the new
    // base in the variable that went in as zero.
    CalculaIcmsItem(aliquota, reducao, base, d);
    return {d.DescontoNotaItem, d.DespesasAcessoriasItem, base};
}

// Stores the computed shares on the item's row, where the calculation of the other items finds
// them.
void grava(db::Session& s, double item, const Resultado& r) {
    s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET DESCONTO_NOTA = :D, DESPESAS_ACESSORIAS = :A"
              " WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
              {{"D", r.desconto}, {"A", r.despesas}, {"I", item}});
}

TEST(ShellIcmsBanco, RemainderLandsOnTheLargestItemOnly) {
    BancoTeste banco;
    banco->execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, TOTAL_PRODUTOS,"
                   " VALOR_SERVICO) VALUES (1, 1, 100, 0)");
    const double valores[] = {33.33, 33.34, 33.33};  // the largest is item 2
    for (int i = 0; i < 3; ++i)
        banco->execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                       " VALOR_TOTAL) VALUES (:I, 1, :V)",
                       {{"I", i + 1}, {"V", valores[i]}});
    // The item form stores each item's shares as it computes them.
    Resultado r[3];
    // Each item is stored before the next is computed. With a discount of 10 over 100, the shares
    // 3.333, 3.334 and 3.333 all round to 3.33 and add up to 9.99; the missing cent belongs to
    // item 2, making 3.34. The expenses work the same way: three times 0.33 leaves 0.01.
    for (int i = 0; i < 3; ++i) {
        r[i] = calcula(i + 1, valores[i], 10, 1, 100);
        grava(*banco, i + 1, r[i]);
    }
    // Item 2 was computed before item 3 was stored: computing it again now sees every other share.
    r[1] = calcula(2, valores[1], 10, 1, 100);
    grava(*banco, 2, r[1]);

    EXPECT_DOUBLE_EQ(r[0].desconto, 3.33);
    EXPECT_DOUBLE_EQ(r[2].desconto, 3.33);
    EXPECT_DOUBLE_EQ(r[1].desconto, 3.34);
    EXPECT_DOUBLE_EQ(r[0].despesas, 0.33);
    EXPECT_DOUBLE_EQ(r[1].despesas, 0.34);
    // The base is the goods plus the expense share minus the discount share, 30.34 here.
    EXPECT_DOUBLE_EQ(r[1].base, 33.34 + 0.34 - 3.34);
    // Recomputing a smaller item never takes the remainder.
    EXPECT_DOUBLE_EQ(calcula(1, valores[0], 10, 1, 100).desconto, 3.33);

    const auto soma = banco->query("SELECT SUM(DESCONTO_NOTA), SUM(DESPESAS_ACESSORIAS) FROM KORVA_MAT.ITEM_ENTRADA");
    // The stored shares add up to the invoice's discount again; the tolerance only absorbs the
    // rounding of binary fractions.
    EXPECT_NEAR(soma.rows[0][0].asDouble(), 10, 1e-9);
    EXPECT_NEAR(soma.rows[0][1].asDouble(), 1, 1e-9);
}

TEST(ShellIcmsBanco, EvenSharesNeedNoRemainder) {
    BancoTeste banco;
    banco->execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, TOTAL_PRODUTOS) VALUES (1, 1, 100)");
    banco->execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL,"
                   " DESCONTO_NOTA) VALUES (1, 1, 50, 5)");
    banco->execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL)"
                   " VALUES (2, 1, 50)");
    // Half of the goods takes half of the discount: 50 / 100 * 10 = 5. With the 5 already stored
    // for item 1 the total is exactly 10, so nothing is left to add, and the base is 50 - 5.
    const auto r = calcula(2, 50, 10, 0, 100);
    EXPECT_DOUBLE_EQ(r.desconto, 5);
    EXPECT_DOUBLE_EQ(r.despesas, 0);
    EXPECT_DOUBLE_EQ(r.base, 45);
}

TEST(ShellIcmsBanco, TaxIncludedInTheBaseInParaguay) {
    const struct { const char* caso; int indice; double valor, base; } casos[] = {
        // 1234.56 -> 1235 in whole units; 1235 / (110 / 10) = 112.27 -> 112; 1235 - 112.
        {"moeda nacional", 1, 112, 1123},
        // 1234.56 / 11 = 112.2327... -> 112.23; 1234.56 - 112.23.
        {"outra moeda", 2, 112.23, 1122.33},
    };
    // A new database per case, since both insert an invoice with the same number.
    for (const auto& c : casos) {
        BancoTeste banco;
        // The national currency is index 1, so the first case rounds to whole units and the
        // second, with index 2, keeps cents.
        banco->execute("INSERT INTO KORVA.CONFIG_KORVA (CODIGO_PAIS_EMPRESA, MOEDA_NACIONAL) VALUES (5860, 1)");
        banco->execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_INDICE) VALUES (1, 1, :I)",
                       {{"I", c.indice}});
        TDadosCalculoIcms d{};
        d.SequencialNotaEntrada = 1;
        d.ValorMercadoria = 1234.56;
        d.CodigoTipoTributacao = 1;
        d.CalculaValorIcms = 1;
        d.PercentualDiferimento = 0;
        // The base goes in with the tax included and comes back without it.
        double aliquota = 10, reducao = 0, base = 1234.56;
        CalculaIcmsItem(aliquota, reducao, base, d);
        EXPECT_DOUBLE_EQ(d.ValorIcmsNfe, c.valor) << c.caso;
        EXPECT_NEAR(base, c.base, 1e-9) << c.caso;
    }
}

}  // namespace
}  // namespace shell
