// The card checkout against a loopback checkout API: token renewal, the checks that stop a request,
// capture amounts, link and payment recordings, and how failures of the API come back and are logged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "integrations/console/Cielo_API_Checkout.h"
#include "tests/integrations/console/BancoIntegracao.h"
#include "tests/support/LoopbackServer.h"

namespace integrations::console::teste {
namespace {

// Drives TCieloCheckout against a loopback HTTP peer and a temporary company database, then judges
// each operation by its return text, the requests the peer received and the rows left behind. The
// fixture's SetUp stores one API with a valid token, its resources, and order 77 with a link, an
// authorisation of 100,00 and titles of 95,50. A test bends one of those rows, scripts the peer's
// reply, calls the operation and reads the database back. The peer's reply has to be set before
// the call, and request counts accumulate across calls within one test.
const char* const kOperacoes[] = {"CriarLinkPagamento",       "AtualizarLinkPagamento",
                                  "ConsultarLinkPagamento",   "ExcluirLinkPagamento",
                                  "ConsultarPagamentoIDLink", "ConsultarPagamentoCheckoutOrderNumber",
                                  "CapturarTransacao",        "CancelarTransacao"};

// Each test gets a fresh database and peer, so changes to the rows never carry over. Order 77 is
// the one most operations are called with, and its key is passed as text.
class Checkout : public ::testing::Test {
protected:
    // The rows are written here and not in a constructor because they need the peer's address and
    // the manual clock, both ready once the members exist.
    void SetUp() override {
        auto& s = *banco;
        // Dates are in days, so agora + 1 is tomorrow and agora + 1.0 / 24 an hour ahead. Expiry
        // checks in the tests are offsets from this one reading.
        agora = banco.relogio().now();
        // The URL ends in "/api/" and the resources below hold "pedidos", which together give the
        // "/api/pedidos..." paths the tests script. The token runs one more day, so no renewal
        // happens unless a test changes VALIDADE_TOKEN.
        s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN,"
                  " VALIDADE_TOKEN) VALUES (3, 'Cielo', :U, 'cli', 'pw', 'tok0', :V)",
                  {{"U", peer.url() + "/api/"}, {"V", db::Value::dateTime(agora + 1)}});
        // The eight operations take ids 10 to 17, clear of the token resource's 30.
        int id = 10;
        for (const char* op : kOperacoes)
            s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                      " STORED_PROCEDURE) VALUES (:I, 3, :N, 'pedidos')",
                      {{"I", id++}, {"N", op}});
        // The renewal finds its path through this row; AFailedRenewalEndsTheOperation deletes it
        // to show what happens without it.
        s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                  " STORED_PROCEDURE) VALUES (30, 3, 'Token', 'oauth/token')");
        // Type 1 is what the operations accept as a checkout charge; ChecksBeforeAnyRequest sets 2
        // and is refused.
        s.execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, TIPO_INTEGRACAO_API, ID_INTEGRACAO_API)"
                  " VALUES (1, 1, 3)");
        s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA) VALUES"
                  " (5, 'Picanha bovina resfriada', 'KG')");
        // The order starts with a link, an order number and card state 'P', so queries, capture
        // and void have what they need. A test of a missing link blanks these columns itself.
        s.execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA,"
                  " SITUACAO, ID_LINK, ORDER_NUMBER_LINK, CARTAO_SITUACAO, DATA_ENTREGA)"
                  " VALUES (77, 123, 1, 1, 'E', 'LNK1', 'ORD1', 'P', :D)",
                  {{"D", db::Value::dateTime(agora - 10)}});
        // 2,5 at 40 makes the 100,00 that a created link sends as price 10000, and the weight
        // 2500.
        s.execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO,"
                  " QUANTIDADE, VALOR_UNITARIO, EXPEDIDO) VALUES (1, 77, 5, 2.5, 40, 0)");
        // 100,00 sent to the card; the invoice's titles make 95,50.
        s.execute("INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,"
                  " OPERACAO, VALOR, STATUS, VIGENCIA_AUTORIZACAO) VALUES (0, 77, 'A', 100, 1, :V)",
                  {{"V", db::Value::dateTime(agora + 5)}});
        // The two titles total 50 + 45,5 = 95,50, deliberately below the 100,00 authorised, so a
        // capture has to name its amount.
        s.execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (1, 50)");
        s.execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (2, 45.5)");
        s.execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO)"
                  " VALUES (1, 77)");
        s.execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO)"
                  " VALUES (2, 77)");
    }
    // Null comes back as an empty string, so a query that must show a cleared column wraps it in
    // NVL.
    std::string valor(const std::string& sql) {
        auto v = banco->scalar(sql);
        return v.isNull() ? "" : v.asString();
    }
    long long conta(const std::string& sql) { return banco->scalar(sql).asInt(); }
    // SetUp's authorisation row counts, so a result of 1 means the operation recorded nothing.
    // That row has id 0, which is why tests pick out new rows with an id above 0.
    long long historico() { return conta("SELECT COUNT(*) FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO"); }
    // The invoice's titles make total; the amount sent stays the link's.
    void titulos(double total) {
        // Rows of an earlier capture go, leaving the authorisation of 100,00 with id 0 as the
        // amount to compare with.
        banco->execute("DELETE FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0");
        // Title 2 is removed so that title 1 alone carries the total set next.
        banco->execute("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2");
        banco->execute("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = :V", {{"V", total}});
    }

    // Declared first, so the "Data_Base" session is registered before the checkout object is built
    // and is still there when that object is destroyed.
    BancoIntegracao banco;
    zvtest::LoopbackServer peer;
    TCieloCheckout checkout;
    std::string retorno;
    double agora = 0;
};

