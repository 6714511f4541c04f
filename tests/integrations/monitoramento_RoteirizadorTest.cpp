// The route planner against a loopback peer: the loading confirmation and the trip liberation of a
// load, the import of routes as new loads with their orders, the vehicle by plate, and the
// cancellation of a route plan.
#include <string>

#include "tests/integrations/monitoramento_Cenario.h"

namespace integrations::monitoring::teste {
namespace {

using ui::clGreen;
using ui::clHighlight;
using ui::clRed;
using zvtest::Reply;

// An empty subclass gives these tests a suite name of their own; the load, its route R1 and the
// peer come from the base fixture.
class Liberacao : public CenarioMonitoramento {};

// One press makes two requests in a fixed order, the loading confirmation and then the liberation.
// The load's status follows the second one: a 202 with PENDING leaves it at 2, the state from
// which the btnCorrige test below starts.
TEST_F(Liberacao, EnviaConfirmsTheRoutePointsAndAsksForTheLiberation) {
    peer.reply("POST", "/carregamento", {200, R"({"ok":true})"});
    peer.reply("POST", "/rotas/R1/liberar", {202, R"({"status":"PENDING"})"});
    aperta("btn_Envia");
    ASSERT_EQ(peer.requestCount(), 2u);
    EXPECT_EQ(peer.requests()[0].body, R"([{"idRoute":"R1","pois":["P1","P2","P3"]}])");
    EXPECT_EQ(peer.requests()[0].header("Authorization"), "Bearer tok-antigo");
    EXPECT_EQ(peer.requests()[1].body, "{}");
    EXPECT_EQ(statusRomaneio(), "2");
    EXPECT_TRUE(mostrou("Carregamento de Pedidos confirmado", clGreen));
    EXPECT_TRUE(mostrou("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada "
                        "pelo sistema de monitoramento",
                        clHighlight));
    // Sorting by the log id makes rows[0] the confirmation and rows[1] the liberation, so the two
    // rows also prove the order in which the steps were logged.
    auto rs = banco->query("SELECT IDENTIFICADOR, JSON_ENVIO FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][0].asString(), "Confirmação de Careregamento Concluído INCLUSÃO");
    EXPECT_EQ(rs.rows[1][0].asString(), "Liberação de Viagem Concluído INCLUSÃO");
    // The liberation's body is just "{}", so its log row keeps the requested URL in JSON_ENVIO
    // instead.
    EXPECT_EQ(rs.rows[1][1].asString(), peer.url() + "/rotas/R1/liberar");
}

// The two steps don't undo each other: the accepted confirmation has already set status 1, and the
// failed liberation neither raises it to 2 nor takes it back. Pressing the button therefore leaves
// a load that is confirmed but not released.
TEST_F(Liberacao, ConfirmedLoadingSetsStatusOneAndALiberationAnswered200Fails) {
    peer.reply("POST", "/carregamento", {200, "{}"});
    peer.reply("POST", "/rotas/R1/liberar", {200, R"({"erro":"rota em uso"})"});
    aperta("btn_Envia");
    EXPECT_EQ(statusRomaneio(), "1");
    EXPECT_TRUE(mostrou(R"(Atenção! Falha na Liberação da Viagem - {"erro":"rota em uso"})", clRed));
    // The form keeps the identifier without the " INCLUSÃO" ending that the log row carries, which
    // is why the query below looks for the longer text.
    EXPECT_EQ(f().vIdentificador, "Liberação de Viagem Pendente");
    EXPECT_EQ(f().vJsonEnvio, "Apenas url: " + peer.url() + "/rotas/R1/liberar");
    // The handler logged the failure under the request's own resource, with the reply's status.
    EXPECT_EQ(valor("SELECT R.NOME_RECURSO || '|' || L.SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG L"
                    " JOIN KORVA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"
                    " WHERE L.IDENTIFICADOR = 'Liberação de Viagem Pendente INCLUSÃO'"),
              "liberarViagem|Integração Concluida");
}

// The outcome hangs on the "status" field of the body, not on the HTTP code: DONE gives 3 with a
// 200 and with a 404 alike. A body without that field, or one that isn't JSON, is reported as a
// failure and leaves the status at 2.
TEST_F(Liberacao, ResolveAsksWhetherTheLiberationIsDone) {
    struct Caso {
        Reply resposta;
        const char* status;  // the load's status afterwards
        const char* linha;
        ui::Color cor;
    };
    const Caso casos[] = {
        {{200, R"({"status":"DONE"})"}, "3", "Processo de Liberação de Viagem Concluído", clGreen},
        {{404, R"({"status":"DONE"})"}, "3", "Processo de Liberação de Viagem Concluído", clGreen},
        {{200, R"({"status":"WAITING"})"}, "2", "Processo de Liberação Viagem pendente no Pathfind", clHighlight},
        {{200, R"({"situacao":"DONE"})"}, "2", R"(Atenção! Falha na Liberação da Viagem - {"situacao":"DONE"})", clRed},
        {{200, "texto"}, "2", "Atenção! Falha na Liberação da Viagem - texto", clRed},
    };
    for (const Caso& c : casos) {
        // Status, log and console are put back for each case; otherwise the 3 reached by a DONE
        // case and its log row would carry over into the next one.
        status("2");
        banco->execute("DELETE FROM KORVA_MAT.INTEGRACAO_LOG");
        peer.reply("GET", "/rotas/R1/liberacao", c.resposta);
        console.reset();
        aperta("btnCorrige");
        EXPECT_EQ(statusRomaneio(), c.status) << c.resposta.body;
        EXPECT_TRUE(mostrou(c.linha, c.cor)) << c.resposta.body;
        // The conditional operator binds more loosely than ||, so this reads as (status is 3 or
        // colour is red) ? 1 : 0. A finished or failed liberation logs one row, while WAITING logs
        // none.
        EXPECT_EQ(linhasLog(), std::string(c.status) == "3" || c.cor == clRed ? 1 : 0) << c.resposta.body;
    }
}

// Seeds vehicles and orders for the route import and builds the peer's JSON from small pieces, so
// that each test states just the plates, distances and orders it is about.
class Rotas : public CenarioMonitoramento {
protected:
    // The base SetUp has to run first, because the statements after it use the database it leaves
    // ready. Orders 201 to 203 belong to company 1 and can be imported; 204 belongs to company 2
    // and serves as one to be refused.
    void SetUp() override {
        CenarioMonitoramento::SetUp();
        ponteiro("obterRotas", 46000.25);  // 06:00
        // Vehicles are found by their plate number (NUMERO_PLACA), whatever the other plate column holds.
        banco->execute("INSERT INTO KORVA_FRO.EQUIPAMENTO (ID_EQUIPAMENTO, CODIGO_EQUIPAMENTO, PLACA, NUMERO_PLACA, ATIVO_INATIVO)"
                       " VALUES (2, 6, NULL, 'XYZ 9876', 'A')");
        // This row stores "ABC1234" exactly, but with 'I' in ATIVO_INATIVO. The plate test expects
        // that spelling to find nothing, and "ABC-1234" to give vehicle 5 and not 7.
        banco->execute("INSERT INTO KORVA_FRO.EQUIPAMENTO (ID_EQUIPAMENTO, CODIGO_EQUIPAMENTO, PLACA, NUMERO_PLACA, ATIVO_INATIVO)"
                       " VALUES (3, 7, 'ABC1234', 'ABC1234', 'I')");
        for (int p : {201, 202, 203})
            banco->execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO) VALUES (:P, 1, 'E')",
                           {{"P", p}});
        banco->execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO) VALUES (204, 2, 'E')");
        layout("P");
    }
    // The distance is pasted in without quotes, so it arrives as a JSON number in metres.
    static std::string rota(const std::string& id, const std::string& placa, const std::string& metros) {
        return R"({"id":")" + id + R"(","veiculo":{"Placa":")" + placa + R"("},"distanciaAjustadaemMetros":)" + metros +
               "}";
    }
    static std::string itens(const std::string& lista) { return R"({"success":true,"data":[)" + lista + "]}"; }
    // The loading order is pasted in as it stands: "2" becomes the number 2 and "null" a real JSON
    // null, which a quoted value could not express.
    static std::string item(int pedido, const std::string& ordem) {
        return R"({"pedido":{"numero":)" + std::to_string(pedido) + R"(,"ordemCarregamento":)" + ordem + "}}";
    }
    // The id "lote-9" belongs to the whole list, not to a route; the import's final log row is
    // expected to carry it as its key.
    void rotas(const std::string& lista) {
        peer.reply("GET", "/rotas", {200, R"({"success":true,"id":"lote-9","data":[)" + lista + "]}"});
    }
    void processa() { clica(&Console::btnProcessaRetorno); }
    // Load 10 comes from the base scenario, so leaving it out counts just what the import created.
    long long romaneiosNovos() { return conta("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO <> 10"); }
    double ponteiroRotas() {
        return banco->scalar("SELECT PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'obterRotas'")
            .asDouble();
    }
};

