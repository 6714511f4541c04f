// The item steps of the mapping save: the merge of the grid rows into items, the item rows with their
// taxes and credits, and what the save learns for the next import. Each scene reads a supplier
// document whose items are the rows, the clerk types the category, maps the rows in the grid and
// presses the save button.
#include <gtest/gtest.h>

#include "CenarioItens.h"

using namespace xmlimport_teste;

namespace {

// Other scenes of this program have builders of the same names.
using xmlimport_teste::item;
using xmlimport_teste::nfe;

// The scenes compare the whole text, line break included. It is kept apart from its prefix because
// the screens wrap it differently: V3N returns it after "Erro ao importar nota 123 - ", V2N shows
// it in a message box after " - ".
constexpr const char* kSemQuantidade =
    "Atenção! Existem itens sem quantidade informada!\r\n"
    "Para gravar o item é necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!";

// Rows merge when both the mapped material and the outgoing note agree. The scenes fix what
// happens to each figure then: amounts add up, rates come from one of the rows, and a marked row
// is treated differently from an unmarked one.
TEST(XmlImportSaveItens, RowsOfOneMaterialAndOutgoingNoteMergeIntoOneItem) {
    {
        SCOPED_TRACE("two NF-e rows: sums, and the second row's rates");
        CenarioItens c;
        // Both rows map to material 10, so they must become one item. Each rate and each amount
        // differs between the two, so a stored figure shows whether it was added up or taken from
        // one row, and from which.
        ItemTeste a = item(10, "100.00"), b = item(10, "50.00");
        a.vDesc = "1.00", a.vOutro = "3.00";
        a.icms = icms10("100.00", "12.00", "12.00", "10.00", "1.00");
        a.ipi = ipiTrib("100.00", "2.00", "2.00");
        b.vDesc = "2.00", b.vOutro = "4.00";
        b.icms = icms10("50.00", "7.00", "3.50", "5.00", "0.50");
        b.ipi = ipiTrib("50.00", "3.00", "1.50");
        // The checks run inside the callback, while the screen is open. An ASSERT that fails there
        // returns from the lambda alone, so the scenes after it in the same test still run.
        c.abreNoDialogo(Perfil::V3N, nfe({a, b}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.gravaBem(*f);
            ASSERT_EQ(c.itens(), 1);
            // The goods value is net of each row's discount: (100 - 1) + (50 - 2) = 147. The
            // discount itself is stored next to it as 1 + 2 = 3.
            EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA"), 147);
            EXPECT_DOUBLE_EQ(c.num("VALOR_DESCONTO_ITEM"), 3);
            EXPECT_DOUBLE_EQ(c.num("DESPESAS_ACESSORIAS"), 7);
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS"), 150);
            // The ICMS amounts add up, 12.00 + 3.50 = 15.50, while the rate below is the second
            // row's 7. The stored rate therefore does not reproduce the amount from the base: 150
            // at 7 % would be 10.50.
            EXPECT_DOUBLE_EQ(c.num("VALOR_ICMS_NFE"), 15.5);
            EXPECT_DOUBLE_EQ(c.num("ICMS"), 7);
            EXPECT_DOUBLE_EQ(c.num("IPI"), 3);
            // As with ICMS, the amount is a sum, 2.00 + 1.50, next to the second row's rate of 3.
            EXPECT_DOUBLE_EQ(c.num("VALOR_IPI"), 3.5);
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS_ST"), 15);
            EXPECT_DOUBLE_EQ(c.num("VALOR_ICMS_ST"), 1.5);
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE"), 2);
            EXPECT_EQ(c.item("CODIGO_MATERIAL").asDouble(), 10);
            EXPECT_EQ(f->ultimoAlmoxarifado, 1);
        });
    }
    {
        // The current screen reads a CT-e as one row; the first generation's reads each component.
        SCOPED_TRACE("a CT-e takes its rates from the first row");
        CenarioItens c;
        // Both components lead to material 10 but have different rates, 12 and 7. They merge into
        // one item, and its rate tells which row supplied it.
        c.parametroCte("FRETE PESO", 10, 12);
        c.parametroCte("PEDAGIO", 10, 7);
        c.abreNoDialogo(Perfil::V3, pagoPelaEmpresa(cteCom({{"FRETE PESO", "100.00"}, {"PEDAGIO", "100.00"}}, "200.00")), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // The merge is only tested if the grid really starts with two rows. With one row, the
            // single item below would prove nothing.
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 2);
            c.gravaBem(*f);
            ASSERT_EQ(c.itens(), 1);
            // Here the first row's 12 stays, whereas the NF-e scene above keeps the second row's
            // rate. A change to the merge has to leave both orders as they are.
            EXPECT_DOUBLE_EQ(c.num("ICMS"), 12);
        }, 3, true);
    }
    {
        SCOPED_TRACE("another outgoing note makes another item; a marked row replaces the quantities");
        CenarioItens c;
        // The category records the returns of storage remittances: the company's remittances 5 and 6
        // to the supplier carried material 10, its remittance 7 material 20.
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET REALIZAR_APONTAMENTO_RET_REM = 1 "
                      "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        // The chain from a typed remittance number to its material runs through these tables:
        // category, customer, outgoing note, item and product. Entity 7 ties customer 70 to the
        // supplier of the document.
        c.fx.row("KORVA_VEN.CATEGORIA_PEDIDO", {{"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"REMESSA_ARMAZENAGEM", 1}});
        c.fx.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 70}, {"ID_ENTIDADE", 7}});
        for (int material : {10, 20}) c.fx.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", material * 10}, {"CODIGO_MATERIAL", material}});
        // Notes 5 and 6 carry product 100, which is material 10, and note 7 carries product 200,
        // material 20. The internal key is 500 plus the note number, so a stored 505 can't be
        // confused with the typed 5.
        for (auto [nota, produto] : std::vector<std::pair<int, int>>{{5, 100}, {6, 100}, {7, 200}}) {
            c.fx.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 500 + nota}, {"NOTA_SAIDA", nota}, {"SITUACAO", "I"},
                                              {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"CODIGO_CLIENTE", 70}});
            c.fx.row("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_NOTA_SAIDA", 500 + nota}, {"CODIGO_PRODUTO", produto}});
        }
        // One CX of material 20 is 10 stock units, so the converted and the supplier's quantities
        // differ and can be checked separately.
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 20}, {"UNIDADE_MEDIDA_CONVERSAO", "CX"}, {"FATOR_CONVERSAO", 10}});
        std::vector<ItemTeste> itens = {item(10, "100.00"), item(10, "100.00"), item(20, "100.00"), item(20, "100.00")};
        itens[2].uCom = itens[3].uCom = "CX";
        itens[2].qCom = "2.0000";
        itens[3].qCom = "3.0000";
        c.abreNoDialogo(Perfil::V3N, nfe(itens), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Rows 1 and 2 have the same material and value and differ in the remittance alone,
            // which is enough to keep them as two items.
            CenarioItens::mapeia(*f, 1, {{"NotaRemessa", "5"}});
            CenarioItens::mapeia(*f, 2, {{"NotaRemessa", "6"}});
            CenarioItens::mapeia(*f, 3, {{"NotaRemessa", "7"}});
            // Row 4 gets a CFOP other than row 3's on purpose. As it is the later row, the item
            // would show 2101 if a marked row's codes were taken over.
            CenarioItens::mapeia(*f, 4, {{"NotaRemessa", "7"}, {"CfopPara", "2101"}});
            // Marking row 4 joins it to the item of row 3, which has the same material and
            // remittance: four rows give three items.
            CenarioItens::agrupa(*f, 4);
            c.gravaBem(*f);
            ASSERT_EQ(c.itens(), 3);
            EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", 0), 100);
            EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", 1), 100);
            // The clerk types 5, 6 and 7, and the items store the keys of those notes: 505, 506
            // and 507, in row order.
            for (int n : {0, 1, 2}) EXPECT_DOUBLE_EQ(c.num("SEQUENCIAL_NOTA_SAIDA", n), 505 + n) << n;
            // The marked row's 3 CX replace row 3's 2 CX instead of being added: 3 x 10 = 30 stock
            // units, not 5 x 10 = 50. The goods value still adds up, 100 + 100 = 200.
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE", 2), 30);
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_CONVERSAO", 2), 3);
            EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", 2), 200);
            // The marked row supplies no codes.
            EXPECT_DOUBLE_EQ(c.num("CODIGO_NATUREZA_OPERACAO", 2), 2102);
        });
    }
    {
        SCOPED_TRACE("the outgoing note is stored only when the category records returns of remittances");
        CenarioItens c;
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "100.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Without the category's flag the grid hides the column, and the item's reference to
            // an outgoing note must stay null instead of zero.
            EXPECT_FALSE(CenarioItens::colunaVisivel(*f, "NotaRemessa")) << "no remittance to type";
            c.gravaBem(*f);
            EXPECT_TRUE(c.item("SEQUENCIAL_NOTA_SAIDA").isNull());
        });
    }
    {
        SCOPED_TRACE("the freight of every unmarked row adds up");
        CenarioItens c;
        ItemTeste a = item(10, "100.00");
        a.vFrete = "10.00";
        // The same item is passed twice, so both rows merge and the freight is 10 + 10 = 20. Had
        // one row's freight been kept, as happens with the rates, it would be 10.
        c.abreNoDialogo(Perfil::V3N, nfe({a, a}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.gravaBem(*f);
            EXPECT_DOUBLE_EQ(c.num("VALOR_FRETE"), 20);
        });
    }
}

