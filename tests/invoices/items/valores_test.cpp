// The item's values: the three roundings, the goods value and its discounts, the note discount, and
// the average unit cost over the chain of complementary notes, shown and hidden.
#include <gtest/gtest.h>

#include <algorithm>

#include "CenarioItem.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/items/engine/ValoresItem.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

// A taxed item of 10 units of material 100 worth 1000, no credits.
db::Params itemSimples(db::Params extra = {}) {
    db::Params p = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"},
                    {"SITUACAO_TRIBUTARIA_PIS", "50"},      {"VALOR_MERCADORIA", 1000},
                    {"QUANTIDADE_UND", 10},                 {"LIBERADO_VALOR_ICMS_NFE", 1},
                    {"CREDITA_ICMS", 0},                    {"CREDITA_IPI", 0},
                    {"CREDITA_PIS", 0},                     {"CREDITA_COFINS", 0},
                    {"CREDITA_ICMS_ST", 0}};
    p.insert(p.end(), extra.begin(), extra.end());
    return p;
}

// Another invoice of supplier 1 with one item of material 100.
void outraNota(CenarioItem& c, double chave, double numero, const db::Params& nota, double valor, double quantidade) {
    db::Params n = {{"SEQUENCIAL_NOTA_ENTRADA", chave}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 1},
                    {"NOTA_ENTRADA", numero},           {"SERIE", "1"},       {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}};
    n = junta(n, nota);
    c.fixture.row("KORVA_MAT.NOTA_ENTRADA", n);
    if (valor > 0)
        c.fixture.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 900 + chave}, {"SEQUENCIAL_NOTA_ENTRADA", chave},
                                                 {"CODIGO_MATERIAL", 100}, {"VALOR_MERCADORIA", valor},
                                                 {"QUANTIDADE_UND", quantidade}});
}

}  // namespace

TEST(ItensValores, TheThreeRoundings) {
    CenarioItem c;
    auto& f = c.tela();
    EXPECT_DOUBLE_EQ(f.RedondaValores(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(f.Redonda(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(f.Redonda(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(invoices::motor::R2(2.675), 2.68);
}

TEST(ItensValores, UnitCostOfOneRowTakesTheCreditsAndTheStAddedToTheCost) {
    struct Caso {
        const char* nome;
        db::Params item;
        double custo;
    };
    const Caso casos[] = {
        {"no complement: the row cost over the stock quantity", {}, 100},
        {"ICMS credit on a base reduced by 100 % falls on the full net value",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"CREDITA_ICMS", 1}, {"ICMS", 12}, {"REDUCAO_ICMS", 100}}, 88},
        {"ICMS credit on the reduced base",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"CREDITA_ICMS", 1}, {"ICMS", 12}, {"REDUCAO_ICMS", 50}}, 94},
        // The opening recomputes PIS/COFINS on their CST, base and rates.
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
    for (const Caso& k : casos) {
        CenarioItem c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        // A reduced base: the reduction stays open on the item.
        c.fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                                                        {"CODIGO_TIPO_REDUCAO", 1}, {"DIFERIMENTO", 0}});
        c.abreItem(c.itemGravado(itemSimples(k.item)));
        c.tela().Valor_Unitario();
        EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), k.custo) << k.nome;
        EXPECT_DOUBLE_EQ(c.tela().Custo_medio_unit_new, k.custo) << k.nome;
    }
}

TEST(ItensValores, UnitCostFollowsTheComplementedNote) {
    struct Caso {
        const char* nome;
        double valorOrigem;  // 0: the complemented note has no row of the material
        bool volta;          // the complemented note complements this one again
        double custo;
    };
    // This note's row costs 1000 for 10 units; the complemented note's 500 for 20.
    for (const Caso& k : {Caso{"the complemented note's row and quantity", 500, false, 75},
                          Caso{"a complemented note without the material", 0, false, 100},
                          Caso{"a chain back to the note ends", 500, true, 150}}) {
        CenarioItem c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        outraNota(c, 5, 55, k.volta ? db::Params{{"NOTA_COMPLEMENTO", 123}, {"SERIE_COMPLEMENTO", "1"}} : db::Params{},
                  k.valorOrigem, 20);
        c.nota({{"NOTA_COMPLEMENTO", 55}, {"SERIE_COMPLEMENTO", "1"}});
        c.abreItem(c.itemGravado(itemSimples()));
        c.tela().Valor_Unitario();
        EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), k.custo) << k.nome;
    }
}

TEST(ItensValores, AComplementOfAnotherSupplierIsNoPartOfTheChain) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 2}, {"RAZAO_SOCIAL", "OUTRO"}});
    outraNota(c, 6, 66, {{"NOTA_COMPLEMENTO", 123}, {"SERIE_COMPLEMENTO", "1"}, {"CODIGO_FORNECEDOR", 2}}, 500, 20);
    c.abreItem(c.itemGravado(itemSimples()));
    c.tela().Valor_Unitario();
    EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), 100);
    // The same supplier's complement adds its row; the divisor stays this note's quantity.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 6");
    c.tela().Valor_Unitario();
    EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), 150);
}