// Follows one import from the request to the rows it leaves: a load and a return record per route,
// a link per order, and the pointer moved to the clock once everything succeeded.
TEST_F(Rotas, TwoRoutesBecomeTwoLoadsWithTheirOrdersAndTheWindowMoves) {
    rotas(rota("RT-1", "ABC-1234", "15300") + "," + rota("RT-2", "XYZ 9876", "8000"));
    peer.reply("GET", "/rotas/RT-1/itens", {200, itens(item(201, "2") + "," + item(202, "null"))});
    peer.reply("GET", "/rotas/RT-2/itens", {200, itens(item(203, "1"))});
    banco.relogio().setNow(46001.5);
    // With the Authenticate pointer brought up to the moved clock, no login goes out ahead, and
    // the route query is requests()[0] as expected below.
    ponteiro("Authenticate", agora());
    processa();
    ASSERT_GE(peer.requestCount(), 1u);
    // The window starts at the stored pointer: 46000.25 is 2025-12-09 and a quarter of a day,
    // hence 06:00.
    EXPECT_EQ(peer.requests()[0].query, "pDataInicial=2025-12-09T06:00:00.000Z&pDataFinal=2025-12-10T06:00:00.000Z");
    auto rs = banco->query(
        "SELECT SEQUENCIAL_ROMANEIO, LIBERADO, KM_FINAL, CODIGO_VEICULO, ID_INTEGRACAO_RAVEX, TIPO_TRANSPORTE,"
        " CODIGO_MODALIDADE_FRETE, EXPEDIDO, USUARIO_VISTO, ID_RETORNO_ROTEIRIZADOR FROM KORVA_VEN.ROMANEIO"
        " WHERE SEQUENCIAL_ROMANEIO <> 10 ORDER BY SEQUENCIAL_ROMANEIO");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][1].asInt(), 1);
    // The peer sends metres and the load keeps kilometres: 15300 / 1000 = 15.3.
    EXPECT_DOUBLE_EQ(rs.rows[0][2].asDouble(), 15.3);
    EXPECT_EQ(rs.rows[0][3].asInt(), 5);
    EXPECT_EQ(rs.rows[0][4].asString(), "RT-1");
    EXPECT_EQ(rs.rows[0][5].asString(), "PR");
    EXPECT_EQ(rs.rows[0][6].asString(), "0");
    EXPECT_EQ(rs.rows[0][7].asInt(), 0);
    EXPECT_EQ(rs.rows[0][8].asString(), "JOAO");
    EXPECT_EQ(rs.rows[1][3].asInt(), 6);
    // The new loads' numbers are not known beforehand, so they are read here and compared with the
    // orders below: 201 and 202 must point to the first, 203 to the second.
    const long long primeiro = rs.rows[0][0].asInt(), segundo = rs.rows[1][0].asInt();
    EXPECT_EQ(valor("SELECT COUNT(*) || '|' || MIN(NOME_ARQUIVO) || '|' || MIN(SITUACAO) FROM KORVA_VEN.RETORNO_ROTEIRIZADOR"),
              "2|Retorno Integração RAVEX|F");
    auto pedidos = banco->query("SELECT SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, USUARIO_INCLUSAO_ROMANEIO FROM"
                                " KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO BETWEEN 201 AND 203 ORDER BY 1");
    EXPECT_EQ(pedidos.rows[0][1].asInt(), primeiro);
    EXPECT_EQ(pedidos.rows[1][1].asInt(), primeiro);
    EXPECT_EQ(pedidos.rows[2][1].asInt(), segundo);
    EXPECT_EQ(pedidos.rows[0][2].asString(), "JOAO");
    auto ligacoes = banco->query("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO, PLACA FROM"
                                 " KORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY SEQUENCIAL_PEDIDO");
    ASSERT_EQ(ligacoes.rows.size(), 3u);
    EXPECT_EQ(ligacoes.rows[0][1].asInt(), 2);
    EXPECT_TRUE(ligacoes.rows[1][1].isNull());  // a null loading order stays null
    EXPECT_EQ(ligacoes.rows[0][2].asString(), "ABC-1234");
    EXPECT_TRUE(mostrou("Roteirização id: RT-2 concluída...", clGreen));
    EXPECT_EQ(valor("SELECT CHAVE FROM KORVA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR = 'Rotas finalizada e Concluído INCLUSÃO'"),
              "lote-9");
    EXPECT_DOUBLE_EQ(ponteiroRotas(), 46001.5);
}

