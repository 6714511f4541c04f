// A code the clerk types that is not registered is told once, by its exit, also when the change hands
// back a released value whose box would check the code again.
#include <gtest/gtest.h>

#include "ImpostosReais.h"

using namespace impostos_reais;

TEST(ItensCstRecusado, AnUnregisteredPisCofinsCodeWithItsValueReleasedIsToldOnce) {
    ImpostosReais k;
    k.item({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 12}, {"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 1000},
            {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
            {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}, {"BASE_CALCULO_PIS", 1000}, {"BASE_CALCULO_COFINS", 1000},
            {"LIBERADO_VALOR_PIS_NFE", 1}, {"VALOR_PIS_NFE", 3}});
    k.modifica([&](FormItemImpostos& f) {
        ui::user::tab(f, "TS_PISCOFINS");
        ASSERT_TRUE(f.cbLiberaPis->Checked());
        ui::user::type(f, "DBEdit51", "77");
        k.agente().expectMessage(ui::mtError, "Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!",
                                 {ui::mrOk}, ui::mrOk);
        sai(f);
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().pending());
        EXPECT_FALSE(f.cbLiberaPis->Checked());
        EXPECT_TRUE(f.DBEdit56->ReadOnly);
        // The code is typed back, so that leaving the form asks nothing more of it.
        digita(f, "DBEdit51", "50");
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}
