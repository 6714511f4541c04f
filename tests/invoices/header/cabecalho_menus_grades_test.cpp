// The header's grid menus reach the buttons of their own grid: the other taxes' "Adiciona" opens the
// other-tax dialog on a new line, as its tab's button does.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/RegistroArea.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// The demo category keeps the invoice's other taxes.
struct CenarioArea : AreaDoModulo, CenarioCabecalho {
    CenarioArea() { s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTA_DEBITO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1"); }
};

TEST(InvoicesCabecalhoMenusGrades, TheOtherTaxesAddEntryOpensTheOtherTaxDialog) {
    CenarioArea k;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetImpostos");
        ui::user::popup(f, "grdOutraTributacao");
        bool aberto = false;
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            aberto = true;
            EXPECT_EQ(form.Caption(), "Detalhes Imposto");
            EXPECT_EQ(f.Q_Outra_Tributacao.State(), data::DataSetState::Insert);
            f.Q_Outra_Tributacao.Cancel();
            form.SetModalResult(ui::mrCancel);
        });
        ui::user::press(f, "Adiciona5");
        EXPECT_TRUE(aberto);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    });
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

}  // namespace
