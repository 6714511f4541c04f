// The webhook JSON client against an HTTPS loopback peer: what reaches the peer, the outcome of each
// kind of reply, and the log rows, also inside a transaction the caller rolls back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "integrations/console/Webhooks_API_Conn.h"
#include "platform/net/HttpError.h"
#include "platform/net/Json.h"
#include "tests/integrations/console/BancoIntegracao.h"
#include "tests/support/LoopbackServer.h"

namespace integrations::console::teste {
namespace {

// One row of INTEGRACAO_LOG. A null in either return column is read as "", so the two cannot be
// told apart here; resolvidoPor keeps its null, which means that no later row has closed this one.
struct Linha {
    long long id;
    std::string situacao;
    long long resolve;
    std::optional<long long> resolvidoPor;
    std::string retorno;
    std::string mensagem;
    std::string identificador;
    std::string chave;
};

// Drives TConexao directly, without the reclassification queries. A test sets the peer's reply
// with responde, sends through envia or falha, and then reads the outcome in three places: the
// status and text of the call, the log rows, and the last message stored on the resource.
class Webhook : public ::testing::Test {
protected:
    // The extra "/" makes the url end with a slash, so the join with the resource's path is
    // exercised by each test that keeps this url.
    void SetUp() override { banco.webhook(peer.url() + "/"); }

