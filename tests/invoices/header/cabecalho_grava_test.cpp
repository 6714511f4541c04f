// The header's save: the divergence validation by status, the requester check, the number-change
// audit row, the close questions and the reclassification webhook of the commit.
#include <gtest/gtest.h>

#include <vector>

#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/PeerReclassificacao.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

const char* const kDivergencias = "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?";

// The divergence details a validation shows when it leaves the invoice divergent: the clerk reads
// them and closes the screen.
void fechaDivergencias(CenarioCabecalho& k) {
    k.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [](ui::Form& d) { d.Close(); });
}

// Items adding up to the invoice's products total: its validation finds nothing and closes it.
void itemDoTotal(CenarioCabecalho& k, double seq) {
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) SELECT 9001, 'PARAFUSO SEXTAVADO' FROM DUAL"
                  " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 9001)");
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT 9000 + :S, :S, 9001, 1,"
                  " TOTAL_PRODUTOS, TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                  {{"S", seq}});
}

std::string observacoes(CenarioCabecalho& k, double seq) {
    return k.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", seq}}).asString();
}

// The divergence validation runs only for an open invoice (it closes one whose items add up); a
// cancelled or denied one keeps its status through a save.
TEST(InvoicesCabecalhoGrava, DivergenceValidationRunsOnlyForOpenStatuses) {
    struct Caso {
        double sequencial;
        const char* situacao;
        bool valida;
    };
    for (const Caso& k0 : {Caso{1, "A", true}, Caso{5, "D", true}, Caso{8, "V", true}, Caso{13, "L", true},
                           Caso{14, "C", false}, Caso{16, "R", false}, Caso{17, "F", false}}) {
        SCOPED_TRACE(k0.situacao);
        CenarioCabecalho k;
        ASSERT_EQ(k.situacao(k0.sequencial), k0.situacao);
        itemDoTotal(k, k0.sequencial);
        // Typed by hand: an imported invoice's validation also refreshes its costs.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", k0.sequencial}});
        k.altera(k0.sequencial, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            f.Registro().FieldByName("OBSERVACOES").SetAsString("gravada");
            ui::user::press(f, "B_Grava");
            EXPECT_NE(f.ModalResult(), ui::mrNone) << "saved and closed";
        });
        EXPECT_EQ(observacoes(k, k0.sequencial), "gravada");
        EXPECT_EQ(k.situacao(k0.sequencial), k0.valida ? "F" : k0.situacao);
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

TEST(InvoicesCabecalhoGrava, DivergentInvoiceWithoutOrderNeedsItsRequester) {
    CenarioCabecalho k;
    k.s().execute("INSERT INTO KORVA_GER.GRUPO_WORKFLOW (ID_GRUPO_WORKFLOW, ID_TABELA_BASE, DESCRICAO, ATIVO) VALUES (1, 1, 'NOTAS', 1)");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.panel_Solicitante->Visible());
        ASSERT_TRUE(f.GroupBox1->Visible());
        ui::user::tab(f, "TabSheetCusto");
        f.Registro().FieldByName("OBSERVACOES").SetAsString("sem solicitante");
        fechaDivergencias(k);
        k.c.agente.expectMessage(ui::mtError, "Informe o solicitante da ordem de compra!", {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);
        EXPECT_EQ(f.ActiveControl(), f.edtSolicitante);
        EXPECT_EQ(f.Registro().State(), data::DataSetState::Edit);
    });
    EXPECT_TRUE(observacoes(k, 5).empty()) << "nothing saved";
    EXPECT_TRUE(k.c.agente.done());
}

