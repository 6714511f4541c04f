// The item's DIFAL: the calculation form, the item's own rate difference, the destination split of the
// DIFAL tab and the PIS/COFINS bases of a supplier with the court injunction; each on the header's own
// item form, the stored item of invoice 1 (supplier 102 in PR, the company in SP) opened with "Modifica".
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ItemNoCabecalho.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace {

using itens_no_cabecalho::Item;
using teste_digitacao::escreve;
using ui::mrOk;
using Colunas = std::map<std::string, db::Value>;

struct CenarioDifal : invoices_teste::CenarioItensReais {
    CenarioDifal() {
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        s().execute("INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES"
                    " (10, '0201.30.00'), (11, '0202.30.00')");
        s().execute("UPDATE KORVA_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 10 WHERE CODIGO_MATERIAL = 1");
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                    " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'SAIDA TRIBUTADA', 'E', 1, 0)");
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                    " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA, INCIDE_CUSTO_MEDIO) VALUES"
                    " ('50', 'CREDITO VINCULADO', 'E', 1, 0, 1, 1)");
        s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'REVENDA')");
        s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (101, 'MERCADO INTERNO')");
        s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (2102, 1)");
        s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (2102, 101)");
    }
    // An interstate item of goods of 1000 on a released ICMS base of 1000, taxed ICMS, IPI and PIS/COFINS.
    void guarda(double sequencial, const Colunas& extra = {}) {
        Colunas c = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"},
                     {"SITUACAO_TRIBUTARIA_PIS", "50"},      {"SITUACAO_TRIBUTARIA_COFINS", "50"},
                     {"ID_CLASSIFICACAO_FISCAL", 10},        {"VALOR_MERCADORIA", 1000},
                     {"BASE_CALCULO_ICMS", 1000},            {"LIBERADO_VALOR_ICMS_NFE", 1},
                     {"TRIBUTACAO_ALTERADA_MANUAL", 1},      {"CODIGO_NATUREZA_OPERACAO", 2102},
                     {"CODIGO_BASE_CREDITO", 1},             {"CODIGO_TIPO_CREDITO", 101},
                     {"QUANTIDADE_UND", 10},                 {"QUANTIDADE_CONVERSAO", 10}};
        for (const auto& [k, v] : extra) c[k] = v;
        insereItem(sequencial, 1, c);
    }
    void fornecedor(const char* forma) {
        s().execute("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = :F WHERE CODIGO_FORNECEDOR = 102",
                    {{"F", *forma ? db::Value(std::string(forma)) : db::Value()}});
    }
    void regra(double id, const db::Params& valores) {
        db::Params p = {{"ID_PARAMETRO_IMP_ENT_ICMS", id}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"UF_ORIGEM", "PR"},
                        {"UF_DESTINO", "SP"}};
        p.insert(p.end(), valores.begin(), valores.end());
        std::string nomes, marcas;
        for (const auto& v : p) {
            nomes += (nomes.empty() ? "" : ", ") + v.name;
            marcas += (marcas.empty() ? ":" : ", :") + v.name;
        }
        s().execute("INSERT INTO KORVA_FIS.PARAMETRO_IMP_ENT_ICMS (" + nomes + ") VALUES (" + marcas + ")", p);
    }
    // The form "Calcular" on the DIFAL tab writes on the item.
    static std::string calcula(Item& f, data::DataSet& i) {
        teste_digitacao::clica(f, "btnCalcularDifal");
        return i.FieldByName("FORMA_CALCULO_DIFAL").AsString();
    }
};

// The destination rates that let "Calcular" split silently.
const Colunas kPartilha = {{"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12},
                           {"DIFAL_PERCENTUAL_PARTILHA", 100}};

}  // namespace

