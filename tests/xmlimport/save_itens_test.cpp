// The item steps of the mapping save: the merge of the grid rows into items, the item rows with their
// taxes and credits, and what the save learns for the next import.
#include <gtest/gtest.h>

#include <tuple>

#include "CenarioCategoria.h"
#include "CenarioGravacao.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/Pares.h"
#include "xmlimport/save/Itens.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;
using xmlimport::engine::EventoMapeamento;

namespace {

using Campos = std::vector<std::pair<const char*, data::Variant>>;

constexpr const char* kSemQuantidade =
    "Atenção! Existem itens sem quantidade informada!\r\n"
    "Para gravar o item é necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!";

struct CenarioItens : CenarioGravacao {
    CenarioItens() {
        // Materials 10 and 20 come with the scenario.
        database::FixtureImportacao m(fx);
        for (int c : {30, 40, 50, 60}) m.material(c, "MATERIAL " + std::to_string(c), "KG");
        for (int c : {10, 20, 30, 40, 50, 60})
            fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", c}});
        fx.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
        // ICMS: 000 taxed, 040 exempt, 060 charged earlier by substitution.
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                                                 {"SUBSTITUICAO_TRIBUTARIA", 0}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_TIPO_TRIBUTACAO", 2},
                                                 {"SUBSTITUICAO_TRIBUTARIA", 0}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "060"}, {"CODIGO_TIPO_TRIBUTACAO", 3},
                                                 {"SUBSTITUICAO_TRIBUTARIA", 1}});
        // IPI: 000 and 050 taxed, 049 not.
        for (auto [c, t] : std::vector<std::pair<const char*, int>>{{"000", 1}, {"050", 1}, {"049", 2}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", c}, {"CODIGO_TIPO_TRIBUTACAO", t}});
        // PIS/COFINS: 50 taxed, 73 at rate zero, 70 not taxed.
        for (auto [c, t, z] : std::vector<std::tuple<const char*, int, int>>{{"50", 1, 0}, {"73", 1, 1}, {"70", 2, 0}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
                   {{"CODIGO_SITUACAO_PIS_COFINS", c}, {"CODIGO_TIPO_TRIBUTACAO", t}, {"TRIBUTADO_ALIQUOTA_ZERO", z}});
        database::FixtureImportacao(fx).categoria(13, "COMPLEMENTO", {{"NOTA_COMPLEMENTO", 1}});
    }

    // A screen of the profile holding the document with no rows yet (the current NF-e 3.10 screen
    // with the list open).
    ui::Freed<TF_Mapeamento> vazia(Perfil p, bool cte = false) {
        if (p == Perfil::V2N) abreLista();
        auto f = pronta(p, cte);
        f->RxMemoryData->EmptyTable();
        if (p == Perfil::V2 || p == Perfil::V3)
            agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
        return f;
    }
    // A mapped row: one unit, converted 1, stock room 1, unit KG, taxed codes; `mais` overrides.
    static void linha(TF_Mapeamento& f, const std::string& material, double valor, const Campos& mais = {}) {
        data::MemTable& t = *f.RxMemoryData;
        t.Append();
        t.FieldByName("ProdutoPara").SetAsString(material);
        t.FieldByName("DescricaoProdutoPara").SetAsString("MATERIAL " + material);
        t.FieldByName("ProdutoDescricao").SetAsString("ITEM " + material);
        t.FieldByName("ProdutoValor").SetAsFloat(valor);
        t.FieldByName("ProdutoValorLiquido").SetAsFloat(valor);
        t.FieldByName("AplicacaoDireta").SetAsInteger(0);
        t.FieldByName("ProdutoQtde").SetAsFloat(1);
        t.FieldByName("QuantidadeConvertida").SetAsFloat(1);
        t.FieldByName("CodigoAlmoxarifado").SetAsFloat(1);
        t.FieldByName("UnidadeMaterial").SetAsString("KG");
        t.FieldByName("CfopPara").SetAsString("1102");
        t.FieldByName("IcmsPara").SetAsString("000");
        t.FieldByName("IpiPara").SetAsString("050");
        t.FieldByName("CofinsPara").SetAsString("50");
        for (const auto& [campo, v] : mais) t.FieldByName(campo).SetValue(v);
        t.Post();
    }
    // Saves and expects success (and the first generation's box answered).
    void gravaBem(TF_Mapeamento& f) {
        ASSERT_EQ(grava(f), std::nullopt);
        EXPECT_TRUE(agente.done());
    }
    double itens() { return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asDouble(); }
    // A column of the n-th item row (by material, then key).
    db::Value item(const std::string& coluna, int n = 0) {
        const db::ResultSet r = s().query("SELECT " + coluna +
                                          " FROM KORVA_MAT.ITEM_ENTRADA ORDER BY CODIGO_MATERIAL, SEQUENCIAL_ITEM_ENTRADA");
        if (static_cast<int>(r.rows.size()) <= n) return db::Value();
        return r.rows[n][0];
    }
    double num(const std::string& coluna, int n = 0) {
        const db::Value v = item(coluna, n);
        return v.isNull() ? -1 : v.asDouble();
    }
    double conta(const std::string& tabela) { return s().scalar("SELECT COUNT(*) FROM " + tabela).asDouble(); }
};

TEST(XmlImportSaveItens, RowsOfOneMaterialAndOutgoingNoteMergeIntoOneItem) {
    {
        SCOPED_TRACE("two NF-e rows: sums, and the second row's rates");
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100, {{"DescontoItem", 1.0}, {"DespesasAcessorias", 3.0}, {"BaseCalculoIcms", 100.0},
                                {"ValorIcms", 12.0}, {"AliquotaIcms", 12.0}, {"BaseCalculoIPI", 100.0}, {"ValorIPI", 2.0},
                                {"AliquotaIPI", 2.0}, {"BaseCalculoIcmsST", 10.0}, {"ValorIcmsST", 1.0}});
        c.linha(*f, "10", 50, {{"DescontoItem", 2.0}, {"DespesasAcessorias", 4.0}, {"BaseCalculoIcms", 50.0},
                               {"ValorIcms", 3.5}, {"AliquotaIcms", 7.0}, {"BaseCalculoIPI", 50.0}, {"ValorIPI", 1.5},
                               {"AliquotaIPI", 3.0}, {"BaseCalculoIcmsST", 5.0}, {"ValorIcmsST", 0.5}});
        c.gravaBem(*f);
        ASSERT_EQ(c.itens(), 1);
        EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA"), 147);
        EXPECT_DOUBLE_EQ(c.num("VALOR_DESCONTO_ITEM"), 3);
        EXPECT_DOUBLE_EQ(c.num("DESPESAS_ACESSORIAS"), 7);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS"), 150);
        EXPECT_DOUBLE_EQ(c.num("VALOR_ICMS_NFE"), 15.5);
        EXPECT_DOUBLE_EQ(c.num("ICMS"), 7);
        EXPECT_DOUBLE_EQ(c.num("IPI"), 3);
        EXPECT_DOUBLE_EQ(c.num("VALOR_IPI"), 3.5);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS_ST"), 15);
        EXPECT_DOUBLE_EQ(c.num("VALOR_ICMS_ST"), 1.5);
        EXPECT_DOUBLE_EQ(c.num("QUANTIDADE"), 2);
        EXPECT_EQ(c.item("CODIGO_MATERIAL").asDouble(), 10);
        EXPECT_EQ(f->ultimoAlmoxarifado, 1);
    }
    {
        SCOPED_TRACE("a CT-e takes its rates from the first row");
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N, true);
        c.linha(*f, "10", 100, {{"AliquotaIcms", 12.0}});
        c.linha(*f, "10", 100, {{"AliquotaIcms", 7.0}});
        c.gravaBem(*f);
        ASSERT_EQ(c.itens(), 1);
        EXPECT_DOUBLE_EQ(c.num("ICMS"), 12);
    }
    {
        SCOPED_TRACE("another outgoing note makes another item; a marked row replaces the quantities");
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100, {{"SequencialNotaSaida", 5.0}});
        c.linha(*f, "10", 100, {{"SequencialNotaSaida", 6.0}});
        c.linha(*f, "20", 100, {{"ProdutoQtde", 2.0}, {"QuantidadeConvertida", 20.0}});
        c.linha(*f, "20", 100, {{"ProdutoQtde", 3.0}, {"QuantidadeConvertida", 30.0}, {"AgruparMaterial", "True"},
                                {"CfopPara", "2102"}});
        c.gravaBem(*f);
        ASSERT_EQ(c.itens(), 3);
        EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", 0), 100);
        EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", 1), 100);
        EXPECT_DOUBLE_EQ(c.num("QUANTIDADE", 2), 30);
        EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_CONVERSAO", 2), 3);
        EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", 2), 200);
        // The marked row supplies no codes.
        EXPECT_DOUBLE_EQ(c.num("CODIGO_NATUREZA_OPERACAO", 2), 1102);
        // The outgoing note is stored only when the category records returns of remittances.
        EXPECT_TRUE(c.item("SEQUENCIAL_NOTA_SAIDA").isNull());
    }
    {
        SCOPED_TRACE("the freight of every unmarked row adds up");
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100, {{"ValorFrete", 10.0}});
        c.linha(*f, "10", 100, {{"ValorFrete", 10.0}});
        c.gravaBem(*f);
        EXPECT_DOUBLE_EQ(c.num("VALOR_FRETE"), 20);
    }
}

