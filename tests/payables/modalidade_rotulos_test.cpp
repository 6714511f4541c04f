// Every field of the modality form a clerk types into is named on the screen, whatever the bank.
#include <gtest/gtest.h>

#include "CenarioModalidade.h"
#include "platform/ui/Captions.h"

using namespace payables_teste;

TEST(PayablesModalidadeRotulos, EveryTypedFieldOfEachBankCarriesItsCaption) {
    for (int banco : {1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756}) {
        SCOPED_TRACE(banco);
        CenarioModalidade c;
        c.nova(banco, "");
        c.f().MostraTabBanco();
        EXPECT_EQ(ui::uncaptionedControls(c.f()), std::vector<std::string>{}) << banco;
        c.m().Cancel();
    }
}