// Unmarked rows with a unit conversion add both quantities, and the unit prices are worked out
// again from the totals.
TEST(XmlImportSaveItens, TheNfe310FirstGenerationAndTheNfe400ScreenAddTheConvertedQuantities) {
    for (Perfil p : {Perfil::V2, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioItens c;
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 10}, {"UNIDADE_MEDIDA_CONVERSAO", "CX"}, {"FATOR_CONVERSAO", 10}});
        ItemTeste a = item(10, "100.00"), b = item(10, "150.00");
        a.uCom = b.uCom = "CX";
        a.qCom = "2.0000";
        b.qCom = "3.0000";
        // 10 % off the ICMS base, as each item's ICMS group says.
        a.icms = b.icms = "<ICMS20><orig>0</orig><CST>20</CST><pRedBC>10.00</pRedBC><vBC>0.00</vBC><pICMS>0.00</pICMS>"
                          "<vICMS>0.00</vICMS></ICMS20>";
        c.abreNoDialogo(p, nfe({a, b}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.gravaBem(*f);
            ASSERT_EQ(c.itens(), 1);
            // The rows give 2 + 3 = 5 CX, which at 10 units each is 50 stock units. The merged
            // value is 100 + 150 = 250, hence 250 / 50 = 5 per stock unit and 250 / 5 = 50 per CX.
            // The rows had 50.00 per CX each, so the price does not change by merging.
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_CONVERSAO"), 5);
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE"), 50);
            EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO"), 5);
            EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO_ITEM"), 50);
            // The reduction is a percentage: the item's is its rows', not their sum (the NF-e 3.10 screen
            // reads none).
            if (p == Perfil::V3N) {
                EXPECT_DOUBLE_EQ(c.num("REDUCAO_ICMS"), 10);
            }
        });
    }
}

