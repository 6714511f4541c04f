// The reclassification webhook of an incoming note: the document that reaches the peer, the notes
// that send nothing, the operation words and the converter's kinds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "integrations/console/DataSetJson.h"
#include "integrations/console/Webhooks_API_Reclassificacao.h"
#include "platform/data/MemTable.h"
#include "platform/data/FormatSettings.h"
#include "tests/integrations/console/BancoIntegracao.h"
#include "tests/support/LoopbackServer.h"

namespace integrations::console::teste {
namespace {

// Reply the peer gives unless a test replaces it. A status spelled exactly "OK" makes posta return
// "OK"; the empty message goes unused.
const char* const kOk = R"({"status":"OK","message":""})";

// Ties one database to one HTTPS loopback peer. SetUp stores the rows of three notes that differ
// in one respect each: 123 has a reception that yields items, 124 has no reception, and 125 has a
// reception whose single item is the parent product itself. A test calls posta with a note's id,
// then looks at the returned text, the requests the peer received and the rows of INTEGRACAO_LOG.
class Reclassificacao : public ::testing::Test {
protected:
    void SetUp() override {
        // The peer's address is known only at run time, so the webhook is pointed at it here, once
        // both members are constructed.
        banco.webhook(peer.url());
        peer.reply("POST", "/Reclassificacao", {200, kOk});
        // Comes back in the document as "2026-03-04 10:20:30", so the seconds have to survive the
        // trip through the database.
        const double entrada = data::EncodeDateTime(2026, 3, 4, 10, 20, 30).serial;
        auto& s = *banco;
        // A note names its supplier (7) while a reception names an entity (70). This row is the
        // link between the two; without it no reception could be matched to a note.
        s.execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE) VALUES (7, 70)");
        // Number and sequence differ on purpose: 123 + 432 = 555, 124 gives 556 and 125 gives 557.
        // Receptions refer to the number, whereas posta, the document and the log use the
        // sequence, so a mix-up of the two would show.
        for (int nota : {123, 124, 125})
            s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA,"
                      " NOTA_ENTRADA, SERIE, DATA_ENTRADA) VALUES (:S, 7, 1, :N, '1', :D)",
                      {{"S", nota}, {"N", nota + 432}, {"D", db::Value::dateTime(entrada)}});
        // The note's items hold the composition parent's material 900.
        for (int nota : {123, 124, 125})
            s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                      " CODIGO_MATERIAL) VALUES (:I, :N, 900)",
                      {{"I", nota * 10}, {"N", nota}});
        // The parent product: its material 900 is the one the notes' items carry, and it becomes
        // the origin in the expected document. Both flags are NULL here, unlike those of its
        // children.
        s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO,"
                  " APURACAO_QUANTIDADE_EXPEDIDA) VALUES (10, 900, NULL, NULL)");
        // First child. It differs from product 12 in ROMANEIO_COMPOSICAO, 0 here and 1 there, and
        // the two get their quantities in visibly different ways in the expected document.
        s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO,"
                  " APURACAO_QUANTIDADE_EXPEDIDA) VALUES (11, 911, 0, 1)");
        s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO,"
                  " APURACAO_QUANTIDADE_EXPEDIDA) VALUES (12, 912, 1, 1)");
        // Links parent 10 to child 11. Together with the next row it makes materials 911 and 912
        // possible destinations for origin 900.
        s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO, QUANTIDADE)"
                  " VALUES (1, 10, 11, 2)");
        s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO, QUANTIDADE)"
                  " VALUES (2, 10, 12, 3)");
        // Product 12 is itself a parent, of product 11. Its quantity 4 is the figure that the
        // document shows for material 912, in place of the 7 received.
        s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO, QUANTIDADE)"
                  " VALUES (3, 12, 11, 4)");
        // Note 123 (number 555) received products 11 and 12; note 125 (557) only the parent itself.
        s.execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE)"
                  " VALUES (1, 555, '1', 70)");
        // Number 557 belongs to note 125. No reception has number 556, which is what leaves note
        // 124 without anything to send; the transaction test later moves this row to 556.
        s.execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE)"
                  " VALUES (2, 557, '1', 70)");
        // The warehouse is fixed at 3 and appears in the document as both origin and destination,
        // since a reclassification changes the product and not the place.
        const char* item =
            "INSERT INTO KORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO,"
            " CODIGO_ALMOXARIFADO, QUANTIDADE, PESO) VALUES (:I, :R, :P, 3, :Q, :W)";
        // Two rows of product 11 must merge into one item of the document, with the weight 10.5 +
        // 1.5 = 12.
        s.execute(item, {{"I", 1}, {"R", 1}, {"P", 11}, {"Q", 5}, {"W", 10.5}});
        // A quantity of zero does not drop the row: its weight 1.5 is part of the expected 12, and
        // the expected quantity is 6, not the plain sum 5 + 0.
        s.execute(item, {{"I", 2}, {"R", 1}, {"P", 11}, {"Q", 0}, {"W", 1.5}});
        s.execute(item, {{"I", 3}, {"R", 1}, {"P", 12}, {"Q", 7}, {"W", 2}});
        // Product 10 has material 900, the same as the note's own item, so origin and destination
        // coincide and the row gives no item.
        s.execute(item, {{"I", 4}, {"R", 2}, {"P", 10}, {"Q", 1}, {"W", 1}});
    }
    // Posts with the kind fixed to "NF". The id stays text because tests pass forms such as "+123"
    // and "00123". Refusals and errors come back as the returned string, so a caller compares text
    // and needs no try block.
    std::string posta(const std::string& id, const std::string& operacao = "I") {
        return PostReclassificacaoNaSessaoDoModulo(id, operacao, "NF", "N");
    }
    // Counts the rows of the whole table, which works because each test gets a fixture, and so a
    // database object, of its own.
    long long linhasDeLog() { return banco->scalar("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG").asInt(); }

    // Declared before the peer, so it is destroyed after it: C++ destroys members in reverse order
    // of declaration.
    BancoIntegracao banco;
    zvtest::LoopbackServer peer{zvtest::testCertificate()};
};