TEST(XmlImportSaveItens, TheNfe310FirstGenerationAddsTheConvertedQuantities) {
    CenarioItens c;
    auto f = c.vazia(Perfil::V2);
    c.linha(*f, "10", 100, {{"ProdutoQtde", 2.0}, {"QuantidadeConvertida", 20.0}, {"ReducaoIcms", 10.0}});
    c.linha(*f, "10", 150, {{"ProdutoQtde", 3.0}, {"QuantidadeConvertida", 30.0}, {"ReducaoIcms", 10.0}});
    c.gravaBem(*f);
    ASSERT_EQ(c.itens(), 1);
    EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_CONVERSAO"), 5);
    EXPECT_DOUBLE_EQ(c.num("QUANTIDADE"), 50);
    EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO"), 5);
    EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO_ITEM"), 50);
    // The reduction is a percentage: the item's is its rows', not their sum.
    EXPECT_DOUBLE_EQ(c.num("REDUCAO_ICMS"), 10);
}

TEST(XmlImportSaveItens, ANormalCategoryNeedsTheQuantityAReturnOrComplementDoesNot) {
    {
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100, {{"QuantidadeConvertida", data::Variant()}});
        EXPECT_EQ(CenarioGravacao::grava(*f), std::string("Erro ao importar nota 123 - ") + kSemQuantidade);
        EXPECT_EQ(c.notas(), 0);
    }
    {
        CenarioItens c;
        auto f = c.vazia(Perfil::V2N);
        c.linha(*f, "10", 100, {{"QuantidadeConvertida", 0.0}});
        c.agente.expectMessage(ui::mtInformation, std::string(" - ") + kSemQuantidade, {ui::mrOk}, ui::mrOk, "Informação");
        const auto r = CenarioGravacao::grava(*f);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->rfind("Importação não realizada!", 0), 0u) << *r;
        EXPECT_TRUE(c.agente.done());
        EXPECT_EQ(c.notas(), 0);
    }
    for (int categoria : {13, 8}) {
        SCOPED_TRACE(categoria);
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        if (categoria == 8) f->IdEntidade = 100009;  // the issuer as the returning customer
        c.categoria(*f, categoria);
        c.linha(*f, "10", 80, {{"QuantidadeConvertida", 0.0}, {"ProdutoQtde", 4.0}});
        c.gravaBem(*f);
        EXPECT_DOUBLE_EQ(c.num("QUANTIDADE"), 0);
        EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_CONVERSAO"), 0);
        EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_UND"), 0);
        EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO"), 80);
    }
}