    // operacao chooses the HTTP verb and metodoLog the word in the log, so the two can be varied
    // separately. The document itself is the same each time, with id 123 even when chave differs.
    // A new TConexao per call means no client state passes from one send to the next.
    std::string envia(const std::string& operacao = "I", const std::string& chave = "123",
                      const std::string& metodoLog = "I") {
        TConexao c;
        JsonOrdenado doc = RetornaHeadJson("Reclassificacao", "insert", "123");
        // nlohmann reads a braced list of pairs that start with a string as an object, so this is
        // {"descricao": "Açúcar"} and not an array.
        doc["dados"] = {{"descricao", "Açúcar"}};
        // Reset so that a value read afterwards comes from this call. The client fills it by
        // reference, which lets tests read it even when the call raised.
        status = 0;
        return c.RequestJson("ZarventoWebhooks", operacao, "Reclassificacao", chave, doc, status, metodoLog, "N");
    }
    // The error text the call raised, or "" when it returned.
    std::string falha(const std::string& chave = "123") {
        try {
            // Assigned only when the call returns; after an exception resultado still holds the
            // previous text, so a test that compares it in a loop has to clear it first.
            resultado = envia("I", chave);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    std::vector<Linha> log() {
        std::vector<Linha> linhas;
        // Sorted by the first column, the log's id, so tests can index the rows in the order they
        // were logged.
        auto rs = banco->query(
            "SELECT ID_INTEGRACAO_LOG, SITUACAO, RESOLVE_INTEGRACAO, ID_RESOLVE_INTEGRACAO, JSON_RETORNO,"
            " MENSAGEM_RETORNO, IDENTIFICADOR, CHAVE FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY 1");
        for (auto& r : rs.rows)
            linhas.push_back({r[0].asInt(), r[1].asString(), r[2].asInt(),
                              r[3].isNull() ? std::nullopt : std::optional<long long>(r[3].asInt()),
                              r[4].isNull() ? "" : r[4].asString(), r[5].isNull() ? "" : r[5].asString(),
                              r[6].asString(), r[7].asString()});
        return linhas;
    }
    std::string ultimaMensagem() {
        // Reads the resource by id 1, so it finds nothing in a test that has renumbered the
        // resource.
        auto v = banco->scalar("SELECT ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 1");
        return v.isNull() ? "" : v.asString();
    }
    // Covers POST alone; a test of another verb has to register its own reply.
    void responde(int status, std::string corpo) { peer.reply("POST", "/Reclassificacao", {status, std::move(corpo)}); }

    BancoIntegracao banco;
    zvtest::LoopbackServer peer{zvtest::testCertificate()};
    int status = 0;
    std::string resultado;
};

// The full picture of one successful exchange: headers and body as the peer saw them, one closed
// log row, and the resource's message and pointer brought up to date.
TEST_F(Webhook, PostsTheDocumentWithBasicAuthenticationToOnePathAndLogsItsSuccess) {
    responde(200, R"({"status":"OK","message":""})");
    EXPECT_EQ(envia(), "OK");
    EXPECT_EQ(status, 200);
    ASSERT_EQ(peer.requestCount(), 1u);
    const auto r = peer.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/Reclassificacao");  // the url's "/" and the path's are one
    EXPECT_EQ(r.header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.body,
              "{\"documento\":\"Reclassificacao\",\"operacao\":\"insert\",\"id_integracao\":123,"
              "\"dados\":{\"descricao\":\"A\xC3\xA7\xC3\xBA" "car\"}}");
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, "Integração Concluida");
    // Zero means nothing is left to resolve; failed exchanges are logged with 1.
    EXPECT_EQ(linhas[0].resolve, 0);
    EXPECT_EQ(linhas[0].identificador, "INCLUSÃO");
    EXPECT_EQ(linhas[0].chave, "123");
    EXPECT_EQ(ultimaMensagem(), "Integração OK");
    // An exact comparison of doubles, which holds as long as the fixture's clock gives the same
    // value here as it gave during the call.
    EXPECT_EQ(banco->scalar("SELECT PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO").asDouble(),
              banco.relogio().now());
}

TEST_F(Webhook, APeerOfAnUnknownAuthorityIsRefusedAndLogged) {
    // The peer's certificate is no longer accepted after this call. The handshake fails before any
    // HTTP is sent, hence the zero requests, and the error text must not carry the password.
    banco.configura(false);
    const std::string erro = falha();
    EXPECT_NE(erro, "");
    EXPECT_EQ(erro.find("secret"), std::string::npos);
    EXPECT_EQ(peer.requestCount(), 0u);
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, "Integração Pendente (Cliente)");  // 404
    EXPECT_EQ(status, 404);
}

// The HTTP exchange itself worked, so the first row says concluded; the refusal found in its body
// then adds a second row, which stays open for a later exchange to close.
TEST_F(Webhook, AStatusOtherThanOkRaisesItsMessageAndIsLoggedTwice) {
    responde(200, R"({"status":"ERRO","mensagem":"x"})");
    EXPECT_EQ(falha(), "x");
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].situacao, "Integração Concluida");
    // The peer wrote "mensagem" but the row has "message": the reply is logged in its normalized
    // form, not as received.
    EXPECT_EQ(linhas[0].retorno, R"({"status":"ERRO","message":"x"})");
    EXPECT_EQ(linhas[1].situacao, "Integração Pendente (Cliente)");
    EXPECT_EQ(linhas[1].retorno, R"({"errorCode":"404","status":"Erro","message":"x"})");
    EXPECT_EQ(linhas[1].mensagem, linhas[1].retorno);
    EXPECT_EQ(linhas[1].resolve, 1);
}

