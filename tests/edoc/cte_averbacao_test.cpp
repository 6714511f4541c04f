// The cargo insurance registration of CT-e: the operation each CT-e gets, how each reply kind is
// stored (insurance rows, trip orders' insurance, the MDF-e carrying the CT-e), the log lines, the retry
// of pending cancellations and the button.
#include <cstdlib>

#include "edoc/insurance/U_AverbacaoSeguro.h"
#include "edoc/insurance/U_AverbacaoSeguroATM.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Abort.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/EnvelopeAverbacao.h"
#include "tests/edoc/cte_Cenario.h"
#include "tests/support/LoopbackServer.h"

using namespace edoctest;

namespace {

// The module as the host composes it (its own insurer's client) against the insurer's web service on
// the loopback: each CT-e's text names it, so the service answers each by its reply in `respostas`.
struct AverbacaoCTe : CenarioCTe {
    struct Chamada {
        int operacao;
        int id;
    };
    std::unique_ptr<AreaEdoc> area;
    zvtest::LoopbackServer seguradora;
    std::vector<Chamada> chamadas;
    std::map<int, std::string> respostas;  // by CT-e: the insurer's reply text
    std::function<void()> naChamada;        // what happens at the station while the insurer answers

    void SetUp() override {
        area = std::make_unique<AreaEdoc>();
        prepara();
        setenv(sys::Settings::environmentName(edoc::insurance::kHostAverbacao).c_str(), seguradora.url().c_str(), 1);
        soap::BindOptions o;
        o.http.connectTimeoutMs = 2000;
        o.http.timeoutMs = 5000;
        edoc::insurance::defineOpcoesAverbacao(o);
        seguradora.handle("POST", "/index.soap", [this](const zvtest::Request& q) {
            zvtest::Reply r;
            for (const auto& [id, resposta] : respostas)
                for (int operacao : {0, 1})
                    if (q.body.find(assinatura(operacao, id) + "<") != std::string::npos ||
                        q.body.find(assinatura(operacao, id) + "&lt;") != std::string::npos) {
                        chamadas.push_back({operacao, id});
                        if (naChamada) naChamada();
                        r.body = envelope(resposta);
                        r.contentType = "text/xml; charset=utf-8";
                        return r;
                    }
            r.status = 500;
            return r;
        });
        c.s().execute("INSERT INTO KORVA_FIS.SEGURADORA (ID_SEGURADORA, NOME, BO_ENVIAR_AVERBACAO_PENDENTE,"
                      " NUMERO_DIA_ENVIO, UTILIZA_WEB_SERVICE, USUARIO_WEB_SERVICE, SENHA_WEB_SERVICE, CODIGO_ATM)"
                      " VALUES (3, 'SEGURADORA TRES', 1, 5, 1, 'u', 'p', 'C01'), (4, 'SEGURADORA QUATRO', 0, 5, 1, 'u', 'p', 'C02')");
    }
    void TearDown() override {
        CenarioCTe::TearDown();
        area.reset();
        unsetenv(sys::Settings::environmentName(edoc::insurance::kHostAverbacao).c_str());
    }
    // What CT-e `id`'s text carries for a registration (0) or for its cancellation (1).
    static std::string assinatura(int operacao, int id) {
        return (operacao == 0 ? "envio-" : "cancelamento-") + std::to_string(id);
    }
    static std::string envelope(const std::string& retorno) { return edoctest::envelopeAverbacao(retorno); }
    // CT-e `cte` insured with the insurer by the issuer (the only responsibility the insurer registers).
    void seguro(int id, int cte, int seguradora, const std::string& situacao = "", const std::string& xml = "") {
        c.s().execute("INSERT INTO KORVA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL, ID_SEGURADORA,"
                      " SITUACAO_AVERBACAO, XML_RETORNO_AVERBACAO) VALUES (:I, :C, 4, :S, :SIT, :X)",
                      {{"I", id},
                       {"C", cte},
                       {"S", seguradora},
                       {"SIT", situacao.empty() ? db::Value() : db::Value(situacao)},
                       {"X", xml.empty() ? db::Value() : db::Value(xml)}});
        c.s().execute("UPDATE KORVA_FIS.CTE SET TIPO_CTE = 0, ARQUIVO_CTE = :A, XML_CANCELAMENTO = :K WHERE ID_CTE = :C",
                      {{"A", "<CTe>" + assinatura(0, cte) + "</CTe>"}, {"K", "<evento>" + assinatura(1, cte) + "</evento>"},
                       {"C", cte}});
    }
    std::string seguroDe(int cte, const std::string& coluna) {
        const db::Value v = c.s().scalar("SELECT " + coluna + " FROM KORVA_FIS.CTE_SEGURO WHERE ID_CTE = :C", {{"C", cte}});
        return v.isNull() ? "" : v.asString();
    }
    static std::string averbado(const std::string& numero, const std::string& protocolo,
                                const std::string& data = "05/03/2024", const std::string& hora = "14:30:00") {
        return "<Resposta><Averbado><NumDoc>" + numero + "</NumDoc><Protocolo><Data>" + data + "</Data><Hora>" + hora +
               "</Hora><ProtocoloNumero>" + protocolo + "</ProtocoloNumero></Protocolo></Averbado></Resposta>";
    }
    // A refusal; code "001" (registered before) names the earlier protocol.
    static std::string erro(const std::string& numero, const std::string& codigo, const std::string& texto,
                            const std::string& protocolo = "") {
        const std::string anterior = protocolo.empty() ? "" : "<Protocolo><Data>04/03/2024</Data><Hora>10:00:00</Hora>"
                                                              "<ProtocoloNumero>" + protocolo + "</ProtocoloNumero></Protocolo>";
        return "<Resposta><Erro><NumDoc>" + numero + "</NumDoc><ErroDetalhe><Codigo>" + codigo +
               "</Codigo><DescCompleta>" + texto + "</DescCompleta>" + anterior + "</ErroDetalhe></Erro></Resposta>";
    }
    // The clerk ticks the CT-e `ids` on the manager opened on them and presses the insurance button.
    void averba(const std::vector<int>& ids) {
        gerencia(ids, [&](edoc::manager::TF_eDoc& m) {
            marca(m, ids);
            ui::user::press(m, "btnAverbarSeguro");
        });
        confere();
    }
    long long registrosMDFe(const std::string& numero) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO WHERE NUMERO_AVERBACAO = :N", {{"N", numero}})
            .asInt();
    }
};