TEST(XmlImportSaveItens, ATaxOfBaseTimesRateIsStoredAtTheColumnsScale) {
    CenarioItens c;
    auto f = c.vazia(Perfil::V3N);
    // 30,176.90 at 15 %: 4,526.535, kept by the item's NUMBER(15,2) as 4,526.54 (half away from zero).
    c.linha(*f, "10", 30176.9, {{"AliquotaIPI", 15.0}, {"BaseCalculoIPI", 30176.9}, {"ValorIPI", 0.0}});
    c.gravaBem(*f);
    ASSERT_EQ(c.itens(), 1);
    EXPECT_EQ(c.num("BASE_CALCULO_IPI"), 30176.9);
    EXPECT_EQ(c.num("VALOR_IPI_NFE"), 4526.54);
    EXPECT_EQ(c.s().scalar("SELECT TO_CHAR(VALOR_IPI_NFE) FROM KORVA_MAT.ITEM_ENTRADA").asString(), "4526,54");
}

TEST(XmlImportSaveItens, TheMappedCodesDecideTheCredits) {
    CenarioItens c;
    auto f = c.vazia(Perfil::V3N);
    // 10: PIS credited, derived from its base and rate.
    c.linha(*f, "10", 200, {{"AliquotaPis", 3.0}, {"BaseCalculoPIS", 200.0}, {"ValorPIS", 1.0}});
    // 20: an IPI code that gives no credit, written as the grid has it.
    c.linha(*f, "20", 100, {{"IpiPara", "49"}, {"AliquotaIPI", 10.0}, {"ValorIPI", 5.0}, {"BaseCalculoIPI", 50.0}});
    // 30: codes no table knows give every credit.
    c.linha(*f, "30", 100, {{"IcmsPara", "99"}, {"IpiPara", "99"}, {"CofinsPara", "99"}, {"AliquotaIcms", 12.0},
                            {"ValorIcms", 12.0}, {"AliquotaIPI", 5.0}});
    // 40: a zero-rate PIS/COFINS code.
    c.linha(*f, "40", 100, {{"CofinsPara", "73"}, {"AliquotaPis", 1.65}, {"AliquotaCofins", 7.6}, {"ValorPIS", 1.65},
                            {"ValorCofins", 7.6}, {"BaseCalculoPIS", 100.0}, {"BaseCalculoCofins", 100.0}});
    // 50: exempt ICMS and substitution.
    c.linha(*f, "50", 100, {{"IcmsPara", "040"}, {"AliquotaIcms", 12.0}, {"ValorIcms", 12.0}});
    c.linha(*f, "60", 100, {{"IcmsPara", "060"}});
    c.gravaBem(*f);
    ASSERT_EQ(c.itens(), 6);
    EXPECT_DOUBLE_EQ(c.num("VALOR_PIS_NFE", 0), 6);
    EXPECT_EQ(c.num("CREDITA_PIS", 0), 1);

    EXPECT_EQ(c.num("CREDITA_IPI", 1), 0);
    EXPECT_EQ(c.num("BASE_CALCULO_IPI", 1), 0);
    EXPECT_EQ(c.num("ALIQUOTA_IPI_NFE", 1), 0);
    EXPECT_DOUBLE_EQ(c.num("VALOR_IPI", 1), 5);
    EXPECT_DOUBLE_EQ(c.num("VALOR_IPI_NFE", 1), 5);
    EXPECT_DOUBLE_EQ(c.num("IPI", 1), 10);
    EXPECT_EQ(c.item("SITUACAO_TRIBUTARIA_IPI", 1).asString(), "49");

    for (const char* col : {"CREDITA_IPI", "CREDITA_ICMS", "CREDITA_PIS", "CREDITA_COFINS"}) EXPECT_EQ(c.num(col, 2), 1) << col;
    EXPECT_EQ(c.num("CREDITA_ICMS_ST", 2), 0);
    EXPECT_DOUBLE_EQ(c.num("ALIQUOTA_ICMS_NFE", 2), 12);
    // The default base (100) at the IPI rate.
    EXPECT_DOUBLE_EQ(c.num("VALOR_IPI_NFE", 2), 5);

    for (const char* col : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS",
                            "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "CREDITA_PIS", "CREDITA_COFINS"})
        EXPECT_EQ(c.num(col, 3), 0) << col;
    EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_PIS", 3), 100);
    EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_COFINS", 3), 100);

    EXPECT_EQ(c.num("CREDITA_ICMS", 4), 0);
    EXPECT_EQ(c.num("ICMS", 4), 0);
    EXPECT_EQ(c.num("VALOR_ICMS_NFE", 4), 0);
    // Even without credit the ICMS base is the default one.
    EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", 4), 100);
    EXPECT_EQ(c.num("CREDITA_ICMS_ST", 5), 1);
    EXPECT_EQ(c.item("CODIGO_SITUACAO_TRIBUTARIA", 5).asString(), "060");
    EXPECT_TRUE(f->geraCustoMedio);
}

TEST(XmlImportSaveItens, TheFirstGenerationNfe400CreditsAsItsCategorySays) {
    CenarioItens c;
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITA_ICMS = 1, CREDITA_IPI = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    auto f = c.vazia(Perfil::V3);
    c.linha(*f, "10", 100, {{"IcmsPara", "060"}});
    c.gravaBem(*f);
    EXPECT_EQ(c.num("CREDITA_ICMS"), 1);
    for (const char* col : {"CREDITA_IPI", "CREDITA_ICMS_ST", "CREDITA_PIS", "CREDITA_COFINS"}) EXPECT_EQ(c.num(col), 0) << col;
}

TEST(XmlImportSaveItens, AZeroBaseIsCompletedFromTheRoundedAmountsAndACteTakesTheDocumentTotal) {
    {
        CenarioItens c;
        auto f = c.vazia(Perfil::V3);
        c.linha(*f, "10", 100.125, {{"DescontoItem", 0.375}, {"DespesasAcessorias", 1.0}});
        c.gravaBem(*f);
        EXPECT_NEAR(c.num("BASE_CALCULO_ICMS"), 100.74, 1e-9);
        EXPECT_NEAR(c.num("BASE_CALCULO_PIS"), 100.74, 1e-9);
    }
    {
        CenarioItens c;
        auto f = c.vazia(Perfil::V2);
        c.linha(*f, "10", 100.004, {{"DescontoItem", 0.006}});
        c.gravaBem(*f);
        EXPECT_NEAR(c.num("BASE_CALCULO_ICMS"), 99.99, 1e-9);
        EXPECT_NEAR(c.num("BASE_CALCULO_IPI"), 99.99, 1e-9);
    }
    {
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N, true);
        c.linha(*f, "10", 60, {{"BaseCalculoIcms", 60.0}});
        c.linha(*f, "20", 140, {{"IpiPara", "049"}});
        c.gravaBem(*f);
        for (int n : {0, 1}) EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", n), 200) << n;
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_IPI", 0), 200);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_IPI", 1), 0);
    }
}