TEST_F(Reclassificacao, ANoteWithAQualifyingReceptionPostsItsDocument) {
    EXPECT_EQ(posta("123"), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    // The whole body is compared as text, so the order of the keys is fixed as well as the values.
    // The id goes out as a number, material codes go out as strings, and the document name is "NE"
    // followed by the id. Weights with no fraction appear as 12 and 2, without a decimal point.
    EXPECT_EQ(peer.requests()[0].body,
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":123,)"
              R"("dados":{"codigo_empresa":1,"data":"2026-03-04 10:20:30","documento":"NE123","itens":[)"
              R"({"codigo_produto_origem":"900","codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"911","codigo_almoxarifado_destino":3,"id_endereco_destino":" ",)"
              R"("quantidade":6,"peso":12},)"
              R"({"codigo_produto_origem":"900","codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"912","codigo_almoxarifado_destino":3,"id_endereco_destino":" ",)"
              R"("quantidade":4,"peso":2}]}})");
    // Operation "I" is logged as the word INCLUSÃO, and the key is the id as it was passed to
    // posta.
    EXPECT_EQ(banco->scalar("SELECT IDENTIFICADOR || ' ' || CHAVE FROM KORVA_MAT.INTEGRACAO_LOG").asString(),
              "INCLUSÃO 123");
}

// Note 124 exists but has no reception, and 999 is no note at all. Both return "OK", so a caller
// saving an ordinary note sees success; that nothing happened shows only in the zero requests and
// zero log rows.
TEST_F(Reclassificacao, ANoteThatIsNoReclassificationSendsAndLogsNothing) {
    EXPECT_EQ(posta("124"), "OK");
    EXPECT_EQ(posta("999"), "OK");
    EXPECT_EQ(peer.requestCount(), 0u);
    EXPECT_EQ(linhasDeLog(), 0);
}

// Unlike note 124, note 125 does have a reception and so counts as a reclassification. Once its
// one row, 900 to 900, is left out there are no items, and that is reported as an error rather
// than passed over with "OK".
TEST_F(Reclassificacao, RowsWhoseOriginIsTheirDestinationAreNoItems) {
    EXPECT_EQ(posta("125"), "Não foi encontrado o item para a Reclassificacao informada: 125");
    EXPECT_EQ(peer.requestCount(), 0u);
}

