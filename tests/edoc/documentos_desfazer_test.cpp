// Undoing the invoicing of shipment notes: the two questions, one transaction per note (the webhook
// first, the package, the retained ICMS-ST release), a failure in the middle of a run, the
// redeliveries and the ICMS-ST recount inside the caller's transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "database/Fixture.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

struct Desfazer : ::testing::Test {
    CenarioEdoc c;
    // The document server the shown manager asks for its mode and status.
    FakeDocServer servidor;
    database::Fixture dados{c.s()};
    ui::Freed<TF_eDoc> f;
    std::vector<std::string> webhooks;  // what reached the reclassification webhook, in order
    std::vector<bool> webhookEmTransacao;  // whether a write was open while each webhook waited on its peer

    void SetUp() override {
        // A company on NF-e: the manager shows its send panel.
        c.empresa(1, servidor);
        dados.row("KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"UTILIZA_NFE", 1}});
        // The certificate is good for another 400 days.
        const std::string validade =
            c.s().scalar("SELECT TO_CHAR(SYSDATE + 400, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL").asString();
        servidor.handle("GET", "/ManagerAPIWeb/nfe/modo", [validade](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? validade : "NORMAL";
            return rep;
        });
        servidor.reply("GET", "/ManagerAPIWeb/nfe/status",
                       FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
        // The reclassification webhook is set up and every load carries batches, so each note posts.
        dados.row("KORVA_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 1}, {"NOME", "ZarventoWebhooks"}, {"URL", "http://x"}});
        dados.row("KORVA_MAT.INTEGRACAO_RECURSO",
                  {{"ID_INTEGRACAO_RECURSO", 1}, {"ID_INTEGRACAO_API", 1}, {"NOME_RECURSO", "Reclassificacao"}});
        dados.row("KORVA_FIS.TIPO_ITEM_EFD", {{"ID_TIPO_ITEM_EFD", 4}});
        dados.row("KORVA_MAT.MATERIAL", {{"CODIGO_MATERIAL", 900}, {"NOME", "CARNE"}, {"ID_TIPO_ITEM_EFD", 4}});
        dados.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 90}, {"CODIGO_MATERIAL", 900}});
        dados.row("KORVA_PCP.CONTA_CORRENTE_PRODUTO", {{"SEQ_CONTA_CORRENTE_PRODUTO", 3}, {"CODIGO_PRODUTO", 90}});
        edoc::shipment::clientesExpedicao().postReclassificacao = [this](const std::string& id, const std::string& op,
                                                                         const std::string&, const std::string&) {
            // What the load looked like when the webhook went out: the package has not run yet.
            const long long desfeitas = c.s().scalar("SELECT COUNT(*) FROM KORVA_VEN.CHAMADA_DESFAZER_FATURAMENTO").asInt();
            webhooks.push_back(id + " " + op + " " + std::to_string(desfeitas));
            webhookEmTransacao.push_back(c.s().inTransaction());
            return std::string("OK");
        };
        f.reset(ui::createForm<TF_eDoc>(nullptr));
    }
    void TearDown() override {
        f.reset();
        edoc::shipment::clientesExpedicao() = {};
        edoc::manager::ganchos() = {};
    }