// An empty list counts as a successful run: it creates no load, but still logs one row and moves
// the pointer, so the same window isn't asked for again.
TEST_F(Rotas, AnEmptyListSaysSoAndTheWindowStillMoves) {
    rotas("");
    banco.relogio().setNow(46002.0);
    ponteiro("Authenticate", agora());
    processa();
    EXPECT_TRUE(mostrou("Nenhuma Roteirização Disponível...", clHighlight));
    EXPECT_EQ(romaneiosNovos(), 0);
    EXPECT_EQ(linhasLog(), 1);
    EXPECT_DOUBLE_EQ(ponteiroRotas(), 46002.0);
}

// Blanks around the plate don't matter, but the separator does. A plate that isn't found raises
// EAbort instead of returning a code, so callers get no value to test.
TEST_F(Rotas, PlatesMatchWithAHyphenOrABlankOnly) {
    struct Caso {
        const char* placa;
        bool encontra;
    };
    for (const Caso& c : {Caso{"ABC-1234", true}, Caso{"ABC 1234", true}, Caso{" ABC-1234 ", true}, Caso{"ABC1234", false}}) {
        console.reset();
        if (c.encontra) {
            EXPECT_EQ(f().CodigoVeiculoPorPlaca(c.placa, 1, 77), 5) << c.placa;
        } else {
            EXPECT_THROW(f().CodigoVeiculoPorPlaca(c.placa, 1, 77), ui::EAbort) << c.placa;
        }
    }
    // One of the four plates fails, hence a single row. The 77 passed as third argument comes back
    // as its load number, and the order number is 0 because no order is involved.
    EXPECT_EQ(valor("SELECT DESCRICAO_INCONSISTENCIA || '|' || PLACA || '|' || SEQUENCIAL_ROMANEIO || '|' ||"
                    " SEQUENCIAL_PEDIDO FROM KORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"),
              "Veículo não cadastrado.|ABC1234|77|0");
}