// The letter changes the word inside the document and the word in the log, but the request remains
// a POST. The verbs that TConexao derives from letters do not come into play on this path.
TEST_F(Reclassificacao, TheOperationLetterNamesTheDocumentsOperationAndTheLogWord) {
    EXPECT_EQ(posta("123", "D"), "OK");
    EXPECT_EQ(posta("123", "U"), "OK");
    ASSERT_EQ(peer.requestCount(), 2u);
    EXPECT_EQ(peer.requests()[0].method, "POST");
    EXPECT_NE(peer.requests()[0].body.find(R"("operacao":"delete")"), std::string::npos);
    EXPECT_EQ(peer.requests()[1].method, "POST");
    EXPECT_NE(peer.requests()[1].body.find(R"("operacao":"update")"), std::string::npos);
    // Sorting by the log's id gives the order of sending, so row 0 belongs to "D" and row 1 to
    // "U".
    auto rs = banco->query("SELECT IDENTIFICADOR FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][0].asString(), "EXCLUSÃO");
    EXPECT_EQ(rs.rows[1][0].asString(), "ALTERAÇÃO");
}

TEST_F(Reclassificacao, ARefusalOfThePeerIsTheResult) {
    // Replaces the reply set in SetUp for the same verb and path. The peer's text is under
    // "mensagem" here, a key accepted alongside "message".
    peer.reply("POST", "/Reclassificacao", {200, R"({"status":"ERRO","mensagem":"estoque fechado"})"});
    EXPECT_EQ(posta("123"), "estoque fechado");
    // One row records the exchange, which succeeded as HTTP, and a second records the refusal.
    EXPECT_EQ(linhasDeLog(), 2);
}

// The longer name leaves the resource enabled but its url is not found. The result is an error
// document built on this side, with 404 as its code although no peer answered; it is returned and
// not raised.
TEST_F(Reclassificacao, AnApiNamedWithFurtherWordsHasNoUrl) {
    banco->execute("UPDATE KORVA_MAT.INTEGRACAO_API SET NOME = 'ZarventoWebhooks Prod'");
    EXPECT_EQ(posta("123"), R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})");
    EXPECT_EQ(peer.requestCount(), 0u);
}

