// The EPEC contingency batch: the list (emission form 4 in "P"/"R" plus the ids of key 2), the marks
// over the grid's shown rows, the hand-over of the whole list to the manager's resolution, and the
// regeneration of the marked notes with a commit per note.
#include <gtest/gtest.h>

#include "edoc/dialogs/RegistroDialogos.h"
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"
#include "edoc/manager/Ganchos.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/TurnoGerenciador.h"
#include "tests/edoc/dialogos_porta.h"

using namespace edoctest;
using edoc::dialogs::TF_eDocContingenciaEPEC;

namespace {

struct Epec : ::testing::Test {
    CenarioEdoc c;
    // The document server of the manager opened as its callers open it, outliving the manager's client.
    FakeDocServer servidor;
    // The area as the host composes it: the dialog the manager's button opens among what it installs.
    AreaEdoc area;
    ui::Freed<edoc::manager::TF_eDoc> gerenciador{ui::createForm<edoc::manager::TF_eDoc>(nullptr)};
    PortaTeste porta{*gerenciador};
    ui::Freed<TF_eDocContingenciaEPEC> f;

    void SetUp() override {
        c.empresa(1, ParametrosEmpresa{});
        // id, number, state, emission form, origin, origin document
        nota(1, 101, "P", 4, "FE", 500);
        nota(2, 102, "R", 4, "F", 0);
        nota(3, 103, "A", 4, "F", 0);
        nota(4, 104, "P", 1, "F", 0);
        nota(5, 100, "D", 4, "F", 0);
        f.reset(ui::createForm<TF_eDocContingenciaEPEC>(nullptr, porta));
    }
    void nota(int id, int numero, const char* situacao, int forma, const char* origem, int sequencial) {
        c.s().execute(
            "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, FORMA_EMISSAO, NUMERO_DOCUMENTO,"
            " SERIE, DATA_CRIACAO, ORIGEM, SEQUENCIAL_NOTA) VALUES (:I, 1, :S, :F, :N, 1, SYSDATE, :O, :Q)",
            {{"I", id}, {"S", situacao}, {"F", forma}, {"N", numero}, {"O", origem},
             {"Q", sequencial ? db::Value(sequencial) : db::Value()}});
    }
    // The dialog shown; the user's turns in order.
    // Each turn is scripted when the one before it ends, so a turn may script the dialogs it causes.
    std::vector<std::function<void(TF_eDocContingenciaEPEC&)>> turnos_;
    void turno(size_t i) {
        c.agente.expectForm("TF_eDocContingenciaEPEC", [this, i](ui::Form& fm) {
            if (i == turnos_.size()) {
                ui::user::press(fm, "B_Sair");
                return;
            }
            turnos_[i](static_cast<TF_eDocContingenciaEPEC&>(fm));
            turno(i + 1);
        });
    }
    void mostra(std::vector<std::function<void(TF_eDocContingenciaEPEC&)>> turnos) {
        turnos_ = std::move(turnos);
        turno(0);
        f->ShowModal();
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    // The manager opened on note 5 as an invoice screen opens it, the company's EPEC control on: the
    // clerk presses the alert's button and takes the turns in the dialog it opens.
    void servidorDaAbertura() {
        c.empresa(1, servidor);
        servidor.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
            return rep;
        });
        servidor.reply("GET", "/ManagerAPIWeb/nfe/status",
                       FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5");
        c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, VISUALIZAR) VALUES (5, 1)");
    }
    void peloGerenciador(std::vector<std::function<void(TF_eDocContingenciaEPEC&)>> turnos) {
        servidorDaAbertura();
        turnos_ = std::move(turnos);
        turnoNoGerenciador(
            c.agente,
            [this](edoc::manager::TF_eDoc& m) {
                turno(0);
                ui::user::press(m, "btnContingencia");
            },
            [this] { gerenciador->gerenciarNFe(5); });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    std::string situacao(int id) {
        return c.s().scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", {{"I", id}}).asString();
    }
    static std::vector<int> listados(TF_eDocContingenciaEPEC& d) {
        std::vector<int> ids;
        data::Query& q = d.Q_Nota;
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(int(q.FieldByName("ID_NOTA_FISCAL").AsInteger()));
        return ids;
    }
    static std::vector<int> marcados(TF_eDocContingenciaEPEC& d) {
        std::vector<int> ids;
        data::Query& q = d.Q_Nota;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("SEL").AsInteger() == 1) ids.push_back(int(q.FieldByName("ID_NOTA_FISCAL").AsInteger()));
        return ids;
    }
    std::vector<int> chave(int k) {
        std::vector<int> ids;
        const db::ResultSet rs =
            c.s().query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :K ORDER BY NUMERO", {{"K", k}});
        for (size_t i = 0; i < rs.rows.size(); ++i) ids.push_back(int(rs.at(i, "NUMERO").asInt()));
        return ids;
    }
    std::vector<std::string> regeracoes() {
        std::vector<std::string> r;
        const db::ResultSet rs =
            c.s().query("SELECT ROTINA, CHAVE, ORIGEM, MODO FROM KORVA_NFE.REGERACAO_NFE ORDER BY ORDEM");
        for (size_t i = 0; i < rs.rows.size(); ++i)
            r.push_back(rs.at(i, "ROTINA").asString() + "(" + std::to_string(rs.at(i, "CHAVE").asInt()) + "," +
                        rs.at(i, "ORIGEM").asString() + "," + std::to_string(rs.at(i, "MODO").asInt()) + ")");
        return r;
    }
};

}  // namespace

