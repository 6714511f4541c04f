// The item's DIFAL: the calculation form, the item's own rate difference, the destination split of the
// DIFAL tab and the PIS/COFINS bases of a supplier with the court injunction.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/items/U_NotaEntradaRotinas.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

std::string forma(double classificacao = 10) {
    std::string f;
    return invoices::formaCalculoDifal("000", "PR", "SP", 1, 100, 1, 1, 2, classificacao, 2102, kDia, f);
}

db::Params itemDifal(db::Params extra = {}) {
    db::Params p = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"},
                    {"SITUACAO_TRIBUTARIA_PIS", "50"},      {"ID_CLASSIFICACAO_FISCAL", 10},
                    {"VALOR_MERCADORIA", 1000},             {"BASE_CALCULO_ICMS", 1000},
                    {"LIBERADO_VALOR_ICMS_NFE", 1},         {"TRIBUTACAO_ALTERADA_MANUAL", 1}};
    p.insert(p.end(), extra.begin(), extra.end());
    return p;
}

void split(CenarioItem& c, db::Params valores) {
    for (const auto& v : valores) {
        if (v.value.isNull())
            c.campo(v.name.c_str()).Clear();
        else
            c.campo(v.name.c_str()).SetAsFloat(v.value.asDouble());
    }
}

}  // namespace

TEST(ItensDifal, TheFormComesFromTheRuleThenTheClassificationThenTheSupplier) {
    CenarioItem c;
    c.fixture.config({{"ATIVA_NOTA_ENTRADA_UNIFICADA", 1}});
    // The supplier's row gives its empty form.
    EXPECT_EQ(forma(), "");
    c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'F' WHERE CODIGO_FORNECEDOR = 1");
    EXPECT_EQ(forma(), "F");
    c.s().execute("UPDATE KORVA_FIS.CLASSIFICACAO_FISCAL SET POSSUI_EXCECAO_REGRA_DIFAL = 1, FORMA_CALCULO_DIFAL = 'C'");
    EXPECT_EQ(forma(), "C");
    // A rule of nature only (order 4), then one of nature, enquadramento and classification (order 0).
    c.regraIcms({{"UF_ORIGEM", "PR"}, {"NATUREZA_ESTABELECIMENTO", 1}, {"DIFAL_FORMA_CALCULO", "N"}});
    EXPECT_EQ(forma(), "N");
    c.regraIcms({{"UF_ORIGEM", "PR"}, {"NATUREZA_ESTABELECIMENTO", 1}, {"ENQUADRAMENTO_ESTABELECIMENTO", 2},
                 {"ID_CLASSIFICACAO_FISCAL", 10}, {"DIFAL_FORMA_CALCULO", "R"}});
    EXPECT_EQ(forma(), "R");
    // A rule of another classification does not fit; one outside its dates neither.
    EXPECT_EQ(forma(11), "N");
    c.regraIcms({{"UF_ORIGEM", "PR"}, {"NATUREZA_ESTABELECIMENTO", 1}, {"ENQUADRAMENTO_ESTABELECIMENTO", 2},
                 {"ID_CLASSIFICACAO_FISCAL", 11}, {"DATA_FINAL", db::Value::dateTime(kDia - 1)}, {"DIFAL_FORMA_CALCULO", "X"}});
    EXPECT_EQ(forma(11), "N");
    // Without automatic taxes the rules do not count.
    c.fixture.config({{"ATIVA_NOTA_ENTRADA_UNIFICADA", 0}});
    EXPECT_EQ(forma(), "C");
}

