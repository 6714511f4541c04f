// The console's Ravex requests against a loopback Ravex: the reference point and its endings, the
// number and date forms of the bodies, the invoiced trip with its deliveries, invoices and items, the
// registry of orders and of the vehicle, and the cancellation of the invoiced trip.
#include <atomic>
#include <string>

#include "integrations/RegistroArea.h"
#include "integrations/monitoring/RegistroRavexTrafegus.h"
#include "platform/net/Json.h"
#include "tests/integrations/monitoramento_Cenario.h"

namespace integrations::monitoring::teste {
namespace {

using ui::clBlack;
using ui::clGreen;
using ui::clHighlight;
using ui::clRed;
using zvtest::Reply;

// The usual accepting reply. The id goes out as a JSON string in "data", the field from which the
// sends take the id they store.
Reply ok(const std::string& id) { return {200, R"({"success":true,"data":")" + id + R"("})", "application/json"}; }

// Holds the Ravex resources, one complete customer and the counters behind the peer's generated
// ids. The registry and vehicle fixtures further down build on it and add what counts as already
// registered.
class Ravex : public CenarioMonitoramento {
protected:
    void SetUp() override {
        CenarioMonitoramento::SetUp();
        integrations::RegistraArea();
        layout("X");
        auto& s = *banco;
        s.execute("UPDATE KORVA_VEN.PARAMETROS SET ID_EMPRESA_RAVEX = 31, ID_EMBARCADOR_RAVEX = 32");
        // Resource ids are handed out from 20 upwards in list order. The parts of a path that
        // begin with a colon are filled in at request time; with trip 700, for example,
        // "/viagens/:id_viagem_monitoramento/entregas" is requested as "/viagens/700/entregas".
        int id = 20;
        for (const auto& [nome, caminho] : std::vector<std::pair<std::string, std::string>>{
                 {"enviarPontoReferencia", "/pontos"},
                 {"enviarGrupoReferencia", "/grupos"},
                 {"enviarProdutos", "/produtos"},
                 {"enviarPedido", "/pedidos"},
                 {"enviarItensPedido", "/pedidos/:id_pedido/itens"},
                 {"obterEstado", "/estados/:pais/:sigla"},
                 {"obterCidade", "/estados/:estadoId/cidades/:nome"},
                 {"enviarTipoVeiculo", "/tipos"},
                 {"localizarTransportadora", "/transportadoras/"},
                 {"enviarVeiculo", "/veiculos"},
                 {"localizarViagemFaturadaIdentificador", "/viagens/identificador/"},
                 {"enviarViagemFaturada", "/viagens"},
                 {"localizarEntrega", "/viagens/:id_viagem_monitoramento/entregas/:id_integracao_ravex_pedido"},
                 {"enviarEntregas", "/viagens/:id_viagem_monitoramento/entregas"},
                 {"enviarNotasFiscais", "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas"},
                 {"enviarItensNotasFiscais",
                  "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas/"
                  ":id_integracao_monitoramento_nota/itens"},
                 {"cancelarViagemFaturada", "/viagens/:id_viagem_monitoramento/cancelar"}})
            recurso(id++, nome, caminho);
        // The punctuation in the phone number is deliberate test data: the reference point must
        // send it as bare digits, 6734210000.
        s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, TELEFONE) VALUES (500, '(67) 3421-0000')");
        s.execute("INSERT INTO KORVA_FIN.TIPO_CLIENTE (SEQUENCIAL_TIPO_CLIENTE, DESCRICAO) VALUES (4, 'Varejo')");
        // The fractions in the coordinates and the hyphen in the CEP exercise the body's number
        // forms: -23.5 has to go out as "-23,5" and '79800-000' as "79800000".
        s.execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, E_MAIL, ENDERECO,"
                  " NUMERO, BAIRRO, CEP, LATITUDE, LONGITUDE, UF, CIDADE, SEQUENCIAL_TIPO_CLIENTE, ID_ENTIDADE)"
                  " VALUES (50, 'Mercado Sul', '12.345.678/0001-90', '283', 'compras@sul.com', 'Rua A', '10', 'Centro',"
                  " '79800-000', -23.5, -54.25, 'MS', 'Dourados', 4, 500)");
        // With no WHERE, this reaches every order of the scenario. The loading order becomes the
        // order number minus 100, so 101 gets 1 and 102 gets 2; the deliveries go out from the
        // highest to the lowest, which makes 102 the first delivery and 101 the second.
        s.execute("UPDATE KORVA_VEN.PEDIDO SET CODIGO_CLIENTE = 50, DATA_ENTREGA = :E, DATA_EMISSAO = :D, VALOR = 12.5,"
                  " OBSERVACAO = 'sem cebola', ORDEM_CARREGAMENTO = SEQUENCIAL_PEDIDO - 100",
                  {{"E", db::Value::dateTime(46001.75)}, {"D", db::Value::dateTime(46000.0)}});
        // The order registration works on the numbers listed in this table, which is why the
        // registry tests see order 101 processed and no other.
        s.execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 101)");
    }

    // Load 10 with orders 101 and 102, three authorised invoices (one for 101, two for 102) and the
    // given items per invoice.
    void cargaFaturada(int itens1 = 1, int itens2 = 2, int itens3 = 2) {
        auto& s = *banco;
        // Order 103 has no invoice here, so it is taken off the load; the trip then has exactly
        // two deliveries.
        s.execute("UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO = 103");
        s.execute("UPDATE KORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = 77 WHERE CODIGO_CLIENTE = 50");
        s.execute("UPDATE KORVA_VEN.ROMANEIO SET DATA_SAIDA = :D, KM_FINAL = 120", {{"D", db::Value::dateTime(46000.25)}});
        const int pedidos[] = {101, 102, 102};
        const int itens[] = {itens1, itens2, itens3};
        // The item counter runs on across the invoices instead of starting again. With the default
        // counts invoice 301 gets item 601, 302 gets 602 and 603, and 303 gets 604 and 605; with
        // (5, 0, 0) all of 601 to 605 belong to 301.
        int item = 1;
        for (int n = 0; n < 3; ++n) {
            s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO, SERIE,"
                      " VALOR_TOTAL) VALUES (:N, 1, 'A', :D, 1, 100)",
                      {{"N", 301 + n}, {"D", 5001 + n}});
            s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO,"
                      " ID_NOTA_FISCAL, VALOR_TOTAL, PESO_BRUTO, PESO_LIQUIDO, QUANTIDADE_VOLUMES)"
                      " VALUES (:S, 1, :P, :N, 100, 12.5, 12, 3)",
                      {{"S", 401 + n}, {"P", pedidos[n]}, {"N", 301 + n}});
            for (int i = 0; i < itens[n]; ++i, ++item)
                s.execute("INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, DESCRICAO_ITEM, UNIDADE,"
                          " QUANTIDADE, VALOR_UNITARIO, CODIGO_PRODUTO, QUANTIDADE_VOLUMES)"
                          " VALUES (:I, :N, 'Picanha', 'KG', 2.5, 10.5, 7, 1)",
                          {{"I", 600 + item}, {"N", 301 + n}});
        }
    }

    // Ravex answers every send with the next id of its kind (entregas 801.., notas 901.., itens 601..).
    void ravexAceita() {
        // The 404 says that Ravex doesn't know the trip yet, which is what leads to the POST
        // below. The delivery lookup is answered the same way; its 77 is the customer's Ravex id
        // set by cargaFaturada.
        peer.reply("GET", "/viagens/identificador/10", {404, R"({"success":false})"});
        peer.reply("POST", "/viagens", ok("700"));
        peer.reply("GET", "/viagens/700/entregas/77", {404, "{}"});
        peer.handle("POST", "/viagens/700/entregas", [this](const zvtest::Request&) {
            return ok(std::to_string(801 + entregas++));
        });
        // Which invoice id falls under which delivery depends on the sending order, so both
        // deliveries accept invoices, and items for each of 901 to 903.
        for (const char* e : {"801", "802"}) {
            peer.handle("POST", std::string("/viagens/700/entregas/") + e + "/notas",
                        [this](const zvtest::Request&) { return ok(std::to_string(901 + notas++)); });
            for (int n = 901; n <= 903; ++n)
                peer.handle("POST", std::string("/viagens/700/entregas/") + e + "/notas/" + std::to_string(n) + "/itens",
                            [this](const zvtest::Request&) { return ok(std::to_string(1001 + itensEnviados++)); });
        }
    }

    // Returns copies in the order of arrival, so the result stays valid after clearRequests and
    // posts[0] is the first POST sent.
    std::vector<zvtest::Request> enviados(const std::string& metodo) {
        std::vector<zvtest::Request> r;
        for (const auto& q : peer.requests())
            if (q.method == metodo) r.push_back(q);
        return r;
    }

    // The peer's handlers advance these counters. Each test gets a fresh fixture, so the ids start
    // again at 801, 901 and 1001.
    std::atomic<int> entregas{0}, notas{0}, itensEnviados{0};
};