TEST(XmlImportSaveItens, AnItemWithIpiKeepsOnePisAndCofinsBaseFromTheDocumentToTheStoredItem) {
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioItens c;
        auto f = c.vazia(p);
        // The supplier's item: 100.00 with 10.00 of IPI, PIS and COFINS on a base of 100.00.
        ItemTeste i;
        i.cfop = "5102";
        i.ipi = "<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI></IPITrib>";
        // What earlier saves learned for the supplier and category 3.
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 10}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"},
                                                 {"FATOR_CONVERSAO", 1}});
        c.fx.row("KORVA_MAT.MATERIAL_FORNECEDOR",
                 {{"CODIGO_MATERIAL", 10}, {"CODIGO_FORNECEDOR", 7}, {"CODIGO_MATERIAL_FORNECEDOR", "P1"}});
        c.fx.row("KORVA_MAT.DEPARA_NATUREZA_OPERACAO",
                 {{"ID_DEPARA_NATUREZA_OPERACAO", 1}, {"CODIGO_NATUREZA_OPERACAO_DE", 5102},
                  {"CODIGO_NATUREZA_OPERACAO_PARA", 1102}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        c.fx.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", {{"ID_DEPARA_SITUACAO_TRIBUTARIA", 1}, {"CODIGO_ST_DE", "000"},
                                                          {"CODIGO_ST_PARA", "000"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        c.fx.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI",
                 {{"ID_DEPARA_SITUACAO_TRIBUTARIA_IPI", 1}, {"CODIGO_SITUACAO_IPI_DE", "050"},
                  {"CODIGO_SITUACAO_IPI_PARA", "050"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        c.fx.row("KORVA_MAT.DEPARA_ST_PIS_COFINS", {{"ID_DEPARA_ST_PIS_COFINS", 1}, {"CODIGO_ST_PIS_COFINS_DE", "01"},
                                                    {"CODIGO_ST_PIS_COFINS_PARA", "50"},
                                                    {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        f->ValorTotal = "110.00";
        f->CarregaXml(nfeComItens({i}));
        if (DadosPerfil(p).geracaoAtual) f->ExecutaWS("NFE");
        else f->ExecutaWS();
        f->Confere = true;
        xmlimport::category::buscaDeParaCategoria(*f);
        ASSERT_EQ(f->RxMemoryData->RecordCount(), 1);
        data::MemTable& t = *f->RxMemoryData;
        t.First();
        EXPECT_EQ(t.FieldByName("ProdutoPara").AsString(), "10");
        EXPECT_EQ(t.FieldByName("BaseCalculoPIS").AsFloat(), 100);
        EXPECT_EQ(t.FieldByName("BaseCalculoCofins").AsFloat(), 100);
        // The NF-e 4.00 screens put the IPI into the net value only.
        if (p == Perfil::V3N || p == Perfil::V3) {
            EXPECT_EQ(t.FieldByName("ProdutoValorLiquido").AsFloat(), 110);
        }
        // The unit and quantity of the own material, as the user completes them.
        t.Edit();
        t.FieldByName("QuantidadeConvertida").SetAsFloat(2);
        t.FieldByName("CodigoAlmoxarifado").SetAsFloat(1);
        t.FieldByName("UnidadeMaterial").SetAsString("KG");
        t.Post();
        c.gravaBem(*f);
        ASSERT_EQ(c.itens(), 1);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_PIS"), 100);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_COFINS"), 100);
        EXPECT_DOUBLE_EQ(c.num("VALOR_PIS_NFE"), 1.65);
        EXPECT_DOUBLE_EQ(c.num("VALOR_COFINS_NFE"), 7.6);
        // Both ICMS code columns hold the own code.
        EXPECT_EQ(c.item("CODIGO_SITUACAO_TRIBUTARIA").asString(), "000");
        EXPECT_EQ(c.item("SITUACAO_TRIBUTARIA_ICMS").asString(), "000");
    }
}

TEST(XmlImportSaveItens, TheNfe400ScreensAddTheIpiToTheTotal) {
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2N}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c;
        auto f = c.vazia(p);
        c.linha(*f, "10", 100, {{"DescontoItem", 10.0}, {"ValorIPI", 5.0}, {"IpiPara", "049"}});
        c.gravaBem(*f);
        EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA"), 90);
        EXPECT_DOUBLE_EQ(c.num("VALOR_TOTAL"), p == Perfil::V2N ? 90 : 95);
    }
}

TEST(XmlImportSaveItens, AutomaticEntryTaxStoresEachItemsOwnIcmsAndItsRules) {
    {
        SCOPED_TRACE("manual");
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100, {{"ValorIcmsST", 10.0}, {"id_parametro_imp_ent_ICMS", 7.0}});
        c.linha(*f, "20", 100, {{"ValorIcmsST", 0.0}});
        c.gravaBem(*f);
        for (const char* col : {"ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_PISCOFINS"})
            EXPECT_TRUE(c.item(col).isNull()) << col;
        for (const char* col : {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_PIS_NFE",
                                "LIBERADO_VALOR_COFINS_NFE", "LIBERADO_VALOR_ISS"})
            EXPECT_EQ(c.num(col), 1) << col;
        EXPECT_EQ(c.num("FORMATO_ICMS_ST_RETIDO", 0), 1);
        EXPECT_TRUE(c.item("FORMATO_ICMS_ST_RETIDO", 1).isNull());
    }
    {
        SCOPED_TRACE("automatic");
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100, {{"AliquotaIcms", 12.0}, {"ValorIcms", 1.0}, {"BaseCalculoIcms", 10.0}, {"ValorIPI", 5.0},
                                {"IpiPara", "049"}, {"id_parametro_imp_ent_ICMS", 7.0}, {"FORMATO_ICMS_ST_RETIDO", 2.0}});
        c.linha(*f, "20", 50, {{"AliquotaIcms", 7.0}, {"DespesasAcessorias", 10.0}});
        f->vImpostoEntradaAutomatico = true;
        c.gravaBem(*f);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", 0), 105);
        EXPECT_NEAR(c.num("VALOR_ICMS_NFE", 0), 12.6, 1e-9);
        EXPECT_DOUBLE_EQ(c.num("BASE_CALCULO_ICMS", 1), 60);
        EXPECT_NEAR(c.num("VALOR_ICMS_NFE", 1), 4.2, 1e-9);
        EXPECT_EQ(c.num("ID_PARAMETRO_IMP_ENT_ICMS", 0), 7);
        EXPECT_EQ(c.num("LIBERADO_VALOR_ICMS_NFE", 0), 0);
        EXPECT_EQ(c.num("FORMATO_ICMS_ST_RETIDO", 0), 2);
    }
}