TEST(ItensDifal, TheItemsRateDifferenceGoesIntoTheUnitCost) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    // An interstate purchase: its rates are the clerk's to type.
    c.fixture.row("KORVA_MAT.NATUREZA_OPERACAO",
                  {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"OPERACAO", "E"}, {"TIPO_NATUREZA", "FE"}, {"NOME", "COMPRA FE"}});
    c.abreItem(c.itemGravado(itemDifal({{"ALIQUOTA_ICMS_INTERNO", 18}, {"ALIQUOTA_ESTADO_ORIGEM", 12},
                                        {"QUANTIDADE_UND", 10}, {"CODIGO_NATUREZA_OPERACAO", 2102}})));
    auto& f = c.tela();
    EXPECT_EQ(c.campo("DIFERENCIAL_ALIQUOTA").AsFloat(), 6);  // worked out when shown
    f.Valor_Unitario();
    EXPECT_EQ(c.campo("FORMA_CALCULO_DIFAL").AsString(), "") << "the supplier gives no form";
    EXPECT_DOUBLE_EQ(c.campo("BASE_DIFERENCIAL_ALIQUOTA").AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_DIFERENCIAL_ALIQUOTA").AsFloat(), 60);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_UNITARIO").AsFloat(), 106);
    // A released base is the one typed.
    c.campo("LIBERA_BASE_DIF_ALIQUOTA").SetAsFloat(1);
    c.campo("BASE_DIFERENCIAL_ALIQUOTA").SetAsFloat(500);
    f.atualizaDiferencialAliquota();
    EXPECT_DOUBLE_EQ(c.campo("VALOR_DIFERENCIAL_ALIQUOTA").AsFloat(), 30);
    // A changed origin rate works the difference out again.
    digita(f, "Edt_AliquotaEstadoOrigem", "7");
    EXPECT_EQ(c.campo("DIFERENCIAL_ALIQUOTA").AsFloat(), 11);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_DIFERENCIAL_ALIQUOTA").AsFloat(), 55);
}

TEST(ItensDifal, TheDestinationSplit) {
    struct Caso {
        const char* nome;
        const char* forma;
        db::Params valores;
        bool aviso;
        double base, destino, inicio, pobreza;
    };
    const Caso casos[] = {
        {"double base with the poverty fund", "D",
         {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_PERCENTUAL_POBREZA", 2}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12},
          {"DIFAL_PERCENTUAL_PARTILHA", 100}},
         false, 1100, 80, 0, 20},
        {"single base, the database's value", "U",
         {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12}, {"DIFAL_PERCENTUAL_PARTILHA", 100}},
         false, 1000, 60, 0, 0},
        {"single base with a destination reduction, shared 60/40", "U",
         {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12}, {"DIFAL_PERCENTUAL_PARTILHA", 60},
          {"DIFAL_ALIQUOTA_REDUCAO_DESTINO", 10}, {"DIFAL_PERCENTUAL_POBREZA", 2}},
         false, 1000, 25.2, 16.8, 18},
        {"an empty share counts as 100", "D",
         {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_PERCENTUAL_POBREZA", 2}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12},
          {"DIFAL_PERCENTUAL_PARTILHA", db::Value()}},
         false, 1100, 80, 0, 20},
        {"no destination rate zeroes the split and warns", "D",
         {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 0}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12}, {"DIFAL_BASE_ICMS_DESTINO", 5},
          {"DIFAL_VALOR_ICMS_DESTINO", 5}, {"DIFAL_VALOR_ICMS_INICIO", 5}, {"DIFAL_VALOR_COMBATE_POBREZA", 5}},
         true, 0, 0, 0, 0},
        {"a supplier without a form takes the other branch with a reduction", "",
         {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12}, {"DIFAL_PERCENTUAL_PARTILHA", 100},
          {"DIFAL_ALIQUOTA_REDUCAO_DESTINO", 10}, {"DIFAL_PERCENTUAL_POBREZA", 2}},
         false, 990, 58, 0, 20},
        {"no interstate rate zeroes it silently", "D",
         {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 0}, {"DIFAL_BASE_ICMS_DESTINO", 5}},
         false, 0, 0, 0, 0},
    };
    for (const Caso& k : casos) {
        CenarioItem c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = :F",
                      {{"F", *k.forma ? db::Value(std::string(k.forma)) : db::Value()}});
        c.abreItem(c.itemGravado(itemDifal({{"CODIGO_NATUREZA_OPERACAO", 2102}})));
        split(c, k.valores);
        if (k.aviso)
            c.agente.expectMessage(ui::mtWarning, "A Alíquota UF Término não foi informada.\r\nPor Favor Verifique!", {mrOk},
                                   mrOk);
        teste_digitacao::clica(c.tela(), "btnCalcularDifal");
        SCOPED_TRACE(k.nome);
        EXPECT_TRUE(c.agente.done());
        EXPECT_EQ(c.campo("FORMA_CALCULO_DIFAL").AsString(), k.forma);
        EXPECT_DOUBLE_EQ(c.campo("DIFAL_BASE_ICMS_DESTINO").AsFloat(), k.base);
        EXPECT_DOUBLE_EQ(c.campo("DIFAL_VALOR_ICMS_DESTINO").AsFloat(), k.destino);
        EXPECT_DOUBLE_EQ(c.campo("DIFAL_VALOR_ICMS_INICIO").AsFloat(), k.inicio);
        EXPECT_DOUBLE_EQ(c.campo("DIFAL_VALOR_COMBATE_POBREZA").AsFloat(), k.pobreza);
        EXPECT_FALSE(c.campo("DIFAL_PERCENTUAL_PARTILHA").IsNull());
        EXPECT_FALSE(c.campo("DIFAL_PERCENTUAL_POBREZA").IsNull());
    }
}

