// Loading a company's connection to the document server: the six checks, the Cookie line, the
// refusals that keep a company away from another's server, secrecy of the password, HTTPS and the
// time-outs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "edoc/server/RetornoManager.h"
#include "edoc/server/XmlNFe.h"
#include "platform/net/HttpError.h"
#include "platform/sys/Log.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using edoc::server::DocServerClient;
using edoc::server::ErroManager;

namespace {

// Queues the error box that a failed load must show. It has to run before the load, because the
// agent is given the button to answer with, here mrOk, in advance. The caller then checks with
// done() that the box came up.
void esperaCaixa(CenarioEdoc& c, const std::string& erro) {
    c.agente.expectMessage(ui::mtError, caixaDeErro(erro), {ui::mrOk}, ui::mrOk, "Gerenciador e-Doc");
}

}  // namespace

// Each round starts from complete parameters, takes one away and loads company 1. The load must
// return false after its box, and the client must be left with an empty URL and refuse get() with
// ErroManager.
TEST(EdocConexao, EachMissingParameterIsShownInTheBoxAndNothingIsConnected) {
    FakeDocServer manager;
    // The port is a number, so no string member pointer can stand for it. Its case has a null
    // campo and sets porta instead.
    struct Caso {
        std::string ParametrosEmpresa::*campo;
        bool porta;
        const char* erro;
    };
    const Caso casos[] = {
        {&ParametrosEmpresa::host, false, "Atenção! Host não configurado!"},
        {nullptr, true, "Atenção! Porta não configurada!"},
        {&ParametrosEmpresa::grupo, false, "Atenção! Grupo não configurado!"},
        {&ParametrosEmpresa::usuario, false, "Atenção! Usuario não configurado!"},
        {&ParametrosEmpresa::senha, false, "Atenção! Senha não configurada!"},
        {&ParametrosEmpresa::delimitador, false, "Atenção! Delimitador não configurado!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.erro);
        // A new scenario for each case, so that neither the queued box nor the stored parameters
        // of one case reach the next.
        CenarioEdoc c;
        ParametrosEmpresa p;
        p.host = manager.host();
        // Zero is how a missing port is expressed. The other five cases get the fake server's real
        // port, so that only the blanked field can cause the refusal.
        p.porta = caso.porta ? 0 : manager.port();
        // The null test guards the port case, since going through a null member pointer is
        // undefined behaviour.
        if (caso.campo) p.*caso.campo = "";
        c.empresa(1, p);
        esperaCaixa(c, caso.erro);
        DocServerClient& cliente = c.cliente();
        EXPECT_FALSE(cliente.setarParametrosEDoc(1));
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        EXPECT_FALSE(cliente.conectado());
        EXPECT_EQ(cliente.ServerURL(), "");
        EXPECT_THROW(cliente.get("/ManagerAPIWeb/nfe/status"), ErroManager);
    }
    // The server lives outside the loop, so this one count covers all six cases.
    EXPECT_EQ(manager.requestCount(), 0u);
}

// Two servers are needed to tell where a request went. Company 1 loads and works, company 2 fails
// for lack of a password, and the same client must then point at neither server.
TEST(EdocConexao, AFailedLoadNeverLeavesTheClientOnAnotherCompanysServer) {
    FakeDocServer servidor1, servidor2;
    servidor1.reply("GET", "/ManagerAPIWeb/nfe/status", "OK");
    CenarioEdoc c;
    c.empresa(1, servidor1);
    ParametrosEmpresa semSenha;
    semSenha.senha = "";
    c.empresa(2, servidor2, semSenha);
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    EXPECT_EQ(cliente.ServerURL(), "http://127.0.0.1:" + std::to_string(servidor1.port()));
    EXPECT_EQ(cliente.delimitador(), "|");
    EXPECT_EQ(cliente.get("/ManagerAPIWeb/nfe/status"), "OK");
    esperaCaixa(c, "Atenção! Senha não configurada!");
    EXPECT_FALSE(cliente.setarParametrosEDoc(2));
    // The URL and the delimiter of company 1 must be gone as well. If they stayed, the next call
    // for company 2 would be sent to company 1's server.
    EXPECT_EQ(cliente.ServerURL(), "");
    EXPECT_EQ(cliente.delimitador(), "");
    try {
        cliente.get("/ManagerAPIWeb/nfe/status");
        ADD_FAILURE() << "a request went out after a failed load";
    } catch (const ErroManager& e) {
        EXPECT_STREQ(e.what(), "Atenção! A conexão com o Manager eDoc não está configurada!");
    }
    // The single request is the one made before the failed load. A second one here would mean that
    // the refused get() still reached company 1.
    EXPECT_EQ(servidor1.requestCount(), 1u);
    EXPECT_EQ(servidor2.requestCount(), 0u);
    // A load that succeeds again connects again.
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    EXPECT_EQ(cliente.get("/ManagerAPIWeb/nfe/status"), "OK");
    EXPECT_TRUE(c.agente.done());
}

TEST(EdocConexao, CookieLineCarriesTheStoredValues) {
    FakeDocServer manager;
    manager.reply("GET", "/ManagerAPIWeb/nfe/status", "OK");
    CenarioEdoc c;
    c.empresa(1, manager);
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    cliente.get("/ManagerAPIWeb/nfe/status");
    ASSERT_EQ(manager.requestCount(), 1u);
    const auto r = manager.requests()[0];
    // The whole line is compared, so the order of the fields, the & between them and the closing
    // semicolon are all fixed by this test.
    EXPECT_EQ(r.header("Cookie"), "ManagerAPIWeb=cnpj=12345678000190&grupo=G1&usuario=u&senha=s;");
    EXPECT_EQ(r.header("Accept"), "*/*");
    EXPECT_EQ(cliente.parametros().cnpj, "12345678000190");
    EXPECT_EQ(cliente.parametros().qtd_dias_notificacao, 50);
    EXPECT_EQ(cliente.parametros().identificacao_ambiente_nfe, 2);
    EXPECT_EQ(cliente.parametros().cidade, "BIRIGUI");
    // A CNPJ given by the caller replaces the company's own.
    ASSERT_TRUE(cliente.setarParametrosEDoc(1, std::string("98765432000110")));
    cliente.get("/ManagerAPIWeb/nfe/status");
    // Index 1 is the second request of this test. Only cnpj differs from the first line; group,
    // user and password still come from the stored parameters.
    EXPECT_EQ(manager.requests()[1].header("Cookie"), "ManagerAPIWeb=cnpj=98765432000110&grupo=G1&usuario=u&senha=s;");
}

// A separator inside a value would change how the Cookie line is split: a semicolon ends the
// cookie, & starts another field and a line break ends the header. Three fields with four
// characters each give twelve cases, and the CNPJ is tried separately.
TEST(EdocConexao, CookieSeparatorsInAValueAreRefusedBeforeAnyRequest) {
    FakeDocServer manager;
    struct Caso {
        std::string ParametrosEmpresa::*campo;
        const char* nome;
    };
    const Caso campos[] = {{&ParametrosEmpresa::grupo, "Grupo"},
                           {&ParametrosEmpresa::usuario, "Usuario"},
                           {&ParametrosEmpresa::senha, "Senha"}};
    for (const Caso& campo : campos)
        for (const char* intruso : {"\r", "\n", ";", "&"}) {
            SCOPED_TRACE(std::string(campo.nome) + " " + testing::PrintToString(intruso));
            CenarioEdoc c;
            ParametrosEmpresa p;
            // The marker stands after the separator, as in "valor;segredo42". Finding it in a box
            // would show that the message repeats the refused value, which for Senha is the
            // password.
            p.*campo.campo = std::string("valor") + intruso + "segredo42";
            c.empresa(1, manager, p);
            esperaCaixa(c, std::string("Atenção! O parâmetro ") + campo.nome +
                               " do eDoc contém caractere não permitido (quebra de linha, \";\" ou \"&\")!");
            DocServerClient& cliente = c.cliente();
            EXPECT_FALSE(cliente.setarParametrosEDoc(1));
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            for (const auto& d : c.agente.shown()) EXPECT_EQ(d.text.find("segredo42"), std::string::npos);
            EXPECT_THROW(cliente.get("/ManagerAPIWeb/nfe/status"), ErroManager);
        }
    {
        CenarioEdoc c;
        c.empresa(1, manager);
        esperaCaixa(c, "Atenção! O parâmetro CNPJ do eDoc contém caractere não permitido (quebra de linha, \";\" ou \"&\")!");
        // The CNPJ is tried through the caller's argument, which must pass the same check as the
        // stored values.
        EXPECT_FALSE(c.cliente().setarParametrosEDoc(1, std::string("123;grupo=X")));
        EXPECT_TRUE(c.agente.done());
    }
    EXPECT_EQ(manager.requestCount(), 0u);
}

// Drives the client through a good reply, an exception reply, a status 500, a refused connection
// and a failed load. It gathers every text these leave behind in textos and searches them all for
// the password at the end.
TEST(EdocConexao, ThePasswordReachesNoLogLineBoxOrErrorText) {
    // A long, unusual value, so that a match cannot be a chance one. The "s" used by the Cookie
    // test would be found in almost any text.
    const std::string senha = "Qx9-senha-distinta-7731";
    std::vector<std::string> logSistema;
    // The earlier sink is kept so that it can be put back once the scenario is over.
    const sys::LogSink anterior = sys::setLogSink([&](const std::string& l) { logSistema.push_back(l); });
    std::vector<std::string> textos;
    {
        FakeDocServer manager;
        manager.reply("GET", "/ManagerAPIWeb/nfe/status", "OK");
        manager.reply("GET", "/ManagerAPIWeb/nfe/xml", FakeDocServer::excecao("EspdManNFeHandleNotFoundException", "Nota inexistente"));
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "erro", 500);
        CenarioEdoc c;
        ParametrosEmpresa p;
        p.senha = senha;
        c.empresa(1, manager, p);
        c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, ARQUIVO_NFE) VALUES (7, '<nfeProc/>')");
        DocServerClient& cliente = c.cliente();
        ASSERT_TRUE(cliente.setarParametrosEDoc(1));
        // Loading alone sends nothing, which is why a load can succeed later in this test even
        // though the stored port is closed.
        EXPECT_EQ(manager.requests().size(), 0u);
        cliente.get("/ManagerAPIWeb/nfe/status");
        // Proves that the password really was in use and sent. Without this, the searches below
        // could pass simply because it was never loaded.
        EXPECT_EQ(manager.requests()[0].header("Cookie").find(senha) != std::string::npos, true);
        edoc::TRetornoManager r;
        r.id_documento = 7;
        r.chaveAcesso = "35210112345678000190550010000001231000001234";
        // The server answers the XML request with an exception, so saving must report false. The
        // call is here for the log lines it may write on the way.
        EXPECT_FALSE(edoc::server::gravarXMLNFe(cliente, r));
        try {
            edoc::server::validaException(cliente.get("/ManagerAPIWeb/nfe/xml?ChaveNota=" + r.chaveAcesso), "|");
        } catch (const std::exception& e) {
            textos.push_back(e.what());
        }
        try {
            cliente.get("/ManagerAPIWeb/nfe/modo");
        } catch (const std::exception& e) {
            textos.push_back(e.what());
        }
        {
            // This server exists only to obtain a port number. It is destroyed at the end of the
            // block, so the port then stored has no listener and the next get() fails to connect.
            FakeDocServer parado;
            c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", parado.port()}});
        }
        ASSERT_TRUE(cliente.setarParametrosEDoc(1));
        try {
            cliente.get("/ManagerAPIWeb/nfe/status");
        } catch (const std::exception& e) {
            textos.push_back(e.what());
        }
        ParametrosEmpresa semDelimitador = p;
        semDelimitador.delimitador = "";
        c.empresa(1, manager, semDelimitador);
        c.agente.expectMessage(ui::mtError, caixaDeErro("Atenção! Delimitador não configurado!"), {ui::mrOk}, ui::mrOk);
        EXPECT_FALSE(cliente.setarParametrosEDoc(1));
        // One text each from validaException, the status 500 and the refused connection. A smaller
        // count means that one of those calls did not throw and its text was never examined.
        EXPECT_EQ(textos.size(), 3u);
        EXPECT_FALSE(c.logHttp.empty());
        // The logs and boxes belong to c, so they are copied before the block ends. The checks for
        // non-empty logs keep the final search from passing over nothing.
        for (const auto& l : c.logHttp) textos.push_back(l);
        for (const auto& l : c.logManager) textos.push_back(l.first);
        for (const auto& d : c.agente.shown()) textos.push_back(d.text);
        EXPECT_FALSE(c.logManager.empty());
    }
    // The block has closed by now, so whatever the client and the server logged while being
    // destroyed is in logSistema too.
    sys::setLogSink(anterior);
    for (const auto& l : logSistema) textos.push_back(l);
    // On failure only the place is printed, never the text that holds the password.
    for (std::size_t i = 0; i < textos.size(); ++i)
        EXPECT_EQ(textos[i].find(senha), std::string::npos) << "texto " << i << " de " << textos.size();
}