// The expiry is moved half a day into the past. The renewal must then come before the capture, and
// the capture must use the token just received, not the tok0 it started with.
TEST_F(Checkout, AnExpiredTokenIsRenewedWithBasicAndTheRequestCarriesTheNewOne) {
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = :V", {{"V", db::Value::dateTime(agora - 0.5)}});
    peer.reply("POST", "/api/oauth/token", {200, R"({"access_token":"tok1","token_type":"bearer","expires_in":3600})"});
    peer.reply("PUT", "/api/pedidos/ORD1/capture", {200, R"({"status":7})"});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "OK");
    ASSERT_EQ(peer.requestCount(), 2u);
    const auto token = peer.requests()[0];
    EXPECT_EQ(token.body, "{}");
    // The value is the Base64 of "cli:pw", the USUARIO and SENHA of the API row.
    EXPECT_EQ(token.header("Authorization"), "Basic Y2xpOnB3");
    EXPECT_EQ(peer.requests()[1].header("Authorization"), "Bearer tok1");
    EXPECT_EQ(valor("SELECT TOKEN FROM KORVA_MAT.INTEGRACAO_API"), "tok1");
    // expires_in is 3600 seconds, which is 1/24 of a day. The tolerance of 1e-6 day is under a
    // tenth of a second.
    EXPECT_NEAR(banco->scalar("SELECT VALIDADE_TOKEN FROM KORVA_MAT.INTEGRACAO_API").asDouble(), agora + 1.0 / 24, 1e-6);
    // The capture of status 7: the card is captured and the invoiced amount recorded.
    EXPECT_EQ(valor("SELECT CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO"), "A");
    auto rs = banco->query("SELECT OPERACAO, VALOR, STATUS FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO"
                           " WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].asString(), "V");
    // The amount recorded is the titles' 95,50, not the 100,00 authorised.
    EXPECT_DOUBLE_EQ(rs.rows[0][1].asDouble(), 95.5);
    EXPECT_EQ(rs.rows[0][2].asInt(), 7);
    // The token request is not logged; the capture is.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG"), 1);
    // The capture is logged as a change, under the order's key.
    EXPECT_EQ(valor("SELECT IDENTIFICADOR || ' ' || CHAVE || ' ' || SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG"),
              "ALTERAÇÃO 77 Integração Concluida");
}

