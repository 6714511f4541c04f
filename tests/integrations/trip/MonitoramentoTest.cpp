// Sending and cancelling a load's trip against the loopback responder, and what the load records.
#include <gtest/gtest.h>

#include <string>

#include "integrations/trip/U_IntegracaoMonitoramento.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/ExtControls.h"
#include "tests/integrations/trip/BancoViagem.h"
#include "tests/integrations/trip/RespondedorSoap.h"

namespace integrations::trip::teste {
namespace {

// The monitoring columns of load 10 as read back; the db::Value members keep null apart from zero,
// which the refusal test needs.
struct Romaneio {
    std::string status, usuario, xmlEnvio, xmlRetorno, usuarioCancelamento;
    db::Value data, protocolo, dataCancelamento;
};

// Each test gets its own database and responder, with the company's parameters already pointing at
// that responder.
class Monitoramento : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed clock lets the stored send and cancel dates be compared with the session's
        // now().
        banco.s().setLocalClock([] { return 46000.5; });
        parametros("R", peer.url(), "usuario", "s3gr3d0");
    }
    void parametros(const std::string& layout, const std::string& url, const std::string& usuario,
                    const std::string& senha) {
        // Also switches monitoring on and sets the cancellation reason, which the cancellation
        // test looks for in the posted request.
        banco->execute(
            "UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = :L,"
            " WEB_SERVICE_URL = :U, WEB_SERVICE_USUARIO = :S, WEB_SERVICE_SENHA = :P, CODIGO_CANCELAMENTO = 'Desistência'"
            " WHERE CODIGO_EMPRESA = 1",
            {{"L", layout}, {"U", url}, {"S", usuario}, {"P", senha}});
    }
    // The results land in the fixture's members, so a value left by an earlier call stays visible
    // until the module overwrites it.
    void envia() { EnviaViagemMonitoramento(1, 10, true, envio, retorno, protocolo, mensagem); }
    void cancela(int id = 57) { CancelaViagemMonitoramento(id, "10", "", 1, true, retorno, protocolo, mensagem); }
    Romaneio romaneio() {
        auto rs = banco->query(
            "SELECT STATUS_MONITORAMENTO, USUARIO_ENVIO_MONITORAMENTO, XML_ENVIO_MONITORAMENTO, XML_RETORNO_MONITORAMENTO,"
            " USUARIO_CANCELAMENTO_MONI, DATA_ENVIO_MONITORAMENTO, PROTOCOLO_ENVIO_MONI, DATA_CANCELAMENTO_MONI"
            " FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10");
        // at(0) throws if the load's row is gone, so a test fails there instead of reading past
        // the end.
        const auto& r = rs.rows.at(0);
        return {r[0].asString(), r[1].asString(), r[2].asString(), r[3].asString(), r[4].asString(), r[5], r[6], r[7]};
    }

    BancoViagem banco;
    RespondedorSoap peer;
    std::string envio, retorno, mensagem;
    // Starts at a value that no test expects, so that -1, 0 or 57 afterwards proves the module
    // wrote it.
    int protocolo = 99;
};

TEST_F(Monitoramento, TheParameterCheckStopsBeforeAnythingIsSent) {
    struct Caso {
        const char *layout, *url, *usuario, *senha, *mensagem;
    };
    const std::string url = peer.url();
    // The first two layouts, a lower-case r and X, end with an empty message: only an exact R goes
    // on to the parameter checks. The fourth case lacks both user and password and reports the
    // user, which fixes the order of the checks.
    for (const Caso& c : {Caso{"r", "u", "u", "p", ""}, Caso{"X", "u", "u", "p", ""},
                          Caso{"R", "", "u", "p", "URL do webservice não está parametrizado!"},
                          Caso{"R", "u", "", "", "O Usuário do webservice não está parametrizado!"},
                          Caso{"R", "u", "u", "", "A Senha do webservice não está parametrizado!"}}) {
        parametros(c.layout, c.url, c.usuario, c.senha);
        // The marker shows that an ignored layout clears the message instead of leaving the old
        // one.
        mensagem = "antes";
        envia();
        EXPECT_EQ(mensagem, c.mensagem) << c.layout << c.url << c.usuario << c.senha;
        EXPECT_EQ(protocolo, -1);
        cancela();
        EXPECT_EQ(mensagem, c.mensagem);
        EXPECT_EQ(protocolo, -1);
    }
    // Counted on the responder and on the load: neither sending nor cancelling got past the checks
    // in any of the cases.
    EXPECT_EQ(peer.peer().requestCount(), 0u);
    EXPECT_EQ(romaneio().status, "");
}