// -- reference point ---------------------------------------------------------------------------------

TEST_F(Ravex, TheReferencePointGoesPairByPairAndItsIdIsWrittenBack) {
    ASSERT_TRUE(f().Autenticacao(7, "Authenticate"));
    f().vSequencialPedido = 101;
    f().openQuerys("EnviaPedidoRavex");
    peer.reply("POST", "/pontos", {200, R"({"success":true,"data":"77"})"});
    EXPECT_TRUE(f().enviarPontoReferencia(7, "enviarPontoReferencia"));
    // A single request also shows that the authentication above went out with no call of its own;
    // the stored token was still good.
    ASSERT_EQ(peer.requestCount(), 1u);
    // Phone and CEP are reduced to digits while the document number keeps its punctuation, and the
    // coordinates use a decimal comma. The e-mail also fills "contato", and the group and city ids
    // are empty because none is stored yet.
    EXPECT_EQ(peer.requests()[0].body,
              R"({"codigo":"50","tipoPessoa":"F","cnPjCpf":"12.345.678/0001-90","numeroIdentificacao":"283",)"
              R"("nome":"Mercado Sul","telefone":"6734210000","email":"compras@sul.com","contato":"compras@sul.com",)"
              R"("endereco":"Rua A, 10","complemento":"","bairro":"Centro","cep":"79800000","latitude":"-23,5",)"
              R"("longitude":"-54,25","grupoReferenciaId":"","cidadeId":""})");
    EXPECT_EQ(peer.requests()[0].header("Authorization"), "Bearer tok-antigo");
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 50"), "77");
    EXPECT_TRUE(mostrou("Ponto de Referência enviado com sucesso...", clGreen));
    EXPECT_EQ(valor("SELECT IDENTIFICADOR || '|' || CHAVE FROM KORVA_MAT.INTEGRACAO_LOG"),
              "Envio de Ponto de Referência Concluído INCLUSÃO|77");
}