// The line runs between HTTP 200 and the rest. A 200 whose body is not an exact "OK" raises, and
// even "ok" in lower case is refused. An HTTP error returns its body as the result; with an empty
// body, as for 403, an error document is made up, whose errorCode is 404 and whose message names
// the real status.
TEST_F(Webhook, RepliesAndWhatEachGives) {
    const std::string foraDoPadrao =
        "Atenção Json fora do padrão esperado pelo Zarvento ERP! Campos esperados: status e message, por favor verifique!";
    struct Caso {
        int status;
        std::string corpo;
        std::string erro;       // raised, or "" when returned
        std::string resultado;  // returned
        std::string situacao;   // of the last log row
        std::string retorno;    // json_retorno of the last row
        std::string mensagem;   // mensagem_retorno of the last row
    } casos[] = {
        {200, R"({"status":"ok","message":"y"})", "y", "", "Integração Pendente (Cliente)",
         R"({"errorCode":"404","status":"Erro","message":"y"})", R"({"errorCode":"404","status":"Erro","message":"y"})"},
        {200, "tudo certo", foraDoPadrao, "", "Integração Pendente (Cliente)", "tudo certo", foraDoPadrao},
        {200, R"({"message":"sem estado"})", foraDoPadrao, "", "Integração Pendente (Cliente)", R"({"message":"sem estado"})",
         foraDoPadrao},
        {500, "Internal error", "", "Internal error", "Integração Pendente (Servidor)", "Internal error", "Internal error"},
        {403, "", "", R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})",
         "Integração Pendente (Cliente)", R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})", ""},
        {415, "nao aceito", "", "nao aceito", "ERRO DESCONHECIDO", "nao aceito", "nao aceito"},
        {414, "longo", "", "longo", "Integração Pendente (Cliente)", "longo", "longo"},
    };
    // Each case sends under a key of its own, so no case closes the rows of another. The rows pile
    // up in one table across the loop, which is why the checks look at the last one.
    int chave = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.corpo + " " + std::to_string(c.status));
        responde(c.status, c.corpo);
        // Needed because falha leaves the old text in place when the call raises, and the raising
        // cases expect an empty result.
        resultado.clear();
        EXPECT_EQ(falha(std::to_string(++chave)), c.erro);
        EXPECT_EQ(resultado, c.resultado);
        const auto linhas = log();
        ASSERT_FALSE(linhas.empty());
        EXPECT_EQ(linhas.back().situacao, c.situacao);
        EXPECT_EQ(linhas.back().retorno, c.retorno);
        // An empty expectation means "not checked" here, and the 403 case uses it.
        if (!c.mensagem.empty()) {
            EXPECT_EQ(linhas.back().mensagem, c.mensagem);
        }
    }
}

TEST_F(Webhook, AClosedPortIsARefusedConnection) {
    // The inner server exists just to obtain a port that was free. It is destroyed at the end of
    // the block, its address is kept, and connecting there is then refused.
    std::string fechada;
    {
        zvtest::LoopbackServer efemero;
        fechada = efemero.url();
    }
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U", {{"U", fechada}});
    const std::string erro = falha();
    // The first 20 characters are exactly "Socket Error # 10061", Winsock's code for a refused
    // connection; the rest of the text is left open.
    EXPECT_EQ(erro.substr(0, 20), "Socket Error # 10061");
    EXPECT_EQ(status, 10061);
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, "Conexão Recusada (Servidor não está online)");
    // A refused connection leaves a message of its own on the resource, unlike a TLS failure,
    // which counts as an integration with pending items.
    EXPECT_EQ(ultimaMensagem(), "Não Houve Integração");
}

TEST_F(Webhook, APeerThatSpeaksNoTlsIsATlsFailureInTheClientsOwnWords) {
    // Built without a certificate, so it talks plain HTTP. Swapping the first four letters of its
    // url for "https" makes the client start a handshake that the server cannot answer.
    zvtest::LoopbackServer semTls;
    std::string url = semTls.url();
    url.replace(0, 4, "https");
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U", {{"U", url}});
    const std::string erro = falha();
    // rfind with position 0 tests whether the text starts with "TLS failure"; what follows may
    // vary.
    EXPECT_EQ(erro.rfind("TLS failure", 0), 0u) << erro;
    EXPECT_EQ(status, 404);
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, "Integração Pendente (Cliente)");
    // The text raised to the caller and the message inside the logged document have to be the
    // same.
    EXPECT_EQ(net::jsonText(net::parseJson(linhas[0].retorno), "message"), erro);
    EXPECT_EQ(ultimaMensagem(), "Integração com pendências");
}