TEST_F(Monitoramento, AnAcceptedTripIsRecordedWithItsCopiesAndTheSecretStaysInTheRequest) {
    peer.resultado("ImportarViagem", "<Id>57</Id><Mensagem>ok</Mensagem>");
    // With a comma as the application's separator, the XML below must still write 0.0 with a
    // point, and the setting must be a comma again afterwards.
    data::AppFormatSettings().DecimalSeparator = ',';
    envia();
    EXPECT_EQ(mensagem, "57 - ok");
    EXPECT_EQ(protocolo, 57);
    ASSERT_EQ(peer.peer().requestCount(), 1u);
    EXPECT_NE(peer.peer().requests()[0].body.find("<Senha>s3gr3d0</Senha>"), std::string::npos);

    // The returned copies have an envelope of their own, with a plain Body element and namespace
    // texts without a scheme, so they are not the bytes that crossed the wire.
    const std::string inicio = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope"
                               " xmlns:soap=\"schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"w3.org/2001/XMLSchema\""
                               " xmlns:xsi=\"w3.org/2001/XMLSchema-instance\"><Body>";
    // rfind from position 0 compares only the start of the text. The load has no orders and no
    // start time, so the estimate is date zero, 1899-12-30.
    EXPECT_EQ(envio.rfind(inicio + "<ImportarViagem xmlns=\"" + peer.url() + "\"><Login>usuario</Login><Viagem>"
                                   "<Identificador>10</Identificador><EstimativaInicio>1899-12-30 00:00:00</EstimativaInicio>",
                          0),
              0u)
        << envio;
    EXPECT_NE(envio.find("<Valor>0.0</Valor><Cubagem>0</Cubagem><ViagemPrioritaria>0</ViagemPrioritaria><Entregas/>"),
              std::string::npos)
        << envio;
    // The copy writes booleans with a capital letter, while the request on the wire carries them
    // in lower case.
    EXPECT_NE(envio.find("<PossuiOrdemEspecial>False</PossuiOrdemEspecial>"), std::string::npos);
    // The password is in the posted body checked above, but must not be in the copy that the load
    // stores.
    EXPECT_EQ(envio.find("s3gr3d0"), std::string::npos);
    // The reply copy is written from the decoded object: it shows an empty Identificador that the
    // responder never sent.
    EXPECT_EQ(retorno, inicio + "<ImportarViagemResponse xmlns=\"" + peer.url() +
                           "\"><ImportarViagemResponse><Id>57</Id><Mensagem>ok</Mensagem><Identificador/>"
                           "</ImportarViagemResponse></ImportarViagemResponse></Body></soap:Envelope>");

    const Romaneio r = romaneio();
    EXPECT_EQ(r.status, "A");
    EXPECT_EQ(r.protocolo.asInt(), 57);
    EXPECT_EQ(r.usuario, "JOAO");
    EXPECT_DOUBLE_EQ(r.data.asDateTime(), banco->now());
    EXPECT_EQ(r.xmlEnvio, envio);
    EXPECT_EQ(r.xmlRetorno, retorno);
    EXPECT_EQ(data::AppFormatSettings().DecimalSeparator, ',');
}

TEST_F(Monitoramento, ARefusedTripLeavesTheLoadPendingWithoutDateUserOrProtocol) {
    // Stale values are planted first, so the nulls below prove that a refusal clears them and does
    // not merely leave them unset.
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET DATA_ENVIO_MONITORAMENTO = 1, USUARIO_ENVIO_MONITORAMENTO = 'X',"
                   " PROTOCOLO_ENVIO_MONI = 3");
    // An Id of 0 is the service's refusal; its text still reaches the caller as "0 - " plus the
    // message.
    peer.resultado("ImportarViagem", "<Id>0</Id><Mensagem>Placa inválida</Mensagem>");
    envia();
    EXPECT_EQ(mensagem, "0 - Placa inválida");
    EXPECT_EQ(protocolo, 0);
    const Romaneio r = romaneio();
    EXPECT_EQ(r.status, "P");
    EXPECT_TRUE(r.data.isNull());
    EXPECT_TRUE(r.protocolo.isNull());
    EXPECT_EQ(r.usuario, "");
    EXPECT_EQ(r.xmlRetorno, retorno);
}