    // An authorised note invoiced by an order (so it may be undone) of shipment `romaneio`.
    void nota(int id, int pedido, int romaneio, int saida) {
        dados.row("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", id}, {"CODIGO_EMPRESA", 1}, {"SITUACAO", "A"},
                                            {"FORMA_EMISSAO", 1}, {"NUMERO_DOCUMENTO", id}, {"SERIE", 1}});
        dados.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", pedido}, {"NUMERO_PEDIDO", pedido}, {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_ROMANEIO", romaneio}});
        dados.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", saida}, {"ID_NOTA_FISCAL", id},
                                           {"SEQUENCIAL_PEDIDO", pedido}, {"SEQUENCIAL_PEDIDO_FATURADO", pedido}});
        dados.row("KORVA_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", pedido * 10}, {"SEQUENCIAL_PEDIDO", pedido}});
        dados.row("KORVA_VEN.ITEM_PEDIDO_LOTE", {{"ID_ITEM_PEDIDO_LOTE", pedido * 10}, {"SEQUENCIAL_ITEM_PEDIDO", pedido * 10},
                                                 {"SEQ_CONTA_CORRENTE_ENTRADA", 3}, {"SEQUENCIAL_PRODUTO", 90}});
    }
    // An order of another shipment carried again by `romaneio` after its closed return.
    void reentrega(int romaneio, int pedido, int controle) {
        dados.row("KORVA_VEN.CONTROLE_ENTREGA",
                  {{"SEQUENCIAL_CONTROLE_ENTREGA", controle}, {"SEQUENCIAL_PEDIDO", pedido}, {"SITUACAO", "F"}});
        dados.row("KORVA_VEN.ROMANEIO_REENTREGA", {{"SEQUENCIAL_ROMANEIO", romaneio},
                                                   {"SEQUENCIAL_PEDIDO", pedido},
                                                   {"SEQUENCIAL_CONTROLE_ENTREGA", controle}});
    }
    void controle(int id, int saida, int entrada, double utilizadas) {
        dados.row("KORVA_VEN.CONTROLE_ICMSST_RETIDO", {{"ID_CONTROLE_ICMSST_RETIDO", id},
                                                       {"SEQUENCIAL_NOTA_SAIDA", saida},
                                                       {"SEQUENCIAL_NOTA_ENTRADA", entrada},
                                                       {"CODIGO_MATERIAL", 7},
                                                       {"UNIDADES_UTILIZADAS", utilizadas}});
    }
    void itemEntrada(int entrada, double quantidade) {
        dados.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", entrada * 10}, {"SEQUENCIAL_NOTA_ENTRADA", entrada},
                                             {"CODIGO_MATERIAL", 7}, {"QUANTIDADE", quantidade}});
    }
    // The manager opened on these shipments as the shipment screen opens it. The clerk marks the rows
    // of these notes (by the document number each row shows) and presses "Desfazer Faturamento"; the
    // boxes `roteiro` expects answer it, `depois` looks at the screen before the window is closed.
    void desfaz(const std::vector<int>& romaneios, const std::vector<int>& ids, const std::function<void()>& roteiro,
                const std::function<void()>& depois = {}) {
        shell::LimpaClausulaIn(14);
        for (int r : romaneios) shell::InsereClausulaIn(14, data::Variant(double(r)));
        c.agente.expectForm("TF_eDoc", [this, ids, depois](ui::Form& tela) {
            ui::DBGrid& grade = *f->DBTVRomaneio;
            int documento = -1;
            for (size_t i = 0; i < grade.Columns.size(); ++i)
                if (grade.Columns[i].Caption == "Documento") documento = int(i);
            ASSERT_GE(documento, 0);
            const std::vector<ui::ViewRow> linhas = grade.ViewRows();
            for (size_t i = 0; i < linhas.size(); ++i) {
                const int numero = std::stoi(grade.CellText(linhas[i].Row, documento));
                const bool marcada = std::find(ids.begin(), ids.end(), numero) != ids.end();
                ui::user::cell(tela, "DBTVRomaneio", int(i) + 1, "Sel", marcada ? "1" : "0");
            }
            ui::user::press(tela, "btnDesfazer");
            if (depois) depois();
            tela.Close();
        });
        roteiro();
        f->gerenciarRomaneio();
    }
    std::vector<long long> desfeitos() {
        std::vector<long long> r;
        for (const auto& l :
             c.s().query("SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.CHAMADA_DESFAZER_FATURAMENTO ORDER BY ROWID").rows)
            r.push_back(l[0].asInt());
        return r;
    }
    std::vector<std::string> marcadas() {
        std::vector<std::string> r;
        data::Query& q = f->Q_Romaneio;
        for (q.First(); !q.Eof(); q.Next())
            r.push_back(q.FieldByName("ID_NOTA_FISCAL").AsString() + "=" + q.FieldByName("SEL").AsString());
        return r;
    }
    db::Value disponiveis(int id) {
        return c.s().scalar("SELECT UNIDADES_DISPONIVEIS FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO"
                            " WHERE ID_CONTROLE_ICMSST_RETIDO = :I",
                            {{"I", id}});
    }
    long long controles(int saida) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :S", {{"S", saida}})
            .asInt();
    }
    void pergunta(const std::string& texto, int resposta) {
        c.agente.expectMessage(ui::mtConfirmation, texto, {ui::mrYes, ui::mrNo}, resposta);
    }
    void perguntaInicial(int resposta) {
        pergunta("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", resposta);
    }
    void concluido() { c.agente.expectMessage(ui::mtInformation, "Processamento Concluído!", {ui::mrOk}, ui::mrOk); }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
};

