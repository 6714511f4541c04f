// The insurer's registration service: which CT-e are sent, what the call carries (ISO-8859-1
// envelope, action, credentials and XML), how each reply shape is read, and the errors that pass on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "edoc/cte/AverbacaoSeguro.h"
#include "edoc/insurance/U_AverbacaoSeguro.h"
#include "edoc/insurance/U_AverbacaoSeguroATM.h"
#include "platform/net/soap/Fault.h"
#include "platform/sys/Settings.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/EnvelopeAverbacao.h"
#include "tests/support/LoopbackServer.h"

using edoc::TTipoRetorno;
using edoc::TXMLAverbacao;
namespace ins = edoc::insurance;

namespace {

// Runs the insurer's client against a loopback HTTP server, so the tests see the bytes that leave
// and choose the bytes that come back. The fixture points the client's host setting at that
// server, seeds two insurers and one CT-e that qualifies, and offers helpers for further rows and
// canned replies. Tests either go through envia, which makes the whole call, or hand reply text
// straight to LeRetornoAverbacao to check the parsing alone. A reply has to be set before envia is
// called; the recorded requests are inspected afterwards.
const std::string kNs = "urn:ATMWebSvr";

std::string envelope(const std::string& retorno) { return edoctest::envelopeAverbacao(retorno); }

// The values differ from one another, so a field read from the wrong element shows up in the
// comparison. Date, time and number sit one level deeper, under Protocolo.
const std::string kAverbado =
    "<Resposta><Averbado><NumDoc>123</NumDoc><SerieDoc>1</SerieDoc><FilialDoc>2</FilialDoc>"
    "<CNPJEmissor>11222333000144</CNPJEmissor><Protocolo><Data>05/03/2024</Data><Hora>14:30:00</Hora>"
    "<ProtocoloNumero>0651234</ProtocoloNumero></Protocolo></Averbado></Resposta>";

struct Averbacao : ::testing::Test {
    edoctest::CenarioEdoc c;
    zvtest::LoopbackServer seguradora;
    std::unique_ptr<edoctest::AreaEdoc> area;

    void SetUp() override {
        // The environment belongs to the process and outlives the fixture, which is why TearDown
        // removes this variable again.
        setenv(sys::Settings::environmentName(ins::kHostAverbacao).c_str(), seguradora.url().c_str(), 1);
        // Limits of 2 s to connect and 5 s for the timeout make a reply that does not come fail
        // the test instead of hanging it.
        soap::BindOptions o;
        o.http.connectTimeoutMs = 2000;
        o.http.timeoutMs = 5000;
        ins::defineOpcoesAverbacao(o);
        area = std::make_unique<edoctest::AreaEdoc>();
        // Insurer 5 uses the web service and 6 does not. The accent in the user name and the
        // markup in the password exercise character conversion and XML escaping.
        c.s().execute("INSERT INTO KORVA_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE,"
                      " USUARIO_WEB_SERVICE, SENHA_WEB_SERVICE, CODIGO_ATM)"
                      " VALUES (5, 'ATM', 1, 'usuário', 'p&<w>', 'C01'), (6, 'SEM WS', 0, 'x', 'y', 'z')");
        // The two documents carry different words, autorizado and cancelado, so a test can tell
        // from the request body which one travelled.
        cte(10, 0, "<CTe>autorizado ç</CTe>", "<evento>cancelado</evento>");
        // This row qualifies: type 0, RESPONSAVEL 4, an insurer with the web service and an empty
        // SITUACAO_AVERBACAO. CT-e 11 to 14 below each change one of these.
        seguro(1, 10, 4, 5, "");
    }
    void TearDown() override {
        area.reset();
        unsetenv(sys::Settings::environmentName(ins::kHostAverbacao).c_str());
    }
    void cte(int id, int tipo, const std::string& xml, const std::string& cancel = "") {
        c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, TIPO_CTE, ARQUIVO_CTE, XML_CANCELAMENTO)"
                      " VALUES (:I, :T, :X, :C)",
                      {{"I", id}, {"T", tipo}, {"X", xml}, {"C", cancel}});
    }
    void seguro(int id, int cteId, int responsavel, int seguradoraId, const std::string& situacao) {
        c.s().execute("INSERT INTO KORVA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL, ID_SEGURADORA,"
                      " SITUACAO_AVERBACAO) VALUES (:I, :C, :R, :S, :SIT)",
                      {{"I", id}, {"C", cteId}, {"R", responsavel}, {"S", seguradoraId}, {"SIT", situacao}});
    }
    // Serves the text inside the SOAP envelope with status 200, declared as UTF-8; a Latin-1 reply
    // therefore has to be built by hand.
    void responde(const std::string& retorno) {
        seguradora.reply("POST", "/index.soap", {200, envelope(retorno), "text/xml; charset=utf-8"});
    }
    // The insurer's client as the CT-e step calls it.
    TXMLAverbacao envia(int operacao, int id) {
        TXMLAverbacao r;
        edoc::cte::EnviaAverbacaoSeguroCTe(operacao, r, id);
        return r;
    }
};