// The first two scenes use the default category and must be refused with no note stored;
// categories 13 and 8 go through with the same zero factor.
TEST(XmlImportSaveItens, ANormalCategoryNeedsTheQuantityAReturnOrComplementDoesNot) {
    {
        // The clerk gives a factor of 0: no stock quantity. (An empty one is not reachable: the grid
        // keeps the quantity a cleared factor leaves.)
        CenarioItens c;
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "100.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeia(*f, 1, {{"FatorConversao", "0"}});
            EXPECT_EQ(CenarioGravacao::grava(*f), std::string("Erro ao importar nota 123 - ") + kSemQuantidade);
            EXPECT_EQ(c.notas(), 0);
        });
    }
    {
        CenarioItens c;
        c.abreNoDialogo(Perfil::V2N, nfe({item(10, "100.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeia(*f, 1, {{"FatorConversao", "0"}});
            // V2N reports the missing quantity in a message box before the save gives up. The
            // expected box and its answer are registered before the button is pressed, and done()
            // below checks that it was really shown.
            c.agente.expectMessage(ui::mtInformation, std::string(" - ") + kSemQuantidade, {ui::mrOk}, ui::mrOk, "Informação");
            const auto r = CenarioGravacao::grava(*f);
            // The result is an optional, so it must hold a text before the next line reads it.
            // Searching with rfind from position 0 tests that the text starts with the given
            // words; what follows them is not fixed here.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->rfind("Importação não realizada!", 0), 0u) << *r;
            EXPECT_TRUE(c.agente.done());
            EXPECT_EQ(c.notas(), 0);
        });
    }
    for (int categoria : {13, 8}) {
        SCOPED_TRACE(categoria);
        CenarioItens c;
        c.clienteFornecedor();
        ItemTeste a = item(10, "80.00");
        // A quantity of 4 for 80.00 makes the result below telling: a unit value taken from the
        // supplier's quantity would be 80 / 4 = 20.
        a.qCom = "4.0000";
        // A return comes from the customer who bought.
        c.abreNoDialogo(Perfil::V3N, nfe({a}, categoria == 8 ? "99888777000166" : kCnpjFornecedor), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeiaTudo(*f, 1, "10", {{"FatorConversao", "0"}});
            c.gravaBem(*f);
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE"), 0);
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_CONVERSAO"), 0);
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_UND"), 0);
            // With a stored quantity of 0 there is nothing to divide by, so the unit value is the
            // item's full 80.00 instead of a division by zero.
            EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO"), 80);
        }, categoria);
    }
}

TEST(XmlImportSaveItens, ATaxOfBaseTimesRateIsStoredAtTheColumnsScale) {
    CenarioItens c;
    // 30,176.90 at 15 %: 4,526.535, kept by the item's NUMBER(15,2) as 4,526.54 (half away from zero).
    ItemTeste a = item(10, "30176.90");
    // The document's own IPI amount is 0.00, so the stored amount has to come from the base and
    // the rate.
    a.ipi = ipiTrib("30176.90", "15.00", "0.00");
    c.abreNoDialogo(Perfil::V3N, nfe({a}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        c.gravaBem(*f);
        ASSERT_EQ(c.itens(), 1);
        EXPECT_EQ(c.num("BASE_CALCULO_IPI"), 30176.9);
        // The product ends in exactly half a cent, which a binary double can hold only
        // approximately. Rounding it down would give 4,526.53. The comparison is exact on purpose,
        // since a tolerance could hide digits beyond the cent.
        EXPECT_EQ(c.num("VALOR_IPI_NFE"), 4526.54);
        // The database turns its own stored number into text here, so the check shows what the
        // column holds and does not depend on how the program reads it back.
        EXPECT_EQ(c.s().scalar("SELECT TO_CHAR(VALOR_IPI_NFE) FROM KORVA_MAT.ITEM_ENTRADA").asString(), "4526,54");
    });
}