TEST_F(Desfazer, NoToTheQuestionChangesNothing) {
    nota(1, 100, 10, 1001);
    desfaz({10}, {1}, [this] { perguntaInicial(ui::mrNo); }, [this] { EXPECT_TRUE(f->btnEnvia->Enabled()); });
    confere();
    EXPECT_TRUE(desfeitos().empty());
    EXPECT_TRUE(webhooks.empty());
}

TEST_F(Desfazer, EachNoteIsItsOwnTransactionAndAFailureStopsTheRun) {
    nota(1, 100, 10, 1001);
    nota(2, 101, 10, 1011);
    nota(3, 102, 10, 1021);
    dados.row("KORVA_VEN.FALHA_PKG_NOTA_SAIDA",
              {{"ROTINA", "desfazer_faturamento"}, {"SEQUENCIAL_PEDIDO", 101}, {"MENSAGEM", "Estoque fechado"}});
    desfaz(
        {10}, {1, 2, 3},
        [this] {
            perguntaInicial(ui::mrYes);
            // The package's error reaches the clerk.
            c.agente.expectMessage(ui::mtError, "ORA-20001: Estoque fechado", {ui::mrOk}, ui::mrOk);
        },
        [this] {
            // The grid was read again with the selection marked, and the buttons are back.
            EXPECT_EQ(marcadas(), (std::vector<std::string>{"1=1", "2=1", "3=1"}));
            EXPECT_TRUE(f->btnEnvia->Enabled());
            EXPECT_TRUE(f->btnDocumentos->Enabled());
        });
    confere();
    // The first note stays undone, the second was rolled back (its webhook had gone out before the
    // package ran and is not withdrawn), the third was not touched.
    EXPECT_EQ(desfeitos(), std::vector<long long>{100});
    EXPECT_EQ(webhooks, (std::vector<std::string>{"10 D 0", "10 D 1"}));
    // No note's transaction is open while its webhook waits on the peer.
    EXPECT_EQ(webhookEmTransacao, (std::vector<bool>{false, false}));
    EXPECT_FALSE(c.s().inTransaction());
}

TEST_F(Desfazer, SuccessReleasesTheRetainedIcmsStOfNotesButNotOfRedeliveries) {
    nota(1, 100, 10, 1001);
    nota(2, 101, 10, 1011);  // no ICMS-ST control: only the package
    nota(4, 200, 5, 2001);   // shipped by load 5, carried again by load 10
    reentrega(10, 200, 1);
    // Entry note 500: 100 units; the note being undone used 20, two other exit notes 10 and 20.
    itemEntrada(500, 100);
    controle(1, 1001, 500, 20);
    controle(2, 3001, 500, 10);
    controle(3, 3002, 500, 20);
    controle(4, 2001, 600, 5);  // the redelivery's own row
    desfaz(
        {10}, {1, 2, 4},
        [this] {
            perguntaInicial(ui::mrYes);
            concluido();
        },
        [this] { EXPECT_EQ(marcadas(), (std::vector<std::string>{"1=1", "2=1", "4=1"})); });
    confere();
    EXPECT_EQ(desfeitos(), (std::vector<long long>{100, 101, 200}));
    EXPECT_EQ(webhooks.size(), 3u);
    EXPECT_EQ(controles(1001), 0);
    EXPECT_EQ(disponiveis(2).asDouble(), 70);  // 100 less the 10 and 20 of the other exit notes
    EXPECT_TRUE(disponiveis(3).isNull());
    EXPECT_EQ(controles(2001), 1);
    EXPECT_TRUE(disponiveis(4).isNull());
    EXPECT_FALSE(c.s().inTransaction());
}