// One statement serves every item of a save: each row gets its own key, the next number of the item
// sequence in item order, and its own values, with or without automatic entry tax.
TEST(XmlImportSaveItens, EachItemTakesTheNextKeyOfTheSequenceAndItsOwnValues) {
    for (bool automatico : {false, true}) {
        SCOPED_TRACE(automatico ? "automatic" : "manual");
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100);
        c.linha(*f, "20", 200);
        c.linha(*f, "30", 300);
        f->vImpostoEntradaAutomatico = automatico;
        const double antes = c.s().scalar("SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble();
        c.gravaBem(*f);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(c.num("SEQUENCIAL_ITEM_ENTRADA", n), antes + 1 + n) << n;
            EXPECT_EQ(c.num("CODIGO_MATERIAL", n), 10 * (n + 1)) << n;
            EXPECT_DOUBLE_EQ(c.num("VALOR_MERCADORIA", n), 100.0 * (n + 1)) << n;
        }
        EXPECT_EQ(c.s().scalar("SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble(), antes + 4);
    }
}

TEST(XmlImportSaveItens, TheSaveLearnsTheCategorysCodesUnderTheKeysTheMappingReads) {
    CenarioItens c;
    auto f = c.vazia(Perfil::V3N);
    c.linha(*f, "10", 100, {{"ProdutoDe", "A-100"}, {"CfopDe", "5102"}, {"IcmsDe", ""}, {"IcmsPara", "090"},
                            {"IpiDe", "50"}, {"IpiPara", "0"}, {"CofinsDe", ""}});
    c.linha(*f, "20", 100, {{"ProdutoDe", "ABC"}, {"CfopDe", ""}, {"IcmsDe", "040"}, {"IpiDe", "3"}, {"IpiPara", "2"},
                            {"CofinsDe", "01"}, {"CofinsPara", "50"}});
    c.linha(*f, "30", 100, {{"ProdutoDe", "300"}, {"CfopDe", "6102"}, {"IcmsDe", "020"}, {"IpiDe", ""},
                            {"UnidadeMedida", "CX"}, {"FatorConversao", 12.0}});
    // A marked row learns its link and conversion only.
    c.linha(*f, "30", 100, {{"ProdutoDe", "301"}, {"CfopDe", "6403"}, {"IcmsDe", "010"}, {"AgruparMaterial", "True"},
                            {"UnidadeMedida", "cx"}, {"FatorConversao", 10.0}});
    c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 30}, {"UNIDADE_MEDIDA_CONVERSAO", "CX"}, {"FATOR_CONVERSAO", 6}});
    c.gravaBem(*f);
    auto par = [&](const std::string& sql) { return c.s().scalar(sql + " AND SEQUENCIAL_CATEGORIA_ENTRADA = 3"); };
    EXPECT_EQ(par("SELECT CODIGO_ST_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA WHERE CODIGO_ST_DE = '000'").asString(), "090");
    EXPECT_EQ(par("SELECT CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '050'")
                  .asString(),
              "000");
    EXPECT_EQ(par("SELECT CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '003'")
                  .asString(),
              "002");
    EXPECT_EQ(par("SELECT CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '049'")
                  .asString(),
              "050");
    EXPECT_EQ(par("SELECT CODIGO_ST_PIS_COFINS_PARA FROM KORVA_MAT.DEPARA_ST_PIS_COFINS WHERE CODIGO_ST_PIS_COFINS_DE = '01'").asString(),
              "50");
    // An empty PIS/COFINS or CFOP code of the supplier learns nothing; the marked row's codes neither.
    EXPECT_EQ(c.conta("KORVA_MAT.DEPARA_ST_PIS_COFINS"), 1);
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
    EXPECT_EQ(c.s().scalar("SELECT CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = 30").asString(), "KG");
    // Both rows of unit CX (in upper case) wrote their factor; the marked one, last, remains.
    EXPECT_EQ(c.s().scalar("SELECT FATOR_CONVERSAO FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = 30").asDouble(), 10);
    EXPECT_EQ(c.conta("KORVA_MAT.CONVERSAO_UNIDADE"), 1);
}