TEST(ItensValores, TheHeadersRefreshRunsOnTheHiddenForm) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.nota({{"TOTAL_PRODUTOS", 2000}, {"DESCONTOS", 100}, {"DESPESAS_ACESSORIAS", 40}});
    c.itemGravado(itemSimples());
    ASSERT_FALSE(c.tela().Visible());
    c.cabecalho.solicita_boletim_ocorrencia() = 0;
    c.tela().DetailGridBase::MainTable = &c.cabecalho.itens;
    c.cabecalho.itens.First();
    c.cabecalho.itens.Edit();
    c.formulario->Valor_Unitario();
    // Half the note's products: 50 of its discount and 20 of its expenses.
    EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), 97);
    EXPECT_DOUBLE_EQ(c.campo("TOTAL_PRODUTOS_NOTA").AsFloat(), 2000);
    EXPECT_DOUBLE_EQ(c.campo("DESCONTOS_NOTA").AsFloat(), 100);
    c.cabecalho.itens.Post();
    // Nothing happens out of edit.
    c.campo("VALOR_UNITARIO");
    c.formulario->Valor_Unitario();
    EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), 97);
}

TEST(ItensValores, GoodsValueRefusesADiscountAboveTheGrossAndAPercentageWins) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.abreItem(c.itemGravado(itemSimples({{"QUANTIDADE_CONVERSAO", 10}, {"VALOR_UNITARIO_ITEM", 10}, {"VALOR_IPI", 5},
                                          {"VALOR_ICMS_ST", 2}})));
    auto& f = c.tela();
    c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                           {mrOk}, mrOk);
    teste_digitacao::escreve(f, "DBEdit17", "150");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.campo("VALOR_DESCONTO_ITEM").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_MERCADORIA").AsFloat(), 100);
    EXPECT_EQ(f.ActiveControl(), f.DBEdit17);
    EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit17", "5"));
    EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit12", "10"));
    EXPECT_DOUBLE_EQ(c.campo("VALOR_MERCADORIA").AsFloat(), 90);
    EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit12", "0"));
    EXPECT_DOUBLE_EQ(c.campo("VALOR_MERCADORIA").AsFloat(), 95);
    // The item's total: goods, IPI and ST.
    EXPECT_DOUBLE_EQ(c.campo("VALOR_TOTAL").AsFloat(), 102);
    EXPECT_DOUBLE_EQ(f.new_total_item, 102);
    // The unit price back from a goods value typed alone: the value discount and the unit price emptied
    // first.
    EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit17", "0"));
    EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit12", "20"));
    EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit3", ""));
    EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit14", "160"));
    EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO_ITEM").AsFloat(), 20);
}

TEST(ItensValores, TheNoteDiscountIsTheSumOfTheItemDiscounts) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    auto& f = c.tela();
    c.cabecalho.DBEdit8->SetEnabled(false);
    f.configurarCampoDesconto(0, 0, "S");
    EXPECT_EQ(c.cabecalho.nota.FieldByName("DESCONTOS").AsFloat(), 0);
    EXPECT_TRUE(c.cabecalho.DBEdit8->Enabled());
    EXPECT_EQ(c.cabecalho.DBEdit8->Color_, ui::clWindow);
    const double primeiro = c.itemGravado({{"VALOR_DESCONTO_ITEM", 5}});
    c.itemGravado({{"VALOR_DESCONTO_ITEM", 7}});
    c.cabecalho.nota.Cancel();
    f.configurarCampoDesconto(0, 0, "N");
    EXPECT_FALSE(c.cabecalho.DBEdit8->Enabled());
    EXPECT_EQ(c.cabecalho.DBEdit8->Color_, ui::clMenu);
    EXPECT_EQ(c.cabecalho.nota.FieldByName("DESCONTOS").AsFloat(), 0);
    f.configurarCampoDesconto(0, 0, "S");
    EXPECT_EQ(c.cabecalho.nota.FieldByName("DESCONTOS").AsFloat(), 12);
    // The header before deleting the first item: its old discount taken back.
    f.configurarCampoDesconto(0, -5, "S");
    EXPECT_EQ(c.cabecalho.nota.FieldByName("DESCONTOS").AsFloat(), 7);
    // An item being changed counts with its new value.
    f.configurarCampoDesconto(primeiro, 1, "S");
    EXPECT_EQ(c.cabecalho.nota.FieldByName("DESCONTOS").AsFloat(), 8);
}

// A discount above the products is refused after the note took it: the note takes it back with the item,
// so the unit cost stays the item's and the note's discount edit opens again.
TEST(ItensValores, ARefusedItemDiscountLeavesTheNoteDiscountAsTheOtherItemsGiveIt) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.nota({{"TOTAL_PRODUTOS", 1500}});
    c.itemGravado({{"VALOR_DESCONTO_ITEM", 7}});
    c.abreNovo();
    auto& f = c.tela();
    c.campo("CODIGO_MATERIAL").SetAsFloat(100);
    digita(f, "DBEdit13", "60");
    digita(f, "DBEdit3", "25");
    c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                           {ui::mrOk}, ui::mrOk);
    digita(f, "DBEdit17", "2000");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.campo("VALOR_DESCONTO_ITEM").AsFloat(), 0);
    EXPECT_EQ(c.cabecalho.nota.FieldByName("DESCONTOS").AsFloat(), 7);
    EXPECT_GE(c.campo("VALOR_UNITARIO").AsFloat(), 0);
    EXPECT_EQ(f.ActiveControl(), f.DBEdit17);
}

