#pragma once
// The trip-monitoring console over a company database of the real schema: company 1 with its trip
// parameters, the integration-console API 7 at a loopback peer with the route planner's resources,
// load 10 with vehicle 5 ("ABC 1234") and orders 101 to 103 on route R1, a scripted agent, and the
// console created as the document manager creates it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "integrations/monitoring/Extensoes.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedAgent.h"
#include "tests/integrations/console/BancoIntegracao.h"
#include "tests/support/LoopbackServer.h"

namespace integrations::monitoring::teste {

using Console = TF_IntegracaoMonitoramentoViagens;

class CenarioMonitoramento : public ::testing::Test {
protected:
    void SetUp() override {
        LimpaExtensoes();
        auto& s = *banco;
        s.execute("DELETE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        s.execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_CARGA_PATHFIND,"
                  " ID_API_CARGA_TRAFEGUS, ID_API_RAVEX, CODIGO_PGR_PADRAO) VALUES (1, 'P', 7, 7, 7, 55)");
        s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, DOMINIO)"
                  " VALUES (7, 'Pathfind', :U, ' operador ', ' s3nh4-secreta ', ' 42 ')",
                  {{"U", peer.url()}});
        recurso(1, "Authenticate", "/auth");
        recurso(2, "confirmarCarregamento", "/carregamento");
        recurso(3, "consultarliberacaoViagem", "/rotas/:idRoute/liberar");
        recurso(4, "liberarViagem", "/rotas/:idRoute/liberar");
        recurso(5, "consultaliberacaoViagem", "/rotas/:idRoute/liberacao");
        recurso(6, "obterRotas", "/rotas?");
        recurso(7, "obterItensRota", "/rotas/:id_rota/itens");
        recurso(8, "cancelarRota", "/planos/:roteiro_integracao_ravex/cancelar");
        recurso(9, "cancelarPedido", "/planos/:roteiro_integracao_ravex/pedidos");
        // A token got a minute ago: valid for two hours from the Authenticate pointer.
        s.execute("UPDATE KORVA_MAT.INTEGRACAO_API SET TOKEN = 'tok-antigo'");
        ponteiro("Authenticate", agora() - 1.0 / 1440);
        s.execute("INSERT INTO KORVA_FRO.EQUIPAMENTO (ID_EQUIPAMENTO, CODIGO_EQUIPAMENTO, PLACA, NUMERO_PLACA, ATIVO_INATIVO,"
                  " TIPO_RODADO) VALUES (1, 5, 'ABC 1234', 'ABC 1234', 'A', '03')");
        s.execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (3, 'Motorista Um', 30)");
        s.execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, CODIGO_MOTORISTA,"
                  " PLACA_VEICULO) VALUES (10, 1, 5, 3, 'ABC 1234')");
        for (int i = 1; i <= 3; ++i)
            s.execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO,"
                      " ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI) VALUES (:P, 1, 'E', 10, 'R1', :I)",
                      {{"P", 100 + i}, {"I", "P" + std::to_string(i)}});
    }
    void TearDown() override {
        console.reset();
        LimpaExtensoes();
    }

    void recurso(int id, const std::string& nome, const std::string& caminho) {
        banco->execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                       " STORED_PROCEDURE) VALUES (:I, 7, :N, :C)",
                       {{"I", id}, {"N", nome}, {"C", caminho}});
    }
    void ponteiro(const std::string& nome, double quando) {
        banco->execute("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :Q WHERE NOME_RECURSO = :N",
                       {{"Q", db::Value::dateTime(quando)}, {"N", nome}});
    }
    void layout(const std::string& l) {
        banco->execute("UPDATE KORVA_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = :L", {{"L", l}});
    }
    void status(const std::string& s) {
        banco->execute("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :S WHERE SEQUENCIAL_ROMANEIO = 10",
                       {{"S", s}});
    }
    double agora() { return banco.relogio().now(); }

    // The console for load 10 of company 1, shown as a window: its show loads what the manager's
    // direct run loads.
    Console& f() {
        if (!console) {
            console.reset(ui::createForm<Console>(&ui::application()));
            console->vCodigoEmpresa = 1;
            console->vSequencialRomaneio = 10;
            console->Show();
        }
        return *console;
    }
    // A person presses one of the console's buttons ("Envia", "Resolve", "Cancela").
    void aperta(const std::string& botao) { ui::user::press(f(), botao); }
    // The four buttons designed invisible, which nothing on the console shows (no person reaches them):
    // their click event, as the button fires it.
    void clica(ui::Button* Console::* botao) { (f().*botao)->Click(); }
    std::vector<std::string> linhas() {
        std::vector<std::string> r;
        for (const auto& l : f().memoRetorno->Lines()) r.push_back(l.text);
        return r;
    }
    bool mostrou(const std::string& texto, ui::Color cor) {
        for (const auto& l : f().memoRetorno->Lines())
            if (l.text == texto && l.color == cor) return true;
        return false;
    }
    std::string valor(const std::string& sql, const db::Params& p = {}) {
        const db::Value v = banco->scalar(sql, p);
        return v.isNull() ? "" : v.asString();
    }
    long long conta(const std::string& sql) { return banco->scalar(sql).asInt(); }
    std::string statusRomaneio(int romaneio = 10) {
        return valor("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                     {{"R", romaneio}});
    }
    long long linhasLog() { return conta("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG"); }

    console::teste::BancoIntegracao banco;
    zvtest::LoopbackServer peer;
    ui::ScriptedAgent agente;
    ui::Freed<Console> console;
};

}  // namespace integrations::monitoring::teste
