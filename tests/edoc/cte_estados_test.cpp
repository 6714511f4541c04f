// The states a CT-e reaches through the manager's buttons: what each state stores, the check of a
// cancellation reply inside the cancel run's transaction, and the replication switch around denials
// and cancellations, with the document server's replies deciding the state.
#include <algorithm>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/ui/Abort.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;

namespace {

struct EstadosCTe : CenarioCTe {
    std::vector<std::string> replicacao;
    // The replication switch records its calls while the test runs.
    void gravaReplicacao() {
        auto& r = db::Routines::global();
        r.addProcedure("KORVA.PKG_RPL.ENABLE_REPLICATION_MODE", {}, [this](db::Session& s, std::vector<db::Value>&) {
            replicacao.push_back("ENABLE");
            s.setReplicationEnabled(true);
            return db::Value();
        });
        r.addProcedure("KORVA.PKG_RPL.DISABLE_REPLICATION_MODE", {}, [this](db::Session& s, std::vector<db::Value>&) {
            replicacao.push_back("DISABLE");
            s.setReplicationEnabled(false);
            return db::Value();
        });
    }
    void TearDown() override {
        database::routines::registerPkgRpl();
        CenarioCTe::TearDown();
    }
    long long chamadasCancelar(int id, const std::string& s) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_FIS.CHAMADA_PKG_CTE WHERE ROTINA = 'cancelar_cte' AND ID_CTE = :I"
                    " AND SITUACAO = :S",
                    {{"I", id}, {"S", s}})
            .asInt();
    }
    // CT-e in `situacao` carrying the access key the server knows them by.
    void comChave(const std::vector<int>& ids, const std::string& situacao) {
        ctes(ids, situacao);
        for (int id : ids)
            c.s().execute("UPDATE KORVA_FIS.CTE SET CHAVE_ACESSO = :K WHERE ID_CTE = :I", {{"K", chave(id)}, {"I", id}});
    }
    // The key consult's line of a CT-e the server reports in `situacao`.
    void consulta(int id, const std::string& situacao, std::map<std::string, std::string> mais = {}) {
        mais["chave"] = chave(id);
        mais["situacao"] = situacao;
        mais["numero"] = std::to_string(id);
        porChave[chave(id)] = linhaChave(mais);
    }
    // The clerk leaves ticked in the grid the CT-e `numeros` only, clicking the Sel cells that differ.
    static void soMarcados(edoc::manager::TF_eDoc& m, const std::vector<int>& numeros) {
        data::Query& q = m.Q_Cte;
        std::vector<int> linhas;
        int linha = 1;
        for (q.First(); !q.Eof(); q.Next(), ++linha) {
            const bool quer = std::find(numeros.begin(), numeros.end(),
                                        int(q.FieldByName("NUMERO_DOCUMENTO").AsInteger())) != numeros.end();
            if (quer != (q.FieldByName("SEL").AsInteger() == 1)) linhas.push_back(linha);
        }
        for (int l : linhas) ui::user::check(m, "cxGridDBTCTeAvulso", l, "Sel");
    }
    static bool tem(edoc::manager::TF_eDoc& m, const std::string& texto, ui::Color cor) {
        for (const auto& l : m.RichProgresso->Lines())
            if (l.text == texto && l.color == cor) return true;
        return false;
    }
    static bool comecaCom(edoc::manager::TF_eDoc& m, const std::string& inicio, ui::Color cor) {
        for (const auto& l : m.RichProgresso->Lines())
            if (l.text.rfind(inicio, 0) == 0 && l.color == cor) return true;
        return false;
    }
};

