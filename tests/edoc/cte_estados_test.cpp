// The CT-e state writers and the check of a cancellation reply: what each stores, the caller's
// transaction of the cancellation check, and the replication switch around denials and cancellations.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/ui/Abort.h"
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
};

TEST_F(EstadosCTe, ACancellationReplyIsStoredInTheCallersTransactionOrRefused) {
    ctes({5}, "A");
    f->justificativaCancelamentoCTe = "Erro de digitação no valor do frete";
    c.s().startTransaction();
    EXPECT_EQ(f->validaRetornoCancelamentoCTe("123|135|Cancelamento de CT-e homologado", 5), "135");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO_CANCELAMENTO"), "123");
    EXPECT_EQ(valor(5, "JUSTIFICATIVA_CANCELAMENTO"), "Erro de digitação no valor do frete");
    EXPECT_EQ(valor(5, "USUARIO_CANCELAMENTO"), c.s().scalar("SELECT TRIM(USER) FROM DUAL").asString());
    EXPECT_EQ(situacao(5), "C");
    EXPECT_TRUE(logTem("Cancelamento de CT-e homologado", ui::clGreen));
    EXPECT_EQ(f->retornoCancelamentoCTe, "Cancelamento de CT-e homologado");
    // Nothing of it is committed by the check itself.
    c.s().rollback();
    EXPECT_EQ(situacao(5), "A");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");

    f->RichProgresso->Clear();
    try {
        f->validaRetornoCancelamentoCTe("123|100|Autorizado o uso do CT-e", 5);
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Autorizado o uso do CT-e");
    }
    EXPECT_EQ(situacao(5), "A");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");
    EXPECT_TRUE(f->RichProgresso->Lines().empty());

    // The reply's message may hold the delimiter itself; code 101 is accepted too.
    c.s().startTransaction();
    EXPECT_EQ(f->validaRetornoCancelamentoCTe("124|101|Cancelado|fora do prazo", 5), "101");
    c.s().commit();
    EXPECT_EQ(f->retornoCancelamentoCTe, "Cancelado|fora do prazo");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO_CANCELAMENTO"), "124");
}

TEST_F(EstadosCTe, ThePlainSettersWriteTheirStateOnly) {
    ctes({5});
    c.s().execute("UPDATE KORVA_FIS.CTE SET FORMA_EMISSAO = 5 WHERE ID_CTE = 5");
    f->setarSituacaoCTeProcessamento(5);
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(valor(5, "USUARIO_TRANSMISSAO"), c.s().scalar("SELECT TRIM(USER) FROM DUAL").asString());

    edoc::TRetornoManager r;
    r.id_documento = 5;
    r.situacao = "P";
    r.protocolo = "999";
    r.dataAutorizacao = "05/03/2024 10:15:30";
    f->setarSituacaoCTeAutorizada(r);
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO"), "");
    r.situacao = "A";
    f->setarSituacaoCTeAutorizada(r);
    EXPECT_EQ(situacao(5), "A");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO"), "999");

    // Back to typing is back to Normal mode too.
    f->setarSituacaoCTeDigitacao(5);
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "1");

    r.dataAutorizacao = "31/02/2024 25:00:00";
    try {
        f->setarSituacaoCTeAutorizada(r);
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Problemas ao setar a CTe para Autorizada\r", 0), 0u) << e.what();
    }
    EXPECT_EQ(situacao(5), "D");
}

TEST_F(EstadosCTe, DenialAndCancellationWriteWithReplicationAndSwitchItOffAgain) {
    ctes({5, 6}, "P");
    gravaReplicacao();
    f->setarSituacaoCTeDenegado(5);
    EXPECT_EQ(situacao(5), "G");
    EXPECT_EQ(chamadasCancelar(5, "G"), 1);
    EXPECT_EQ(replicacao, (std::vector<std::string>{"ENABLE", "DISABLE"}));

    // The cancelled state: the consult's date and the cancellation event; kind R runs the package.
    porChave[chave(6)] = linhaChave({{"chave", chave(6)}, {"situacao", "CANCELADA"},
                                     {"dtCancelamento", "07/03/2024 09:10:11"}, {"numero", "6"}});
    const std::string evento = "<procEventoCTe><evento/></procEventoCTe>";
    xmlCancelamento[chave(6)] = "XXXXXXXXX" + evento + "lixo";
    replicacao.clear();
    f->setarSituacaoCTeCancelado(6, chave(6), "R");
    EXPECT_EQ(situacao(6), "C");
    EXPECT_EQ(valor(6, "XML_CANCELAMENTO"), evento);
    EXPECT_EQ(valor(6, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "07/03/2024 09:10:11");
    EXPECT_EQ(chamadasCancelar(6, "C"), 1);
    EXPECT_EQ(replicacao, (std::vector<std::string>{"ENABLE", "DISABLE"}));

    // A failing update inside the frame still switches replication off before the error leaves.
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 6");
    porChave[chave(6)] = linhaChave({{"chave", chave(6)}, {"situacao", "CANCELADA"},
                                     {"dtCancelamento", "99/99/2024 99:99:99"}, {"numero", "6"}});
    replicacao.clear();
    try {
        f->setarSituacaoCTeCancelado(6, chave(6), "N");
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Problemas ao setar a CTe Cancelado\r", 0), 0u) << e.what();
    }
    EXPECT_EQ(replicacao, (std::vector<std::string>{"ENABLE", "DISABLE"}));
    EXPECT_FALSE(c.s().replicationEnabled());
    EXPECT_EQ(situacao(6), "A");
    EXPECT_EQ(chamadasCancelar(6, "C"), 1);

    // An unreachable server: its error under the same first line, the CT-e unchanged.
    manager.reply("GET", "/ManagerAPIWeb/cte/consulta", "erro interno", 500);
    try {
        f->setarSituacaoCTeCancelado(6, chave(6), "R");
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Problemas ao setar a CTe Cancelado\r", 0), 0u) << e.what();
    }
    EXPECT_EQ(situacao(6), "A");
}

TEST_F(EstadosCTe, AFailedCancellationXmlFetchIsReportedAndKeepsTheXml) {
    ctes({5}, "C");
    std::string xml = "anterior";
    xmlCancelamento[chave(5)] = FakeDocServer::excecao("EspdManCTeException", "Sem evento");
    f->consultarXMLCancelamentoCTe(chave(5), xml);
    EXPECT_EQ(xml, "anterior");
    EXPECT_TRUE(logVermelho());
    xmlCancelamento[chave(5)] = "XXXXXXXXX<procEventoCTe/></procEventoCTe>";
    f->consultarXMLCancelamentoCTe(chave(5), xml);
    EXPECT_EQ(xml, "<procEventoCTe/></procEventoCTe>");
}

}  // namespace