// Six materials keep the rows apart, so each stored item shows the effect of one combination of
// codes. The clerk's code decides the credit; the document supplies bases and rates, and a zero
// base falls back to the item's value.
TEST(XmlImportSaveItens, TheMappedCodesDecideTheCredits) {
    CenarioItens c;
    std::vector<ItemTeste> itens = {item(10, "200.00"), item(20, "100.00"), item(30, "100.00"),
                                    item(40, "100.00"), item(50, "100.00"), item(60, "100.00")};
    // 10: PIS credited, derived from its base and rate.
    itens[0].pis = pisAliq("200.00", "3.00", "1.00");
    // 20: an IPI code that gives no credit, typed as the grid has it.
    itens[1].ipi = ipiTrib("50.00", "10.00", "5.00");
    // 30: taxed codes give every credit. (A code the catalogue lacks never reaches the save: its cell
    // refuses it.)
    itens[2].icms = icms00("0.00", "12.00", "12.00");
    // The base and the amount are zero and only the rate is given. The save has to fill the base
    // with the item's 100.00 before it can reach 100 x 5 % = 5.
    itens[2].ipi = ipiTrib("0.00", "5.00", "0.00");
    // 40: a zero-rate PIS/COFINS code.
    itens[3].pis = pisAliq("100.00", "1.65", "1.65");
    itens[3].cofins = cofinsAliq("100.00", "7.60", "7.60");
    // 50: exempt ICMS; 60: substitution.
    itens[4].icms = icms00("0.00", "12.00", "12.00");
    c.abreNoDialogo(Perfil::V3N, nfe(itens), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        // Grid rows are counted from 1 here, while stored items are counted from 0 in the checks:
        // row 2 is itens[1] and its item is read with index 1.
        CenarioItens::mapeia(*f, 2, {{"IpiPara", "49"}});
        // One typed code serves both PIS and COFINS. The checks on item 3 expect the rates,
        // amounts and credits of both taxes to be zero after it.
        CenarioItens::mapeia(*f, 4, {{"CofinsPara", "73"}});
        CenarioItens::mapeia(*f, 5, {{"IcmsPara", "040"}});
        CenarioItens::mapeia(*f, 6, {{"IcmsPara", "060"}});
        c.gravaBem(*f);
        ASSERT_EQ(c.itens(), 6);
        // The document says 1.00, but the stored amount is 200 x 3 % = 6.
        EXPECT_DOUBLE_EQ(c.num("VALOR_PIS_NFE", 0), 6);
        EXPECT_EQ(c.num("CREDITA_PIS", 0), 1);

        // Without credit the base and the rate for the tax entry are cleared, but the supplier's
        // rate of 10 and amount of 5 stay on the item. The IPI was still charged, so clearing all
        // the fields together would lose it.
        EXPECT_EQ(c.num("CREDITA_IPI", 1), 0);
        EXPECT_EQ(c.num("BASE_CALCULO_IPI", 1), 0);
        EXPECT_EQ(c.num("ALIQUOTA_IPI_NFE", 1), 0);
        EXPECT_DOUBLE_EQ(c.num("VALOR_IPI", 1), 5);
        EXPECT_DOUBLE_EQ(c.num("VALOR_IPI_NFE", 1), 5);
        EXPECT_DOUBLE_EQ(c.num("IPI", 1), 10);
        EXPECT_EQ(c.item("SITUACAO_TRIBUTARIA_IPI", 1).asString(), "49");

        for (const char* col : {"CREDITA_IPI", "CREDITA_ICMS", "CREDITA_PIS", "CREDITA_COFINS"}) EXPECT_EQ(c.num(col, 2), 1) << col;
        // A fully taxed ICMS code gives the ordinary credit but none for substitution. Item 5,
        // mapped to 060, shows the opposite case.
        EXPECT_EQ(c.num("CREDITA_ICMS_ST", 2), 0);
        EXPECT_DOUBLE_EQ(c.num("ALIQUOTA_ICMS_NFE", 2), 12);
        // The default base (100) at the IPI rate.
        EXPECT_DOUBLE_EQ(c.num("VALOR_IPI_NFE", 2), 5);

        for (const char* col : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS",
                                "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "CREDITA_PIS", "CREDITA_COFINS"})
            EXPECT_EQ(c.num(col, 3), 0) << col;
        // The zero-rate code clears rates, amounts and credits but leaves the bases at the item's
        // 100.00.
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_PIS", 3), 100);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_COFINS", 3), 100);

        // The document has a rate of 12 and an amount of 12.00. The clerk's exempt code 040
        // overrides both, so the rate and the amount end at zero.
        EXPECT_EQ(c.num("CREDITA_ICMS", 4), 0);
        EXPECT_EQ(c.num("ICMS", 4), 0);
        EXPECT_EQ(c.num("VALOR_ICMS_NFE", 4), 0);
        // Even without credit the ICMS base is the default one.
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", 4), 100);
        EXPECT_EQ(c.num("CREDITA_ICMS_ST", 5), 1);
        EXPECT_EQ(c.item("CODIGO_SITUACAO_TRIBUTARIA", 5).asString(), "060");
        EXPECT_TRUE(f->geraCustoMedio);
    });
}

// On this screen the credits follow the flags of the category and not the mapped codes, in
// contrast to the test above.
TEST(XmlImportSaveItens, TheFirstGenerationNfe400CreditsAsItsCategorySays) {
    CenarioItens c;
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITA_ICMS = 1, CREDITA_IPI = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    c.abreNoDialogo(Perfil::V3, nfe({item(10, "100.00")}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        // Code 060 gives the substitution credit on the V3N screen. Here it must change nothing:
        // ICMS stays credited because the category says so, and ICMS ST stays without credit.
        CenarioItens::mapeia(*f, 1, {{"IcmsPara", "060"}});
        c.gravaBem(*f);
        EXPECT_EQ(c.num("CREDITA_ICMS"), 1);
        for (const char* col : {"CREDITA_IPI", "CREDITA_ICMS_ST", "CREDITA_PIS", "CREDITA_COFINS"}) EXPECT_EQ(c.num(col), 0) << col;
    });
}

// When the document has no base, the save builds it from value, discount and expenses. The scenes
// use amounts with more than two decimals, where rounding before or after the sum gives different
// cents.
TEST(XmlImportSaveItens, AZeroBaseIsCompletedFromTheRoundedAmountsAndACteTakesTheDocumentTotal) {
    {
        CenarioItens c;
        ItemTeste a = item(10, "100.125");
        a.vDesc = "0.375";
        a.vOutro = "1.00";
        c.abreNoDialogo(Perfil::V3, nfe({a}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.gravaBem(*f);
            // Each amount is rounded to two decimals first, a half going to the even digit:
            // 100.125 becomes 100.12 and 0.375 becomes 0.38, so 100.12 - 0.38 + 1.00 = 100.74.
            // Summing first would give 100.75.
            EXPECT_NEAR(c.num("BASE_CALCULO_ICMS"), 100.74, 1e-9);
            EXPECT_NEAR(c.num("BASE_CALCULO_PIS"), 100.74, 1e-9);
        });
    }
    {
        CenarioItens c;
        ItemTeste a = item(10, "100.004");
        a.vDesc = "0.006";
        c.abreNoDialogo(Perfil::V2, nfe({a}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.gravaBem(*f);
            // Rounded one by one, 100.004 becomes 100.00 and 0.006 becomes 0.01, which leaves
            // 99.99. Summing first gives 99.998, which would round to 100.00.
            EXPECT_NEAR(c.num("BASE_CALCULO_ICMS"), 99.99, 1e-9);
            EXPECT_NEAR(c.num("BASE_CALCULO_IPI"), 99.99, 1e-9);
        });
    }
    {
        CenarioItens c;
        c.parametroCte("FRETE PESO", 10, 12);
        // A second material keeps the components as two items, and the different code 049 makes
        // their IPI bases differ.
        c.parametroCte("PEDAGIO", 20, 12, "049");
        c.abreNoDialogo(Perfil::V3, pagoPelaEmpresa(cteCom({{"FRETE PESO", "60.00"}, {"PEDAGIO", "140.00"}}, "200.00")), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.gravaBem(*f);
            // Both items take the document's total of 200 as ICMS base, not their own 60 and 140.
            // The IPI base follows the same rule for the first item, but the one with code 049 has
            // none.
            for (int n : {0, 1}) EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", n), 200) << n;
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_IPI", 0), 200);
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_IPI", 1), 0);
        }, 3, true);
    }
}