// Two clients load the same company and differ only in the CA file. Loading succeeds for both
// because the certificate is first judged when a request opens the connection.
TEST(EdocConexao, HttpsHostIsReachedWithTheTestCaAndRefusedWithoutIt) {
    const zvtest::TestCertificate& cert = zvtest::testCertificate();
    FakeDocServer manager(cert);
    manager.reply("GET", "/ManagerAPIWeb/nfe/status", "OK");
    CenarioEdoc c;
    c.empresa(1, manager);
    net::HttpOptions comCa;
    comCa.caFile = cert.caFile;
    DocServerClient& cliente = c.cliente(comCa);
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    EXPECT_EQ(cliente.ServerURL(), "https://127.0.0.1:" + std::to_string(manager.port()));
    EXPECT_EQ(cliente.get("/ManagerAPIWeb/nfe/status"), "OK");
    DocServerClient& semCa = c.cliente();
    ASSERT_TRUE(semCa.setarParametrosEDoc(1));
    EXPECT_THROW(semCa.get("/ManagerAPIWeb/nfe/status"), net::TlsError);
    // Only the first client's request counts. The second stopped at the TLS handshake, before its
    // Cookie line with the password could be sent.
    EXPECT_EQ(manager.requestCount(), 1u);
}

TEST(EdocConexao, ServerUrlKeepsAWrittenSchemeAndTrimsTheHost) {
    using edoc::server::montaServerURL;
    EXPECT_EQ(montaServerURL("edoc.local", "8080"), "http://edoc.local:8080");
    EXPECT_EQ(montaServerURL("  https://edoc.local ", "8443"), "https://edoc.local:8443");
    EXPECT_EQ(montaServerURL("http://edoc.local", "80"), "http://edoc.local:80");
}