TEST_F(Reclassificacao, AnIdThatIsNoPlainNumberIsRefusedBeforeSending) {
    // A leading sign is enough for refusal, even though common number parsers accept it. The
    // message quotes the id as it was given.
    EXPECT_EQ(posta("+123"), "Id de integração inválido: \"+123\".");
    EXPECT_EQ(peer.requestCount(), 0u);
    // Leading zeros are digits: the number goes out, the key keeps the text.
    EXPECT_EQ(posta("00123"), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_NE(peer.requests()[0].body.find(R"("id_integracao":123,)"), std::string::npos);
    EXPECT_EQ(banco->scalar("SELECT CHAVE FROM KORVA_MAT.INTEGRACAO_LOG").asString(), "00123");
}

// The webhook runs in the middle of a save, so it has two duties that pull apart: it must see rows
// the save has not committed, and its log rows must outlive the save's rollback.
TEST_F(Reclassificacao, InsideTheSavesTransactionTheNoteIsReadAndARefusalLeavesTheLog) {
    peer.reply("POST", "/Reclassificacao", {200, R"({"status":"ERRO","mensagem":"estoque fechado"})"});
    banco->startTransaction();
    // The save wrote the note's reception in its own open transaction.
    banco->execute("UPDATE KORVA_VEN.RECEPCAO_PRODUTO SET NUMERO_NOTA_ENTRADA = 556 WHERE ID_RECEPCAO_PRODUTO = 2");
    // Product 11 makes the destination 911 instead of 900. Left as product 10, the row would be
    // dropped and note 124 would end with the no-items message instead of reaching the peer.
    banco->execute("UPDATE KORVA_VEN.ITEM_RECEPCAO_PRODUTO SET CODIGO_PRODUTO = 11 WHERE ID_ITEM_RECEPCAO_PRODUTO = 4");
    // Getting the peer's text proves that the uncommitted reception was read: without it note 124
    // returns "OK" and sends nothing, as the test of notes that are no reclassification shows.
    EXPECT_EQ(posta("124"), "estoque fechado");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_NE(peer.requests()[0].body.find(R"("documento":"NE124")"), std::string::npos);
    banco->rollback();  // the save fails on the refusal
    // The number is 557 again, so the rollback did undo the save's work. That gives the next check
    // its meaning: the two log rows remain although they were written while that transaction was
    // open.
    EXPECT_EQ(banco->scalar("SELECT NUMERO_NOTA_ENTRADA FROM KORVA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 2")
                  .asInt(),
              557);
    EXPECT_EQ(linhasDeLog(), 2);
    EXPECT_TRUE(banco->takeSurvivingFailures().empty());
}

TEST_F(Reclassificacao, ASwitchedOffResourceSendsNothing) {
    // With no resource row the webhook counts as switched off and the result is "OK". Compare the
    // API whose url is not found, which returns an error document.
    banco->execute("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO");
    EXPECT_EQ(posta("123"), "OK");
    EXPECT_EQ(peer.requestCount(), 0u);
}

// Production tables, loads and boning tables: material 800 has an EFD item type, 801 none.
class ReclassificacaoProducao : public Reclassificacao {
protected:
    // GoogleTest calls just the most derived SetUp, so the base one has to be called by hand, and
    // first: it sets the webhook and the peer's reply. The rows added here use ids that the base
    // rows leave free, such as products 20 to 23 and composition 10.
    void SetUp() override {
        Reclassificacao::SetUp();
        auto& s = *banco;
        s.execute("INSERT INTO KORVA_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '04', 'Acabado')");
        s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (800, 'CARCACA', 1)");
        // The missing type matters for loads: product 23 has this material, and its order is left
        // out of the document for that reason.
        s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (801, 'AVULSO', NULL)");
        // Product and material codes are kept apart (20 is 800, 22 is 822), so the expected
        // documents show which of the two is sent in each place.
        for (auto [produto, material] : std::initializer_list<std::pair<int, int>>{{20, 800}, {21, 821}, {22, 822}, {23, 801}})
            s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (:P, :M)",
                      {{"P", produto}, {"M", material}});
        const char* tabela = "INSERT INTO KORVA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, OPERACAO, DATA_CRIACAO)"
                             " VALUES (:T, 1, :O, :D)";
        const double criacao = data::EncodeDateTime(2026, 4, 1, 8, 0, 0).serial;
        // One table for each operation letter. Kind "OP" accepts 40 (C) and passes over 41 (P) and
        // 45 (D); kind "EP" accepts 45 and passes over 40.
        for (auto [t, o] : std::initializer_list<std::pair<int, const char*>>{{40, "C"}, {41, "P"}, {45, "D"}})
            s.execute(tabela, {{"T", t}, {"O", o}, {"D", db::Value::dateTime(criacao)}});
        const char* ordem = "INSERT INTO KORVA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, CODIGO_PRODUTO,"
                            " CODIGO_ALMOXARIFADO) VALUES (:O, :T, :P, :A)";
        s.execute(ordem, {{"O", 400}, {"T", 40}, {"P", 20}, {"A", 5}});
        s.execute(ordem, {{"O", 410}, {"T", 41}, {"P", 20}, {"A", 5}});
        // Warehouse 9 occurs on this order alone, so its presence in the boning document shows
        // that the warehouse comes from the order and not from the composition, which says 2.
        s.execute(ordem, {{"O", 450}, {"T", 45}, {"P", 20}, {"A", 9}});
        const char* item = "INSERT INTO KORVA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, CODIGO_PRODUTO)"
                           " VALUES (:I, :T, :P)";
        s.execute(item, {{"I", 401}, {"T", 40}, {"P", 21}});
        // This item has the same product as the table's order. Its lot 4003, of weight 1, must not
        // reach the document, because origin and destination would both be 20.
        s.execute(item, {{"I", 402}, {"T", 40}, {"P", 20}});
        s.execute(item, {{"I", 411}, {"T", 41}, {"P", 21}});
        const char* lote = "INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, CODIGO_PRODUTO,"
                           " CODIGO_ALMOXARIFADO, PESO) VALUES (:L, :I, :P, :A, :W)";
        s.execute(lote, {{"L", 4001}, {"I", 401}, {"P", 21}, {"A", 5}, {"W", 10}});
        s.execute(lote, {{"L", 4002}, {"I", 401}, {"P", 21}, {"A", 5}, {"W", 2.5}});
        s.execute(lote, {{"L", 4003}, {"I", 402}, {"P", 20}, {"A", 5}, {"W", 1}});
        // Table 41 has an order, an item and a lot just like table 40, so its operation letter is
        // what keeps it from being sent.
        s.execute(lote, {{"L", 4111}, {"I", 411}, {"P", 21}, {"A", 5}, {"W", 1}});
        // Load 50: two orders, whose lots left stock as product 22 and entered as product 20.
        const char* pedido = "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO,"
                             " DATA_EMISSAO) VALUES (:P, :E, 50, :D)";
        s.execute(pedido, {{"P", 501}, {"E", 2}, {"D", db::Value::dateTime(data::EncodeDateTime(2026, 5, 2, 0, 0, 0).serial)}});
        s.execute(pedido, {{"P", 502}, {"E", 3}, {"D", db::Value::dateTime(data::EncodeDateTime(2026, 5, 1, 9, 30, 0).serial)}});
        // Order 503 has the earliest date of the three, but its lot entered as product 23, whose
        // material has no EFD type. The header must therefore come from order 502, dated
        // 2026-05-01 09:30.
        s.execute(pedido, {{"P", 503}, {"E", 3}, {"D", db::Value::dateTime(data::EncodeDateTime(2026, 4, 1, 0, 0, 0).serial)}});
        for (auto [i, p] : std::initializer_list<std::pair<int, int>>{{5011, 501}, {5021, 502}, {5031, 503}})
            s.execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (:I, :P)",
                      {{"I", i}, {"P", p}});
        const char* movimento = "INSERT INTO KORVA_PCP.CONTA_CORRENTE_PRODUTO (SEQ_CONTA_CORRENTE_PRODUTO, CODIGO_PRODUTO,"
                                " ID_TIPO_MOVIMENTO, OPERACAO, DOCUMENTO, QUANTIDADE, PESO, ID_PESAGEM_DESOSSA)"
                                " VALUES (:S, :P, :T, :O, :D, :Q, :W, :B)";
        // Movement 60 is the entry that makes product 20 the destination of load 50; lots of both
        // counted orders point to it.
        s.execute(movimento, {{"S", 60}, {"P", 20}, {"T", 1}, {"O", "E"}, {"D", 0}, {"Q", 1}, {"W", 1}, {"B", db::Value()}});
        s.execute(movimento, {{"S", 61}, {"P", 23}, {"T", 1}, {"O", "E"}, {"D", 0}, {"Q", 1}, {"W", 1}, {"B", db::Value()}});
        s.execute("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_PRODUTO, CODIGO_ALMOXARIFADO, PESO)"
                  " VALUES (7001, 22, 8, 3), (7002, 22, 8, 4)");
        const char* lotePedido = "INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA, PESO,"
                                 " SEQ_CONTA_CORRENTE_ENTRADA) VALUES (:I, :L, :W, :S)";
        // The two counted lots weigh 3 and 4, which gives the load's item a quantity of 2 and a
        // weight of 7.
        s.execute(lotePedido, {{"I", 5011}, {"L", 7001}, {"W", 3}, {"S", 60}});
        s.execute(lotePedido, {{"I", 5021}, {"L", 7002}, {"W", 4}, {"S", 60}});
        s.execute(lotePedido, {{"I", 5031}, {"L", 7002}, {"W", 9}, {"S", 61}});  // no EFD type: not counted
        // Boning table 45: product 20 is composed of 22 (material 822); two weighings, their output movements.
        s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO,"
                  " CODIGO_ALMOXARIFADO, QUANTIDADE) VALUES (10, 20, 22, 2, 1)");
        // The second weighing is 50.5 while its output movement below says 50. The expected total
        // of 150.5 shows that the weight is taken from the weighings.
        s.execute("INSERT INTO KORVA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, PESO)"
                  " VALUES (4501, 450, 100), (4502, 450, 50.5)");
        s.execute("INSERT INTO KORVA_PCP.TIPO_MOVIMENTO (ID_TIPO_MOVIMENTO, CLASSIFICACAO) VALUES (1, 'N'), (2, 'R')");
        s.execute(movimento, {{"S", 70}, {"P", 22}, {"T", 2}, {"O", "S"}, {"D", 45}, {"Q", 1}, {"W", 100}, {"B", 4501}});
        s.execute(movimento, {{"S", 71}, {"P", 22}, {"T", 2}, {"O", "S"}, {"D", 45}, {"Q", 1}, {"W", 50}, {"B", 4502}});
        // This movement and the next two each break one condition: this one is an entry, 73 has a
        // type classified 'N' and 74 has quantity 0. They all point to weighing 4502, so letting
        // one through could count its 50.5 again.
        s.execute(movimento, {{"S", 72}, {"P", 22}, {"T", 2}, {"O", "E"}, {"D", 45}, {"Q", 1}, {"W", 9}, {"B", 4502}});
        s.execute(movimento, {{"S", 73}, {"P", 22}, {"T", 1}, {"O", "S"}, {"D", 45}, {"Q", 1}, {"W", 9}, {"B", 4502}});
        s.execute(movimento, {{"S", 74}, {"P", 22}, {"T", 2}, {"O", "S"}, {"D", 45}, {"Q", 0}, {"W", 9}, {"B", 4502}});
    }
    // Hides the base class's posta, and the second argument changes meaning: here it is the kind
    // ("OP", "FAT" or "EP"), with the operation fixed to "I". A call with one argument does not
    // compile in this fixture's tests, since the hidden version is the one with a default.
    std::string posta(const std::string& id, const std::string& tipo) {
        return PostReclassificacaoNaSessaoDoModulo(id, "I", tipo, "N");
    }
    // Body of the latest request. Tests assert the request count first; with no request the index
    // would be out of range and at() would throw.
    std::string corpo() { return peer.requests().at(peer.requestCount() - 1).body; }
};