// The IPI must not slip into the PIS and COFINS bases at either stage, so the grid is checked
// before the save and the stored item after it, on each of the four screens.
TEST(XmlImportSaveItens, AnItemWithIpiKeepsOnePisAndCofinsBaseFromTheDocumentToTheStoredItem) {
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioItens c(Aprendido::Nada);
        // The supplier's item: 100.00 with 10.00 of IPI, PIS and COFINS on a base of 100.00.
        ItemTeste i;
        i.cfop = "5102";
        i.ipi = "<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI></IPITrib>";
        // What earlier saves learned for the supplier and category 3.
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 10}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"},
                                                 {"FATOR_CONVERSAO", 1}});
        // The link leads from the supplier's code P1 to material 10. Together with the conversion
        // and the code pairs below it completes the row, so nothing is typed in this test and the
        // save must succeed on learned data alone.
        c.fx.row("KORVA_MAT.MATERIAL_FORNECEDOR",
                 {{"CODIGO_MATERIAL", 10}, {"CODIGO_FORNECEDOR", 7}, {"CODIGO_MATERIAL_FORNECEDOR", "P1"}});
        c.par("KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO", 5102, 1102);
        c.par("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST", "000", "000");
        c.par("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI", "050", "050");
        c.par("KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS", "01", "50");
        c.abreNoDialogo(p, nfe({i}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 1);
            data::MemTable& t = *f->RxMemoryData;
            // The fields are read from the record the cursor stands on, so it is moved to the
            // first row before the checks.
            t.First();
            EXPECT_EQ(t.FieldByName("ProdutoPara").AsString(), "10");
            EXPECT_EQ(t.FieldByName("BaseCalculoPIS").AsFloat(), 100);
            EXPECT_EQ(t.FieldByName("BaseCalculoCofins").AsFloat(), 100);
            // The NF-e 4.00 screens put the IPI into the net value only.
            if (p == Perfil::V3N || p == Perfil::V3) {
                // The net value is 100 + 10 of IPI = 110, while the bases above stay at 100.
                // Deriving the bases from the net value would break that.
                EXPECT_EQ(t.FieldByName("ProdutoValorLiquido").AsFloat(), 110);
            }
            c.gravaBem(*f);
            ASSERT_EQ(c.itens(), 1);
            EXPECT_DOUBLE_EQ(c.num("QUANTIDADE"), 2);
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_PIS"), 100);
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_COFINS"), 100);
            // 100 at 1.65 % is 1.65 and at 7.60 % is 7.60. A base that included the IPI would give
            // 110 x 1.65 % = 1.82 and 110 x 7.60 % = 8.36.
            EXPECT_DOUBLE_EQ(c.num("VALOR_PIS_NFE"), 1.65);
            EXPECT_DOUBLE_EQ(c.num("VALOR_COFINS_NFE"), 7.6);
            // Both ICMS code columns hold the own code.
            EXPECT_EQ(c.item("CODIGO_SITUACAO_TRIBUTARIA").asString(), "000");
            EXPECT_EQ(c.item("SITUACAO_TRIBUTARIA_ICMS").asString(), "000");
        });
    }
}

TEST(XmlImportSaveItens, TheNfe400ScreensAddTheIpiToTheTotal) {
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2N}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c;
        ItemTeste a = item(10, "100.00");
        a.vDesc = "10.00";
        // Base and rate are zero, so the 5.00 can come only from the amount the document states.
        a.ipi = ipiTrib("0.00", "0.00", "5.00");
        c.abreNoDialogo(p, nfe({a}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeia(*f, 1, {{"IpiPara", "049"}});
            c.gravaBem(*f);
            EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA"), 90);
            // The goods value is 100 - 10 = 90 on all three screens. V3N and V3 add the 5.00 of
            // IPI to the total, 95, while V2N leaves it at 90.
            EXPECT_DOUBLE_EQ(c.num("VALOR_TOTAL"), p == Perfil::V2N ? 90 : 95);
        });
    }
}