TEST(EdocConexao, AServerThatNeverAnswersTimesOutNamingThePathAndAStoppedOneFailsToConnect) {
    CenarioEdoc c;
    int porta = 0;
    {
        FakeDocServer manager;
        // The server accepts the request but holds back the reply, so the 300 ms limit is what
        // ends the call.
        manager.hold("GET", "/ManagerAPIWeb/nfe/status");
        c.empresa(1, manager);
        net::HttpOptions curto;
        curto.timeoutMs = 300;
        DocServerClient& cliente = c.cliente(curto);
        ASSERT_TRUE(cliente.setarParametrosEDoc(1));
        try {
            const std::string r = cliente.get("/ManagerAPIWeb/nfe/status");
            ADD_FAILURE() << "a reply came back: " << r;
        } catch (const net::TimeoutError& e) {
            EXPECT_NE(std::string(e.what()).find("/ManagerAPIWeb/nfe/status"), std::string::npos) << e.what();
        }
        manager.release();
        // The port is saved because the server ends with this block, while company 1's stored
        // parameters go on naming that port.
        porta = manager.port();
    }
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    EXPECT_EQ(cliente.ServerURL(), "http://127.0.0.1:" + std::to_string(porta));
    // Nothing listens on the port any more, so the failure must be a ConnectError and not the
    // TimeoutError of the first half.
    EXPECT_THROW(cliente.get("/ManagerAPIWeb/nfe/status"), net::ConnectError);
}

TEST(EdocConexao, TimeOutsComeFromTheSettings) {
    // The process id keeps test runs going on at the same time from sharing one file.
    const auto arquivo = std::filesystem::temp_directory_path() / ("edoc-settings-" + std::to_string(::getpid()) + ".conf");
    {
        std::ofstream f(arquivo);
        // The settings are in seconds and the options in milliseconds, so 3 becomes 3000 and 45
        // becomes 45000. The inner block closes the stream, which puts the text on disk before
        // Settings reads it.
        f << "edoc_connect_timeout=3\nedoc_timeout=45\n";
    }
    const net::HttpOptions o = DocServerClient::opcoesPadrao(sys::Settings(arquivo));
    EXPECT_EQ(o.connectTimeoutMs, 3000);
    EXPECT_EQ(o.timeoutMs, 45000);
    std::filesystem::remove(arquivo);
    // The file has just been removed, so this reading finds no settings and must fall back to 10
    // and 120 seconds.
    const net::HttpOptions padrao = DocServerClient::opcoesPadrao(sys::Settings(arquivo));
    EXPECT_EQ(padrao.connectTimeoutMs, 10000);
    EXPECT_EQ(padrao.timeoutMs, 120000);
}