// The supplier is a distributor (nature 1) of the simple regime (enquadramento 2); the rules count while
// the automatic entry taxes have a start (a start after this entry keeps the item's own rule look-up off).
TEST(ItensDifal, TheFormComesFromTheRuleThenTheClassificationThenTheSupplier) {
    CenarioDifal c;
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                  {{"D", db::Value::dateTime(double(long(c.s().now())) + 30)}});
    c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET NATUREZA_ESTABELECIMENTO = 1 WHERE CODIGO_FORNECEDOR = 102");
    c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET SIMPLES_NACIONAL = 1 WHERE ID_ENTIDADE ="
                  " (SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 102)");
    c.guarda(901, kPartilha);
    c.s().execute("UPDATE KORVA_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 11 WHERE CODIGO_MATERIAL = 3");
    c.guarda(902, [] {
        Colunas k = kPartilha;
        k["ID_CLASSIFICACAO_FISCAL"] = 11;
        k["CODIGO_MATERIAL"] = 3;
        return k;
    }());
    itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
        // The supplier's row gives its empty form.
        EXPECT_EQ(CenarioDifal::calcula(f, i), "");
        c.fornecedor("F");
        EXPECT_EQ(CenarioDifal::calcula(f, i), "F");
        c.s().execute("UPDATE KORVA_FIS.CLASSIFICACAO_FISCAL SET POSSUI_EXCECAO_REGRA_DIFAL = 1, FORMA_CALCULO_DIFAL = 'C'");
        EXPECT_EQ(CenarioDifal::calcula(f, i), "C");
        // A rule of nature only (order 4), then one of nature, enquadramento and classification (order 0).
        c.regra(1, {{"NATUREZA_ESTABELECIMENTO", 1}, {"DIFAL_FORMA_CALCULO", "N"}});
        EXPECT_EQ(CenarioDifal::calcula(f, i), "N");
        c.regra(2, {{"NATUREZA_ESTABELECIMENTO", 1}, {"ENQUADRAMENTO_ESTABELECIMENTO", 2}, {"ID_CLASSIFICACAO_FISCAL", 10},
                    {"DIFAL_FORMA_CALCULO", "R"}});
        EXPECT_EQ(CenarioDifal::calcula(f, i), "R");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
    });
    // A rule of another classification does not fit; one outside its dates neither.
    c.regra(3, {{"NATUREZA_ESTABELECIMENTO", 1}, {"ENQUADRAMENTO_ESTABELECIMENTO", 2}, {"ID_CLASSIFICACAO_FISCAL", 11},
                {"DATA_FINAL", db::Value::dateTime(double(long(c.s().now())) - 30)}, {"DIFAL_FORMA_CALCULO", "X"}});
    itens_no_cabecalho::modifica(
        c,
        [&](Item& f, data::DataSet& i) {
            ASSERT_EQ(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), 902);
            EXPECT_EQ(CenarioDifal::calcula(f, i), "N");
        },
        2);
    // Without automatic taxes the rules do not count.
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) { EXPECT_EQ(CenarioDifal::calcula(f, i), "C"); });
}

TEST(ItensDifal, TheItemsRateDifferenceGoesIntoTheUnitCost) {
    CenarioDifal c;
    c.guarda(901, {{"ALIQUOTA_ICMS_INTERNO", 18}, {"ALIQUOTA_ESTADO_ORIGEM", 12}});
    itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
        EXPECT_EQ(i.FieldByName("DIFERENCIAL_ALIQUOTA").AsFloat(), 6);  // worked out when shown
        // The CFOP typed again works the unit cost out.
        EXPECT_TRUE(escreve(f, "DBEdit18", "2102"));
        EXPECT_EQ(i.FieldByName("FORMA_CALCULO_DIFAL").AsString(), "") << "the supplier gives no form";
        EXPECT_DOUBLE_EQ(i.FieldByName("BASE_DIFERENCIAL_ALIQUOTA").AsFloat(), 1000);
        EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_DIFERENCIAL_ALIQUOTA").AsFloat(), 60);
        EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_UNITARIO").AsFloat(), 106);
        // A released base is the one typed.
        teste_digitacao::clica(f, "CKLIBERABASEDIF");
        EXPECT_TRUE(escreve(f, "DBEditBASEDIFERENCIAL", "500"));
        EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_DIFERENCIAL_ALIQUOTA").AsFloat(), 30);
        // A changed origin rate works the difference out again.
        EXPECT_TRUE(escreve(f, "Edt_AliquotaEstadoOrigem", "7"));
        EXPECT_EQ(i.FieldByName("DIFERENCIAL_ALIQUOTA").AsFloat(), 11);
        EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_DIFERENCIAL_ALIQUOTA").AsFloat(), 55);
    });
}