TEST_F(Checkout, AValidTokenSendsNoTokenRequest) {
    peer.reply("PUT", "/api/pedidos/ORD1/capture", {200, R"({"status":2})"});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(peer.requests()[0].header("Authorization"), "Bearer tok0");
}

// Both ways a renewal can fail, a refusal by the peer and no token resource configured, give the
// same text, and the capture itself is never sent.
TEST_F(Checkout, AFailedRenewalEndsTheOperation) {
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = NULL");
    peer.reply("POST", "/api/oauth/token", {401, "negado"});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "Falha ao gerar novo token.");
    EXPECT_EQ(peer.requestCount(), 1u);
    banco->execute("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'Token'");
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "Falha ao gerar novo token.");
    // Still just SetUp's row after two failed attempts.
    EXPECT_EQ(historico(), 1);
}

// Covers the three cases of titles against the authorised 100,00: less, equal and more.
TEST_F(Checkout, CaptureAmounts) {
    peer.reply("PUT", "/api/pedidos/ORD1/capture", {200, R"({"status":2})"});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    // 95,50 goes out in cents.
    EXPECT_EQ(peer.requests()[0].query, "amount=9550");
    titulos(100);
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "OK");
    ASSERT_EQ(peer.requestCount(), 2u);
    EXPECT_EQ(peer.requests()[1].path, "/api/pedidos/ORD1/capture");
    // With titles equal to the authorised amount, the capture is sent without an amount.
    EXPECT_EQ(peer.requests()[1].query, "");
    titulos(100.5);
    // 100,50 exceeds 100,00, so the operation stops before sending and the request count stays at
    // 2.
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno),
              "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
    EXPECT_EQ(peer.requestCount(), 2u);
}

// An HTTP 200 is not enough for success: the status in the body decides. Status 1 leaves the card
// at 'P', and the raw reply is still handed to the caller through retorno.
TEST_F(Checkout, ACaptureStillInProcessingRecordsNothing) {
    peer.reply("PUT", "/api/pedidos/ORD1/capture", {200, R"({"status":1})"});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "Erro ao capturar a transação: Transação em processamento");
    EXPECT_EQ(retorno, R"({"status":1})");
    EXPECT_EQ(historico(), 1);
    EXPECT_EQ(valor("SELECT CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO"), "P");
}

// Each refusal comes from the database alone. The rows are changed step by step, so the order of
// the statements matters: the type must be put back to 1 before the later checks can be reached.
TEST_F(Checkout, ChecksBeforeAnyRequest) {
    banco->execute("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET TIPO_INTEGRACAO_API = 2");
    EXPECT_EQ(checkout.CriarLinkPagamento("77", retorno), "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
    banco->execute("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET TIPO_INTEGRACAO_API = 1");
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = 'C'");
    EXPECT_EQ(checkout.CancelarTransacao("77", retorno), "A Transação já está cancelado no sistema Cielo, Verifique.");
    EXPECT_EQ(checkout.CapturarTransacao("78", retorno), "Pedido não foi encontrado, Verifique.");
    // The key must be read as decimal text; accepting hexadecimal would find order 77 here.
    EXPECT_EQ(checkout.CapturarTransacao("0x4D", retorno), "Pedido não foi encontrado, Verifique.");  // 77 in hex
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET ID_LINK = '  ', ORDER_NUMBER_LINK = NULL");
    // A link of blanks counts as no link.
    EXPECT_EQ(checkout.ConsultarLinkPagamento("77", retorno), "ID Link Checkout Cielo não localizado, Verifique.");
    EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("77", retorno),
              "Order Number Link não gerado para o pedido, Verifique.");
    EXPECT_EQ(peer.requestCount(), 0u);
}

