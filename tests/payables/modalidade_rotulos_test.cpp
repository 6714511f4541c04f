// Every field of the modality form a clerk types into is named on the screen, whatever the bank.
#include <gtest/gtest.h>

#include "CenarioModalidade.h"
#include "platform/ui/Captions.h"

using namespace payables_teste;

TEST(PayablesModalidadeRotulos, EveryTypedFieldOfEachBankCarriesItsCaption) {
    for (int banco : {1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756}) {
        SCOPED_TRACE(banco);
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", banco}},
                   [&] { EXPECT_EQ(ui::uncaptionedControls(c.f()), std::vector<std::string>{}) << banco; });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// A tax's period is typed day first or month first: its field says which, as the label above it does.
TEST(PayablesModalidadeRotulos, ThePeriodFieldSaysTheFormatOfTheChosenTax) {
    struct Caso {
        int banco;
        const char* codigo;
        const char* campo;
        const char* rotulo;
    };
    for (const Caso& k : {Caso{341, "16", "dbeExercicioItau", "Exercício (DDMMAAAA)"},
                          Caso{341, "17", "dbeExercicioItau", "Exercício (MMAAAA)"},
                          Caso{33, "16", "dbeExercicioSantander", "Exercício (\"DDMMAAAA\")"},
                          Caso{356, "18", "dbeExercicioReal", "Exercício (\"DDMMAAAA\")"},
                          Caso{409, "05", "dbeExercicioUnb", "Exercício (AAAAMMDD)"},
                          Caso{1, "21", "dbeExercicioBB", "Exercício (MMAAAA) / N° Parcela"},
                          Caso{637, "16", "edtSofisaExercicio", "Exercício (DDMMAAAA)"},
                          Caso{41, "18", "edtBanrisulExercicio", "Exercício (DDMMAAAA)"},
                          Caso{756, "16", "edtSicoobExercicio", "Exercício (DDMMAAAA)"}}) {
        SCOPED_TRACE(std::to_string(k.banco) + " " + k.codigo);
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", k.banco}, {"MODALIDADE_PAGAMENTO", k.codigo}},
                   [&] { EXPECT_EQ(ui::captionOf(*c.f().Controle(k.campo)), k.rotulo); });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// Every layout chooser, of the slips and of the bills and taxes, offers the two layout kinds by the
// same words under the same caption, whatever the bank's tab.
TEST(PayablesModalidadeRotulos, EveryLayoutChooserOffersTheBarCodeAndTheTypeableLine) {
    CenarioModalidade c;
    c.modifica({{"CODIGO_BANCO_MODALIDADE", 341}}, [&] {
    for (const char* nome :
         {"rgTipoLayoutBB", "rgTipoLayoutSantander", "rgpBanrisulTipoLayout", "rg_Linha_Barra", "rgTipoLayoutBradesco",
          "rgTipoLayoutItau", "rgTipoLayoutReal", "rgTipoLayoutHSBC", "rgTipoLayoutUnb", "rgpSafraTipoLayout",
          "rgpSofisaTipoLayout", "rgTipoLayoutCtb", "RdGTipoLayoutSicoob", "rgTipoLayoutSantanderCtaTriComCodigoBarra",
          "RdGTipoLayoutTributosBanrisul", "rgTipoLayoutBradescoCtaTriComCodigoBarra", "RdGTipoLayoutTributosSofisa",
          "RdGTipoLayoutTributosSicoob"}) {
        auto* g = dynamic_cast<ui::RadioGroup*>(c.f().Controle(nome));
        ASSERT_NE(g, nullptr) << nome;
        EXPECT_EQ(g->Items, (std::vector<std::string>{"Código de Barra", "Linha Digitável"})) << nome;
        EXPECT_EQ(g->Caption(), " Tipo Lay-Out ") << nome;
        EXPECT_EQ(g->Columns, 2) << nome;
    }
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}