// A refused reference point raises EAbort, so nothing after it in the operation runs, and the
// customer keeps no id. Products and order items, tested next, report a refusal through their
// return value instead.
TEST_F(Ravex, ARefusedReferencePointEndsTheOperation) {
    f().vSequencialPedido = 101;
    f().openQuerys("EnviaPedidoRavex");
    peer.reply("POST", "/pontos", {200, R"({"success":false,"message":"cnpj"})"});
    EXPECT_THROW(f().enviarPontoReferencia(7, "enviarPontoReferencia"), ui::EAbort);
    EXPECT_TRUE(mostrou(R"(Atenção! Falha no Envio do Ponto de Referência - {"success":false,"message":"cnpj"}, )"
                        "verifique no console de integração",
                        clRed));
    EXPECT_EQ(f().vIdentificador, "Envio de Ponto de Referência Pendente");
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 50"), "");
}

TEST_F(Ravex, ProductsAndOrderItemsReturnFalseOnARefusal) {
    banco->execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, DESCRICAO) VALUES (7, 70, 'Picanha')");
    banco->execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO,"
                   " QUANTIDADE, VALOR_UNITARIO) VALUES (1, 101, 7, 2, 10.5)");
    // The statements have to be prepared before ParamByName can find their parameters, and both
    // parameters set before Open.
    f().PreparaConsultasRavexTrafegus();
    f().Q_ItemPedido.ParamByName("codigo_empresa").SetAsInteger(1);
    f().Q_ItemPedido.ParamByName("sequencial_pedido").SetAsFloat(101);
    f().Q_ItemPedido.Open();
    peer.reply("POST", "/produtos", {200, R"({"success":false})"});
    f().vSequencialProduto = 70;
    EXPECT_FALSE(f().enviarProdutos(7, "enviarProdutos"));
    EXPECT_TRUE(mostrou(R"(Atenção! Falha no Envio do Produto - {"success":false}, verifique no console de integração)",
                        clRed));
    const auto antes = linhas().size();
    // The double slash is expected: order 101 has no Ravex id here, so :id_pedido is replaced by
    // nothing.
    peer.reply("POST", "/pedidos//itens", {200, R"({"success":false})"});
    f().vSequencialItemPedido = 1;
    EXPECT_FALSE(f().enviarItensPedido(7, "enviarItensPedido"));
    // Both refusals return false, but the product's shows a red failure line while the item's adds
    // no line of its own. A caller of enviarItensPedido has to look at the return value to notice
    // it.
    EXPECT_EQ(linhas().size(), antes + 1);  // its start line only
    EXPECT_EQ(linhas().back(), "Enviando Item: 1");
    EXPECT_EQ(peer.requests().back().body, R"({"quantidade":"2","valorUnitario":"10.5","produtoId":""})");
}