TEST(ItensDifal, TheDestinationSplit) {
    struct Caso {
        const char* nome;
        const char* forma;
        Colunas valores;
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
        SCOPED_TRACE(k.nome);
        CenarioDifal c;
        c.fornecedor(k.forma);
        c.guarda(901, k.valores);
        itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
            if (k.aviso)
                c.c.agente.expectMessage(ui::mtWarning, "A Alíquota UF Término não foi informada.\r\nPor Favor Verifique!",
                                         {mrOk}, mrOk);
            EXPECT_EQ(CenarioDifal::calcula(f, i), k.forma);
            EXPECT_TRUE(c.c.agente.done());
            EXPECT_DOUBLE_EQ(i.FieldByName("DIFAL_BASE_ICMS_DESTINO").AsFloat(), k.base);
            EXPECT_DOUBLE_EQ(i.FieldByName("DIFAL_VALOR_ICMS_DESTINO").AsFloat(), k.destino);
            EXPECT_DOUBLE_EQ(i.FieldByName("DIFAL_VALOR_ICMS_INICIO").AsFloat(), k.inicio);
            EXPECT_DOUBLE_EQ(i.FieldByName("DIFAL_VALOR_COMBATE_POBREZA").AsFloat(), k.pobreza);
            EXPECT_FALSE(i.FieldByName("DIFAL_PERCENTUAL_PARTILHA").IsNull());
            EXPECT_FALSE(i.FieldByName("DIFAL_PERCENTUAL_POBREZA").IsNull());
        });
    }
}

// A category that asks for the occurrence report keeps the form the item has.
TEST(ItensDifal, AnOccurrenceHeaderKeepsTheStoredForm) {
    CenarioDifal c;
    c.fornecedor("D");
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    Colunas item = kPartilha;
    item["FORMA_CALCULO_DIFAL"] = "U";
    c.guarda(901, item);
    itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
        EXPECT_EQ(CenarioDifal::calcula(f, i), "U");
        EXPECT_DOUBLE_EQ(i.FieldByName("DIFAL_VALOR_ICMS_DESTINO").AsFloat(), 60);
    });
}

// The poverty fund typed on the DIFAL tab works the PIS/COFINS bases out again for a supplier with the
// injunction, and leaves them as they are for any other.
TEST(ItensDifal, AnInjunctionTakesTheIcmsAndTheFundOutOfThePisCofinsBases) {
    struct Caso {
        const char* nome;
        int liminar;
        const char* excecao;  // the PIS/COFINS CST's own flags, or nullptr
        double destacado, pis, cofins;
    };
    const Caso casos[] = {
        {"without the injunction the ordinary bases", 0, nullptr, 120, 1000, 1000},
        {"the company's flags: ICMS out of PIS, the fund out of COFINS", 1, nullptr, 120, 880, 980},
        {"the CST's own flags", 1,
         "POSSUI_EXCECAO_BASE_PIS_COFINS = 1, DEDUZ_ICMS_BASE_PIS = 0, DEDUZ_FECP_BASE_PIS = 1, DEDUZ_ICMS_BASE_COFINS = 1,"
         " DEDUZ_FECP_BASE_COFINS = 1",
         120, 980, 860},
        {"never below 0", 1, nullptr, 2000, 0, 980},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioDifal c;
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET DEDUZ_ICMS_PIS = 1, DEDUZ_ICMS_COFINS = 0, DEDUZ_FECP_BASE_PIS = 0,"
                      " DEDUZ_FECP_BASE_COFINS = 1 WHERE CODIGO_EMPRESA = 1");
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET LIMINAR_EXCLUIR_ICMS_BASE_PIS = :L WHERE CODIGO_FORNECEDOR = 102",
                      {{"L", k.liminar}});
        if (k.excecao)
            c.s().execute(std::string("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET ") + k.excecao +
                          " WHERE CODIGO_SITUACAO_PIS_COFINS = '50'");
        // The highlighted ICMS is the one the rate gives over the base of 1000; the bases as stored are the
        // ordinary ones.
        c.guarda(901, {{"ALIQUOTA_PERCENTUAL_PIS", 1}, {"ALIQUOTA_PERCENTUAL_COFINS", 1}, {"ICMS", k.destacado / 10},
                       {"DIFAL_VALOR_COMBATE_POBREZA", 0}, {"BASE_CALCULO_PIS", 1000}, {"BASE_CALCULO_COFINS", 1000},
                       {"VALOR_PIS_NFE", 10}, {"VALOR_COFINS_NFE", 10}});
        itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
            // A changed CST states the ICMS computed again.
            EXPECT_TRUE(escreve(f, "DBEdit20", "020"));
            ASSERT_DOUBLE_EQ(i.FieldByName("VALOR_ICMS_DESTACADO_NFE").AsFloat(), k.destacado);
            EXPECT_TRUE(escreve(f, "edtDifaValorCombatePobreza", "20"));
            EXPECT_DOUBLE_EQ(i.FieldByName("BASE_CALCULO_PIS").AsFloat(), k.pis);
            EXPECT_DOUBLE_EQ(i.FieldByName("BASE_CALCULO_COFINS").AsFloat(), k.cofins);
            EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_PIS_NFE").AsFloat(), k.pis / 100);
            EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_COFINS_NFE").AsFloat(), k.cofins / 100);
        });
    }
}