TEST_F(AverbacaoCTe, AnAcceptedRegistrationIsStoredAndCopiedToTheTripOrderAndTheMDFeOnce) {
    ctes({15}, "A");
    seguro(1, 15, 3);
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (50, 77)");
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 50 WHERE ID_CTE = 15");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO,"
                  " ID_SEGURADORA) VALUES (1, 50, 3), (2, 50, 4)");
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_CTE) VALUES (1, 80, 15)");
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE) VALUES (90, 80), (91, 80)");
    respostas[15] = averbado("15", "P1");

    averba({15});
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].operacao, 0);
    EXPECT_EQ(seguroDe(15, "SITUACAO_AVERBACAO"), "A");
    EXPECT_EQ(seguroDe(15, "ORIGEM_AVERBACAO"), "A");
    EXPECT_EQ(seguroDe(15, "XML_RETORNO_AVERBACAO"), averbado("15", "P1"));
    EXPECT_EQ(seguroDe(15, "NUMERO_AVERBACAO"), "P1");
    EXPECT_EQ(seguroDe(15, "USUARIO_AVERBACAO"), c.s().scalar("SELECT USER FROM DUAL").asString());
    EXPECT_EQ(seguroDe(15, "TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS')"), "05/03/2024 14:30:00");
    const db::ResultSet pedidos = c.s().query(
        "SELECT NUMERO_AVERBACAO FROM KORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO ORDER BY ID_CTE_VIAGEM_PEDIDO_SEGURO");
    EXPECT_EQ(pedidos.at(0, "NUMERO_AVERBACAO").asString(), "P1");
    EXPECT_TRUE(pedidos.at(1, "NUMERO_AVERBACAO").isNull());  // another insurer's row
    EXPECT_EQ(registrosMDFe("P1"), 1);
    EXPECT_EQ(c.s().scalar("SELECT ID_MDFE_SEGURO FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO").asInt(), 90);
    EXPECT_TRUE(logTem("Averbação Seguro. CTe 15 Averbado com Sucesso! Protocolo Averbação: P1", ui::clGreen));

    // A second run finds the number on the MDF-e already.
    averba({15});
    EXPECT_EQ(registrosMDFe("P1"), 1);

    // A blank date is the server's date and time.
    respostas[15] = averbado("15", "P2", "", "");
    averba({15});
    EXPECT_EQ(seguroDe(15, "TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY')"),
              c.s().scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString());
}