// Origin is the order's product 20 in warehouse 5. Destination is item 401's product 21, whose
// lots 4001 and 4002 give quantity 2 and weight 10 + 2.5 = 12.5.
TEST_F(ReclassificacaoProducao, AReclassificationTableSendsItsOrdersProductsAgainstItsItemsLots) {
    EXPECT_EQ(posta("40", "OP"), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(corpo(),
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":40,)"
              R"("dados":{"codigo_empresa":1,"data":"2026-04-01 08:00:00","documento":"OP40","itens":[)"
              R"({"codigo_produto_origem":"20","codigo_almoxarifado_origem":5,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"21","codigo_almoxarifado_destino":5,"id_endereco_destino":" ",)"
              R"("quantidade":2,"peso":12.5}]}})");
    // a table of another operation, and the other kinds' keys, are no reclassification of this kind
    EXPECT_EQ(posta("41", "OP"), "OK");
    EXPECT_EQ(posta("45", "OP"), "OK");
    EXPECT_EQ(posta("40", "EP"), "OK");
    EXPECT_EQ(peer.requestCount(), 1u);
}

// Here the lot's product 22 is the origin and the entry movement's product 20 is the destination,
// both in the lots' warehouse 8. Company 3 and the date come from order 502, since order 501 is a
// day later.
TEST_F(ReclassificacaoProducao, ALoadSendsTheEarliestOrdersHeaderAndItsLotsEntries) {
    EXPECT_EQ(posta("50", "FAT"), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(corpo(),
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":50,)"
              R"("dados":{"codigo_empresa":3,"data":"2026-05-01 09:30:00","documento":"ROM50","itens":[)"
              R"({"codigo_produto_origem":"22","codigo_almoxarifado_origem":8,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"20","codigo_almoxarifado_destino":8,"id_endereco_destino":" ",)"
              R"("quantidade":2,"peso":7}]}})");
    // Load 51 has no orders, so it ends like an ordinary note: "OK" and no request.
    EXPECT_EQ(posta("51", "FAT"), "OK");
    EXPECT_EQ(peer.requestCount(), 1u);
}

// Origin is a material code, 822 from child product 22, while the destination is the product code
// 20. Movements 70 and 71 give quantity 2, and their weighings give 100 + 50.5 = 150.5.
TEST_F(ReclassificacaoProducao, ABoningTableSendsTheChildMaterialOfItsOutputMovements) {
    EXPECT_EQ(posta("45", "EP"), "OK");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(corpo(),
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":45,)"
              R"("dados":{"codigo_empresa":1,"data":"2026-04-01 08:00:00","documento":"EP45","itens":[)"
              R"({"codigo_produto_origem":"822","codigo_almoxarifado_origem":9,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"20","codigo_almoxarifado_destino":9,"id_endereco_destino":" ",)"
              R"("quantidade":2,"peso":150.5}]}})");
    // without a composition of the order's product the table is no boning reclassification
    banco->execute("DELETE FROM KORVA_VEN.COMPOSICAO WHERE ID_COMPOSICAO = 10");
    // The table, its weighings and its movements are still there; the missing composition alone
    // turns the result into an "OK" that sends nothing.
    EXPECT_EQ(posta("45", "EP"), "OK");
    EXPECT_EQ(peer.requestCount(), 1u);
}

// Appends one row with no values and one with a value in each field, so that each kind is seen
// both null and filled.
TEST(ConversorJson, ValuesByTheFieldsKind) {
    data::MemTable t("T");
    t.AddFieldDef("TEXTO", data::FieldType::String, 10);
    t.AddFieldDef("INTEIRO", data::FieldType::Integer);
    t.AddFieldDef("REAL", data::FieldType::Float);
    t.AddFieldDef("DECIMAL", data::FieldType::BCD);
    t.AddFieldDef("MOEDA", data::FieldType::Currency);
    t.AddFieldDef("DIA", data::FieldType::Date);
    t.AddFieldDef("MOMENTO", data::FieldType::DateTime);
    t.AddFieldDef("HORA", data::FieldType::Time);
    t.Open();
    // Nothing is set in this row. The kinds treat null differently: text, integer and float give
    // "", 0 and 0, while BCD, currency and the three date kinds give a JSON null.
    t.Append();
    t.Post();
    t.Append();
    t.FieldByName("TEXTO").SetAsString("a\"b");
    t.FieldByName("INTEIRO").SetAsInteger(7);
    t.FieldByName("REAL").SetAsFloat(2.5);
    // Must come out as 3. nlohmann prints a double of that value as 3.0, so a whole number needs
    // its own treatment in the converter.
    t.FieldByName("DECIMAL").SetAsFloat(3);
    // Currency is written as a string with two decimals, "1234.50", unlike the other numeric
    // kinds, which stay numbers.
    t.FieldByName("MOEDA").SetAsFloat(1234.5);
    t.FieldByName("DIA").SetValue(data::Variant(data::EncodeDate(2026, 1, 2)));
    t.FieldByName("MOMENTO").SetValue(data::Variant(data::EncodeDateTime(2026, 1, 2, 3, 4, 5)));
    // 1899-12-30 is day zero in Delphi-style dates, so the value is a pure time of day; the output
    // has no date part.
    t.FieldByName("HORA").SetValue(data::Variant(data::EncodeDateTime(1899, 12, 30, 13, 14, 15)));
    t.Post();
    // Keys are the field names in lower case, in the order the fields were defined.
    EXPECT_EQ(LinhasComoJson(t).dump(),
              R"([{"texto":"","inteiro":0,"real":0,"decimal":null,"moeda":null,"dia":null,"momento":null,"hora":null},)"
              R"({"texto":"a\"b","inteiro":7,"real":2.5,"decimal":3,"moeda":"1234.50","dia":"2026-01-02",)"
              R"("momento":"2026-01-02 03:04:05","hora":"13:14:15"}])");
    data::MemTable b("B");
    b.AddFieldDef("FOTO", data::FieldType::Blob);
    b.Open();
    b.Append();
    b.Post();
    // The handler is written out so that the text can be compared as well. If the call returns,
    // FAIL() records the failure and leaves the test.
    try {
        LinhasComoJson(b);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot find type for field \"FOTO\"");
    }
}

}  // namespace
}  // namespace integrations::console::teste
