// The header's due-date buttons on the real payables forms: a title stored before the detail form
// opens, and left again by the user, goes with its cost rows.
#include <gtest/gtest.h>

#include "CenarioFinanceiro.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

TEST(InvoicesCabecalhoFinanceiroPagar, AStoredTitleTheUserLeavesUnsavedGoesWithItsCost) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    // With this setting on, the button stores the title first and then opens the detail form on
    // it, which is why one title is already counted inside the form.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INSERE_TITULO_AUTOMATICO_NF = 1");
    // Taken inside the form, because the title is gone once the button returns and its cost rows
    // can then be looked up by this key alone. Still 0 at the end would mean the form never
    // opened.
    double chave = 0;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& form) {
            auto& d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(form);
            data::Query& t = *d.MainTable;
            chave = t.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
            EXPECT_EQ(k.contaTitulos(), 1) << "stored before the form opened";
            EXPECT_DOUBLE_EQ(t.FieldByName("VALOR").AsFloat(), 1000);
            EXPECT_EQ(t.FieldByName("ORIGEM").AsString(), "M");
            EXPECT_EQ(t.FieldByName("NUMERO_TITULO").AsString(), "1017/1");
            EXPECT_FALSE(d.B_Novo->Visible());
            EXPECT_FALSE(d.RG_Origem->Enabled());
            EXPECT_EQ(f.flag, "Adiciona");
            // Changing a field makes the form ask on closing. The question is scripted before
            // Close, which raises it, and is answered No.
            t.FieldByName("OBSERVACAO").SetAsString("desistiu");
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                                     ui::mrNo);
            form.Close();
        });
        ui::user::press(f, "b_add_vencimento");
        // The header's own list must be empty too, besides the tables checked below.
        EXPECT_TRUE(f.Q_Titulo_Pagar.IsEmpty());
    });
    EXPECT_NE(chave, 0);
    EXPECT_EQ(k.contaTitulos(), 0);
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}}).asInt(), 0);
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}