TEST_F(Epec, ListsPendingContingencyNotesAndKey2WithTheirMarks) {
    peloGerenciador({[&](TF_eDocContingenciaEPEC& d) {
        // Note 5 as a transmit earlier in this showing leaves it (back in typing, in key 2), staged
        // here: a transmit that types a note again needs the whole resolve, read by the tests below.
        shell::InsereClausulaIn(2, data::Variant(5.0));
        ui::user::press(d, "b_localiza");
        EXPECT_EQ(listados(d), (std::vector<int>{5, 1, 2}));  // by number
        EXPECT_EQ(marcados(d), (std::vector<int>{5, 1, 2}));  // "D" listed through key 2 starts ticked
        EXPECT_EQ(d.lblTransmQTD->Caption(), "0 / 3");
        EXPECT_EQ(d.lblAutorizadosQTD->Caption(), "0");
        EXPECT_EQ(d.lblErrosQTD->Caption(), "2");
        EXPECT_EQ(d.cxGridNotas->Columns[5].Caption, "Chave");
        // Inverting with no row visible changes nothing; the marks follow the shown rows only.
        d.cxGridNotas->Filter.SetText(*d.cxGridNotas, "Documento > 999");
        ui::user::press(d, "b_InverterSelecao");
        EXPECT_EQ(marcados(d), (std::vector<int>{5, 1, 2}));
        d.cxGridNotas->Filter.SetText(*d.cxGridNotas, "Documento > 100");
        ui::user::press(d, "b_DesmarcarTodos");
        EXPECT_EQ(marcados(d), (std::vector<int>{5}));
        d.cxGridNotas->Filter.SetText(*d.cxGridNotas, "");
        ui::user::press(d, "b_InverterSelecao");
        EXPECT_EQ(marcados(d), (std::vector<int>{1, 2}));
        ui::user::press(d, "b_SelecionarTodos");
        EXPECT_EQ(marcados(d), (std::vector<int>{5, 1, 2}));
    }});
}

TEST_F(Epec, TransmitHandsTheWholeListFromItsFirstRowAndKeepsProcessedNotesListed) {
    // The hand-over itself (the list from its first row, the log while the resolve runs) is read on a
    // port that records it: the manager's own resolve refuses an unmarked list before walking it.
    std::vector<ui::LogLine> duranteResolucao;
    porta.aoResolver = [&](data::Query& q) {
        EXPECT_EQ(q.RecNo(), 1);
        duranteResolucao = f->RichProgresso->Lines();
        gerenciador->exibirLog("Resolvendo NFe...", ui::clBlack);
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (1, 2)");
    };
    mostra({[&](TF_eDocContingenciaEPEC& d) {
                ui::user::press(d, "b_DesmarcarTodos");
                ui::user::press(d, "B_Grava");  // "&Transmitir"
                EXPECT_EQ(porta.resolucoes.back(), (std::vector<int>{1, 2}));  // no mark: still every row
                EXPECT_EQ(chave(1), std::vector<int>{});
                EXPECT_EQ(chave(2), std::vector<int>{});
                EXPECT_EQ(d.lblTransmQTD->Caption(), "2 / 2");  // never beyond the total
                ASSERT_EQ(duranteResolucao.size(), 1u);
                EXPECT_EQ(duranteResolucao[0].text, "Aguarde o processamento em vermelho");
                EXPECT_EQ(duranteResolucao[0].color, ui::clRed);
                EXPECT_TRUE(duranteResolucao[0].bold);
                const auto& log = d.RichProgresso->Lines();
                ASSERT_EQ(log.size(), 4u);  // the manager's log, then the end
                EXPECT_EQ(log[0].text, "Resolvendo NFe...");
                EXPECT_EQ(log[1].color, ui::clGreen);
                EXPECT_EQ(log[3].text, "Processo Concluído");
                EXPECT_EQ(log[3].color, ui::clBlack);
                EXPECT_FALSE(log[3].bold);
                EXPECT_FALSE(d.EnviandoSefaz());
                EXPECT_TRUE(d.B_Grava->Enabled());
                ui::user::press(d, "b_localiza");
                EXPECT_EQ(listados(d), std::vector<int>{});  // authorised and not processed: gone
            },
            [&](TF_eDocContingenciaEPEC& d) {
                c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL IN (1, 2)");
                ui::user::press(d, "b_localiza");
                ui::user::press(d, "B_Grava");
                EXPECT_EQ(chave(1), (std::vector<int>{1, 2}));
                EXPECT_EQ(chave(2), (std::vector<int>{1, 2}));
                ui::user::press(d, "b_localiza");
                EXPECT_EQ(listados(d), (std::vector<int>{1, 2}));  // authorised now, still listed
                EXPECT_EQ(d.lblAutorizadosQTD->Caption(), "2");
            }});
    EXPECT_EQ(regeracoes(), std::vector<std::string>{});  // transmitting regenerates nothing
}