TEST_F(Averbacao, CTeQueNaoSeQualificaNaoEnviaNada) {
    cte(11, 1, "<CTe/>");
    seguro(2, 11, 4, 5, "");
    cte(12, 0, "<CTe/>");
    seguro(3, 12, 3, 5, "");
    cte(13, 0, "<CTe/>");
    seguro(4, 13, 4, 5, "C");
    cte(14, 0, "<CTe/>");
    seguro(5, 14, 4, 6, "");
    // 11 has type 1, 12 has RESPONSAVEL 3, 13 is in situation C, 99 has no rows, and 14 belongs to
    // insurer 6, which gives its own result code. 13 is tried with both operations, so its
    // situation blocks cancelling as well as registering.
    struct Caso {
        int id;
        int operacao;
        TTipoRetorno esperado;
    } casos[] = {{11, 0, TTipoRetorno::trNaoPossuiSeguradora}, {12, 0, TTipoRetorno::trNaoPossuiSeguradora},
                 {13, 0, TTipoRetorno::trNaoPossuiSeguradora}, {13, 1, TTipoRetorno::trNaoPossuiSeguradora},
                 {99, 0, TTipoRetorno::trNaoPossuiSeguradora}, {14, 0, TTipoRetorno::trNaoUtilizaWebService}};
    for (const Caso& k : casos) {
        const TXMLAverbacao r = envia(k.operacao, k.id);
        EXPECT_EQ(r.tipoRetorno, k.esperado) << k.id;
        EXPECT_TRUE(r.XML.empty());
    }
    // Operation 2 is neither a registration nor a cancellation.
    envia(2, 10);
    // Covers the seven calls above, including operation 2 on CT-e 10, which would otherwise
    // qualify.
    EXPECT_EQ(seguradora.requestCount(), 0u);
}

TEST_F(Averbacao, RegistroEnviaAverbaCTe20EmISO88591ComCredenciaisEXml) {
    responde(kAverbado);
    const TXMLAverbacao r = envia(0, 10);
    // An ASSERT, because the next line indexes the first request and must not run on an empty
    // list.
    ASSERT_EQ(seguradora.requestCount(), 1u);
    const zvtest::Request req = seguradora.requests()[0];
    // In SOAP 1.1 the quotation marks are part of the header value.
    EXPECT_EQ(req.header("SOAPAction"), "\"" + kNs + "#averbaCTe20\"");
    EXPECT_EQ(req.header("Content-Type"), "text/xml; charset=iso-8859-1");
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(req.body.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 0), 0u) << req.body;
    // "ç" and "á" travel as their single ISO-8859-1 bytes; markup in the password is escaped.
    EXPECT_NE(req.body.find("autorizado \xE7"), std::string::npos);
    // The hex escape ends at the r, which is not a hex digit; a letter from a to f there would be
    // swallowed into the byte.
    EXPECT_NE(req.body.find("usu\xE1rio"), std::string::npos);
    EXPECT_NE(req.body.find("p&amp;&lt;w&gt;"), std::string::npos);
    EXPECT_NE(req.body.find("C01"), std::string::npos);
    EXPECT_EQ(req.body.find("cancelado"), std::string::npos);

    EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trAverbado);
    // The insurer's text is kept whole, without the envelope, beside the fields read from it.
    EXPECT_EQ(r.XML, kAverbado);
    EXPECT_EQ(r.NumDoc, "123");
    EXPECT_EQ(r.SerieDoc, "1");
    EXPECT_EQ(r.FilialDoc, "2");
    EXPECT_EQ(r.CNPJEmissor, "11222333000144");
    EXPECT_EQ(r.DataAverbacao, "05/03/2024");
    EXPECT_EQ(r.HoraAverbacao, "14:30:00");
    EXPECT_EQ(r.ProtocoloAverbacao, "0651234");
}

TEST_F(Averbacao, CancelamentoEnviaOXmlDoEvento) {
    responde(kAverbado);
    envia(1, 10);
    ASSERT_EQ(seguradora.requestCount(), 1u);
    const std::string body = seguradora.requests()[0].body;
    // The document travels as escaped text inside the envelope, so its tags are searched for in
    // escaped form.
    EXPECT_NE(body.find("&lt;evento&gt;cancelado"), std::string::npos) << body;
    EXPECT_EQ(body.find("autorizado"), std::string::npos);
}