TEST(XmlImportSaveItens, AnAlphanumericCodeIsLearnedAsWrittenAndFoundOnTheSuppliersNextDocument) {
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioItens c;
        // A link of an earlier save, stored by the code's digits.
        c.fx.row("KORVA_MAT.MATERIAL_FORNECEDOR", {{"SEQUENCIAL_MATERIAL_FORNECEDOR", 900}, {"CODIGO_FORNECEDOR", 7},
                                                   {"CODIGO_MATERIAL", 40}, {"CODIGO_MATERIAL_FORNECEDOR", "555"}});
        auto f = c.vazia(p);
        // Two codes of the same digits, two materials.
        c.linha(*f, "10", 100, {{"ProdutoDe", "AJ2130001"}});
        c.linha(*f, "20", 100, {{"ProdutoDe", "BK2130001"}});
        CenarioGravacao::titulo(*f, 200);
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        // The next document's items, as the category looks them up.
        auto material = [](const std::string& codigo) {
            const auto m = xmlimport::category::BuscaMaterialFornecedor(kCnpjFornecedor, codigo);
            return m ? m->codigoMaterial : std::string("none");
        };
        EXPECT_EQ(material("AJ2130001"), "10");
        EXPECT_EQ(material("BK2130001"), "20");
        EXPECT_EQ(material("XY555"), "40");
        EXPECT_EQ(material("2130001"), "none");
    }
}