TEST(ItensDifal, AnOccurrenceHeaderKeepsTheStoredForm) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D'");
    c.cabecalho.boletim = 1;
    c.abreItem(c.itemGravado(itemDifal({{"FORMA_CALCULO_DIFAL", "U"}})));
    split(c, {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12}, {"DIFAL_PERCENTUAL_PARTILHA", 100}});
    c.tela().calculaDifalItem();
    EXPECT_EQ(c.campo("FORMA_CALCULO_DIFAL").AsString(), "U");
    EXPECT_DOUBLE_EQ(c.campo("DIFAL_VALOR_ICMS_DESTINO").AsFloat(), 60);
}

TEST(ItensDifal, AnInjunctionTakesTheIcmsAndTheFundOutOfThePisCofinsBases) {
    struct Caso {
        const char* nome;
        int liminar;
        db::Params item;
        double pis, cofins;
    };
    const Caso casos[] = {
        {"without the injunction the ordinary bases", 0, {}, 1000, 1000},
        {"the company's flags: ICMS out of PIS, the fund out of COFINS", 1, {}, 880, 980},
        {"the CST's own flags", 1,
         {{"POSSUI_EXCECAO_BASE_PIS_COFINS", 1}, {"DEDUZ_ICMS_BASE_PIS", 0}, {"DEDUZ_FECP_BASE_PIS", 1},
          {"DEDUZ_ICMS_BASE_COFINS", 1}, {"DEDUZ_FECP_BASE_COFINS", 1}},
         980, 860},
        {"never below 0", 1, {{"VALOR_ICMS_DESTACADO_NFE", 2000}}, 0, 980},
    };
    for (const Caso& k : casos) {
        CenarioItem c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        c.fixture.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"DEDUZ_ICMS_PIS", 1}, {"DEDUZ_ICMS_COFINS", 0},
                                            {"DEDUZ_FECP_BASE_PIS", 0}, {"DEDUZ_FECP_BASE_COFINS", 1}});
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET LIMINAR_EXCLUIR_ICMS_BASE_PIS = :L", {{"L", k.liminar}});
        c.abreItem(c.itemGravado(itemDifal({{"CODIGO_NATUREZA_OPERACAO", 2102}, {"ALIQUOTA_PERCENTUAL_PIS", 1},
                                            {"ALIQUOTA_PERCENTUAL_COFINS", 1}})));
        split(c, {{"VALOR_ICMS_DESTACADO_NFE", 120}, {"DIFAL_VALOR_COMBATE_POBREZA", 20}});
        split(c, k.item);
        invoices::motor::FlagsSituacao f;
        f.atualiza_base_pis_cofins = f.atualiza_valor_pis = f.atualiza_valor_cofins = true;
        c.tela().verifica_situacao("000", "50", "50", f);
        SCOPED_TRACE(k.nome);
        EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_PIS").AsFloat(), k.pis);
        EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_COFINS").AsFloat(), k.cofins);
        EXPECT_DOUBLE_EQ(c.campo("VALOR_PIS_NFE").AsFloat(), k.pis / 100);
        EXPECT_DOUBLE_EQ(c.campo("VALOR_COFINS_NFE").AsFloat(), k.cofins / 100);
    }
}