// -- number and date forms ------------------------------------------------------------------------------

TEST_F(Ravex, TheOrderSendsTheSumOfItsProductsWeightsAndDatesInIsoForm) {
    for (int p = 1; p <= 3; ++p) {
        // Each product has a net weight of 1, which would add up to 3. The expected 17.00
        // therefore shows that the sum is taken from QUANTIDADE_PESO of the order's items.
        banco->execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, PESO_LIQUIDO) VALUES (:C, :S, 1)",
                       {{"C", p}, {"S", 10 * p}});
        banco->execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO,"
                       " QUANTIDADE, QUANTIDADE_PESO) VALUES (:I, 101, :C, 1, :Q)",
                       {{"I", p}, {"C", p}, {"Q", p == 1 ? 12.5 : 2.25}});
    }
    f().vSequencialPedido = 101;
    f().openQuerys("EnviaPedidoRavex");
    peer.reply("POST", "/pedidos", ok("55"));
    EXPECT_TRUE(f().enviarPedido(7, "enviarPedido"));
    const net::Json corpo = net::parseJson(peer.requests().back().body);
    EXPECT_EQ(corpo["pesoBruto"], "17.00");  // 12,5 + 2,25 + 2,25
    EXPECT_EQ(corpo["pesoLiquido"], "17.00");
    EXPECT_EQ(corpo["valorPedido"], "12.5");
    // 46001.75 is three quarters into 2025-12-10, hence 18:00; the order date 46000.0 has no
    // fraction and becomes midnight.
    EXPECT_EQ(corpo["estimativaEntrega"], "2025-12-10T18:00:00.000Z");
    EXPECT_EQ(corpo["dataPedido"], "2025-12-09T00:00:00.000Z");
    EXPECT_EQ(corpo["unidadeId"], "31");
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 101"), "55");
}

// -- the invoiced trip --------------------------------------------------------------------------------