// The body is compared as a whole string, so the order of the pairs, their spelling and the
// padding of the description are part of what is checked.
TEST_F(Checkout, ACreatedLinkSendsItsPairsInOrderAndIsRecorded) {
    peer.reply("POST", "/api/pedidos", {201, R"({"id":"L9","shortUrl":"https://c.io/x","price":10000})"});
    EXPECT_EQ(checkout.CriarLinkPagamento("77", retorno), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    // The product name is cut to 20 characters, "Picanha bovina resfr". The price is in cents,
    // 100,00 as 10000, and the weight is 2,5 kg as 2500.
    EXPECT_EQ(peer.requests()[0].body,
              R"j({"Type":"Asset","name":"Pedido (123)","description":"Picanha bovina resfr -      2,500(KG) -      R$100,00|",)j"
              R"j("showDescription":"true","price":"10000","weight":"2500","shipping":{"type":"Free"},"SoftDescriptor":"Pedido123"})j");
    // The new link replaces LNK1, and the order's situation 'E' and card state 'P' stay.
    EXPECT_EQ(valor("SELECT ID_LINK || ' ' || URL_LINK || ' ' || SITUACAO || CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO"),
              "L9 https://c.io/x EP");
    auto rs = banco->query("SELECT OPERACAO, VALOR, STATUS, VIGENCIA_AUTORIZACAO, LINK_PREAUTORIZACAO"
                           " FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].asString(), "A");
    EXPECT_DOUBLE_EQ(rs.rows[0][1].asDouble(), 100);
    EXPECT_EQ(rs.rows[0][2].asInt(), 1);
    EXPECT_NEAR(rs.rows[0][3].asDouble(), agora + 15, 1e-6);  // 360 hours
    EXPECT_EQ(rs.rows[0][4].asString(), "https://c.io/x");
    // A link recorded also leaves one notification for the order, in the same block as the link
    // and its history row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_VEN.PEDIDO' AND CHAVE = '77'"), 1);
}

TEST_F(Checkout, AProductNameIsCutAndPaddedInCharactersAndReachesTheCheckoutWhole) {
    // Twenty characters, twenty-three bytes: the name goes whole; a longer one is cut at its 20th letter.
    banco->execute("UPDATE KORVA_VEN.PRODUTO SET DESCRICAO = 'Fraldinha suína maçã'");
    banco->execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA) VALUES"
                   " (6, 'Acém bovino à vácuo, peça', 'KG')");
    // A unit value of 0 adds a second line to the description and nothing to the order's total.
    banco->execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO,"
                   " QUANTIDADE, VALOR_UNITARIO, EXPEDIDO) VALUES (2, 77, 6, 1, 0, 0)");
    peer.reply("POST", "/api/pedidos", {201, R"({"id":"L9","shortUrl":"https://c.io/x","price":10000})"});
    EXPECT_EQ(checkout.CriarLinkPagamento("77", retorno), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    const std::string corpo = peer.requests()[0].body;
    // "Acém bovino à vácuo," is exactly 20 characters but 23 bytes. A cut counted in bytes would
    // end it at "Acém bovino à vác".
    EXPECT_NE(corpo.find(R"("description":"Fraldinha suína maçã -      2,500(KG) -      R$100,00|Acém bovino à vácuo, -)"),
              std::string::npos)
        << corpo;
}

// The link, its history row and its notification are one block: a notification that fails leaves
// the order as it was, and the failure is what the caller reads.
TEST_F(Checkout, AFailedNotificationRecordsNoLink) {
    // Draws one sequence value and takes the one after it. If 7 is drawn, the row below occupies
    // 8, and the notification written by the operation collides on its key.
    const long long proxima = conta("SELECT KORVA.SQ_NOTIFICACAO.NEXTVAL FROM DUAL") + 1;
    banco->execute("INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, TABELA, CHAVE) VALUES (:I, 'OUTRA', '1')",
                   {{"I", proxima}});
    peer.reply("POST", "/api/pedidos", {201, R"({"id":"L9","shortUrl":"https://c.io/x","price":10000})"});
    EXPECT_NE(checkout.CriarLinkPagamento("77", retorno), "OK");
    EXPECT_EQ(historico(), 1);
    // The peer did create L9, yet the order keeps LNK1 because the block was undone.
    EXPECT_EQ(valor("SELECT ID_LINK || ' ' || SITUACAO || CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO"), "LNK1 EP");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_VEN.PEDIDO'"), 0);
}

// Runs one reply through four payment statuses and checks the card state and history operation
// each leads to.
TEST_F(Checkout, APaymentByOrderNumberRecordsItsStateBrandAndAuthorisation) {
    // Used as a printf format, so the %d of the status must stay its single percent sign.
    const char* pagamento = R"({"cart":{"items":[{"unitPrice":9550}]},"payment":{"createdDate":"2025-12-10T10:00:00",)"
                            R"("finishedDate":"2025-12-10T10:05:00","status":%d,"authorizationCode":"A1B2","brand":"Visa"}})";
    struct Caso {
        int status;
        std::string cartao, operacao;
    };
    // Status 2 gives card 'A' with operation 'F', 3 gives 'R' with 'C', and 8 gives 'C' with 'C'.
    // Status 1 leaves the card at 'P', and its empty operation means no history row is expected.
    const Caso casos[] = {{2, "A", "F"}, {3, "R", "C"}, {8, "C", "C"}, {1, "P", ""}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.status);
        // The state and the history are reset each round. Otherwise the 'C' left by status 8 would
        // still be there when status 1 expects 'P', and the row counts would add up.
        banco->execute("UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = 'P'");
        banco->execute("DELETE FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0");
        char corpo[512];
        std::snprintf(corpo, sizeof corpo, pagamento, k.status);
        peer.reply("GET", "/api/pedidos/ORD1", {200, corpo});
        EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("77", retorno), "OK");
        EXPECT_EQ(valor("SELECT CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO"), k.cartao);
        auto rs = banco->query("SELECT OPERACAO, VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO"
                               " FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0");
        if (k.operacao.empty()) {
            EXPECT_TRUE(rs.rows.empty());
            continue;
        }
        ASSERT_EQ(rs.rows.size(), 1u);
        EXPECT_EQ(rs.rows[0][0].asString(), k.operacao);
        EXPECT_DOUBLE_EQ(rs.rows[0][1].asDouble(), 95.5);
        EXPECT_EQ(rs.rows[0][2].asInt(), k.status);
        EXPECT_EQ(rs.rows[0][3].asString(), "Visa");
        EXPECT_EQ(rs.rows[0][4].asString(), "A1B2");
    }
}

// The void sends the titles' 95,50 in cents and records the same value, not the 100,00 authorised.
TEST_F(Checkout, AVoidRecordsTheCancelledCardWithTheInvoicesValue) {
    peer.reply("PUT", "/api/pedidos/ORD1/void", {200, R"({"status":5})"});
    EXPECT_EQ(checkout.CancelarTransacao("77", retorno), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(peer.requests()[0].query, "amount=9550");
    EXPECT_EQ(valor("SELECT CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO"), "C");
    auto rs = banco->query("SELECT OPERACAO, VALOR, STATUS FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO"
                           " WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].asString(), "C");
    EXPECT_DOUBLE_EQ(rs.rows[0][1].asDouble(), 95.5);
    EXPECT_EQ(rs.rows[0][2].asInt(), 5);
}

// A 404 from the payment query is read against the authorisation's expiry: past it, the answer
// counts as an expired payment and a success; before it, as a failure.
TEST_F(Checkout, APaymentQueryOfAnExpiredAuthorisationRecordsTheExpiry) {
    banco->execute("UPDATE KORVA_VEN.HISTORICO_TRANSACAO_CARTAO SET VIGENCIA_AUTORIZACAO = :V",
                   {{"V", db::Value::dateTime(agora - 1)}});
    peer.reply("GET", "/api/pedidos/LNK1/payments", {404, ""});
    EXPECT_EQ(checkout.ConsultarPagamentoIDLink("77", retorno), "OK");
    EXPECT_NE(retorno.find(R"("status":"EXPIRED")"), std::string::npos);
    // Order and card both become 'C', and the order number ORD1 is kept.
    EXPECT_EQ(valor("SELECT SITUACAO || CARTAO_SITUACAO || ORDER_NUMBER_LINK FROM KORVA_VEN.PEDIDO"), "CCORD1");
    auto rs = banco->query("SELECT OPERACAO, VALOR, STATUS FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO"
                           " WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].asString(), "C");
    // The expiry is recorded with value 0 and status 4, since nothing was captured.
    EXPECT_DOUBLE_EQ(rs.rows[0][1].asDouble(), 0);
    EXPECT_EQ(rs.rows[0][2].asInt(), 4);
    // Still valid: the 404 is a failure.
    banco->execute("UPDATE KORVA_VEN.HISTORICO_TRANSACAO_CARTAO SET VIGENCIA_AUTORIZACAO = :V WHERE OPERACAO = 'A'",
                   {{"V", db::Value::dateTime(agora + 1)}});
    EXPECT_EQ(checkout.ConsultarPagamentoIDLink("77", retorno),
              R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})");
}

TEST_F(Checkout, StatusTexts) {
    // Case is ignored for unaccented letters, so "not Finished" gives 6. The accented one must be
    // the capital: "NÃO FINALIZADO" gives 6, while "Não Finalizado" falls to 0 like an unknown or
    // empty text.
    const std::pair<const char*, int> casos[] = {
        {"Não Finalizado", 0}, {"NÃO FINALIZADO", 6}, {"not Finished", 6}, {"paid", 2}, {"Authorized", 7},
        {"voided", 5},         {"chargeback", 8},     {"Pendente", 1},     {"x", 0},    {"", 0}};
    for (auto [texto, codigo] : casos) EXPECT_EQ(RetornaStatusTransacao(texto), codigo) << texto;
}

TEST_F(Checkout, FieldsOfAReply) {
    // The field is found at any of these depths, here inside an array and a nested object, and its
    // name matches despite the capital and the trailing blank in "Status ".
    EXPECT_EQ(getCamposJsonString(R"({"orders":[{"orderNumber":"N1","payment":{"Status ":"Paid"}}]})", "status"), "Paid");
    EXPECT_EQ(getCamposJsonString("não é json", "status"), "");
    EXPECT_EQ(getCamposJsonString(R"({"a":1})", "b"), "");
}

// A 400 and a 503 differ in what is kept: the first passes its body on, the second drops it.
TEST_F(Checkout, FailuresOfTheApiComeBackAsTheErrorObjectAndAreLogged) {
    peer.reply("POST", "/api/pedidos", {400, "x"});
    // The errorCode in the object is "404" although the peer answered 400; callers cannot read the
    // HTTP status from it.
    EXPECT_EQ(checkout.CriarLinkPagamento("77", retorno), R"({"errorCode":"404","status":"Erro","message":"Erro ao executar x"})");
    EXPECT_EQ(retorno, "x");
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG"), "Integração Pendente (Cliente)");
    EXPECT_EQ(valor("SELECT JSON_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG"),
              R"({"errorCode":"404","status":"Erro","message":"Erro ao executar x"})");
    peer.reply("PUT", "/api/pedidos/ORD1/capture", {503, "fora"});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})");
    // The body "fora" of the 503 reaches neither retorno nor the message.
    EXPECT_EQ(retorno, "");
    // The failed link creation already left a log row, so the capture's row is picked by its
    // identifier.
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR = 'ALTERAÇÃO'"),
              "Integração Pendente (Servidor)");
    EXPECT_EQ(historico(), 1);
    EXPECT_EQ(valor("SELECT ID_LINK FROM KORVA_VEN.PEDIDO"), "LNK1");
}

// 10061 is the Windows socket code for a refused connection, logged apart from other failures.
TEST_F(Checkout, ARefusedConnectionIsLoggedAs10061) {
    std::string fechada;
    {
        // The server lives just long enough to yield an address; once the block closes, nothing
        // listens there.
        zvtest::LoopbackServer efemero;
        fechada = efemero.url();
    }
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U", {{"U", fechada}});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})");
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG"), "Conexão Recusada (Servidor não está online)");
    EXPECT_EQ(valor("SELECT ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'CapturarTransacao'"),
              "Não Houve Integração");
}

// A failed handshake must not be mistaken for a server that is offline, so the log keeps the
// client-side text and the TLS message.
TEST_F(Checkout, ATlsFailureIsNo10061AndItsLogRowSaysWhatHappened) {
    // Dropping the four letters of "http" and putting "https" before the rest makes the client
    // start TLS with a peer that speaks plain HTTP.
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U", {{"U", "https" + peer.url().substr(4) + "/api/"}});
    EXPECT_EQ(checkout.CapturarTransacao("77", retorno), R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})");
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG"), "Integração Pendente (Cliente)");
    EXPECT_EQ(valor("SELECT MENSAGEM_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG").rfind("TLS failure", 0), 0u);
    EXPECT_EQ(valor("SELECT ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'CapturarTransacao'"),
              "Integração com pendências");
}

TEST_F(Checkout, ARefusalInAnotherCodePageIsReturnedAndLogged) {
    peer.reply("PUT", "/api/pedidos/ORD1/capture", {400, "Transa\xE7\xE3o recusada"});
    const std::string r = checkout.CapturarTransacao("77", retorno);
    // The bytes E7 and E3 are not valid UTF-8 in this position, so each becomes the replacement
    // character EF BF BD, and the JSON stays valid text.
    EXPECT_EQ(r, "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"Erro ao executar Transa\xEF\xBF\xBD\xEF\xBF\xBDo recusada\"}");
    EXPECT_EQ(valor("SELECT JSON_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG WHERE SITUACAO = 'Integração Pendente (Cliente)'"), r);
}

// Removing an operation's resource row switches it off: the caller reads "OK", with no request, no
// log row and no change to the order.
TEST_F(Checkout, ASwitchedOffResourceSendsAndRecordsNothing) {
    banco->execute("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'ExcluirLinkPagamento'");
    EXPECT_EQ(checkout.ExcluirLinkPagamento("77", retorno), "OK");
    EXPECT_EQ(peer.requestCount(), 0u);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG"), 0);
    EXPECT_EQ(valor("SELECT ID_LINK FROM KORVA_VEN.PEDIDO"), "LNK1");
    EXPECT_EQ(historico(), 1);
}

TEST_F(Checkout, ALinkRemovedAtTheCheckoutIsClearedOnTheOrder) {
    peer.reply("DELETE", "/api/pedidos/LNK1", {204, ""});
    EXPECT_EQ(checkout.ExcluirLinkPagamento("77", retorno), "OK");
    // NVL shows the cleared columns as '-'. The order stays at 'E' while its card goes to 'C', and
    // the history gets operation 'C' with status 5, as a void does.
    EXPECT_EQ(valor("SELECT NVL(ID_LINK, '-') || NVL(URL_LINK, '-') || SITUACAO || CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO"),
              "--EC");
    EXPECT_EQ(valor("SELECT OPERACAO || STATUS FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO > 0"),
              "C5");
}

}  // namespace
}  // namespace integrations::console::teste