// The inconsistency row outlives the failed import, although no load does. The pointer stays at
// 46000.25, so the next run starts from the same window and can pick the route up again.
TEST_F(Rotas, AnUnknownPlateIsRecordedAndFailsTheImport) {
    rotas(rota("RT-1", "QQQ-0000", "1000"));
    processa();
    EXPECT_TRUE(mostrou("Atenção! Veículo não cadastrado, verifique no console de integração", clRed));
    EXPECT_TRUE(mostrou("Atenção! Falha na Atualização de Rotas", clRed));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"), 1);
    EXPECT_EQ(romaneiosNovos(), 0);
    EXPECT_DOUBLE_EQ(ponteiroRotas(), 46000.25);
    // The handler logged the failure under the resource read last.
    EXPECT_EQ(valor("SELECT IDENTIFICADOR FROM KORVA_MAT.INTEGRACAO_LOG"), "Atualização de Rotas Pendente INCLUSÃO");
}

// Orders are judged one at a time: 201 is cancelled, 204 is from another company and 101 is
// already on a load, so just 202 is linked. Each refusal logs its own row, which gives the three
// counted below, and the pointer stays where it was.
TEST_F(Rotas, ARefusedOrderIsSkippedWhileTheRouteAndTheOtherOrdersStay) {
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 201");
    rotas(rota("RT-1", "ABC 1234", "1000") + "," + rota("RT-2", "XYZ 9876", "8000"));
    peer.reply("GET", "/rotas/RT-1/itens", {200, itens(item(201, "1") + "," + item(202, "2") + "," + item(204, "3") + "," +
                                                       item(101, "4"))});
    processa();
    EXPECT_TRUE(mostrou("Pedido cancelado", clRed));
    EXPECT_TRUE(mostrou("Pedido não é da empresa corrente", clRed));
    EXPECT_TRUE(mostrou("Pedido já está vinculado a um romaneio", clRed));
    EXPECT_EQ(romaneiosNovos(), 1);  // the route after it is not imported
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_VEN.RETORNO_ROTEIRIZADOR"), 1);
    EXPECT_EQ(valor("SELECT SEQUENCIAL_ROMANEIO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 201"), "");
    EXPECT_NE(valor("SELECT SEQUENCIAL_ROMANEIO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 202"), "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR ="
                    " 'Atualização de Ítens Rotas Pendente INCLUSÃO'"),
              3);
    EXPECT_DOUBLE_EQ(ponteiroRotas(), 46000.25);
}