TEST_F(Ravex, AFreshLoadSendsTripDeliveriesInvoicesAndItemsAndASecondEnviaSendsNothing) {
    cargaFaturada();
    ravexAceita();
    // The CT-e is tied to outbound note 401, which belongs to invoice 301, so one of the three
    // invoice bodies must name it.
    banco->execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, DATA_EMISSAO, VALOR_TOTAL_CARGA)"
                   " VALUES (1, 'A', 88, :D, 1234.5)",
                   {{"D", db::Value::dateTime(46000.5)}});
    banco->execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM) VALUES (1)");
    banco->execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA,"
                   " ID_CTE) VALUES (1, 1, 401, 1)");
    aperta("btn_Envia");
    EXPECT_EQ(valor("SELECT ID_VIAGEM_MONITORAMENTO FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10"), "700");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ENTREGA_MONITORAMENTO IS NOT NULL"), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_NFE.ITEM_NOTA WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL"), 5);
    EXPECT_TRUE(mostrou("Notas Fiscal Concluída", clGreen));
    const auto posts = enviados("POST");
    // One trip, two deliveries, three invoices and five items make eleven POSTs; any resend or
    // omission changes the total.
    ASSERT_EQ(posts.size(), 1u + 2 + 3 + 5);
    // The trip's weights with a point; the invoice with a CT-e names it, the others do not.
    const net::Json viagem = net::parseJson(posts[0].body);
    // Three invoices of 12.5 each add up to 37.5.
    EXPECT_EQ(viagem["pesoBrutoTotal"], "37.5");
    // Checks the form, not the moment: a date such as 2025-12-09T06:00:00.000Z is 24 characters
    // long.
    EXPECT_EQ(viagem["estimativaInicio"].get<std::string>().size(), 24u);
    int comCte = 0, semCte = 0;
    for (const auto& p : posts) {
        // Picks the invoice requests by the end of their path. The length test comes first because
        // size() - 6 would wrap around on a shorter path and make substr throw; item paths end in
        // "/itens" and are passed over.
        if (p.path.size() < 6 || p.path.substr(p.path.size() - 6) != "/notas") continue;
        const net::Json nota = net::parseJson(p.body);
        if (nota.contains("numeroCte")) {
            ++comCte;
            EXPECT_EQ(nota["numeroCte"], "88");
            EXPECT_EQ(nota["dataEmissaoCte"], "2025-12-09T12:00:00.000Z");
            EXPECT_EQ(nota["valorCte"], "1234.5");
        } else {
            ++semCte;
            EXPECT_FALSE(nota.contains("dataEmissaoCte"));
            EXPECT_FALSE(nota.contains("valorCte"));
        }
        EXPECT_EQ(nota["pesoBruto"], "12.5");
    }
    EXPECT_EQ(comCte, 1);
    EXPECT_EQ(semCte, 2);
    // Items go under their own invoice's id.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT ID_INTEGRACAO_MONITORAMENTO) FROM KORVA_NFE.NOTA_FISCAL"), "3");

    // Just the trip lookup changes for the second press, and it now finds 700. The database keeps
    // the ids stored by the first press, and the emptied request list and fresh console make sure
    // that what is checked below comes from the second.
    peer.clearRequests();
    peer.reply("GET", "/viagens/identificador/10", ok("700"));
    console.reset();
    aperta("btn_Envia");
    EXPECT_TRUE(enviados("POST").empty());
    EXPECT_TRUE(mostrou("Viagem já está integrado com Ravex", clHighlight));
    EXPECT_TRUE(mostrou("Entrega do pedido: 101 já está integrado com Ravex", clHighlight));
    EXPECT_TRUE(mostrou("Nota Fiscal Documento: 5001 Série: 1 já está integrado com Ravex", clHighlight));
    EXPECT_TRUE(mostrou("Item Nota Fiscal: 601 já está integrado com Ravex", clHighlight));
}

// Without "data" in the reply there is no id to store, so the invoice still looks unsent
// afterwards. The run must nevertheless not send it again, and must reach its closing line.
TEST_F(Ravex, AnInvoiceWhoseReplyBringsNoIdIsSentOnce) {
    cargaFaturada();
    ravexAceita();
    // Order 101 (invoice 301 alone) is the second delivery: 802.
    peer.reply("POST", "/viagens/700/entregas/802/notas", {200, R"({"success":true})"});
    aperta("btn_Envia");
    int envios = 0;
    for (const auto& p : enviados("POST")) envios += p.path == "/viagens/700/entregas/802/notas";
    EXPECT_EQ(envios, 1);
    EXPECT_TRUE(mostrou("Notas Fiscal Concluída", clGreen));
}

// A refusal in the body with HTTP 200 costs just the item concerned. The third call is for item
// 603: it gets no id and its reply is shown in red, while 604 and 605 are still sent, which makes
// five calls and four stored ids.
TEST_F(Ravex, ARefusedItemShowsItsReplyAndTheInvoicesOtherItemsStillGoOut) {
    cargaFaturada(5, 0, 0);
    ravexAceita();
    int chamadas = 0;
    // The counter is local to the test and captured by reference, so it has to outlive the button
    // press that triggers the handler.
    peer.handle("POST", "/viagens/700/entregas/802/notas/901/itens", [&chamadas](const zvtest::Request&) {
        ++chamadas;
        return chamadas == 3 ? Reply{200, R"({"success":false,"erro":"produto"})"} : ok(std::to_string(1000 + chamadas));
    });
    aperta("btn_Envia");
    EXPECT_EQ(chamadas, 5);
    EXPECT_TRUE(mostrou(R"({"success":false,"erro":"produto"})", clRed));
    EXPECT_TRUE(mostrou("Item Nota Fiscal: 605", clBlack));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_NFE.ITEM_NOTA WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL"), 4);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA = 603 AND ID_INTEGRACAO_MONITORAMENTO IS NULL"), "1");
    EXPECT_TRUE(mostrou("Notas Fiscal Concluída", clGreen));
}