TEST(XmlImportSaveItens, AutomaticEntryTaxStoresEachItemsOwnIcmsAndItsRules) {
    {
        SCOPED_TRACE("manual");
        CenarioItens c;
        ItemTeste a = item(10, "100.00");
        // Only the substitution amount is filled, 10.00, and the second item has none. That
        // difference decides FORMATO_ICMS_ST_RETIDO below.
        a.icms = icms10("0.00", "0.00", "0.00", "0.00", "10.00");
        c.abreNoDialogo(Perfil::V3N, nfe({a, item(20, "100.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.gravaBem(*f);
            // Without automatic entry tax no rule was applied, so the references to the rules stay
            // null, and the amounts are stored with their LIBERADO columns at 1.
            for (const char* col : {"ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_PISCOFINS"})
                EXPECT_TRUE(c.item(col).isNull()) << col;
            for (const char* col : {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_PIS_NFE",
                                    "LIBERADO_VALOR_COFINS_NFE", "LIBERADO_VALOR_ISS"})
                EXPECT_EQ(c.num(col), 1) << col;
            // The item with a substitution amount gets 1. The one without gets null and not 0, so
            // the column has to be bound as null.
            EXPECT_EQ(c.num("FORMATO_ICMS_ST_RETIDO", 0), 1);
            EXPECT_TRUE(c.item("FORMATO_ICMS_ST_RETIDO", 1).isNull());
        });
    }
    {
        SCOPED_TRACE("automatic");
        CenarioItens c;
        // The rules are put in place before the screen opens. The ASSERT on the screen's flag
        // below makes sure the automatic path is the one being tested.
        c.automatico();
        // The rules give the codes and rates; the save computes each item's ICMS on its value and
        // expenses at its rule's rate, whatever the document says.
        ItemTeste a = item(10, "100.00"), b = item(20, "50.00");
        a.icms = icms00("10.00", "12.00", "1.00");
        b.vOutro = "10.00";
        c.abreNoDialogo(Perfil::V3N, nfe({a, b}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_TRUE(f->vImpostoEntradaAutomatico);
            c.gravaBem(*f);
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", 0), 100);
            // The first item is 100 x 12 % = 12, although the document states a base of 10.00 and
            // an amount of 1.00. The second is (50 + 10) x 7 % = 4.20, so the expenses enter the
            // base and each item uses its own rule's rate.
            EXPECT_NEAR(c.num("VALOR_ICMS_NFE", 0), 12, 1e-9);
            EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", 1), 60);
            EXPECT_NEAR(c.num("VALOR_ICMS_NFE", 1), 4.2, 1e-9);
            // The item keeps the key of the ICMS rule that was applied, and the ICMS amount is not
            // marked as released, the reverse of the manual scene.
            EXPECT_EQ(c.num("ID_PARAMETRO_IMP_ENT_ICMS", 0), 7);
            EXPECT_EQ(c.num("LIBERADO_VALOR_ICMS_NFE", 0), 0);
            EXPECT_EQ(c.num("FORMATO_ICMS_ST_RETIDO", 0), 2);
        });
    }
}

// One statement serves every item of a save: each row gets its own key, the next number of the item
// sequence in item order, and its own values, with or without automatic entry tax.
TEST(XmlImportSaveItens, EachItemTakesTheNextKeyOfTheSequenceAndItsOwnValues) {
    for (bool automatico : {false, true}) {
        SCOPED_TRACE(automatico ? "automatic" : "manual");
        CenarioItens c;
        if (automatico) c.automatico();
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "100.00"), item(20, "200.00"), item(30, "300.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_EQ(f->vImpostoEntradaAutomatico, automatico);
            // Reading NEXTVAL uses up a number itself, so the first item gets antes + 1. It has to
            // be read before the save for the comparison to hold.
            const double antes = c.s().scalar("SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble();
            c.gravaBem(*f);
            for (int n = 0; n < 3; ++n) {
                EXPECT_EQ(c.num("SEQUENCIAL_ITEM_ENTRADA", n), antes + 1 + n) << n;
                EXPECT_EQ(c.num("CODIGO_MATERIAL", n), 10 * (n + 1)) << n;
                EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", n), 100.0 * (n + 1)) << n;
            }
            // The three items take antes + 1 to antes + 3, so the next number is antes + 4. A
            // higher one would mean that the save drew keys it did not use.
            EXPECT_EQ(c.s().scalar("SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble(), antes + 4);
        });
    }
}

// Each supplier code is learned in the form in which the mapping later looks it up, so missing
// codes and short codes need a fixed key. The four rows cover the absent, short and marked cases
// side by side.
TEST(XmlImportSaveItens, TheSaveLearnsTheCategorysCodesUnderTheKeysTheMappingReads) {
    CenarioItens c(Aprendido::Nada);
    ItemTeste a = item(10, "100.00"), b = item(20, "100.00"), d = item(30, "100.00"), e = item(30, "100.00");
    // 10: no ICMS code, IPI 50, no PIS/COFINS code; no unit.
    a.cProd = "A-100", a.cfop = "6101", a.uCom = "";
    // The group has an origin but no CST. The clerk's 090 is expected under the key 000, so a row
    // without a code still learns its pair.
    a.icms = "<ICMS00><orig>0</orig><vBC>0.00</vBC></ICMS00>";
    a.pis = "<PISNT></PISNT>";
    // 20: a code without digits, no CFOP, ICMS 040, IPI 03, PIS/COFINS 01; no unit.
    b.cProd = "ABC", b.cfop = "", b.uCom = "";
    b.icms = icms00("0.00", "0.00", "0.00", "40");
    b.ipi = "<IPINT><CST>03</CST></IPINT>";
    // 30: ICMS 020, no IPI group; boxes of 12, the material's register says 6.
    d.cProd = "300", d.uCom = "CX";
    d.icms = icms00("0.00", "0.00", "0.00", "20");
    d.ipi = "";
    d.pis = "<PISNT></PISNT>";
    // A marked row learns its link and conversion only.
    e.cProd = "301", e.cfop = "6403", e.uCom = "cx";
    e.icms = icms00("0.00", "0.00", "0.00", "10");
    e.pis = "<PISNT></PISNT>";
    c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 30}, {"UNIDADE_MEDIDA_CONVERSAO", "CX"}, {"FATOR_CONVERSAO", 6}});
    c.abreNoDialogo(Perfil::V3N, nfe({a, b, d, e}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        CenarioItens::mapeiaTudo(*f, 1, "10", {{"IcmsPara", "090"}, {"IpiPara", "000"}, {"FatorConversao", "1"}});
        CenarioItens::mapeiaTudo(*f, 2, "20", {{"IpiPara", "02"}, {"FatorConversao", "1"}});
        CenarioItens::mapeiaTudo(*f, 3, "30", {{"FatorConversao", "12"}});
        CenarioItens::mapeia(*f, 4, {{"ProdutoPara", "30"}, {"FatorConversao", "10"}});
        CenarioItens::agrupa(*f, 4);
        c.gravaBem(*f);
        // The code pairs belong to a category. The condition added here makes sure they were
        // stored under category 3 and not merely somewhere in the table.
        auto par = [&](const std::string& sql) { return c.s().scalar(sql + " AND SEQUENCIAL_CATEGORIA_ENTRADA = 3"); };
        EXPECT_EQ(par("SELECT CODIGO_ST_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA WHERE CODIGO_ST_DE = '000'").asString(), "090");
        EXPECT_EQ(par("SELECT CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '050'")
                      .asString(),
                  "000");
        // Both sides are padded to three digits: the document's 03 is stored as 003 and the typed
        // 02 as 002.
        EXPECT_EQ(par("SELECT CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '003'")
                      .asString(),
                  "002");
        // The row without an IPI group learns its pair under 049. An empty key would not be found
        // by a lookup for the next such item.
        EXPECT_EQ(par("SELECT CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '049'")
                      .asString(),
                  "050");
        // PIS/COFINS codes keep their two digits, 01 and 50, unlike the IPI codes above.
        EXPECT_EQ(par("SELECT CODIGO_ST_PIS_COFINS_PARA FROM KORVA_MAT.DEPARA_ST_PIS_COFINS WHERE CODIGO_ST_PIS_COFINS_DE = '01'").asString(),
                  "50");
        // An empty PIS/COFINS or CFOP code of the supplier learns nothing; the marked row's codes neither.
        EXPECT_EQ(c.conta("KORVA_MAT.DEPARA_ST_PIS_COFINS"), 1);
        // Rows 1 and 3 each add a CFOP pair; row 2 has none and row 4 is marked. ICMS counts three
        // pairs, 000, 040 and 020, as the missing code of row 1 has a key of its own.
        EXPECT_EQ(c.conta("KORVA_MAT.DEPARA_NATUREZA_OPERACAO"), 2);
        EXPECT_EQ(c.conta("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA"), 3);
        EXPECT_TRUE(c.s().scalar("SELECT 1 FROM KORVA_MAT.DEPARA_NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO_DE = 6403").isNull());
        // Links: the code without digits none; material 30 linked once, with the later row's code; each
        // code as the document writes it.
        EXPECT_EQ(c.conta("KORVA_MAT.MATERIAL_FORNECEDOR"), 2);
        EXPECT_EQ(c.s().scalar("SELECT CODIGO_MATERIAL_FORNECEDOR FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = 10").asString(),
                  "A-100");
        EXPECT_EQ(c.s().scalar("SELECT CODIGO_MATERIAL_FORNECEDOR FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = 30").asString(),
                  "301");
        // The link's unit is KG although both rows of this material came in CX, so it is not the
        // unit of the document.
        EXPECT_EQ(c.s().scalar("SELECT CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = 30").asString(), "KG");
        // Both rows of unit CX (in upper case) wrote their factor; the marked one, last, remains. The rows
        // without a unit learn none: the register's conversions of the materials' own units stay alone.
        EXPECT_EQ(c.s().scalar("SELECT FATOR_CONVERSAO FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = 30 "
                               "AND UNIDADE_MEDIDA_CONVERSAO = 'CX'").asDouble(),
                  10);
        EXPECT_EQ(c.conta("KORVA_MAT.CONVERSAO_UNIDADE"), 4);
    });
}

