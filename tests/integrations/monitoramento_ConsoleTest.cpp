// The console's common machinery against a loopback route planner: the validation before an
// operation, authentication and the token's life, the log writer, the reply helpers, the buttons'
// failure handling and where the progress lines go.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Wiring.h"
#include "tests/integrations/monitoramento_Cenario.h"

namespace integrations::monitoring::teste {
namespace {

using ui::clBlack;
using ui::clRed;

class Validacao : public CenarioMonitoramento {};

TEST_F(Validacao, TheChecksRefuseByLayoutStatusAndAction) {
    struct Caso {
        const char *layout, *status, *acao;
        bool valida;
        const char* mensagem;  // the red line, "" when none
    };
    const Caso casos[] = {
        {"T", "1", "Envia", false, "Atenção Viagem Agendada, utilize a opção resolve!"},
        {"T", "2", "Envia", false, "Atenção Viagem Enviada!"},
        {"T", "3", "Cancela", false, "Atenção, Viagem Cancelada"},
        {"T", "0", "Resolve", false, "Atenção, viagem não enviada, utilize o botão Envia"},
        {"T", "0", "Cancela", true, ""},
        {"P", "2", "Cancela", false, "Atenção viagem não liberada!"},
        {"P", "2", "Envia", false, "Viagem em Liberação, utilize a opção Resolve"},
        {"P", "3", "Resolve", false, "Viagem Liberada"},
        {"P", "3", "Cancela", true, ""},
        {"P", "0", "Envia", true, ""},
        {"X", "0", "Resolve", true, ""},
        {"X", "3", "Envia", true, ""},
        {"X", "2", "Envia", true, ""},
    };
    std::vector<std::string> recusas;
    for (const Caso& c : casos)
        if (*c.mensagem) recusas.push_back(c.mensagem);
    for (const Caso& c : casos) {
        layout(c.layout);
        status(c.status);
        console.reset();
        if (std::string(c.acao) == "Cancela")
            agente.expectMessage(ui::mtConfirmation, "Atenção! Confirma o cancelamento?!", {ui::mrYes, ui::mrNo}, ui::mrYes);
        aperta(c.acao);
        EXPECT_TRUE(agente.done()) << c.layout << c.status << c.acao;
        if (c.valida) {
            for (const std::string& l : linhas())
                EXPECT_EQ(std::count(recusas.begin(), recusas.end(), l), 0) << c.layout << c.status << c.acao << ": " << l;
        } else {
            ASSERT_FALSE(linhas().empty()) << c.layout << c.status << c.acao;
            EXPECT_EQ(linhas()[0], c.mensagem) << c.layout << c.status << c.acao;
            EXPECT_TRUE(mostrou(c.mensagem, clRed)) << linhas()[0];
            EXPECT_EQ(f().vStatusCode, 999);
            EXPECT_TRUE(f().vErro);
        }
    }
}

TEST_F(Validacao, AMissingApiAndMissingRouteDataAreNamed) {
    banco->execute("UPDATE KORVA_VEN.PARAMETROS SET ID_API_CARGA_PATHFIND = NULL");
    aperta("Envia");
    EXPECT_TRUE(mostrou("Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
                        "Parâmetros Comerciais, aba Sistema Monitoramento",
                        clRed));
    EXPECT_EQ(f().vRecurso, "Parametrização");
    EXPECT_EQ(f().vIdentificador, "API não encontrada");

    // An order without a route id is named; without any point the load's first order is.
    banco->execute("UPDATE KORVA_VEN.PARAMETROS SET ID_API_CARGA_PATHFIND = 7");
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = NULL WHERE SEQUENCIAL_PEDIDO = 102");
    console.reset();
    aperta("Envia");
    EXPECT_TRUE(mostrou("Atenção, pedido 102 não possui id de monitoramento informado ", clRed));
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = 'R1', ROTA_MONITORAMENTO_POI = NULL");
    console.reset();
    aperta("Envia");
    EXPECT_EQ(linhas(), std::vector<std::string>{"Atenção, pedido 101 não possui poi de monitoramento informado "});
    EXPECT_EQ(f().vIdentificador, "Pedido sem poi de monitoramento");
}

TEST_F(Validacao, TrafegusNeedsItsDefaultPgrCode) {
    layout("T");
    banco->execute("UPDATE KORVA_VEN.PARAMETROS SET CODIGO_PGR_PADRAO = NULL");
    aperta("Envia");
    EXPECT_EQ(f().vIdentificador, "Código PGR Padrão não encontrada");
}

// What a person sees on the shown console does something when pressed.
TEST_F(Validacao, EveryButtonOfTheShownConsoleIsAttached) {
    EXPECT_EQ(ui::wiring::inspect(f()), std::vector<ui::wiring::Unwired>{});
}

class Autenticacao : public CenarioMonitoramento {};

TEST_F(Autenticacao, AValidTokenIsReusedAndOneSecondLateANewOneIsStored) {
    const double validade = agora() + 119.0 / 1440;  // the pointer of a minute ago plus two hours
    EXPECT_TRUE(f().Autenticacao(7, "Authenticate"));
    EXPECT_EQ(peer.requestCount(), 0u);
    EXPECT_EQ(f().accessToken, "tok-antigo");

    peer.reply("POST", "/auth", {200, R"({"token":"tok-novo","expira":7200})", "application/json"});
    banco.relogio().setNow(validade);
    console.reset();
    EXPECT_TRUE(f().Autenticacao(7, "Authenticate"));
    EXPECT_EQ(peer.requestCount(), 0u);
    banco.relogio().setNow(validade + 1.0 / 86400);
    console.reset();
    EXPECT_TRUE(f().Autenticacao(7, "Authenticate"));
    ASSERT_EQ(peer.requestCount(), 1u);
    const auto login = peer.requests()[0];
    EXPECT_EQ(login.body, R"({"operationCode":"42","userCode":"operador","uuid":"s3nh4-secreta"})");
    EXPECT_EQ(login.header("Authorization"), "");
    EXPECT_EQ(f().accessToken, "tok-novo");
    EXPECT_EQ(valor("SELECT TOKEN FROM KORVA_MAT.INTEGRACAO_API"), "tok-novo");
    // The logged exchange carries neither the password nor the token.
    EXPECT_EQ(valor("SELECT IDENTIFICADOR || '|' || SITUACAO || '|' || CHAVE FROM KORVA_MAT.INTEGRACAO_LOG"),
              "Atualização Token INCLUSÃO|Integração Concluida|10");
    const std::string envio = valor("SELECT JSON_ENVIO FROM KORVA_MAT.INTEGRACAO_LOG");
    const std::string retorno = valor("SELECT JSON_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG");
    EXPECT_EQ(envio, R"({"operationCode":"42","userCode":"operador"})");
    EXPECT_EQ(retorno.find("tok-novo"), std::string::npos) << retorno;
    // The next request goes with the bearer token.
    peer.reply("POST", "/carregamento", {200, "{}"});
    f().ValidaParametrizacao(7, "P");
    EXPECT_TRUE(f().ConfirmarCarregamento(7, "confirmarCarregamento"));
    EXPECT_EQ(peer.requests().back().header("Authorization"), "Bearer tok-novo");
}

TEST_F(Autenticacao, RavexAsksWithThePasswordGrantAsFormFields) {
    layout("X");
    ponteiro("Authenticate", agora() - 1);
    peer.reply("POST", "/auth", {200, R"({"access_token":"rvx-1","token_type":"bearer"})"});
    EXPECT_TRUE(f().Autenticacao(7, "Authenticate"));
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(peer.requests()[0].body, "password=s3nh4-secreta&username=operador&grant_type=password");
    EXPECT_EQ(peer.requests()[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(f().accessToken, "rvx-1");
    EXPECT_EQ(valor("SELECT JSON_ENVIO FROM KORVA_MAT.INTEGRACAO_LOG"), "{}");
}

TEST_F(Autenticacao, WithoutTheAuthenticateResourceBothRefusalsShowAndNothingIsSent) {
    banco->execute("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'Authenticate'");
    EXPECT_THROW(f().Autenticacao(7, "Authenticate"), ui::EAbort);
    EXPECT_EQ(linhas(), (std::vector<std::string>{
                            "Atenção, recurso login não parametrizado no Console de Integração",
                            "Atenção, recurso Authenticate não parametrizado na API 7, verifique no console de Integração.",
                        }));
    EXPECT_EQ(f().vIdentificador, "Recurso Pendente");
    EXPECT_EQ(peer.requestCount(), 0u);
}

TEST_F(Autenticacao, AReplyWithoutTokenFailsAndIsLoggedAsFailure) {
    ponteiro("Authenticate", agora() - 1);
    peer.reply("POST", "/auth", {200, R"({"mensagem":"usuário inválido"})"});
    EXPECT_FALSE(f().Autenticacao(7, "Authenticate"));
    EXPECT_TRUE(mostrou(R"(Erro ao executar {"mensagem":"usuário inválido"})", clRed));
    EXPECT_TRUE(f().vErro);
    EXPECT_EQ(f().vIdentificador, "Validação Token Pendente");
    EXPECT_EQ(valor("SELECT IDENTIFICADOR || '|' || SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG"),
              "Atualização Token Falha INCLUSÃO|Integração Pendente (Falha)");
    EXPECT_EQ(valor("SELECT JSON_ENVIO FROM KORVA_MAT.INTEGRACAO_LOG").find("s3nh4"), std::string::npos);
    EXPECT_EQ(valor("SELECT TOKEN FROM KORVA_MAT.INTEGRACAO_API"), "tok-antigo");
}

TEST_F(Autenticacao, TrafegusSendsBasicWithTheConsoleCredentials) {
    layout("T");
    EXPECT_TRUE(f().Autenticacao(7, "Authenticate"));
    EXPECT_EQ(peer.requestCount(), 0u);
    peer.reply("GET", "/x", {200, "{}"});
    f().Requisicao("GET", peer.url() + "/x", "");
    EXPECT_EQ(peer.requests()[0].header("Authorization"), "Basic b3BlcmFkb3I6czNuaDQtc2VjcmV0YQ==");
}

class Log : public CenarioMonitoramento {};

TEST_F(Log, TheSituationFollowsTheStatus) {
    struct Caso {
        int status;
        const char* situacao;
        int resolve;
    };
    for (const Caso& c : {Caso{414, "Integração Pendente (Cliente)", 1}, Caso{415, "ERRO DESCONHECIDO", 1},
                          Caso{512, "ERRO DESCONHECIDO", 1}, Caso{999, "Integração Pendente (Falha)", 1},
                          Caso{204, "Integração Concluida", 0}, Caso{503, "Integração Pendente (Servidor)", 1}}) {
        banco->execute("DELETE FROM KORVA_MAT.INTEGRACAO_LOG");
        f().GravaLogIntegracao("liberarViagem", TMetodoIntegracao::miConsulta, 7, c.status, "10", "{}", "r", "Teste");
        EXPECT_EQ(valor("SELECT SITUACAO || '|' || RESOLVE_INTEGRACAO || '|' || IDENTIFICADOR FROM KORVA_MAT.INTEGRACAO_LOG"),
                  std::string(c.situacao) + "|" + std::to_string(c.resolve) + "|Teste CONSULTA")
            << c.status;
    }
}

TEST_F(Log, TheMessageKeepsTheFirst2000CharactersAndTheResourcePointerMoves) {
    std::string longo(2499, 'a');
    longo += "é";
    banco.relogio().setNow(46010.25);
    f().GravaLogIntegracao("liberarViagem", TMetodoIntegracao::miInclusao, 7, 200, "10", "{}", longo, "");
    EXPECT_EQ(valor("SELECT MENSAGEM_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG"), std::string(2000, 'a'));
    EXPECT_EQ(valor("SELECT JSON_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG"), longo);
    EXPECT_EQ(valor("SELECT IDENTIFICADOR FROM KORVA_MAT.INTEGRACAO_LOG"), "INCLUSÃO");
    EXPECT_DOUBLE_EQ(banco->scalar("SELECT PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE"
                                   " NOME_RECURSO = 'liberarViagem'")
                         .asDouble(),
                     46010.25);
}

TEST_F(Log, AnUnknownResourceWritesNothingAndObterRotasLeavesItsPointer) {
    f().GravaLogIntegracao("Validação Romaneio", TMetodoIntegracao::miInclusao, 7, 999, "10", "", "x", "y");
    EXPECT_EQ(linhasLog(), 0);
    ponteiro("obterRotas", 46000.0);
    f().GravaLogIntegracao("obterRotas", TMetodoIntegracao::miInclusao, 7, 200, "10", "{}", "x", "");
    EXPECT_EQ(linhasLog(), 1);
    EXPECT_DOUBLE_EQ(
        banco->scalar("SELECT PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'obterRotas'")
            .asDouble(),
        46000.0);
}

TEST_F(Log, TrafegusLogsItsOutcomeWord) {
    layout("T");
    f().vMsgRetorno = "Sucesso";
    f().GravaLogIntegracao("liberarViagem", TMetodoIntegracao::miInclusao, 7, 200, "10", "{}", "resposta", "");
    EXPECT_EQ(valor("SELECT MENSAGEM_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG"), "Sucesso");
}

TEST(Auxiliares, GetCamposJsonString) {
    struct Caso {
        const char *json, *nome, *esperado;
    };
    for (const Caso& c : {
             Caso{R"({"data":{"rota":{"nome":"Rota Sul"}}})", "NOME", "Rota Sul"},
             Caso{R"({"data":{"id":5}})", "data", ""},
             Caso{"não é json", "data", ""},
             Caso{R"({"a":[{"id":7}],"id":9})", "id", "7"},
             Caso{R"({"a":[],"id":9})", "id", ""},
             Caso{R"({"success":true})", "success", "true"},
             Caso{R"({" status ":"ação"})", "status", "a??o"},
         })
        EXPECT_EQ(Console::getCamposJsonString(c.json, c.nome), c.esperado) << c.json;
}

class Ajudantes : public CenarioMonitoramento {};

TEST_F(Ajudantes, ValidaStatusHTTPRaisesForClientErrorsOnly) {
    struct Caso {
        int status;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{404, "Falha de Comunicação, verifique a URL no Cadastro de API"},
                          Caso{400, "Falha de Comunicação, verifique a URL no Cadastro de API"},
                          Caso{401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
                          Caso{403, "Falha de Comunicação, verifique as regras de Acesso a Internet"},
                          Caso{499, "Falha de Comunicação"}, Caso{500, ""}, Caso{302, ""}}) {
        try {
            f().ValidaStatusHTTP(c.status);
            EXPECT_STREQ(c.mensagem, "") << c.status;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.mensagem) << c.status;
        }
    }
}

TEST_F(Ajudantes, ValuesPutIntoAddressesArePercentEncoded) {
    EXPECT_EQ(Console::SubstituiNoEndereco("http://h/r/:idRoute/x/:idRoute", ":idRoute", "R-1.a_b~c:d"),
              "http://h/r/R-1.a_b~c:d/x/R-1.a_b~c:d");
    EXPECT_EQ(Console::SubstituiNoEndereco("http://h/r/:idRoute", ":idRoute", "a/b?c=d&e f"),
              "http://h/r/a%2Fb%3Fc%3Dd%26e%20f");
}

TEST_F(Ajudantes, AServerErrorIsRaisedAndTheTrafegusCodeComesFromTheSettings) {
    peer.reply("GET", "/falha", {503, "fora do ar"});
    EXPECT_THROW(f().Requisicao("GET", peer.url() + "/falha", ""), std::runtime_error);
    EXPECT_EQ(f().restResponse.StatusCode, 503);

    const auto arquivo = std::filesystem::temp_directory_path() / "zv-monitoramento-settings.conf";
    {
        std::ofstream out(arquivo);
        out << "trafegus_app_code=731\n";
    }
    ::chmod(arquivo.c_str(), 0600);
    console::DefineConfiguracoes(sys::Settings(arquivo));
    peer.reply("GET", "/t", {200, "{}"});
    f().Requisicao("GET", peer.url() + "/t", "", true);
    EXPECT_EQ(peer.requests().back().header("X-App-Trafegus"), "731");
    banco.configura(true);
    std::filesystem::remove(arquivo);
}

class Botoes : public CenarioMonitoramento {};

TEST_F(Botoes, EnviaAfterA404ShowsTheMappedMessageAndLogsTheFailure) {
    peer.reply("POST", "/carregamento", {404, "não encontrado"});
    aperta("btn_Envia");
    EXPECT_TRUE(mostrou("Falha de Comunicação, verifique a URL no Cadastro de API", clRed));
    ASSERT_EQ(linhasLog(), 1);
    EXPECT_EQ(valor("SELECT IDENTIFICADOR || '|' || SITUACAO || '|' || MENSAGEM_RETORNO || '|' || JSON_ENVIO"
                    " FROM KORVA_MAT.INTEGRACAO_LOG"),
              "Confirmação de Careregamento Pendente INCLUSÃO|Integração Pendente (Cliente)|Falha de Comunicação, "
              "verifique a URL no Cadastro de API|[{\"idRoute\":\"R1\",\"pois\":[\"P1\",\"P2\",\"P3\"]}]");
    EXPECT_EQ(f().actionButton, "Envia");
    EXPECT_EQ(statusRomaneio(), "");
}

TEST_F(Botoes, ASilentAbortLeavesAnEmptyRedLineUnderEnviaAndTheAbortTextUnderResolve) {
    peer.reply("POST", "/carregamento", {409, "conflito"});
    aperta("btn_Envia");
    ASSERT_FALSE(linhas().empty());
    EXPECT_EQ(f().memoRetorno->Lines().back().text, "");
    EXPECT_EQ(f().memoRetorno->Lines().back().color, clRed);
    EXPECT_EQ(valor("SELECT JSON_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG"), "");

    status("1");
    peer.reply("POST", "/rotas/R1/liberar", {409, "conflito"});
    aperta("btnCorrige");
    EXPECT_EQ(f().memoRetorno->Lines().back().text, "Operation aborted");
    EXPECT_EQ(f().memoRetorno->Lines().back().color, clBlack);
    // The row of the resource read last: liberarViagem.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG L JOIN KORVA_MAT.INTEGRACAO_RECURSO R"
                    " ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO WHERE R.NOME_RECURSO = 'liberarViagem'"),
              "1");
}

TEST_F(Botoes, CancelaAnsweredNoChangesNothing) {
    status("3");
    agente.expectMessage(ui::mtConfirmation, "Atenção! Confirma o cancelamento?!", {ui::mrYes, ui::mrNo}, ui::mrNo);
    aperta("btnCancela");
    EXPECT_EQ(f().actionButton, "");
    EXPECT_EQ(peer.requestCount(), 0u);
    EXPECT_TRUE(linhas().empty());
    EXPECT_TRUE(agente.done());
}

TEST_F(Botoes, AnOperationOfAnotherServiceNotInTheBuildRefusesInRed) {
    layout("X");
    aperta("btn_Envia");
    EXPECT_TRUE(mostrou("Atenção! A requisição localizarViagemFaturadaIdentificador não faz parte desta versão do módulo.",
                        clRed));
    // A registered request is called with its resource name.
    std::string chamado;
    RegistraRequisicao("localizarViagemFaturadaIdentificador", [&](Console&, double api, const std::string& r) {
        chamado = r + "@" + TextoNumero(api);
        return false;
    });
    aperta("btn_Envia");
    EXPECT_EQ(chamado, "localizarViagemFaturadaIdentificador@7");
}

// The console's routing of its lines, against a manager of its own: this suite does not link the
// document manager. The manager's own form installs itself (tests/edoc, expedicao_integracoes_test).
class Gerenciador : public CenarioMonitoramento {
protected:
    struct Falso : GerenciadorDocumentos {
        bool visivel = true;
        std::vector<std::pair<std::string, ui::Color>> linhas;
        bool Visivel() const override { return visivel; }
        void exibirLog(const std::string& t, ui::Color c) override { linhas.push_back({t, c}); }
    } falso;
    void SetUp() override {
        CenarioMonitoramento::SetUp();
        DefineGerenciador(&falso);
    }
    void TearDown() override {
        DefineGerenciador(nullptr);
        CenarioMonitoramento::TearDown();
    }
};

TEST_F(Gerenciador, LinesGoToTheVisibleManagerElseToTheMemo) {
    f().exibirLog("para o gerenciador", ui::clGreen);
    ASSERT_EQ(falso.linhas.size(), 1u);
    EXPECT_EQ(falso.linhas[0].first, "para o gerenciador");
    EXPECT_EQ(falso.linhas[0].second, ui::clGreen);
    EXPECT_TRUE(linhas().empty());
    falso.visivel = false;
    f().exibirLog("para o memo", ui::clGreen);
    ASSERT_EQ(f().memoRetorno->Lines().size(), 1u);
    EXPECT_TRUE(f().memoRetorno->Lines()[0].bold);
    f().exibirLog("progresso", clBlack);
    EXPECT_FALSE(f().memoRetorno->Lines()[1].bold);
    EXPECT_EQ(falso.linhas.size(), 1u);
}

TEST_F(CenarioMonitoramento, TheScreenShowsTheLoadAndItsButtons) {
    EXPECT_EQ(f().Caption(), "Integração Monitoramento de Viagens");
    EXPECT_EQ(f().vIdApi, 7);
    EXPECT_EQ(f().dbRomaneio->Text(), "10");
    EXPECT_EQ(f().dbPlaca->Text(), "ABC1234");
    EXPECT_EQ(f().dbTransportador->Text(), "Motorista Um");
    EXPECT_EQ(f().dbCodTransportador->DataField(), "codigo_motorista");
    EXPECT_EQ(f().Q_Romaneio.FieldByName("sequencial_pedido").AsString(), "000000000000101");
    EXPECT_EQ(f().Q_Romaneio.FieldByName("tipo_rodado").AsInteger(), 2);
    for (ui::Button* b : {f().btn_Envia, f().btnCorrige, f().btnCancela}) EXPECT_TRUE(b->Visible()) << b->Caption();
    for (ui::Button* b : {f().btnEnviaCarga, f().btnProcessaRetorno, f().btnCancelaRota, f().btnEnviaPedidos, f().Button1})
        EXPECT_FALSE(b->Visible()) << b->Caption();
    EXPECT_EQ(f().btnCorrige->Caption(), "Resolve");
    EXPECT_EQ(f().btnCancelaRota->Caption(), "Cancelar Rotas");
}

TEST_F(CenarioMonitoramento, RavexDoesNotLoadTheLoadAndItsQueriesOpen) {
    layout("X");
    EXPECT_FALSE(f().Q_Romaneio.Active());
    EXPECT_EQ(f().dbRomaneio->Text(), "");
    f().openQuerys("MonitoramentoRavex");
    EXPECT_TRUE(f().Q_ViagemFaturada.Active());
    EXPECT_EQ(f().Q_ViagemFaturada.RecordCount(), 1);
    EXPECT_EQ(f().Q_Entregas.RecordCount(), 3);
    EXPECT_EQ(f().Q_NotasFiscais.RecordCount(), 0);
    f().Q_ItensNotasFiscais.ParamByName("id_nota_fiscal").SetAsFloat(1);
    f().Q_ItensNotasFiscais.ParamByName("sequencial_romaneio").SetAsFloat(10);
    f().Q_ItensNotasFiscais.ParamByName("codigo_empresa").SetAsInteger(0);
    f().Q_ItensNotasFiscais.Open();
    EXPECT_TRUE(f().Q_ItensNotasFiscais.IsEmpty());
}

TEST_F(CenarioMonitoramento, TrafegusLoadsItsHelpersAndTheVehicleDescription) {
    banco->execute("UPDATE KORVA_FRO.EQUIPAMENTO SET DESCRICAO = 'Volvo FH'");
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET CODIGO_ENTREGADOR2 = 3");
    layout("T");
    EXPECT_TRUE(f().Q_BuscaAjudanteRomaneio.Active());
    EXPECT_EQ(f().Q_BuscaAjudanteRomaneio.FieldByName("veiculo_descricao").AsString(), "Volvo FH - ABC 1234");
    EXPECT_EQ(f().Q_BuscaAjudanteRomaneio.FieldByName("possui_entregador").AsInteger(), 1);
    EXPECT_EQ(f().Q_BuscaAjudanteRomaneio.FieldByName("entregador_nome2").AsString(), "Motorista Um");
}

}  // namespace
}  // namespace integrations::monitoring::teste