// The code is 200, so it is "success":false in the body that makes the import fail and hold the
// pointer back.
TEST_F(Rotas, ARefusedReplyFailsTheImport) {
    peer.reply("GET", "/rotas", {200, R"({"success":false,"data":[]})"});
    processa();
    EXPECT_TRUE(mostrou("Atenção! Falha na Atualização de Rotas", clRed));
    EXPECT_EQ(f().vIdentificador, "Atualização de Rotas Pendente");
    EXPECT_DOUBLE_EQ(ponteiroRotas(), 46000.25);
}

class Cancelamento : public CenarioMonitoramento {};

// The first press runs with no vehicle key, and the plan number in both paths is 0. In the log the
// orders' row comes before the plan's, and each identifier is the reply's "data" text plus "
// INCLUSÃO".
TEST_F(Cancelamento, CancelarRotaCancelsThePlanAndItsOrders) {
    peer.reply("PUT", "/planos/0/cancelar", {200, R"({"success":true,"data":"Plano cancelado"})"});
    peer.reply("PUT", "/planos/0/pedidos", {200, R"({"success":true,"data":"Pedidos cancelados"})"});
    clica(&Console::btnCancelaRota);
    ASSERT_EQ(peer.requestCount(), 2u);
    EXPECT_EQ(peer.requests()[0].body, "{}");
    EXPECT_TRUE(mostrou("Roteirização Cancelada com sucesso...", clGreen));
    auto rs = banco->query("SELECT IDENTIFICADOR, CHAVE FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][0].asString(), "Pedidos cancelados INCLUSÃO");
    EXPECT_EQ(rs.rows[1][0].asString(), "Plano cancelado INCLUSÃO");
    EXPECT_EQ(rs.rows[1][1].asString(), "0");

    // With the vehicle query of the load registry open, its equipment is the key.
    DefineChaveVeiculo([](Console&) { return std::optional<double>(5); });
    // The plan number in the paths now comes from this field. The plan itself is accepted and its
    // orders get a 500, which is enough to report the whole cancellation as failed, with that
    // reply's text in the line.
    f().vidRetornoRoteirizador = 12;
    peer.reply("PUT", "/planos/12/cancelar", {200, R"({"success":true,"data":"ok"})"});
    peer.reply("PUT", "/planos/12/pedidos", {500, "erro"});
    clica(&Console::btnCancelaRota);
    EXPECT_TRUE(mostrou("Atenção! Falha no Cancelamento da Roteirização - erro, verifique no console de integração", clRed));
    EXPECT_EQ(f().vIdentificador, "Cancelamento da Roteirização Pendente");
}

}  // namespace
}  // namespace integrations::monitoring::teste