// A link is looked up by the full code first, and a link stored as bare digits is still found from
// a code that contains them. The reverse must not happen, or two codes with the same digits would
// be mixed up.
TEST(XmlImportSaveItens, AnAlphanumericCodeIsLearnedAsWrittenAndFoundOnTheSuppliersNextDocument) {
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioItens c(Aprendido::Codigos);
        // A link of an earlier save, stored by the code's digits.
        c.fx.row("KORVA_MAT.MATERIAL_FORNECEDOR", {{"SEQUENCIAL_MATERIAL_FORNECEDOR", 900}, {"CODIGO_FORNECEDOR", 7},
                                                   {"CODIGO_MATERIAL", 40}, {"CODIGO_MATERIAL_FORNECEDOR", "555"}});
        // Two codes of the same digits, two materials.
        ItemTeste a = item(10, "100.00"), b = item(20, "100.00");
        // Both codes reduce to the digits 2130001. If they were learned by digits alone, the
        // second link would collide with the first.
        a.cProd = "AJ2130001";
        b.cProd = "BK2130001";
        {
            c.abreNoDialogo(p, nfe({a, b}), [&](TF_Mapeamento& tela_) {
                TF_Mapeamento* f = &tela_;
                CenarioItens::mapeia(*f, 1, {{"ProdutoPara", "10"}});
                CenarioItens::mapeia(*f, 2, {{"ProdutoPara", "20"}});
                c.gravaBem(*f);
            });
        }
        // The supplier's next document maps its items by the codes learned.
        ItemTeste x = item(40, "100.00"), y = item(40, "100.00");
        x.cProd = "XY555";
        y.cProd = "2130001";
        c.abreNoDialogo(p, proximoDocumento(nfe({a, b, x, y})), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* g = &tela_;
            // The first two rows match their full codes. XY555 has no link of its own and reaches
            // material 40 through its digits 555. The bare 2130001 stays unmapped, because the
            // links that contain these digits were stored with their letters.
            EXPECT_EQ(CenarioItens::coluna(*g, "ProdutoPara"), (std::vector<std::string>{"10", "20", "40", ""}));
        });
    }
}