TEST(FalhaDeTransporte, OnlyARefusedConnectionIs10061) {
    // The first two cases have the same exception type and differ in the third constructor
    // argument, which marks a refusal. So the type alone does not decide: a ConnectError without
    // the mark gives 404, like the timeouts and TLS errors.
    const struct {
        const char* nome;
        std::function<void()> lanca;
        int codigo;
    } casos[] = {
        {"recusada", [] { throw net::ConnectError("connection failed: refused", "u", true); }, 10061},
        {"sem rota", [] { throw net::ConnectError("connection failed: no route", "u"); }, 404},
        {"tempo esgotado", [] { throw net::TimeoutError("timed out", "u"); }, 404},
        {"TLS", [] { throw net::TlsError("TLS failure", "u"); }, 404},
        {"outra", [] { throw net::HttpError("HTTP transport failure", "u"); }, 404},
    };
    for (const auto& c : casos) {
        // Throwing for real and catching by base reference keeps the object's own type, so the
        // function sees what a transport failure would hand it.
        try {
            c.lanca();
        } catch (const net::HttpError& e) {
            EXPECT_EQ(CodigoDaFalhaDeTransporte(e), c.codigo) << c.nome;
        }
    }
}

// The byte E3 opens a three-byte sequence in UTF-8, and the "o" after it cannot continue one, so
// the body does not parse as JSON. The caller must then get the module's own text and status 404,
// although the peer answered 200, and not a parser error.
TEST_F(Webhook, AReplyInAnotherCodePageEndsWithTheModulesOwnTextAndItsLogRow) {
    // A peer answering in Latin-1: "Não" with the single byte E3.
    responde(200, "{\"status\":\"ERRO\",\"message\":\"N\xE3o autorizado\"}");
    EXPECT_EQ(falha(), "O retorno da integração não é um objeto JSON.");
    EXPECT_EQ(status, 404);
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].situacao, "Integração Concluida");
    // The first row keeps the reply byte for byte, invalid byte included; the second holds the
    // module's error document.
    EXPECT_EQ(linhas[0].retorno, "{\"status\":\"ERRO\",\"message\":\"N\xE3o autorizado\"}");
    EXPECT_EQ(linhas[1].situacao, "Integração Pendente (Cliente)");
    EXPECT_EQ(linhas[1].retorno,
              R"({"errorCode":"404","status":"Erro","message":"O retorno da integração não é um objeto JSON."})");
}

TEST(JsonDeTextoDeFora, BytesThatAreNotUtf8AreReplacedNotRaised) {
    // Building the document accepts the stray byte; trouble would come later, when it is turned
    // into text.
    const JsonOrdenado erro = RetornaJsonErro("N\xE3o autorizado");
    // Shows why jsonDump is needed: nlohmann's dump() is strict by default and throws on invalid
    // UTF-8.
    EXPECT_THROW((void)erro.dump(), nlohmann::json::type_error);
    EXPECT_EQ(net::jsonDump(erro), "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"N\xEF\xBF\xBDo autorizado\"}");
    // A sequence cut off at the end of the string is replaced as well. EF BF BD is the UTF-8 form
    // of U+FFFD, the replacement character.
    EXPECT_EQ(net::jsonDump(nlohmann::json{{"a", "\xC3"}}, 1), "{\n \"a\": \"\xEF\xBF\xBD\"\n}");
}

// Rows belong together by key and log word. The newest row takes over from the open ones before
// it, even if it failed too, so at most the last failure of a group stays open.
TEST_F(Webhook, ALaterExchangeOfTheSameKeyClosesTheOpenRows) {
    responde(500, "fora");
    envia();
    // The second failure closes the first row and points it to itself, while its own row stays
    // open.
    envia();
    auto linhas = log();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].resolve, 0);
    EXPECT_EQ(linhas[0].resolvidoPor, linhas[1].id);
    EXPECT_EQ(linhas[1].resolve, 1);
    // Another key and another operation word leave them alone.
    envia("I", "999");
    // The verb is still POST; the log word alone differs, and that is enough for row 1 to stay
    // open.
    envia("I", "123", "U");
    EXPECT_EQ(log()[1].resolve, 1);
    responde(200, R"({"status":"OK","message":""})");
    EXPECT_EQ(envia(), "OK");
    linhas = log();
    // Two failures, one send under another key, one under another word, and the final success,
    // which closes row 1 and needs no resolving itself.
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[1].resolve, 0);
    EXPECT_EQ(linhas[1].resolvidoPor, linhas[4].id);
    EXPECT_EQ(linhas[4].resolve, 0);
}

