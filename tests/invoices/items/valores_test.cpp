// The item's values: the three roundings, the goods value and its discounts, the note discount, and
// the average unit cost over the chain of complementary notes, shown and hidden.
#include <gtest/gtest.h>

#include <algorithm>

#include "ValoresReais.h"
#include "invoices/items/engine/DifalItem.h"
#include "invoices/items/engine/ValoresItem.h"
#include "platform/data/Rounding.h"

using namespace valores_reais;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// A taxed item of 10 units of material 1 at 100 worth 1000, no credits.
std::map<std::string, db::Value> itemSimples(const std::map<std::string, db::Value>& extra = {}) {
    std::map<std::string, db::Value> p = {
        {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"}, {"SITUACAO_TRIBUTARIA_PIS", "50"},
        {"VALOR_MERCADORIA", 1000},            {"QUANTIDADE_UND", 10},            {"QUANTIDADE_CONVERSAO", 10},
        {"VALOR_UNITARIO_ITEM", 100},          {"LIBERADO_VALOR_ICMS_NFE", 1},    {"CREDITA_ICMS", 0},
        {"CREDITA_IPI", 0},                    {"CREDITA_PIS", 0},                {"CREDITA_COFINS", 0},
        {"CREDITA_ICMS_ST", 0},                {"CODIGO_UNIDADE_MEDIDA", "KG"}};
    for (const auto& [c, v] : extra) p[c] = v;
    return p;
}

// The codes the items of these tests carry besides those of every item test: CST 040 of no taxation.
void codigos(CenarioItensReais& k) {
    notaDeItens(k);
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
                  " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('040', 'ISENTA', 2, 0, 0, 0)");
}

// Another invoice of supplier 102 with one item of material 1.
void outraNota(CenarioItensReais& k, double chave, double numero, const db::Params& extra, double valor, double quantidade) {
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA,"
                  " SERIE, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO) SELECT :S, CODIGO_EMPRESA, 102, :N, '1', 1, 'A'"
                  " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                  {{"S", chave}, {"N", numero}});
    for (const auto& v : extra)
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET " + v.name + " = :V WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                      {{"V", v.value}, {"S", chave}});
    if (valor > 0)
        k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                      " VALOR_MERCADORIA, QUANTIDADE_UND) VALUES (:I, :S, 1, :V, :Q)",
                      {{"I", 9000 + chave}, {"S", chave}, {"V", valor}, {"Q", quantidade}});
}

// Invoice 1's number, which a complement names.
double numeroDaNota(CenarioItensReais& k) {
    return k.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
}

double custoGravado(CenarioItensReais& k, double item) { return k.valorItem(item, "VALOR_UNITARIO"); }

}  // namespace