// An HTTP error, unlike the refusal in the test before, stops the sending at once. Items 601 and
// 602 keep the ids they already received, so a later press has 603 to 605 left to send.
TEST_F(Ravex, WhenTheThirdOfFiveItemRequestsFailsTheRestAreNotSent) {
    cargaFaturada(5, 0, 0);
    ravexAceita();
    int chamadas = 0;
    peer.handle("POST", "/viagens/700/entregas/802/notas/901/itens", [&chamadas](const zvtest::Request&) {
        ++chamadas;
        return chamadas == 3 ? Reply{500, "indisponível"} : ok(std::to_string(1000 + chamadas));
    });
    aperta("btn_Envia");
    EXPECT_EQ(chamadas, 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_NFE.ITEM_NOTA WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL"), 2);
}

// Resuming works item by item: trip, delivery and invoice already have their ids, and so does item
// 602, which leaves 601 and 603 to be sent.
TEST_F(Ravex, AnIntegratedInvoiceGetsItsTwoMissingItemsSent) {
    cargaFaturada(3, 0, 0);
    banco->execute("DELETE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL <> 301");
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 700");
    // Evaluated from left to right, this gives order 101 the id 801 and order 102 the id 802. The
    // delivery lookup below answers with the same 801.
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = 800 + SEQUENCIAL_PEDIDO - 100");
    banco->execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = 901");
    banco->execute("UPDATE KORVA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = 1500 WHERE ID_ITEM_NOTA = 602");
    peer.reply("GET", "/viagens/identificador/10", ok("700"));
    peer.reply("GET", "/viagens/700/entregas/77", ok("801"));
    int itens = 0;
    peer.handle("POST", "/viagens/700/entregas/801/notas/901/itens",
                [&itens](const zvtest::Request&) { return ok(std::to_string(1600 + ++itens)); });
    aperta("btn_Envia");
    EXPECT_EQ(itens, 2);
    EXPECT_TRUE(mostrou("Item Nota Fiscal: 601", clBlack));
    EXPECT_TRUE(mostrou("Item Nota Fiscal: 603", clBlack));
    EXPECT_TRUE(mostrou("Item Nota Fiscal: 602 já está integrado com Ravex", clHighlight));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_NFE.ITEM_NOTA WHERE ID_INTEGRACAO_MONITORAMENTO IS NULL"), 0);
}

// -- the registry ---------------------------------------------------------------------------------------

class RegistroRavex : public Ravex {
protected:
    void SetUp() override {
        Ravex::SetUp();
        auto& s = *banco;
        s.execute("UPDATE KORVA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = 44");
        s.execute("UPDATE KORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = 77, ID_CIDADE_RAVEX = 900, ID_UF_RAVEX = 12");
        s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, ID_INTEGRACAO_RAVEX) VALUES (7, 70, 5)");
        s.execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, QUANTIDADE,"
                  " ID_INTEGRACAO_RAVEX) VALUES (1, 101, 7, 2, 66)");
    }
};

// The whole console output is compared, not single lines, so an extra step would show up as an
// extra line. The peer has a reply just for "/pedidos".
TEST_F(RegistroRavex, AFullyRegisteredOrderSendsOnlyItselfAndIsMarkedIntegrated) {
    peer.reply("POST", "/pedidos", ok("55"));
    clica(&Console::btnEnviaPedidos);
    EXPECT_EQ(linhas(), (std::vector<std::string>{"Integrando Pedido 101...", "Cidade e Estado já parametrizados...",
                                                  "Enviando Pedido", "Pedido 101 integrado com sucesso...",
                                                  "...................................."}));
    // The three columns are read as one string: F for the order's situation, E for the
    // integration's, and API as the file name.
    EXPECT_EQ(valor("SELECT SITUACAO_PEDIDO || SITUACAO_INTEGRACAO || NOME_ARQUIVO FROM KORVA_VEN.PEDIDO_INTEGRACAO"
                    " WHERE SEQUENCIAL_PEDIDO = 101"),
              "FEAPI");
}

