// The automatic entry-tax rules lock what they fill: a value the clerk types afterwards takes the tax
// values' releases back, and that leaves the rule's rates locked and the fields the rule left empty open.
#include <gtest/gtest.h>

#include "ItemNoCabecalho.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace {

using itens_no_cabecalho::Item;

// The rules of category 1 for the invoice's states (the supplier in PR, the company in SP).
void regras(invoices_teste::CenarioItensReais& k) {
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'SAIDA TRIBUTADA', 'E', 1, 0)");
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA, INCIDE_CUSTO_MEDIO) VALUES"
                  " ('50', 'CREDITO VINCULADO', 'E', 1, 0, 1, 1), ('70', 'SEM CREDITO', 'E', 2, 0, 1, 0)");
    itens_no_cabecalho::impostosAutomaticos(k);
    k.s().execute("INSERT INTO KORVA_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA,"
                  " UF_ORIGEM, UF_DESTINO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA)"
                  " VALUES (1, 1, 'PR', 'SP', 0, '000', 12)");
    k.s().execute("INSERT INTO KORVA_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA,"
                  " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (1, 1, '50', 5)");
    k.s().execute("INSERT INTO KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS,"
                  " SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
                  " VALUES (1, 1, '50', 1.65, 7.6)");
}

TEST(ItensRegrasTravadas, ValuesTypedAfterTheMaterialKeepTheRulesRatesLocked) {
    invoices_teste::CenarioItensReais k;
    regras(k);
    itens_no_cabecalho::adiciona(k, [&](Item& f, data::DataSet& item) {
        ASSERT_TRUE(teste_digitacao::escreve(f, "DBEdit1", "1"));
        ASSERT_TRUE(f.vImpostoEntradaAutomatico);
        // The quantity, the unit value and the goods value each hand the tax values back.
        for (const auto& [edit, texto] : {std::pair{"DBEdit13", "10"}, {"DBEdit3", "100"}, {"DBEdit14", "1200"}}) {
            ASSERT_TRUE(teste_digitacao::escreve(f, edit, texto)) << edit;
            for (ui::Control* travado : {f.DBEdit20, f.DBEdit4, f.DBEdit38, f.DBEdit5, f.DBEdit51, f.DBEdit53, f.DBEdit54})
                EXPECT_FALSE(travado->Enabled()) << edit << " " << travado->Name();
            // The rule gave no CFOP: the clerk types it.
            EXPECT_TRUE(f.DBEdit18->Enabled()) << edit;
        }
        EXPECT_DOUBLE_EQ(item.FieldByName("ICMS").AsFloat(), 12);
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_NFE").AsFloat(), 144);
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_IPI_NFE").AsFloat(), 60);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
}

}  // namespace