TEST_F(Desfazer, ARedeliveryLeftOutIsAskedAbout) {
    nota(1, 100, 10, 1001);
    nota(4, 200, 5, 2001);
    nota(5, 201, 6, 2011);
    reentrega(10, 200, 1);
    reentrega(10, 201, 2);

    desfaz({10}, {1, 4}, [this] {
        perguntaInicial(ui::mrYes);
        pergunta("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?",
                 ui::mrNo);
    });
    confere();
    EXPECT_TRUE(desfeitos().empty());
    EXPECT_TRUE(webhooks.empty());

    // Both redeliveries selected: no second question.
    desfaz({10}, {4, 5}, [this] {
        perguntaInicial(ui::mrYes);
        concluido();
    });
    confere();
    EXPECT_EQ(desfeitos(), (std::vector<long long>{200, 201}));
}

TEST_F(Desfazer, TheIcmsStRecountIsPartOfTheCallersTransaction) {
    nota(1, 100, 10, 1001);
    itemEntrada(500, 100);
    controle(1, 1001, 500, 40);
    controle(2, 3001, 500, 10);
    controle(3, 3002, 500, 20);
    // The database refuses to drop the note's control rows, the step after the recount: the note's
    // whole transaction goes back, the recount with it.
    sqlite3* h = c.s().handle();
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TRIGGER RECUSA_CONTROLE BEFORE DELETE ON \"KORVA_VEN.CONTROLE_ICMSST_RETIDO\""
                           " BEGIN SELECT RAISE(ABORT, 'ORA-20001: Controle em uso'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    desfaz({10}, {1}, [this] {
        perguntaInicial(ui::mrYes);
        c.agente.expectMessage(ui::mtError, "ORA-00604: error occurred at recursive SQL level 1: ORA-20001: Controle em uso",
                               {ui::mrOk}, ui::mrOk);
    });
    confere();
    EXPECT_TRUE(desfeitos().empty());
    EXPECT_TRUE(disponiveis(2).isNull());
    EXPECT_EQ(controles(1001), 1);
    EXPECT_FALSE(c.s().inTransaction());

    // Let through, the same undo keeps the recount: 100 less the 10 and 20 of the other exit notes.
    ASSERT_EQ(sqlite3_exec(h, "DROP TRIGGER RECUSA_CONTROLE", nullptr, nullptr, nullptr), SQLITE_OK);
    desfaz({10}, {1}, [this] {
        perguntaInicial(ui::mrYes);
        concluido();
    });
    confere();
    EXPECT_EQ(desfeitos(), std::vector<long long>{100});
    EXPECT_EQ(disponiveis(2).asDouble(), 70);
    EXPECT_TRUE(disponiveis(3).isNull());
    EXPECT_EQ(controles(1001), 0);

    // Nothing left to release (the other notes used the whole entry), and an entry note without items:
    // neither changes anything.
    nota(2, 101, 11, 1011);
    itemEntrada(700, 100);
    controle(8, 1011, 700, 5);
    controle(9, 3005, 700, 100);
    nota(3, 102, 11, 1021);
    controle(6, 1021, 600, 1);
    controle(7, 3004, 600, 1);
    desfaz({11}, {2, 3}, [this] {
        perguntaInicial(ui::mrYes);
        concluido();
    });
    confere();
    EXPECT_EQ(desfeitos(), (std::vector<long long>{100, 101, 102}));
    EXPECT_TRUE(disponiveis(9).isNull());
    EXPECT_TRUE(disponiveis(7).isNull());
}

}  // namespace