TEST(XmlImportSaveItens, AMissingUnitConversionStopsTheCurrentNfe400SaveAndIsInsertedElsewhere) {
    {
        CenarioItens c;
        auto f = c.vazia(Perfil::V3N);
        c.linha(*f, "10", 100, {{"UnidadeMedida", "cx"}, {"FatorConversao", 12.0}, {"ProdutoDe", "77"}});
        EXPECT_EQ(CenarioGravacao::grava(*f),
                  "Erro ao importar nota 123 - Atenção! Para a conversão de unidade automática é necessário cadastrar o "
                  "tipo de unidade CX ou informar manualmente um tipo de unidade já cadastrado.");
        EXPECT_EQ(c.conta("KORVA_MAT.MATERIAL_FORNECEDOR"), 0);
        EXPECT_EQ(c.notas(), 0);
    }
    for (Perfil p : {Perfil::V2N, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c;
        auto f = c.vazia(p);
        c.linha(*f, "10", 100, {{"UnidadeMedida", "cx"}, {"FatorConversao", 12.0}});
        c.gravaBem(*f);
        const db::ResultSet r =
            c.s().query("SELECT UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT FROM KORVA_MAT.CONVERSAO_UNIDADE");
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].asString(), p == Perfil::V2N ? "cx" : "CX");
        EXPECT_EQ(r.rows[0][1].asDouble(), 12);
        EXPECT_EQ(r.rows[0][2].asDouble(), 0);
    }
}

