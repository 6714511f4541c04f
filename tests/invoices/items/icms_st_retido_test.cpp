// The ICMS ST retained without credit: its value edit shows money, whichever column the format binds it to.
#include <gtest/gtest.h>

#include "ImpostosReais.h"

using namespace impostos_reais;

TEST(ItensIcmsStRetido, TheValueShowsAsMoneyForEachFormat) {
    for (int formato : {1, 3}) {
        ImpostosReais k;
        k.item({{"FORMATO_ICMS_ST_RETIDO", formato}, {"VALOR_ICMS_ST_RETIDO", 1500}, {"VALOR_ICMS_ST", 1234.5}});
        k.modifica([&](FormItemImpostos& f) {
            ui::user::tab(f, "TSICMSST");
            EXPECT_EQ(f.DbEdtValorSAproveitamentoICMSST->Text(), formato == 1 ? "1.500,00" : "1.234,50") << formato;
        });
        EXPECT_TRUE(k.agente().done()) << formato << testing::PrintToString(k.agente().failures());
    }
}