// The number edit of a stored invoice stays disabled (it follows the category edit, enabled only for a new
// invoice), so no clerk retypes it: the changed number is written into the record as another writer would.
TEST(InvoicesCabecalhoGrava, ChangedNumberOfADivergentInvoiceIsAudited) {
    CenarioCabecalho k("JOAO");
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_LOG_AUDITORIA = 0");
    // A paper note: its number is not bound to an access key.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 1, CHAVE_ACESSO_NFE = NULL WHERE SEQUENCIAL_NOTA_ENTRADA IN (1, 5)");
    const double antigo = k.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5").asDouble();
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        f.Registro().FieldByName("NOTA_ENTRADA").SetAsFloat(4242);
        fechaDivergencias(k);
        fechaDivergencias(k);
        k.c.agente.expectMessage(ui::mtConfirmation, kDivergencias, {mrYes, mrNo}, mrYes);
        ui::user::press(f, "B_Grava");
    });
    const auto log = k.s().query("SELECT ACTION, FORM, OBSERVACAO, USUARIO FROM KORVA.LOG_KORVA");
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0][0].asString(), "update");
    EXPECT_EQ(log.rows[0][1].asString(), "F_Nota_Entrada_Detalhe");
    const std::string inicio = "(Alteração) Numero Antigo da Nota: " + std::to_string(std::int64_t(antigo)) +
                               " - Numero Novo da Nota: 4242 - Usuário: JOAO - Data: ";
    EXPECT_EQ(log.rows[0][2].asString().substr(0, inicio.size()), inicio);
    EXPECT_EQ(log.rows[0][2].asString().size(), inicio.size() + 10) << "dd/mm/yyyy";
    // An unchanged number, and an open invoice, write nothing.
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        fechaDivergencias(k);
        fechaDivergencias(k);
        k.c.agente.expectMessage(ui::mtConfirmation, kDivergencias, {mrYes, mrNo}, mrYes);
        ui::user::press(f, "B_Grava");
    });
    itemDoTotal(k, 1);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        f.Registro().FieldByName("NOTA_ENTRADA").SetAsFloat(4343);
        ui::user::press(f, "B_Grava");
    });
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA.LOG_KORVA").asInt(), 1);
    EXPECT_TRUE(k.c.agente.done());
}

// An audit row that cannot be written (here the log table is gone) costs the user nothing: the
// changed number (written as above: no clerk retypes a stored invoice's number) is saved all the same and
// no error reaches the screen.
TEST(InvoicesCabecalhoGrava, AFailingAuditRowLeavesTheSaveDone) {
    CenarioCabecalho k("JOAO");
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_LOG_AUDITORIA = 0");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 1, CHAVE_ACESSO_NFE = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 5");
    k.s().execute("DROP TABLE KORVA.LOG_KORVA");
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        f.Registro().FieldByName("NOTA_ENTRADA").SetAsFloat(4242);
        fechaDivergencias(k);
        fechaDivergencias(k);
        k.c.agente.expectMessage(ui::mtConfirmation, kDivergencias, {mrYes, mrNo}, mrYes);
        ui::user::press(f, "B_Grava");
    });
    EXPECT_EQ(k.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5").asInt(), 4242);
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

TEST(InvoicesCabecalhoGrava, CloseQuestionsAnsweredNoKeepTheInvoiceInEdit) {
    CenarioCabecalho k;
    for (const auto& [sequencial, texto] :
         {std::pair{5.0, kDivergencias},
          std::pair{1.0, "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?"}}) {
        SCOPED_TRACE(texto);
        // The second case: an open invoice of a category with export invoices and none of them typed.
        if (sequencial == 1)
            k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        k.posiciona(sequencial);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&, texto = texto](ui::Form& f) {
            k.c.agente.expectMessage(ui::mtConfirmation, texto, {mrYes, mrNo}, mrNo);
            // No: the header takes another turn, its invoice in edit.
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form&) {
                EXPECT_EQ(k.cab().Registro().State(), data::DataSetState::Edit);
                k.fechaSemGravar(k.cab());
            });
            f.Close();
        });
        ui::user::press(*k.lista, "B_Altera");
        EXPECT_TRUE(k.c.agente.done());
    }
}