TEST_F(Monitoramento, ATransportOrServiceFailureIsReportedAndTheLoadIsUnchanged) {
    // The fault is an answer from the service itself; the second half of the test covers a peer
    // that does not answer at all.
    peer.falha("ImportarViagem", "Servidor indisponível");
    envia();
    EXPECT_EQ(mensagem.rfind("Falha no envio do XML. Erro: ", 0), 0u) << mensagem;
    EXPECT_NE(mensagem.find("Servidor indisponível"), std::string::npos) << mensagem;

    std::string urlFechada;
    {
        // The server lives only inside this block, so the address it gave is closed by the time
        // the trip is sent.
        zvtest::LoopbackServer fechado;
        urlFechada = fechado.url() + "/ws";
    }
    parametros("R", urlFechada, "usuario", "s3gr3d0");
    envia();
    EXPECT_EQ(mensagem.rfind("Falha no envio do XML. Erro: ", 0), 0u) << mensagem;
    // Some cause must follow the fixed prefix, and the next check keeps the password out of it.
    EXPECT_GT(mensagem.size(), std::string("Falha no envio do XML. Erro: ").size());
    EXPECT_EQ(mensagem.find("s3gr3d0"), std::string::npos);
    EXPECT_EQ(protocolo, -1);
    // Neither failure may leave a trace: no status and no stored XML, unlike a refusal, which sets
    // P.
    const Romaneio r = romaneio();
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(r.xmlEnvio, "");
}

TEST_F(Monitoramento, AnAcceptedCancellationMarksTheLoadAndARefusedOneLeavesIt) {
    // The load starts as an accepted trip with the protocol that cancela passes by default.
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A', PROTOCOLO_ENVIO_MONI = 57");
    peer.resultado("CancelarViagem", "<Id>0</Id><Mensagem>não encontrada</Mensagem>");
    cancela();
    EXPECT_EQ(mensagem, "0 - não encontrada");
    // A refused cancellation keeps the accepted status and sets no cancellation date.
    EXPECT_EQ(romaneio().status, "A");
    EXPECT_TRUE(romaneio().dataCancelamento.isNull());

    peer.resultado("CancelarViagem", "<Id>57</Id><Mensagem>cancelada</Mensagem>");
    cancela();
    EXPECT_EQ(mensagem, "57 - cancelada");
    EXPECT_EQ(protocolo, 57);
    const Romaneio r = romaneio();
    EXPECT_EQ(r.status, "C");
    EXPECT_EQ(r.usuarioCancelamento, "JOAO");
    EXPECT_DOUBLE_EQ(r.dataCancelamento.asDateTime(), banco->now());
    EXPECT_NE(retorno.find("<CancelarViagemResponse><Id>57</Id>"), std::string::npos) << retorno;
    // back() is the second cancellation, since the refused one was posted to the same responder
    // before it.
    const auto b = peer.peer().requests().back().body;
    EXPECT_NE(b.find("<Anomalia>Desistência</Anomalia>"), std::string::npos) << b;
}

// The weight of the text follows from the colour alone: the blue line comes out bold and the black
// one does not.
TEST(MonitoramentoLog, ALineIsBoldInItsColourAndNormalInBlack) {
    ui::RichLog log;
    exibirLogMonitoramento(log, "Enviando viagem", ui::clBlue);
    exibirLogMonitoramento(log, "ok", ui::clBlack);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "Enviando viagem");
    EXPECT_EQ(log.Lines()[0].color, ui::clBlue);
    EXPECT_TRUE(log.Lines()[0].bold);
    EXPECT_FALSE(log.Lines()[1].bold);
}

}  // namespace
}  // namespace integrations::trip::teste