TEST_F(Webhook, RowsLoggedInsideTheCallersTransactionSurviveItsRollback) {
    responde(500, "fora");
    banco->startTransaction();
    // A row of the caller's own. Its absence after the rollback proves that the transaction really
    // was undone, so the log rows did not remain by accident.
    banco->execute("INSERT INTO KORVA_MAT.ESTADO (UF, NOME) VALUES ('ZZ', 'do chamador')");
    envia();
    envia();
    banco->rollback();
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA_MAT.ESTADO WHERE UF = 'ZZ'").asInt(), 0);
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].resolve, 0);
    // The link that closes the first row survives as well as the rows themselves, and still points
    // to the second row's id.
    EXPECT_EQ(linhas[0].resolvidoPor, linhas[1].id);
    EXPECT_EQ(linhas[1].resolve, 1);
    EXPECT_TRUE(banco->takeSurvivingFailures().empty());
}

TEST_F(Webhook, AnApiNamedWithFurtherWordsIsEnabledButHasNoUrl) {
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET NOME = 'ZarventoWebhooks Prod'");
    TConexao c;
    // The check for an enabled resource is looser than the search for the url: it accepts the
    // longer API name, and the resource's name in lower case.
    EXPECT_TRUE(c.RecursoHabilitado("ZarventoWebhooks", "reclassificacao"));
    EXPECT_EQ(envia(), R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})");
    EXPECT_EQ(peer.requestCount(), 0u);
    // With no url there was no exchange, so nothing is logged; the error document is the sole
    // trace.
    EXPECT_TRUE(log().empty());
}

TEST_F(Webhook, TheResourceLookUpIsThisApisOnly) {
    // Another API holds a resource of the same name and path, listed first.
    banco->execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (2, 'Outra', 'http://x')");
    // Moves this API's resource to id 5, so that the other API's row with id 2 sorts ahead of it.
    // A look-up by name alone could pick the wrong one, and the id in the log shows which was
    // used.
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ID_INTEGRACAO_RECURSO = 5");
    banco->execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                   " STORED_PROCEDURE) VALUES (2, 2, 'Reclassificacao', 'Reclassificacao')");
    responde(200, R"({"status":"OK","message":""})");
    EXPECT_EQ(envia(), "OK");
    EXPECT_EQ(banco->scalar("SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_LOG").asInt(), 5);
}

// Takes in the letters other than "I", which gives POST throughout the other tests. "X" stands for
// a letter with no verb of its own and ends as PATCH, the same as "P"; an empty operation raises.
TEST_F(Webhook, LettersChooseTheVerb) {
    const std::string ok = R"({"status":"OK","message":""})";
    for (auto [letra, verbo] : std::vector<std::pair<std::string, std::string>>{
             {"U", "PUT"}, {"D", "DELETE"}, {"G", "GET"}, {"P", "PATCH"}, {"X", "PATCH"}}) {
        peer.reply(verbo, "/Reclassificacao", {200, ok});
        // Drops the previous round's request, so index 0 is the one just sent.
        peer.clearRequests();
        EXPECT_EQ(envia(letra), "OK") << letra;
        ASSERT_EQ(peer.requestCount(), 1u);
        EXPECT_EQ(peer.requests()[0].method, verbo);
    }
    EXPECT_THROW(envia(""), std::exception);
}

// Covers two ways into the log: a made-up error document, from the 401 with an empty body, and the
// peer's own text, from a 200 that is not JSON.
TEST_F(Webhook, NoCredentialInAnyLogRow) {
    responde(401, "");
    envia();
    responde(200, "texto");
    // The call raises for this reply, so it goes through falha; through envia the exception would
    // end the test before the rows are searched.
    falha();
    for (const auto& l : log()) {
        EXPECT_EQ(l.retorno.find("secret"), std::string::npos);
        EXPECT_EQ(l.mensagem.find("secret"), std::string::npos);
        // The encoded form is searched for without its trailing "=", so a copy that lost the
        // padding is found too.
        EXPECT_EQ(l.retorno.find("dXNlcjpzZWNyZXQ"), std::string::npos);
    }
}

}  // namespace
}  // namespace integrations::console::teste