// Closed invoice 1 with reclassified composite items, the webhook integration configured; its items add
// up, so a save's validation closes it again. The webhook is the module's client; its peer is a
// loopback server (made before the scene, whose database file it holds).
struct ComPeer {
    PeerReclassificacao peer;
};
struct CenarioWebhook : ComPeer, CenarioCabecalho {
    CenarioWebhook() : CenarioCabecalho(peer.arquivo(), false) {
        itemCompostoComWebhook();
        itemDoTotal(*this, 1);
        s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        peer.habilita(s(), 1);
    }
    std::vector<std::string> posts() const { return peer.posts(); }
    // "Reabrir Nota" on the shown header.
    static void reabre(TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.b_conferir_nota->Caption(), "&Reabrir Nota");
        ui::user::press(f, "b_conferir_nota");
    }
    // A save that stores an observation. No control of the header types the invoice's observations:
    // they are written into the record, to tell what a save stored.
    static void grava(TF_Nota_Entrada_Detalhe_Novo& f, const std::string& observacao) {
        f.Registro().FieldByName("OBSERVACOES").SetAsString(observacao);
        ui::user::press(f, "B_Grava");
    }
};

TEST(InvoicesCabecalhoGrava, ReopeningWithCompositeItemsPostsTheWebhookOnce) {
    CenarioWebhook k;
    EXPECT_TRUE(k.cab().possuiItemEntradaComposto(1));
    EXPECT_FALSE(k.cab().possuiItemEntradaComposto(5));
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        CenarioWebhook::reabre(f);
        ASSERT_EQ(k.posts().size(), 1u);
        EXPECT_EQ(k.posts()[0], "POST /Reclassificacao 1:delete NE1");
        EXPECT_EQ(f.EnviaWebHooks, "N");
        EXPECT_EQ(k.situacao(1), "A");
        // The save's validation closes the invoice again, which arms the webhook anew under the
        // operation this showing last set.
        CenarioWebhook::grava(f, "primeira");
        ASSERT_EQ(k.posts().size(), 2u);
        EXPECT_EQ(k.posts()[1], "POST /Reclassificacao 1:delete NE1");
        EXPECT_EQ(k.situacao(1), "F");
    });
    EXPECT_EQ(observacoes(k, 1), "primeira");
    // A save of the closed invoice neither closes nor reopens it: nothing is posted.
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) { CenarioWebhook::grava(f, "segunda"); });
    EXPECT_EQ(k.posts().size(), 2u) << "a save posts nothing";
    EXPECT_EQ(observacoes(k, 1), "segunda");
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoGrava, FailedWebhookFailsTheSaveAndKeepsTheDatabase) {
    CenarioWebhook k;
    k.peer.responde(PeerReclassificacao::falha("timeout"));
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        CenarioWebhook::reabre(f);
        EXPECT_EQ(f.ModalResult(), ui::mrNone) << "the save failed, the header stays";
        EXPECT_EQ(f.Registro().State(), data::DataSetState::Edit);
    });
    ASSERT_EQ(k.c.erros.size(), 1u);
    EXPECT_EQ(k.c.erros[0], "Erro ao comunicar com o WebHooks timeout");
    EXPECT_EQ(k.posts().size(), 1u);
    EXPECT_EQ(k.situacao(1), "F") << "the invoice stays closed";
}

TEST(InvoicesCabecalhoGrava, DeleteAndMissingConditionsNeverPost) {
    CenarioWebhook k;
    // A save whose validation closes an open invoice arms the webhook, with no closing or reopening
    // of the showing to send: nothing.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        CenarioWebhook::grava(f, "fechada");
        EXPECT_EQ(f.Tipo_Operacao, "N");
        EXPECT_EQ(f.EnviaWebHooks, "S");
    });
    EXPECT_EQ(k.situacao(1), "F");
    // The integration not configured: the reopening posts nothing and leaves the webhook armed.
    k.s().execute("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = NULL");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        CenarioWebhook::reabre(f);
        EXPECT_EQ(f.Tipo_Operacao, "D");
        EXPECT_EQ(f.EnviaWebHooks, "S");
    });
    EXPECT_EQ(k.situacao(1), "A");
    EXPECT_TRUE(k.posts().empty());
    k.s().execute("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U", {{"U", k.peer.peer.url()}});
    // A delete after that showing left the reopening pending.
    k.posiciona(1);
    k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
    ui::user::press(*k.lista, "B_Exclui");
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 0);
    EXPECT_TRUE(k.posts().empty());
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

}  // namespace
