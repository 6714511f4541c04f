// The ICMS ST retained without credit: its value edit shows money, whichever column the format binds it to.
#include <gtest/gtest.h>

#include "CenarioImpostos.h"
#include "platform/ui/Actions.h"

using namespace itens_teste;

TEST(ItensIcmsStRetido, TheValueShowsAsMoneyForEachFormat) {
    for (int formato : {1, 3}) {
        CenarioImpostos c;
        // Without the automatic entry taxes: leaving the focused edit for the tab looks no rule up.
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        c.abre({{"FORMATO_ICMS_ST_RETIDO", formato}, {"VALOR_ICMS_ST_RETIDO", 1500}, {"VALOR_ICMS_ST", 1234.5}});
        auto& f = c.tela();
        ui::user::tab(f, "TSICMSST");
        EXPECT_EQ(f.DbEdtValorSAproveitamentoICMSST->Text(), formato == 1 ? "1.500,00" : "1.234,50") << formato;
    }
}