TEST_F(Averbacao, RespostaLatin1VoltaEmUtf8) {
    // Written out here because the header, the XML declaration and the single byte E7 all have to
    // say Latin-1.
    const std::string corpo = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"
                              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                              "<SOAP-ENV:Body><ns1:averbaCTe20Response xmlns:ns1=\"" + kNs + "\"><return>"
                              "&lt;R&gt;&lt;Teste&gt;&lt;NumDoc&gt;a\xE7&lt;/NumDoc&gt;&lt;/Teste&gt;&lt;/R&gt;"
                              "</return></ns1:averbaCTe20Response></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    seguradora.reply("POST", "/index.soap", {200, corpo, "text/xml; charset=iso-8859-1"});
    const TXMLAverbacao r = envia(0, 10);
    EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trTeste);
    // The one byte E7 comes back as the two UTF-8 bytes C3 A7.
    EXPECT_EQ(r.NumDoc, "a\xC3\xA7");
}

TEST_F(Averbacao, LeituraDasFormasDeResposta) {
    // A refusal: document echo and the five refusal fields.
    TXMLAverbacao r = ins::LeRetornoAverbacao(
        "<Resposta><Erro><NumDoc>9</NumDoc><SerieDoc>1</SerieDoc><ErroDetalhe><Codigo>123</Codigo>"
        "<ValorEnviado>10</ValorEnviado><ValorEsperado>20</ValorEsperado><Limite>30</Limite>"
        "<DescCompleta>Valor acima</DescCompleta><Protocolo><ProtocoloNumero>X</ProtocoloNumero></Protocolo>"
        "</ErroDetalhe></Erro></Resposta>");
    EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trErroAverbacao);
    EXPECT_EQ(r.NumDoc, "9");
    EXPECT_EQ(r.CodigoErro, "123");
    EXPECT_EQ(r.ValorEnviado, "10");
    EXPECT_EQ(r.ValorEsperado, "20");
    EXPECT_EQ(r.Limite, "30");
    EXPECT_EQ(r.DescCompletaErro, "Valor acima");
    EXPECT_EQ(r.ProtocoloAverbacao, "");  // read for code 001 only

    // Code 001: registered before; the protocol stands under ErroDetalhe.
    r = ins::LeRetornoAverbacao(
        "<Resposta><Erro><NumDoc>9</NumDoc><ErroDetalhe><Codigo>001</Codigo><Protocolo><Data>01/02/2024</Data>"
        "<Hora>10:00:00</Hora><ProtocoloNumero>P001</ProtocoloNumero></Protocolo></ErroDetalhe></Erro></Resposta>");
    // The element is still Erro, but code 001 turns the result into a registration.
    EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trAverbado);
    EXPECT_EQ(r.ProtocoloAverbacao, "P001");
    EXPECT_EQ(r.DataAverbacao, "01/02/2024");
    EXPECT_EQ(r.HoraAverbacao, "10:00:00");

    // "<AVERBADO>" beside an error element counts as registered; absent children read empty.
    r = ins::LeRetornoAverbacao("<R><Erro><Codigo>5</Codigo></Erro><AVERBADO><NumDoc>7</NumDoc></AVERBADO></R>");
    // The upper-case tag is accepted too, and NumDoc comes from it rather than from the error
    // beside it.
    EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trAverbado);
    EXPECT_EQ(r.NumDoc, "7");
    EXPECT_EQ(r.ProtocoloAverbacao, "");
}

TEST_F(Averbacao, RespostaSemXmlOuSemResultadoLevantaErro) {
    // In turn: plain text, well-formed XML without a known result element, and text that names
    // averbado but leaves the tag open.
    for (const std::string& ruim : {std::string("Servico indisponivel"), std::string("<R><Outro/></R>"),
                                    std::string("<R>texto <averbado> sem fechar</R>")})
        EXPECT_THROW(ins::LeRetornoAverbacao(ruim), std::runtime_error) << ruim;
    // The same failure has to surface through the whole call, although HTTP answers 200.
    responde("nao e xml");
    EXPECT_THROW(envia(0, 10), std::runtime_error);
}

TEST_F(Averbacao, FalhaSoapPassaAdiante) {
    seguradora.reply("POST", "/index.soap",
                     {500,
                      "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
                      "envelope/\"><SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                      "<faultstring>Usuario invalido</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body>"
                      "</SOAP-ENV:Envelope>",
                      "text/xml"});
    try {
        envia(0, 10);
        // Reached when the call returns normally, so a swallowed fault cannot pass; an exception
        // of another type misses the catch and fails the test as well.
        FAIL() << "no fault";
    } catch (const soap::Fault& f) {
        EXPECT_NE(std::string(f.what()).find("Usuario invalido"), std::string::npos);
    }
}

}  // namespace
