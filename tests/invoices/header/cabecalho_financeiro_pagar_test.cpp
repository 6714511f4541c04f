// The header's due-date buttons on the real payables forms: a title stored before the detail form
// opens, and left again by the user, goes with its cost rows.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioFinanceiro.h"
#include "payables/TituloPagarNota.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

TEST(InvoicesCabecalhoFinanceiroPagar, AStoredTitleTheUserLeavesUnsavedGoesWithItsCost) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INSERE_TITULO_AUTOMATICO_NF = 1");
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
            t.FieldByName("OBSERVACAO").SetAsString("desistiu");
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                                     ui::mrNo);
            form.Close();
        });
        ui::user::press(f, "b_add_vencimento");
        EXPECT_TRUE(f.Q_Titulo_Pagar.IsEmpty());
    });
    EXPECT_NE(chave, 0);
    EXPECT_EQ(k.contaTitulos(), 0);
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}}).asInt(), 0);
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

// "Adiciona" on the header's due dates with no payment condition behind them: the new title's due
// dates start empty for the clerk to type, the collection place and the company are taken as if the
// clerk had passed through them, and the first due date has the focus. Left unsaved, nothing is stored.
TEST(InvoicesCabecalhoFinanceiroPagar, AddingADueDateTheTitlesDatesStartEmptyAndTheFirstDueDateHasTheFocus) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    // The company's collection place for payables is another company of the user's.
    k.s().execute("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES (USER, 4)");
    k.s().execute("UPDATE KORVA_FIN.PARAMETROS SET CODIGO_EMPRESA_LOCAL_TIT_PAGAR = 4 WHERE CODIGO_EMPRESA = 1");
    bool visto = false;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& form) {
            auto& d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(form);
            data::Query& q = d.Browse().Q_TituloPagar;
            EXPECT_EQ(f.flag, "Adiciona");
            EXPECT_EQ(f.InsereDataVencimentoTitulo, "");
            EXPECT_TRUE(q.FieldByName("DATA_VENCIMENTO_ORIGINAL").IsNull());
            EXPECT_TRUE(q.FieldByName("DATA_VENCIMENTO").IsNull());
            EXPECT_EQ(d.ActiveControl(), d.DBDateEdit2);
            EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_LOCAL").AsString(), "ZARVENTO ALIMENTOS S/A - PALVIT");
            EXPECT_TRUE(d.Browse().titulo);
            visto = true;
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                                     ui::mrNo);
            form.Close();
        });
        ui::user::press(f, "b_add_vencimento");
        EXPECT_TRUE(f.Q_Titulo_Pagar.IsEmpty());
    });
    EXPECT_TRUE(visto);
    EXPECT_EQ(k.contaTitulos(), 0);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

// With data replication the header's new title is still the invoice's: its origin is the invoice and
// the company and supplier stay locked.
TEST(InvoicesCabecalhoFinanceiroPagar, WithReplicationTheHeadersNewTitleKeepsTheInvoicesOriginAndLocks) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_REPLICACAO_DADOS = 1");
    bool visto = false;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& form) {
            auto& d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(form);
            EXPECT_EQ(d.Browse().Q_TituloPagar.FieldByName("ORIGEM").AsString(), "M");
            EXPECT_FALSE(d.DBEdit20->Enabled());
            EXPECT_FALSE(d.DBEdit2->Enabled());
            EXPECT_EQ(d.DBEdit20->Color_, ui::clBtnFace);
            visto = true;
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                                     ui::mrNo);
            form.Close();
        });
        ui::user::press(f, "b_add_vencimento");
    });
    EXPECT_TRUE(visto);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}