TEST(XmlImportSaveItens, AMissingUnitConversionStopsTheCurrentNfe400SaveAndIsInsertedElsewhere) {
    {
        CenarioItens c(Aprendido::Nada);
        ItemTeste a = item(10, "100.00");
        a.cProd = "77";
        a.uCom = "cx";
        c.abreNoDialogo(Perfil::V3N, nfe({a}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeiaTudo(*f, 1, "10", {{"FatorConversao", "12"}});
            // The document writes the unit as cx and the message names it as CX, so the unit is
            // put into upper case before the conversion is looked up.
            EXPECT_EQ(CenarioGravacao::grava(*f),
                      "Erro ao importar nota 123 - Atenção! Para a conversão de unidade automática é necessário cadastrar o "
                      "tipo de unidade CX ou informar manualmente um tipo de unidade já cadastrado.");
            // The refused save leaves neither the supplier link nor the note behind, although the
            // row was fully mapped.
            EXPECT_EQ(c.conta("KORVA_MAT.MATERIAL_FORNECEDOR"), 0);
            EXPECT_EQ(c.notas(), 0);
        });
    }
    for (Perfil p : {Perfil::V2N, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c(Aprendido::Nada);
        ItemTeste a = item(10, "100.00");
        a.uCom = "cx";
        c.abreNoDialogo(p, nfe({a}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeiaTudo(*f, 1, "10", {{"FatorConversao", "12"}});
            c.gravaBem(*f);
            // The conversion for UN is left out of the query, so the one row that remains is the
            // one this save inserted.
            const db::ResultSet r = c.s().query("SELECT UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT "
                                                "FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = 10 "
                                                "AND UNIDADE_MEDIDA_CONVERSAO <> 'UN'");
            ASSERT_EQ(r.rows.size(), 1u);
            // V2N stores the unit as the document writes it, cx, and V3 stores it in upper case.
            // The factor is the clerk's 12 on both, and the new conversion does not become the
            // default unit.
            EXPECT_EQ(r.rows[0][0].asString(), p == Perfil::V2N ? "cx" : "CX");
            EXPECT_EQ(r.rows[0][1].asDouble(), 12);
            EXPECT_EQ(r.rows[0][2].asDouble(), 0);
        });
    }
}

// Items, learned codes and the title belong to one transaction. A failure late in the save must
// undo what was written before it, and the same open screen must then be able to save again.
TEST(XmlImportSaveItens, AFailedSaveLeavesNothingLearnedAndASavedDocumentMapsItselfTheNextTime) {
    CenarioItens c(Aprendido::Nada);
    ItemTeste a = item(10, "200.00");
    a.cProd = "4711";
    a.uCom = "KG";
    // The document needs an instalment, since the title written for it is the step that is made to
    // fail.
    const std::string documento = nfe({a}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}});
    {
        c.abreNoDialogo(Perfil::V2N, documento, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeiaTudo(*f, 1, "10", {{"IpiPara", "049"}, {"FatorConversao", "1"}});
            // The document's title is refused by the database after the items were written.
            c.falhaEm("FALHA_TITULO", "BEFORE INSERT ON \"KORVA_FIN.TITULO_PAGAR\"", "titulo");
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->rfind("Importação não realizada!\r\r", 0), 0u) << *r;
            EXPECT_NE(r->find("titulo"), std::string::npos) << *r;
            // The table name is passed with a WHERE clause attached, so only the KG conversion of
            // material 10 is counted and other conversions do not matter.
            EXPECT_EQ(c.conta("KORVA_MAT.CONVERSAO_UNIDADE WHERE UNIDADE_MEDIDA_CONVERSAO = 'KG' AND CODIGO_MATERIAL = 10"), 0);
            for (const char* t : {"KORVA_MAT.ITEM_ENTRADA", "KORVA_MAT.MATERIAL_FORNECEDOR", "KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA",
                                  "KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "KORVA_MAT.DEPARA_ST_PIS_COFINS"})
                EXPECT_EQ(c.conta(t), 0) << t;
            // Once the database takes it, the clerk presses the button again.
            c.solta("FALHA_TITULO");
            // Nothing is mapped again before the second attempt, so the grid has to keep the
            // clerk's entries through a failed save. The single item afterwards shows that the
            // first attempt left no copy.
            c.gravaBem(*f);
            EXPECT_EQ(c.itens(), 1);
        });
    }
    // The supplier's next document maps itself with what the save learned.
    c.abreNoDialogo(Perfil::V2N, proximoDocumento(documento), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* g = &tela_;
        // Nothing is typed in this second document: each column has to be filled from the link,
        // the code pairs and the conversion that the successful attempt stored. IPI 049 is the
        // code the clerk chose on the first document.
        EXPECT_EQ(CenarioItens::coluna(*g, "ProdutoPara"), std::vector<std::string>{"10"});
        EXPECT_EQ(CenarioItens::coluna(*g, "CfopPara"), std::vector<std::string>{"2102"});
        EXPECT_EQ(CenarioItens::coluna(*g, "IcmsPara"), std::vector<std::string>{"000"});
        EXPECT_EQ(CenarioItens::coluna(*g, "IpiPara"), std::vector<std::string>{"049"});
        EXPECT_EQ(CenarioItens::coluna(*g, "CofinsPara"), std::vector<std::string>{"50"});
        EXPECT_EQ(CenarioItens::coluna(*g, "FatorConversao"), std::vector<std::string>{"1"});
    });
}

}  // namespace