TEST_F(AverbacaoCTe, RefusalsSetPendingExceptCode001AndNothingIsStoredWithoutTheService) {
    ctes({15, 16, 17}, "A");
    seguro(1, 15, 3, "A");
    seguro(2, 16, 3, "A");
    seguro(3, 17, 3, "A");
    respostas[15] = erro("15", "002", "Apólice vencida");
    respostas[16] = erro("16", "001", "Documento já averbado", "P0");
    // CT-e 17's insurance is not the issuer's: no insurer to register it with.
    c.s().execute("UPDATE KORVA_FIS.CTE_SEGURO SET RESPONSAVEL = 3 WHERE ID_CTE = 17");
    averba({15, 16, 17});
    EXPECT_EQ(seguroDe(15, "SITUACAO_AVERBACAO"), "P");
    EXPECT_EQ(seguroDe(15, "NUMERO_AVERBACAO"), "");
    EXPECT_TRUE(logTem("Averbação Seguro. CTe 15. Erro: 002 | Apólice vencida", ui::clRed));
    // Registered before: the insurer's client reads it as registered under the earlier protocol (the
    // step's own branch for a refusal "001" is reached by no reply the client passes on).
    EXPECT_EQ(seguroDe(16, "SITUACAO_AVERBACAO"), "A");
    EXPECT_EQ(seguroDe(16, "NUMERO_AVERBACAO"), "P0");
    EXPECT_TRUE(logTem("Averbação Seguro. CTe 16 Averbado com Sucesso! Protocolo Averbação: P0", ui::clGreen)) << logTexto();
    EXPECT_EQ(seguroDe(17, "SITUACAO_AVERBACAO"), "A");
    for (const auto& l : linhas()) EXPECT_EQ(l.text.find("CTe 17"), std::string::npos);
}

TEST_F(AverbacaoCTe, ACancelledCTeCancelsItsRegistrationAndTheMDFeRowGoes) {
    ctes({15}, "C");
    seguro(1, 15, 3, "A");
    c.s().execute("UPDATE KORVA_FIS.CTE_SEGURO SET NUMERO_AVERBACAO = 'P1'");
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_CTE) VALUES (1, 80, 15)");
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE) VALUES (90, 80)");
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO,"
                  " NUMERO_AVERBACAO) VALUES (1, 90, 'P1')");
    respostas[15] = averbado("15", "P1");
    averba({15});
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].operacao, 1);
    EXPECT_EQ(seguroDe(15, "SITUACAO_AVERBACAO"), "C");
    EXPECT_EQ(seguroDe(15, "XML_RETORNO_CANCELAMENTO"), averbado("15", "P1"));
    EXPECT_EQ(seguroDe(15, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "05/03/2024 14:30:00");
    EXPECT_EQ(seguroDe(15, "USUARIO_CANCELAMENTO"), c.s().scalar("SELECT USER FROM DUAL").asString());
    EXPECT_EQ(registrosMDFe("P1"), 0);
    EXPECT_TRUE(logTem("Averbação Seguro. CTe 15 Cancelamento Averbação com Sucesso! Protocolo Averbação: P1",
                       ui::clGreen));
}