TEST(ItensValores, AValueExitHandsTheTaxesBackOnlyWhenItChanged) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.nota({{"TOTAL_PRODUTOS", 1000}});
    c.abreItem(c.itemGravado(itemSimples({{"QUANTIDADE_CONVERSAO", 10}, {"VALOR_UNITARIO_ITEM", 100}, {"ICMS", 12},
                                          {"BASE_CALCULO_ICMS", 1000}, {"VALOR_ICMS_NFE", 999},
                                          {"TRIBUTACAO_ALTERADA_MANUAL", 1}})));
    auto& f = c.tela();
    ASSERT_TRUE(f.cbLiberaIcms->Checked());
    digita(f, "DBEdit3", "100");
    EXPECT_TRUE(f.cbLiberaIcms->Checked());
    EXPECT_TRUE(f.cbLiberaBaseIcms->Checked());
    EXPECT_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 999);
    digita(f, "DBEdit3", "50");
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    EXPECT_FALSE(f.cbLiberaBaseIcms->Checked());
    EXPECT_DOUBLE_EQ(c.campo("VALOR_MERCADORIA").AsFloat(), 500);
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_ICMS").AsFloat(), 500);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 60);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), 50);
    // The ICMS stated on the NF-e left unchanged does nothing at all: typed where a code of no taxation
    // opens it.
    c.fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"DESCRICAO", "ISENTA"},
                                                  {"CODIGO_TIPO_TRIBUTACAO", 2}, {"SUBSTITUICAO_TRIBUTARIA", 0},
                                                  {"CODIGO_TIPO_REDUCAO", 0}, {"DIFERIMENTO", 0}});
    digita(f, "DBEdit20", "040");
    f.Chamadas.clear();
    digita(f, "Edt_ValorIcmsDestacadoNfe", f.Edt_ValorIcmsDestacadoNfe->Text());
    EXPECT_TRUE(f.Chamadas.empty());
    // "DIF (+)" follows its box and recomputes the unit cost.
    aperta(f, "cbxDifAliquota");
    EXPECT_EQ(c.campo("CREDITA_DIFERENCIAL_ALIQUOTA").AsFloat(), 1);
    EXPECT_NE(std::find(f.Chamadas.begin(), f.Chamadas.end(), "Valor_Unitario"), f.Chamadas.end());
}

TEST(ItensValores, NotConsideringTheDiscountRecomputesTheTaxesOnTheFullValue) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.nota({{"TOTAL_PRODUTOS", 1000}, {"DESCONTOS", 100}});
    c.cabecalho.DBEdit8->SetEnabled(true);
    c.abreItem(c.itemGravado(itemSimples({{"IPI", 10}, {"LIBERADO_VALOR_ICMS_NFE", 0}})));
    auto& f = c.tela();
    aperta(f, "cbNaoConsideraDesconto");
    EXPECT_EQ(c.campo("NAO_CONSIDERA_DESCONTO").AsString(), "1");
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_IPI").AsFloat(), 1000);
    aperta(f, "cbNaoConsideraDesconto");
    EXPECT_DOUBLE_EQ(c.campo("DESCONTO_NOTA").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_IPI").AsFloat(), 900);
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_ICMS").AsFloat(), 900);
}

TEST(ItensValores, TheSuppliersProductCodeNamesTheMaterial) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_MAT.MATERIAL_FORNECEDOR",
                  {{"CODIGO_MATERIAL", 100}, {"CODIGO_FORNECEDOR", 1}, {"CODIGO_MATERIAL_FORNECEDOR", "ABC-1"}});
    c.abreNovo();
    auto& f = c.tela();
    digita(f, "Edit1", "ABC-1");
    EXPECT_EQ(c.campo("CODIGO_MATERIAL").AsFloat(), 100);
    EXPECT_EQ(c.campo("NOME_MATERIAL").AsString(), "MATERIAL 100");
    EXPECT_EQ(c.campo("CODIGO_MATERIAL_FORNECEDOR").AsString(), "ABC-1");
    EXPECT_EQ(c.campo("UNIDADE_ENTRADA").AsString(), "UN");
    EXPECT_EQ(c.campo("DESC_UNIDADE_ENTRADA").AsString(), "UNIDADE");
    EXPECT_EQ(c.campo("CODIGO_ALMOXARIFADO").AsFloat(), 5);
    EXPECT_EQ(f.ActiveControl(), f.DBEdit13);
    c.agente.expectMessage(ui::mtError, "Código Material Fornecedor não Cadastrado !", {mrOk}, mrOk);
    digita(f, "Edit1", "XYZ");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(f.ActiveControl(), f.DBEdit1);
    EXPECT_EQ(c.campo("CODIGO_MATERIAL").AsFloat(), 100);
}