TEST_F(Epec, ResolveRegeneratesMarkedNotesWithACommitEachAndStopsAtAFailure) {
    for (int item : {7001, 7002}) {
        c.s().execute("INSERT INTO KORVA_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA)"
                      " VALUES (:I, :N)",
                      {{"I", item}, {"N", item == 7001 ? 500 : 999}});
    }
    c.s().execute("INSERT INTO KORVA_PEC.ITEM_DESCRICAO_NOTA (ID_ITEM_DESCRICAO_NOTA, SEQUENCIAL_NOTA_ENTRADA)"
                  " VALUES (8001, 500)");
    c.s().setReplicationEnabled(true);
    peloGerenciador({[&](TF_eDocContingenciaEPEC& d) {
                ui::user::check(d, "cxGridNotas", 2, "SEL");  // note 2 (102) unticked: only note 1
                ui::user::press(d, "b_Resolver");
                EXPECT_EQ(regeracoes(), (std::vector<std::string>{"GERAR_NFE(500,FE,1)", "GERAR_ITEM_NFE(7001,FE,1)",
                                                                  "GERAR_ITEM_NFE(8001,FE,1)"}));
                EXPECT_FALSE(c.s().replicationEnabled());  // set back after the success too
                // Then handed to the manager's resolve, whose log the dialog shows: note 1, without a
                // key, goes back to typing.
                bool resolvida = false;
                for (const auto& l : d.RichProgresso->Lines()) resolvida |= l.text == "NFe Resolvida!!";
                EXPECT_TRUE(resolvida);
                EXPECT_EQ(situacao(1), "D");
            },
            [&](TF_eDocContingenciaEPEC& d) {
                // Note 2 has no origin document: the batch stops there with the database's text.
                c.s().execute("DELETE FROM KORVA_NFE.REGERACAO_NFE");
                c.s().setReplicationEnabled(true);
                ui::user::press(d, "b_SelecionarTodos");
                c.agente.expectMessage(ui::mtError, "ORA-20001: NF-e sem documento de origem para regerar", {ui::mrOk},
                                       ui::mrOk);
                ui::user::press(d, "b_Resolver");
                EXPECT_EQ(regeracoes().size(), 3u);  // note 1, before it, stays committed
                EXPECT_FALSE(c.s().inTransaction());
                EXPECT_FALSE(c.s().replicationEnabled());
                // Nothing handed to the resolution: it would refuse note 1, now in typing, with a
                // message no one scripted.
                EXPECT_TRUE(d.B_Grava->Enabled());
                EXPECT_TRUE(d.b_Resolver->Enabled());
                EXPECT_FALSE(d.EnviandoSefaz());
            }});
}

TEST_F(Epec, TheManagersButtonOpensTheDialogOnItsOwnPort) {
    // The manager opened on note 5 as an invoice screen opens it, the company's EPEC control on and
    // note 1 still in processing in EPEC: the alert's button opens the dialog on the manager itself;
    // transmitting hands the list to the manager's NF-e resolve, which refuses notes that are not being
    // processed, and the buttons come back.
    servidorDaAbertura();
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = :K WHERE ID_NOTA_FISCAL = 1",
                  {{"K", std::string(20, '3') + "55" + std::string(22, '1')}});
    turnoNoGerenciador(
        c.agente,
        [this](edoc::manager::TF_eDoc& m) {
            c.agente.expectForm("TF_eDocContingenciaEPEC", [this](ui::Form& fm) {
                EXPECT_EQ(fm.Owner(), gerenciador.get());
                c.agente.expectMessage(ui::mtWarning,
                                       "Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão "
                                       "enviar caso tenha NFe em Digitação.",
                                       {ui::mrOk}, ui::mrOk);
                ui::user::press(fm, "B_Grava");
                EXPECT_TRUE(static_cast<TF_eDocContingenciaEPEC&>(fm).B_Grava->Enabled());
                c.agente.expectForm("TF_eDocContingenciaEPEC", [](ui::Form& f2) { ui::user::press(f2, "B_Sair"); });
            });
                    ui::user::press(m, "btnContingencia");
                },
        [this] { gerenciador->gerenciarNFe(5); });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(chave(1), (std::vector<int>{1, 2}));  // the marked notes were staged before the hand-over
}