TEST_F(AverbacaoCTe, PendingCancellationsAreRetriedWithinTheInsurersDaysAndTheSelectionStays) {
    ctes({15, 20, 21, 22}, "C");
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 15");
    c.s().execute("UPDATE KORVA_FIS.CTE SET DATA_EMISSAO = SYSDATE - 3 WHERE ID_CTE IN (15, 20, 22)");
    c.s().execute("UPDATE KORVA_FIS.CTE SET DATA_EMISSAO = SYSDATE - 10 WHERE ID_CTE = 21");
    seguro(1, 15, 3);
    seguro(2, 20, 3, "P", "<averbado/>");  // retried
    seguro(3, 21, 3, "P", "<averbado/>");  // issued too long ago
    seguro(4, 22, 4, "P", "<averbado/>");  // an insurer without pending sends
    respostas[15] = averbado("15", "P1");
    respostas[20] = averbado("20", "P20");
    averba({15});
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[1].id, 20);
    EXPECT_EQ(chamadas[1].operacao, 1);
    EXPECT_EQ(seguroDe(20, "SITUACAO_AVERBACAO"), "C");
    EXPECT_EQ(seguroDe(21, "SITUACAO_AVERBACAO"), "P");
    EXPECT_EQ(seguroDe(22, "SITUACAO_AVERBACAO"), "P");
    // The user's selection is neither emptied nor replaced, and its rows are marked again.
    const db::ResultSet chave1 = c.s().query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1");
    ASSERT_EQ(chave1.rows.size(), 1u);
    EXPECT_EQ(chave1.at(0, "NUMERO").asInt(), 15);
    ASSERT_TRUE(f->Q_CTeSelecionado.Active());
    EXPECT_EQ(f->Q_CTeSelecionado.RecordCount(), 1);
    EXPECT_EQ(f->Q_CTeSelecionado.FieldByName("ID_CTE").AsInteger(), 15);
    ASSERT_TRUE(f->Q_Cte.Locate("ID_CTE", data::Variant(15.0)));
    EXPECT_EQ(f->Q_Cte.FieldByName("SEL").AsInteger(), 1);
}

TEST_F(AverbacaoCTe, TheButtonWarnsWithoutControlAndSwallowsTheStepsErrors) {
    ctes({15}, "A");
    seguro(1, 15, 3);
    respostas[15] = averbado("15", "P1");
    // The server does not answer the check as the form shows: the process is without control.
    statusModo = 500;
    gerencia({15}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, {15});
        espera(ui::mtWarning,
               "Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle.");
        ui::user::press(m, "btnAverbarSeguro");
    });
    confere();
    EXPECT_TRUE(chamadas.empty());

    // Opened again with the server answering.
    statusModo = 200;
    f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    gerencia({15}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, {15});
        // The status asked a moment ago is not asked again (its reply clears the log).
        ui::user::press(m, "btnAtualizaStatus");
        // The storing fails (the insurance table is gone while the insurer answers): logged in red, the
        // button raises nothing.
        naChamada = [this] { c.s().execute("DROP TABLE KORVA_FIS.CTE_SEGURO"); };
        ui::user::press(m, "btnAverbarSeguro");
    });
    confere();
    EXPECT_TRUE(logTem("Iniciando processo de Averbação Seguro CTe...", ui::clBlack)) << logTexto();
    EXPECT_TRUE(logVermelho()) << logTexto();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_TRUE(f->btnAverbarSeguroManual->OnClick);
}

// A module composed without the insurer's client (the host always installs it): the step's own guard.
TEST_F(AverbacaoCTe, WithoutAnInsurerClientNothingIsRegistered) {
    edoc::cte::instalaEnvioAverbacao(nullptr);
    ctes({15}, "A");
    seguro(1, 15, 3);
    averba({15});
    EXPECT_EQ(seguroDe(15, "SITUACAO_AVERBACAO"), "");
    EXPECT_FALSE(logVermelho());
}

}  // namespace