// The order already has the Ravex id 55, so no request goes out and just the mark is settled. E
// stays E and P becomes E, while id, order situation and file name of the existing row are left
// alone: 9, X, E, ARQ.
TEST_F(RegistroRavex, AnOrderMarkedIntegratedStaysAndAnyOtherMarkBecomesIntegrated) {
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = 55");
    for (const char* marca : {"E", "P"}) {
        banco->execute("DELETE FROM KORVA_VEN.PEDIDO_INTEGRACAO");
        banco->execute("INSERT INTO KORVA_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,"
                       " SITUACAO_INTEGRACAO, NOME_ARQUIVO) VALUES (9, 101, 'X', :M, 'ARQ')",
                       {{"M", marca}});
        console.reset();
        clica(&Console::btnEnviaPedidos);
        EXPECT_EQ(valor("SELECT ID_PEDIDO_INTEGRACAO || SITUACAO_PEDIDO || SITUACAO_INTEGRACAO || NOME_ARQUIVO"
                        " FROM KORVA_VEN.PEDIDO_INTEGRACAO"),
                  "9XEARQ")
            << marca;
    }
    EXPECT_EQ(peer.requestCount(), 0u);
}

// When the order has a delivery place with a state of its own, that address is looked up instead
// of the customer's. The state comes first because its id 41 is part of the city's path, and both
// ids are stored on the delivery place.
TEST_F(RegistroRavex, ADeliveryPlaceWithAUfKeepsTheStateAndCityIds) {
    banco->execute("UPDATE KORVA_FIN.CLIENTE SET ID_CIDADE_RAVEX = NULL, ID_UF_RAVEX = NULL");
    banco->execute("INSERT INTO KORVA_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, UF, CIDADE)"
                   " VALUES (3, 50, 'Av B', 'PR', 'Maringa')");
    // Giving the order an id keeps it from being sent, so the two lookups are what the test
    // exercises.
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = 3, ID_INTEGRACAO_RAVEX = 55");
    peer.reply("GET", "/estados/Brasil/PR", {200, R"({"success":true,"id":"41"})"});
    peer.reply("GET", "/estados/41/cidades/Maringa", {200, R"({"success":true,"id":"4115"})"});
    clica(&Console::btnEnviaPedidos);
    EXPECT_EQ(valor("SELECT ID_UF_RAVEX || '/' || ID_CIDADE_RAVEX FROM KORVA_FIN.LOCAL_ENTREGA"), "41/4115");
    // NVL turns the missing ids into zeros, so "0/0" says that the customer's own state and city
    // were not touched.
    EXPECT_EQ(valor("SELECT NVL(ID_UF_RAVEX, 0) || '/' || NVL(ID_CIDADE_RAVEX, 0) FROM KORVA_FIN.CLIENTE"), "0/0");
    EXPECT_TRUE(mostrou("Estado encontrado com sucesso...", clGreen));
    EXPECT_TRUE(mostrou("Cidade encontrado com sucesso...", clGreen));
}

// The vehicle type already has its Ravex id 8 and the owner has no document, so neither needs a
// request; the vehicle is the one thing left to send.
class VeiculoRavex : public Ravex {
protected:
    void SetUp() override {
        Ravex::SetUp();
        auto& s = *banco;
        s.execute("INSERT INTO KORVA_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO, CAPACIDADE_KG, CAPACIDADE_M3,"
                  " ID_INTEGRACAO_RAVEX) VALUES (2, 'Truck', 14000.5, 40, 8)");
        s.execute("INSERT INTO KORVA_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, CNPJ_CPF) VALUES (3, 'Frota Sul', NULL)");
        s.execute("UPDATE KORVA_FRO.EQUIPAMENTO SET CODIGO_TIPO = 2, CODIGO_PROPRIETARIO = 3, NUMERO_PLACA = 'ABC1234',"
                  " TARA_KG = 7000.5, NUMERO_PATRIMONIO = 'F-12'");
        f().vCodigoEquipamento = 5;
    }
};

// With no document there is nothing to look the carrier up by, so the step is passed over and
// "transportadoraId" goes out empty. Weight and volume come from the vehicle type, the tare from
// the vehicle itself.
TEST_F(VeiculoRavex, AnOwnerWithoutDocumentSkipsTheCarrierAndTheVehicleIsSent) {
    peer.reply("POST", "/veiculos", ok("91"));
    clica(&Console::btnEnviaCarga);
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(peer.requests()[0].body,
              R"({"transportadoraId":"","tipoVeiculoId":"8","frota":"F-12","placa":"ABC1234","peso":"14000.5",)"
              R"("cubagem":"40","tara":"7000.5","eixos":"3","spot":false,"estrangeiro":false})");
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 5"), "91");
}