TEST_F(EstadosCTe, ACancellationReplyIsStoredInTheCallersTransactionOrRefused) {
    // The area's own cancellation dialog, as the host composes it.
    AreaEdoc area;
    edoc::cte::instalaEnvioAverbacao(nullptr);
    comChave({5, 6, 7}, "A");
    manager.handle("POST", "/ManagerAPIWeb/cte/cancela", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        const std::string k = r.formulario("ChaveNota");
        // The reply's message may hold the delimiter itself; code 101 is accepted as 135 is.
        rep.body = k == chave(5)   ? "123|135|Cancelamento de CT-e homologado"
                   : k == chave(6) ? "123|100|Autorizado o uso do CT-e"
                                   : "124|101|Cancelado|fora do prazo";
        return rep;
    });
    for (int id : {5, 7}) {
        consulta(id, "CANCELADA", {{"dtCancelamento", "07/03/2024 09:10:11"}});
        xmlCancelamento[chave(id)] = "XXXXXXXXX<procEventoCTe/></procEventoCTe>";
    }
    gerencia({5, 6, 7}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, {5, 6, 7});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) CTe(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrYes);
        preencheCancelamento(c.agente, "Erro de digitação no valor do frete");
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO_CANCELAMENTO"), "123");
    EXPECT_EQ(valor(5, "JUSTIFICATIVA_CANCELAMENTO"), "Erro de digitação no valor do frete");
    EXPECT_EQ(valor(5, "USUARIO_CANCELAMENTO"), c.s().scalar("SELECT TRIM(USER) FROM DUAL").asString());
    EXPECT_EQ(situacao(5), "C");
    EXPECT_EQ(chamadasCancelar(5, "C"), 1);
    EXPECT_TRUE(logTem("Cancelamento de CT-e homologado", ui::clGreen)) << logTexto();

    // A refused code stores nothing: the database cancellation made before the request is rolled
    // back with it; the CT-e stays in the processing the run put it in.
    EXPECT_EQ(valor(6, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");
    EXPECT_EQ(valor(6, "JUSTIFICATIVA_CANCELAMENTO"), "");
    EXPECT_EQ(situacao(6), "P");
    EXPECT_EQ(chamadasCancelar(6, "C"), 0);
    EXPECT_TRUE(logTem("Autorizado o uso do CT-e", ui::clRed)) << logTexto();

    EXPECT_EQ(valor(7, "NUMERO_PROTOCOLO_CANCELAMENTO"), "124");
    EXPECT_EQ(situacao(7), "C");
    EXPECT_TRUE(logTem("Cancelado|fora do prazo", ui::clGreen)) << logTexto();
    EXPECT_FALSE(c.s().inTransaction());
}

TEST_F(EstadosCTe, ThePlainSettersWriteTheirStateOnly) {
    comChave({5}, "D");
    comChave({6}, "P");
    c.s().execute("UPDATE KORVA_FIS.CTE SET FORMA_EMISSAO = 5 WHERE ID_CTE = 6");
    // The batch reports 5 still in processing, with a protocol that is not yet an authorisation's.
    lote = {linhaLote({{"nprotenvio", "999"}, {"chave", chave(5)}, {"situacao", "P"},
                       {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nct", "5"}})};
    gerencia({5, 6}, [&](edoc::manager::TF_eDoc& m) {
        // Only 5, in typing, is sent.
        soMarcados(m, {5});
        ui::user::press(m, "btnEnvia");
        EXPECT_EQ(situacao(5), "P");
        EXPECT_EQ(valor(5, "USUARIO_TRANSMISSAO"), c.s().scalar("SELECT TRIM(USER) FROM DUAL").asString());
        EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO"), "");

        // Both resolved: 5 authorised with a date the database refuses, 6 rejected.
        consulta(5, "AUTORIZADA", {{"nprotenvio", "999"}, {"cstat", "100"}, {"dtAutorizacao", "31/02/2024 25:00:00"}});
        consulta(6, "REJEITADA", {{"cstat", "225"}, {"motivo", "Rejeição: Falha no Schema"}});
        soMarcados(m, {5, 6});
        ui::user::press(m, "btnResolve");
        EXPECT_TRUE(comecaCom(m, "Problemas ao setar a CTe para Autorizada\r", ui::clRed)) << logTexto();
        EXPECT_EQ(situacao(5), "P");
        EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO"), "");
        // Back to typing is back to Normal mode too.
        EXPECT_EQ(situacao(6), "D");
        EXPECT_EQ(valor(6, "FORMA_EMISSAO"), "1");

        consulta(5, "AUTORIZADA", {{"nprotenvio", "999"}, {"cstat", "100"}, {"dtAutorizacao", "05/03/2024 10:15:30"}});
        soMarcados(m, {5});
        ui::user::press(m, "btnResolve");
    });
    confere();
    EXPECT_EQ(situacao(5), "A");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO"), "999");
    EXPECT_EQ(valor(5, "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')"), "05/03/2024 10:15:30");
    EXPECT_EQ(situacao(6), "D");
}

TEST_F(EstadosCTe, DenialAndCancellationWriteWithReplicationAndSwitchItOffAgain) {
    comChave({5, 6, 7, 8}, "P");
    gravaReplicacao();
    consulta(5, "DENEGADA");
    // The cancelled state: the consult's date and the cancellation event.
    consulta(6, "CANCELADA", {{"dtCancelamento", "07/03/2024 09:10:11"}});
    const std::string evento = "<procEventoCTe><evento/></procEventoCTe>";
    xmlCancelamento[chave(6)] = "XXXXXXXXX" + evento + "lixo";
    // A date the database refuses fails the update inside the replication frame.
    consulta(7, "CANCELADA", {{"dtCancelamento", "99/99/2024 99:99:99"}});
    // 8: the server answers the resolve's consult and fails the cancelled state's own.
    consulta(8, "CANCELADA", {{"dtCancelamento", "07/03/2024 09:10:11"}});
    int consultasDe8 = 0;
    manager.handle("GET", "/ManagerAPIWeb/cte/consulta", [&](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        const std::string filtro = r.consulta("Filtro");
        const std::string k = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
        if (k == chave(8) && ++consultasDe8 > 1) {
            rep.status = 500;
            rep.body = "erro interno";
        } else if (r.consulta("Campos") == "xmlctecancelamento") {
            rep.body = xmlCancelamento[k];
        } else {
            rep.body = porChave[k];
        }
        return rep;
    });
    gerencia({5, 6, 7, 8}, [&](edoc::manager::TF_eDoc& m) {
        ui::user::press(m, "btnResolve");
        EXPECT_EQ(comecaCom(m, "Problemas ao setar a CTe Cancelado\r", ui::clRed), true) << logTexto();
    });
    confere();
    EXPECT_EQ(situacao(5), "G");
    EXPECT_EQ(chamadasCancelar(5, "G"), 1);
    EXPECT_EQ(situacao(6), "C");
    EXPECT_EQ(valor(6, "XML_CANCELAMENTO"), evento);
    EXPECT_EQ(valor(6, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "07/03/2024 09:10:11");
    // Kind R: the resolve's cancelled state runs the package.
    EXPECT_EQ(chamadasCancelar(6, "C"), 1);
    // 7's failing update still switched replication off before the error left; 8 never reached it.
    EXPECT_EQ(replicacao, (std::vector<std::string>{"ENABLE", "DISABLE", "ENABLE", "DISABLE", "ENABLE", "DISABLE"}));
    EXPECT_FALSE(c.s().replicationEnabled());
    EXPECT_EQ(situacao(7), "P");
    EXPECT_EQ(chamadasCancelar(7, "C"), 0);
    // An unreachable server: its error under the same first line, the CT-e unchanged.
    EXPECT_EQ(consultasDe8, 2);
    EXPECT_EQ(situacao(8), "P");
    EXPECT_EQ(chamadasCancelar(8, "C"), 0);
}

TEST_F(EstadosCTe, ACancelRunStoresTheCancelledStateWithoutASecondPackageCall) {
    AreaEdoc area;
    edoc::cte::instalaEnvioAverbacao(nullptr);
    comChave({5}, "A");
    gravaReplicacao();
    manager.reply("POST", "/ManagerAPIWeb/cte/cancela", "555|135|Evento registrado e vinculado a CT-e");
    consulta(5, "CANCELADA", {{"dtCancelamento", "07/03/2024 08:00:00"}});
    xmlCancelamento[chave(5)] = "XXXXXXXXX<procEventoCTe/></procEventoCTe>";
    gerencia({5}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, {5});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) CTe(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrYes);
        preencheCancelamento(c.agente, "Frete lançado em duplicidade");
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(situacao(5), "C");
    EXPECT_EQ(valor(5, "XML_CANCELAMENTO"), "<procEventoCTe/></procEventoCTe>");
    EXPECT_EQ(valor(5, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "07/03/2024 08:00:00");
    EXPECT_EQ(replicacao, (std::vector<std::string>{"ENABLE", "DISABLE"}));
    // Kind N: the database cancellation of the run is the only package call.
    EXPECT_EQ(chamadasCancelar(5, "C"), 1);
}

TEST_F(EstadosCTe, AFailedCancellationXmlFetchIsReportedAndTheCTeIsCancelledWithoutIt) {
    comChave({5, 6, 7}, "P");
    for (int id : {5, 6, 7}) consulta(id, "CANCELADA", {{"dtCancelamento", "07/03/2024 09:10:11"}});
    xmlCancelamento[chave(5)] = FakeDocServer::excecao("EspdManCTeException", "Sem evento");
    xmlCancelamento[chave(6)] = "XXXXXXXXX<outroEvento/>";
    xmlCancelamento[chave(7)] = "XXXXXXXXX<procEventoCTe/></procEventoCTe>";
    gerencia({5, 6, 7}, [&](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnResolve"); });
    confere();
    EXPECT_TRUE(logTem("Erro ao consultar o XML de cancelamento do CTe " + chave(5) +
                           ": EspdManCTeException Sem evento",
                       ui::clRed))
        << logTexto();
    EXPECT_TRUE(logTem("O XML de cancelamento do CTe " + chave(6) + " não veio na resposta do Manager eDoc.", ui::clRed))
        << logTexto();
    // Cancelled all the same, without an XML where none came.
    for (int id : {5, 6, 7}) EXPECT_EQ(situacao(id), "C") << id;
    EXPECT_EQ(valor(5, "XML_CANCELAMENTO"), "");
    EXPECT_EQ(valor(6, "XML_CANCELAMENTO"), "");
    EXPECT_EQ(valor(7, "XML_CANCELAMENTO"), "<procEventoCTe/></procEventoCTe>");
}

}  // namespace
