// The automatic entry-tax rules lock what they fill: a value the clerk types afterwards takes the tax
// values' releases back, and that leaves the rule's rates locked and the fields the rule left empty open.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "platform/ui/Actions.h"

namespace {

using itens_teste::CenarioItem;

TEST(ItensRegrasTravadas, ValuesTypedAfterTheMaterialKeepTheRulesRatesLocked) {
    CenarioItem c;
    c.regraIcms({{"CODIGO_NATUREZA_OPERACAO", 0}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", 12}});
    c.regraIpi({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA", 5}});
    c.regraPisCofins({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6}});
    c.abreNovo();
    auto& f = c.tela();
    ASSERT_TRUE(itens_teste::digita(f, "DBEdit1", "100"));
    ASSERT_TRUE(f.vImpostoEntradaAutomatico);
    // The quantity, the unit value and the goods value each hand the tax values back.
    for (const auto& [edit, texto] : {std::pair{"DBEdit13", "10"}, {"DBEdit3", "100"}, {"DBEdit14", "1200"}}) {
        ASSERT_TRUE(itens_teste::digita(f, edit, texto)) << edit;
        for (ui::Control* travado : {f.DBEdit20, f.DBEdit4, f.DBEdit38, f.DBEdit5, f.DBEdit51, f.DBEdit53, f.DBEdit54})
            EXPECT_FALSE(travado->Enabled()) << edit << " " << travado->Name();
        // The rule gave no CFOP: the clerk types it.
        EXPECT_TRUE(f.DBEdit18->Enabled()) << edit;
    }
    EXPECT_DOUBLE_EQ(c.campo("ICMS").AsFloat(), 12);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 144);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_IPI_NFE").AsFloat(), 60);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

}  // namespace