// The registrations read the fleet's vehicles through the fleet view, as the host's schema offers them.
TEST_F(VeiculoRavex, TheVehicleIsReadThroughTheFleetView) {
    // The table still holds ABC1234, while the replacement view returns the fixed plate VIS0001.
    // Finding the latter in the body proves that the plate was read through the view.
    banco->execute("DROP VIEW KORVA_FRO.V_EQUIPAMENTO");
    banco->execute("CREATE VIEW KORVA_FRO.V_EQUIPAMENTO AS SELECT CODIGO_EQUIPAMENTO, CODIGO_TIPO, CODIGO_PROPRIETARIO,"
                   " 'VIS0001' NUMERO_PLACA, TARA_KG, NUMERO_PATRIMONIO, TIPO_RODADO, ID_INTEGRACAO_RAVEX"
                   " FROM KORVA_FRO.EQUIPAMENTO");
    peer.reply("POST", "/veiculos", ok("91"));
    clica(&Console::btnEnviaCarga);
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_NE(peer.requests()[0].body.find(R"("placa":"VIS0001")"), std::string::npos) << peer.requests()[0].body;
}

// Finding the carrier stores its id 15 on the owner and ends this press without a vehicle request.
// The second half calls the lookup directly to separate its two results: on a 404 it still returns
// true, and vExisteTransportadora tells that the carrier wasn't found.
TEST_F(VeiculoRavex, ACarrierFoundAtRavexMeansNoVehicleSendAndA404MeansNotFound) {
    banco->execute("UPDATE KORVA_FRO.PROPRIETARIO SET CNPJ_CPF = '11222333000144'");
    peer.reply("GET", "/transportadoras/11222333000144", {200, R"({"success":true,"id":"15"})"});
    clica(&Console::btnEnviaCarga);
    EXPECT_EQ(peer.requestCount(), 1u);
    EXPECT_FALSE(mostrou("Transportadora não localizada", clHighlight));
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FRO.PROPRIETARIO"), "15");

    peer.reply("GET", "/transportadoras/11222333000144", {404, R"({"success":false})"});
    // Set to true beforehand, so that the false checked below must have been written by the call.
    f().vExisteTransportadora = true;
    EXPECT_TRUE(f().localizarTransportadora(7, "localizarTransportadora"));
    EXPECT_FALSE(f().vExisteTransportadora);
}

// -- cancellation -------------------------------------------------------------------------------------

TEST_F(Ravex, TheCancellationForgetsEveryIdTheSendStored) {
    cargaFaturada();
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 700");
    // This reaches order 103 as well, although cargaFaturada took it off the load; that is what
    // lets the test tell the load's orders from the others.
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = 801");
    banco->execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = 901");
    banco->execute("UPDATE KORVA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = 1001");
    peer.reply("PUT", "/viagens/700/cancelar", {200, R"({"success":true})"});
    // The cancellation asks first, so the answer has to be lined up before the button is pressed.
    agente.expectMessage(ui::mtConfirmation, "Atenção! Confirma o cancelamento?!", {ui::mrYes, ui::mrNo}, ui::mrYes);
    aperta("btnCancela");
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(peer.requests()[0].body, R"({"motivoId":20020})");
    EXPECT_EQ(valor("SELECT NVL(ID_VIAGEM_MONITORAMENTO, 0) FROM KORVA_VEN.ROMANEIO"), "0");
    // Only the load's orders forget theirs: order 103 left the load and keeps its id.
    EXPECT_EQ(conta("SELECT COUNT(ID_ENTREGA_MONITORAMENTO) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL"), 0);
    EXPECT_EQ(valor("SELECT ID_ENTREGA_MONITORAMENTO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 103"), "801");
    EXPECT_EQ(conta("SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM KORVA_NFE.NOTA_FISCAL"), 0);
    EXPECT_EQ(conta("SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM KORVA_NFE.ITEM_NOTA"), 0);
    // The items are walked one after the other, and the field is left on the last one: the default
    // counts 1, 2 and 2 end at 605, on invoice 303.
    EXPECT_EQ(f().vSequencialItemNota, 605);  // the last item of the last invoice
    EXPECT_TRUE(mostrou("Viagem Faturada cancelada com sucesso", clGreen));
}

}  // namespace
}  // namespace integrations::monitoring::teste