TEST(XmlImportSaveItens, AFailedSaveLeavesNothingLearnedAndASavedDocumentMapsItselfTheNextTime) {
    auto documento = [](CenarioItens& c, TF_Mapeamento& f) {
        c.linha(f, "10", 100, {{"ProdutoDe", "4711"}, {"CfopDe", "5102"}, {"IcmsDe", "000"}, {"IpiDe", "50"},
                               {"IpiPara", "049"}, {"CofinsDe", "01"}, {"CofinsPara", "50"}, {"UnidadeMedida", "KG"},
                               {"FatorConversao", 1.0}});
    };
    CenarioItens c;
    {
        auto f = c.vazia(Perfil::V2N);
        documento(c, *f);
        // The document's title is refused by the database after the items were written.
        CenarioGravacao::titulo(*f, 200);
        c.falhaEm("FALHA_TITULO", "BEFORE INSERT ON \"KORVA_FIN.TITULO_PAGAR\"", "titulo");
        const std::optional<std::string> r = CenarioGravacao::grava(*f);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->rfind("Importação não realizada!\r\r", 0), 0u) << *r;
        EXPECT_NE(r->find("titulo"), std::string::npos) << *r;
        c.solta("FALHA_TITULO");
        for (const char* t : {"KORVA_MAT.ITEM_ENTRADA", "KORVA_MAT.MATERIAL_FORNECEDOR", "KORVA_MAT.CONVERSAO_UNIDADE",
                              "KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA",
                              "KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "KORVA_MAT.DEPARA_ST_PIS_COFINS"})
            EXPECT_EQ(c.conta(t), 0) << t;
    }
    {
        auto f = c.pronta(Perfil::V2N);
        f->RxMemoryData->EmptyTable();
        documento(c, *f);
        c.gravaBem(*f);
        EXPECT_EQ(c.itens(), 1);
    }
    namespace cat = xmlimport::category;
    const auto material = cat::BuscaMaterialFornecedor(kCnpjFornecedor, "4711");
    ASSERT_TRUE(material.has_value());
    EXPECT_EQ(material->codigoMaterial, "10");
    EXPECT_EQ(cat::BuscaParCfop("5102", 3), std::optional<std::string>("1102"));
    EXPECT_EQ(cat::BuscaParIcms("000", "000", 3), std::optional<std::string>("000"));
    EXPECT_EQ(cat::BuscaParIpi("50", "50", 3), std::optional<std::string>("049"));
    const auto pis = cat::BuscaParPisCofins("01", "01", 3, 0);
    ASSERT_TRUE(pis.has_value());
    EXPECT_EQ(pis->para, "50");
}

}  // namespace