// Plain arithmetic with no control of its own: the routines are checked as they stand (the database's
// rounding on the scene's session).
TEST(ItensValores, TheThreeRoundings) {
    CenarioItensReais k;
    EXPECT_DOUBLE_EQ(data::RedondaValores(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(invoices::motor::Redonda(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(invoices::motor::Redonda(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(invoices::motor::R2(2.675), 2.68);
}

// The form works the unit cost out as it shows the item, and again as the clerk passes through the unit
// price.
TEST(ItensValores, UnitCostOfOneRowTakesTheCreditsAndTheStAddedToTheCost) {
    struct Caso {
        const char* nome;
        std::map<std::string, db::Value> item;
        double custo;
    };
    const Caso casos[] = {
        {"no complement: the row cost over the stock quantity", {}, 100},
        {"ICMS credit on a base reduced by 100 % falls on the full net value",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"CREDITA_ICMS", 1}, {"ICMS", 12}, {"REDUCAO_ICMS", 100}}, 88},
        {"ICMS credit on the reduced base",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"CREDITA_ICMS", 1}, {"ICMS", 12}, {"REDUCAO_ICMS", 50}}, 94},
        {"IPI and PIS/COFINS credits", {{"CREDITA_IPI", 1}, {"IPI", 5}, {"VALOR_IPI", 50}, {"CREDITA_PIS", 1},
                                        {"VALOR_PIS_NFE", 16.5}, {"CREDITA_COFINS", 1}, {"VALOR_COFINS_NFE", 76},
                                        {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"BASE_CALCULO_PIS", 1000},
                                        {"BASE_CALCULO_COFINS", 1000}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
                                        {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}}, 90.75},
        {"withheld ST counts while there is no ST of the note", {{"CREDITA_ICMS_ST", 1}, {"VALOR_ICMS_ST_RETIDO", 50}}, 105},
        {"the ST of the note replaces the withheld one",
         {{"CREDITA_ICMS_ST", 1}, {"VALOR_ICMS_ST", 30}, {"VALOR_ICMS_ST_RETIDO", 50}}, 103},
        {"withheld ST without the flag", {{"VALOR_ICMS_ST_RETIDO", 50}}, 100},
        {"the item's own freight", {{"VALOR_FRETE", 20}}, 102},
    };
    CenarioItensReais k;
    codigos(k);
    double sequencial = 900;
    for (const Caso& c : casos) item(k, ++sequencial, itemSimples(c.item));
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        sequencial = 900;
        for (const Caso& c : casos)
            modifica(k, f, ++sequencial, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
                EXPECT_TRUE(teste_digitacao::passa(d, "DBEdit3")) << c.nome;
                EXPECT_DOUBLE_EQ(campo(f, "VALOR_UNITARIO").AsFloat(), c.custo) << c.nome;
                EXPECT_DOUBLE_EQ(d.Custo_medio_unit_new, c.custo) << c.nome;
            });
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(ItensValores, UnitCostFollowsTheComplementedNote) {
    struct Caso {
        const char* nome;
        double valorOrigem;  // 0: the complemented note has no row of the material
        bool volta;          // the complemented note complements this one again
        double custo;
    };
    // This note's row costs 1000 for 10 units; the complemented note's 500 for 20.
    for (const Caso& c : {Caso{"the complemented note's row and quantity", 500, false, 75},
                          Caso{"a complemented note without the material", 0, false, 100},
                          Caso{"a chain back to the note ends", 500, true, 150}}) {
        CenarioItensReais k;
        codigos(k);
        outraNota(k, 9005, 55, c.volta ? db::Params{{"NOTA_COMPLEMENTO", numeroDaNota(k)}, {"SERIE_COMPLEMENTO", "1"}} : db::Params{},
                  c.valorOrigem, 20);
        nota(k, {{"NOTA_COMPLEMENTO", 55}, {"SERIE_COMPLEMENTO", "1"}});
        item(k, 901, itemSimples());
        noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_TRUE(teste_digitacao::passa(d, "DBEdit3")) << c.nome;
            EXPECT_DOUBLE_EQ(campo(f, "VALOR_UNITARIO").AsFloat(), c.custo) << c.nome;
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

TEST(ItensValores, AComplementOfAnotherSupplierIsNoPartOfTheChain) {
    CenarioItensReais k;
    codigos(k);
    outraNota(k, 9006, 66, {{"NOTA_COMPLEMENTO", numeroDaNota(k)}, {"SERIE_COMPLEMENTO", "1"}, {"CODIGO_FORNECEDOR", 101}}, 500, 20);
    item(k, 901, itemSimples());
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        EXPECT_TRUE(teste_digitacao::passa(d, "DBEdit3"));
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_UNITARIO").AsFloat(), 100);
        // The same supplier's complement adds its row; the divisor stays this note's quantity.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 102 WHERE SEQUENCIAL_NOTA_ENTRADA = 9006");
        EXPECT_TRUE(teste_digitacao::passa(d, "DBEdit3"));
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_UNITARIO").AsFloat(), 150);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// "Fechar Nota" on an imported invoice refreshes the unit cost of its items through the item form, hidden
// behind the header (the first item's PIS/COFINS code levies, which asks for the refresh).
TEST(ItensValores, TheHeadersRefreshRunsOnTheHiddenForm) {
    CenarioItensReais k;
    codigos(k);
    nota(k, {{"IMPORTADA", 1}, {"TOTAL_PRODUTOS", 2000}, {"DESCONTOS", 100}, {"DESPESAS_ACESSORIAS", 40}});
    item(k, 901, itemSimples({{"CODIGO_SITUACAO_TRIBUTARIA", "051"}, {"ICMS_DIFERIDO", 100}, {"SITUACAO_TRIBUTARIA_IPI", "03"},
                              {"SITUACAO_TRIBUTARIA_COFINS", "50"}, {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6},
                              {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
                              {"BASE_CALCULO_PIS", 1000}, {"BASE_CALCULO_COFINS", 1000}, {"VALOR_PIS_NFE", 16.5},
                              {"VALOR_COFINS_NFE", 76}}));
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto& d = dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(*f.F_Nota_Entrada_Detalhe_Item_Novo->Tela());
        ASSERT_FALSE(d.Visible());
        // The invoice's totals are not its items': the closing lists the divergences, which the clerk closes.
        k.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [](ui::Form& lista) { lista.Close(); });
        ui::user::press(f, "b_conferir_nota");
        EXPECT_FALSE(d.Visible());
    });
    // Half the note's products: 50 of its discount and 20 of its expenses.
    EXPECT_DOUBLE_EQ(custoGravado(k, 901), 97);
    EXPECT_DOUBLE_EQ(k.valorItem(901, "TOTAL_PRODUTOS_NOTA"), 2000);
    EXPECT_DOUBLE_EQ(k.valorItem(901, "DESCONTOS_NOTA"), 100);
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(ItensValores, GoodsValueRefusesADiscountAboveTheGrossAndAPercentageWins) {
    CenarioItensReais k;
    codigos(k);
    item(k, 901, itemSimples({{"QUANTIDADE_CONVERSAO", 10}, {"VALOR_UNITARIO_ITEM", 10}, {"VALOR_MERCADORIA", 100},
                                      {"VALOR_IPI", 5}, {"VALOR_ICMS_ST", 2}}));
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        k.c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                                 {mrOk}, mrOk);
        teste_digitacao::escreve(d, "DBEdit17", "150");
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_EQ(campo(f, "VALOR_DESCONTO_ITEM").AsFloat(), 0);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_MERCADORIA").AsFloat(), 100);
        EXPECT_EQ(d.ActiveControl(), d.DBEdit17);
        EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit17", "5"));
        EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit12", "10"));
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_MERCADORIA").AsFloat(), 90);
        EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit12", "0"));
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_MERCADORIA").AsFloat(), 95);
        // The item's total: goods, IPI and ST.
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_TOTAL").AsFloat(), 102);
        EXPECT_DOUBLE_EQ(d.new_total_item, 102);
        // The unit price back from a goods value typed alone: the value discount and the unit price
        // emptied first.
        EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit17", "0"));
        EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit12", "20"));
        EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit3", ""));
        EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit14", "160"));
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_UNITARIO_ITEM").AsFloat(), 20);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The header's note discount edit is open only while no stored item carries a discount; the item
// discounts give the note its discount when an item is posted, changed or deleted.
TEST(ItensValores, TheNoteDiscountIsTheSumOfTheItemDiscounts) {
    CenarioItensReais k;
    codigos(k);
    const auto edit = [](TF_Nota_Entrada_Detalhe_Novo& f) -> ui::Control& { return f.Find<ui::Control>("DBEdit8"); };
    const auto descontos = [](TF_Nota_Entrada_Detalhe_Novo& f) { return f.Registro().FieldByName("DESCONTOS").AsFloat(); };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_EQ(descontos(f), 0);
        EXPECT_TRUE(edit(f).Enabled());
        EXPECT_EQ(edit(f).Color_, ui::clWindow);
    });
    // Items that pass the save's checks: ICMS at 12 %, IPI that levies nothing.
    const std::map<std::string, db::Value> passa = {
        {"ICMS", 12}, {"BASE_CALCULO_ICMS", 1000}, {"VALOR_ICMS_NFE", 120},
        {"SITUACAO_TRIBUTARIA_IPI", "03"}, {"SITUACAO_TRIBUTARIA_PIS", "70"}, {"SITUACAO_TRIBUTARIA_COFINS", "70"}};
    auto comDesconto = [&](double desconto) {
        auto c = passa;
        c["VALOR_DESCONTO_ITEM"] = desconto;
        c["VALOR_MERCADORIA"] = 1000 - desconto;
        return itemSimples(c);
    };
    item(k, 901, comDesconto(5));
    item(k, 902, comDesconto(7));
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Showing the invoice closes the edit and leaves its value.
        EXPECT_FALSE(edit(f).Enabled());
        EXPECT_EQ(edit(f).Color_, ui::clMenu);
        EXPECT_EQ(descontos(f), 0);
        // An item being changed counts with its new value.
        modifica(k, f, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit17", "1"));
            EXPECT_EQ(descontos(f), 8);
        });
        // A posted item: the note takes the sum of the stored items' discounts.
        modifica(k, f, 902, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) { ui::user::press(d, "B_Grava"); });
        EXPECT_EQ(descontos(f), 12);
        // Before the first item is deleted its old discount is taken back.
        ui::user::check(f, "grdItens", 1, "SELECIONADO");
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901"), 0);
        EXPECT_EQ(descontos(f), 7);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// A discount above the products is refused after the note took it: the note takes it back with the item,
// so the unit cost stays the item's and the note's discount edit opens again.
TEST(ItensValores, ARefusedItemDiscountLeavesTheNoteDiscountAsTheOtherItemsGiveIt) {
    CenarioItensReais k;
    codigos(k);
    nota(k, {{"TOTAL_PRODUTOS", 1500}});
    item(k, 901, itemSimples({{"VALOR_DESCONTO_ITEM", 7}, {"VALOR_MERCADORIA", 993}}));
    noNovo(k, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        teste_digitacao::escreve(d, "DBEdit1", "1");
        teste_digitacao::escreve(d, "DBEdit13", "60");
        teste_digitacao::escreve(d, "DBEdit3", "25");
        k.c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                                 {ui::mrOk}, ui::mrOk);
        teste_digitacao::escreve(d, "DBEdit17", "2000");
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_EQ(campo(f, "VALOR_DESCONTO_ITEM").AsFloat(), 0);
        EXPECT_EQ(f.Registro().FieldByName("DESCONTOS").AsFloat(), 7);
        EXPECT_GE(campo(f, "VALOR_UNITARIO").AsFloat(), 0);
        EXPECT_EQ(d.ActiveControl(), d.DBEdit17);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(ItensValores, AValueExitHandsTheTaxesBackOnlyWhenItChanged) {
    CenarioItensReais k;
    codigos(k);
    nota(k, {{"TOTAL_PRODUTOS", 1000}});
    item(k, 901, itemSimples({{"ICMS", 12}, {"BASE_CALCULO_ICMS", 1000}, {"VALOR_ICMS_NFE", 999},
                                      {"TRIBUTACAO_ALTERADA_MANUAL", 1}}));
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        ASSERT_TRUE(d.cbLiberaIcms->Checked());
        teste_digitacao::escreve(d, "DBEdit3", "100");
        EXPECT_TRUE(d.cbLiberaIcms->Checked());
        EXPECT_TRUE(d.cbLiberaBaseIcms->Checked());
        EXPECT_EQ(campo(f, "VALOR_ICMS_NFE").AsFloat(), 999);
        teste_digitacao::escreve(d, "DBEdit3", "50");
        EXPECT_FALSE(d.cbLiberaIcms->Checked());
        EXPECT_FALSE(d.cbLiberaBaseIcms->Checked());
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_MERCADORIA").AsFloat(), 500);
        EXPECT_DOUBLE_EQ(campo(f, "BASE_CALCULO_ICMS").AsFloat(), 500);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_ICMS_NFE").AsFloat(), 60);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_UNITARIO").AsFloat(), 50);
        // The ICMS stated on the NF-e left unchanged does nothing at all: typed where a code of no
        // taxation opens it.
        teste_digitacao::escreve(d, "DBEdit20", "040");
        const size_t antes = d.Chamadas.size();
        teste_digitacao::escreve(d, "Edt_ValorIcmsDestacadoNfe", d.Edt_ValorIcmsDestacadoNfe->Text());
        EXPECT_EQ(d.Chamadas.size(), antes);
        // "DIF (+)" follows its box and recomputes the unit cost.
        teste_digitacao::clica(d, "cbxDifAliquota");
        EXPECT_EQ(campo(f, "CREDITA_DIFERENCIAL_ALIQUOTA").AsFloat(), 1);
        EXPECT_NE(std::find(d.Chamadas.begin() + long(antes), d.Chamadas.end(), "Valor_Unitario"), d.Chamadas.end());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(ItensValores, NotConsideringTheDiscountRecomputesTheTaxesOnTheFullValue) {
    CenarioItensReais k;
    codigos(k);
    nota(k, {{"TOTAL_PRODUTOS", 1000}, {"DESCONTOS", 100}});
    item(k, 901, itemSimples({{"IPI", 10}, {"LIBERADO_VALOR_ICMS_NFE", 0}}));
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        ASSERT_TRUE(f.Find<ui::Control>("DBEdit8").Enabled()) << "no item discount: the note's own";
        teste_digitacao::clica(d, "cbNaoConsideraDesconto");
        EXPECT_EQ(campo(f, "NAO_CONSIDERA_DESCONTO").AsString(), "1");
        EXPECT_DOUBLE_EQ(campo(f, "BASE_CALCULO_IPI").AsFloat(), 1000);
        teste_digitacao::clica(d, "cbNaoConsideraDesconto");
        EXPECT_DOUBLE_EQ(campo(f, "DESCONTO_NOTA").AsFloat(), 100);
        EXPECT_DOUBLE_EQ(campo(f, "BASE_CALCULO_IPI").AsFloat(), 900);
        EXPECT_DOUBLE_EQ(campo(f, "BASE_CALCULO_ICMS").AsFloat(), 900);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(ItensValores, TheSuppliersProductCodeNamesTheMaterial) {
    CenarioItensReais k;
    codigos(k);
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
                  " VALUES (1, 102, 'ABC-1')");
    noNovo(k, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
        teste_digitacao::escreve(d, "Edit1", "ABC-1");
        EXPECT_EQ(campo(f, "CODIGO_MATERIAL").AsFloat(), 1);
        EXPECT_EQ(campo(f, "NOME_MATERIAL").AsString(), "SAL GROSSO");
        EXPECT_EQ(campo(f, "CODIGO_MATERIAL_FORNECEDOR").AsString(), "ABC-1");
        EXPECT_EQ(campo(f, "UNIDADE_ENTRADA").AsString(), "KG");
        EXPECT_EQ(campo(f, "DESC_UNIDADE_ENTRADA").AsString(), "QUILOGRAMA");
        EXPECT_EQ(campo(f, "CODIGO_ALMOXARIFADO").AsFloat(), 1);
        EXPECT_EQ(d.ActiveControl(), d.DBEdit13);
        k.c.agente.expectMessage(ui::mtError, "Código Material Fornecedor não Cadastrado !", {mrOk}, mrOk);
        teste_digitacao::escreve(d, "Edit1", "XYZ");
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
        EXPECT_EQ(campo(f, "CODIGO_MATERIAL").AsFloat(), 1);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}
