// The console's Trafegus requests against a loopback Trafegus: the look-ups and registrations of the
// load's vehicle, driver and carrier, the trip document, the trip's replies and its effecting, and the
// cancellations (Trafegus and the route planner's reversal of a liberation).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "integrations/RegistroArea.h"
#include "integrations/console/ConexaoPropria.h"
#include "integrations/monitoring/RegistroRavexTrafegus.h"
#include "tests/integrations/monitoramento_Cenario.h"

namespace integrations::monitoring::teste {
namespace {

using ui::clBlack;
using ui::clGreen;
using ui::clRed;
using zvtest::Reply;
using Json = console::JsonOrdenado;

class Trafegus : public CenarioMonitoramento {
protected:
    void SetUp() override {
        CenarioMonitoramento::SetUp();
        integrations::RegistraArea();
        layout("T");
        // The application code Trafegus expects, as the installation's secret setting.
        conf_ = std::filesystem::temp_directory_path() / ("zv-trafegus-" + std::to_string(::getpid()) + ".conf");
        {
            std::ofstream out(conf_);
            out << "role_password=segredo\ntrafegus_app_code=123\n";
        }
        ::chmod(conf_.c_str(), 0600);
        console::DefineConfiguracoes(sys::Settings(conf_));
        // The trip's clock in a zone three hours west of UTC.
        if (const char* tz = std::getenv("TZ")) tzAntes_ = tz;
        ::setenv("TZ", "<-03>3", 1);
        ::tzset();
        int id = 20;
        for (const auto& [nome, caminho] : std::vector<std::pair<std::string, std::string>>{
                 {"BuscarVeiculo", "/veiculos/"},
                 {"EnviarVeiculo", "/veiculos"},
                 {"BuscarMotorista", "/motoristas/"},
                 {"EnviarMotorista", "/motoristas"},
                 {"BuscarAjudante", "/ajudantes/"},
                 {"EnviarAjudante", "/ajudantes"},
                 {"BuscarTransportador", "/transportadores/"},
                 {"EnviarTransportador", "/transportadores"},
                 {"InserirViagem", "/viagens"},
                 {"AtualizarViagem", "/viagens/:id_viagem/status"},
                 {"cancelarViagem", "/viagens/:id_viagem/status"},
                 {"reverterliberacaoViagem", "/rotas/:idRoute/reverter"}})
            recurso(id++, nome, caminho);
        auto& s = *banco;
        s.execute("UPDATE KORVA_FRO.EQUIPAMENTO SET TIPO_RODADO = '00', NUMERO_PLACA = 'ABC1234'");
        s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ) VALUES (30, '123.456.789-09')");
        s.execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE)"
                  " VALUES (8, 'Transportes Rapidos', '11222333000144', 80)");
        s.execute("UPDATE KORVA_VEN.ROMANEIO SET SEQUENCIAL_TRANSPORTADORA = 8, POLYLINE_ROTEIRIZADOR = 'abc~xyz'");
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, VALOR_TOTAL,"
                  " UF, UF_DEST) VALUES (401, 1, 101, 1234.5, 'MS', 'MS')");
    }
    void TearDown() override {
        CenarioMonitoramento::TearDown();
        if (tzAntes_.empty()) ::unsetenv("TZ");
        else ::setenv("TZ", tzAntes_.c_str(), 1);
        ::tzset();
        std::filesystem::remove(conf_);
    }
    // Authenticated the Trafegus way (Basic, nothing sent).
    Console& autenticado() {
        EXPECT_TRUE(f().Autenticacao(7, "Authenticate"));
        return f();
    }

    std::filesystem::path conf_;
    std::string tzAntes_;
};

// -- registrations ------------------------------------------------------------------------------------

// The look-up is a GET carrying an empty JSON object, as Trafegus expects.
TEST_F(Trafegus, AnUnknownVehicleIsRegisteredWithItsPlateAndType) {
    peer.reply("GET", "/veiculos/ABC1234", {200, R"({"codigo":""})"});
    peer.reply("POST", "/veiculos", {200, R"({"codigo_veiculo":"321"})"});
    EXPECT_TRUE(autenticado().BuscarVeiculoTrafegus(7, "BuscarVeiculo"));
    ASSERT_EQ(peer.requestCount(), 2u);
    for (const auto& r : peer.requests()) {
        EXPECT_EQ(r.header("X-App-Trafegus"), "123");
        EXPECT_EQ(r.header("Authorization"), "Basic b3BlcmFkb3I6czNuaDQtc2VjcmV0YQ==");
    }
    // The loopback server never reads a GET's body: its two bytes show in the headers.
    EXPECT_EQ(peer.requests()[0].header("Content-Length"), "2");
    EXPECT_EQ(peer.requests()[0].header("Content-Type"), "application/json");
    EXPECT_EQ(peer.requests()[1].body, R"({"veiculo":[{"placa":"ABC1234","tipo_veiculo":"1"}]})");
    EXPECT_TRUE(mostrou("Veículo não encontrado, iniciando inclusão do veículo", clBlack));
    EXPECT_TRUE(mostrou("Veículo enviado com sucesso!", clGreen));
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_TRAFEGUS FROM KORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 5"), "321");
}

TEST_F(Trafegus, ADriverCodeInsideTheFirstElementOfAnArrayCountsAsFound) {
    peer.reply("POST", "/motoristas", {200, R"({"motorista":[{"codigo_motorista":"44"}]})"});
    EXPECT_TRUE(autenticado().EnviarMotorista(7, "EnviarMotorista"));
    EXPECT_EQ(peer.requests()[0].body, R"({"motorista":[{"cpf_motorista":"123.456.789-09","nome":"Motorista Um"}]})");
    EXPECT_EQ(valor("SELECT ID_MOTORISTA_TRAFEGUS FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = 30"), "44");
    EXPECT_EQ(f().vMsgRetorno, "Sucesso");
    EXPECT_FALSE(f().vErro);
}

TEST_F(Trafegus, AnErrorArrayWithoutACodeIsShownAndNothingStored) {
    peer.reply("POST", "/veiculos", {200, R"({"error":[{"campo":"placa","mensagem":"invalida"}]})"});
    EXPECT_TRUE(autenticado().EnviarVeiculoTrafegus(7, "EnviarVeiculo"));
    EXPECT_TRUE(mostrou(R"(Falha! [{"campo":"placa","mensagem":"invalida"}])", clRed));
    EXPECT_TRUE(f().vErro);
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_TRAFEGUS FROM KORVA_FRO.EQUIPAMENTO"), "");
    EXPECT_EQ(valor("SELECT SITUACAO || '|' || MENSAGEM_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG"),
              "Integração Pendente (Falha)|Falha");
}

TEST_F(Trafegus, ACarrierLookUpAnswered401EndsEnviaWithTheCredentialsMessage) {
    peer.reply("GET", "/veiculos/ABC1234", {200, R"({"codigo":"1"})"});
    peer.reply("GET", "/motoristas/123.456.789-09", {200, R"({"codigo":"2"})"});
    peer.reply("GET", "/transportadores/11222333000144", {401, R"({"erro":"credenciais"})"});
    aperta("btn_Envia");
    EXPECT_EQ(peer.requestCount(), 3u);  // no assistant, no trip
    EXPECT_TRUE(mostrou(R"(Atenção! Falha na Busca do Transportador - {"erro":"credenciais"})", clRed));
    EXPECT_TRUE(mostrou("Acesso não Autorizado, verifique as Credenciais no Cadastro de API", clRed));
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_TRAFEGUS FROM KORVA_FRO.EQUIPAMENTO"), "1");
    EXPECT_EQ(valor("SELECT ID_MOTORISTA_TRAFEGUS FROM KORVA_RH.FUNCIONARIO"), "2");
}

// -- the trip document --------------------------------------------------------------------------------

class ViagemTrafegus : public Trafegus {
protected:
    void SetUp() override {
        Trafegus::SetUp();
        auto& s = *banco;
        s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_FANTASIA, ENDERECO, CEP, NUMERO, BAIRRO, CIDADE, UF,"
                  " CGC) VALUES (1, 'Frigorifico', 'Rod BR 163', '79800-000', 'km 5', 'Industrial', 'Dourados', 'MS',"
                  " '99888777000166')");
        s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE)"
                  " VALUES (1, 'Dourados', 'MS', 5003702)");
        auto cliente = [&](int codigo, const std::string& endereco, const std::string& numero, const std::string& uf) {
            s.execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME_FANTAZIA, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE,"
                      " UF, CEP, CODIGO_CIDADE) VALUES (:C, :N, :G, :E, :U, 'Centro', 'Dourados', :F, '79800-100', 1)",
                      {{"C", codigo},
                       {"N", "AÇOUGUE " + std::to_string(codigo)},
                       {"G", "12.345.678/0001-" + std::to_string(codigo)},
                       {"E", endereco},
                       {"U", numero},
                       {"F", uf}});
        };
        cliente(50, std::string(60, 'a'), "1234", "MS");
        cliente(51, std::string(40, 'c'), "12", "MS");
        cliente(52, "Calle Uno", "5", "ex");
        s.execute("INSERT INTO KORVA_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO,"
                  " CIDADE, UF, CEP, CODIGO_CIDADE) VALUES (3, 50, :E, '1234', 'Vila', 'Dourados', 'MS', '79800-200', 1)",
                  {{"E", std::string(48, 'b')}});
        s.execute("UPDATE KORVA_VEN.PEDIDO SET CODIGO_CLIENTE = 50, ORDEM_CARREGAMENTO = 1 WHERE SEQUENCIAL_PEDIDO = 101");
        s.execute("UPDATE KORVA_VEN.PEDIDO SET CODIGO_CLIENTE = 50, ORDEM_CARREGAMENTO = 2, SEQUENCIAL_LOCAL_ENTREGA = 3"
                  " WHERE SEQUENCIAL_PEDIDO = 102");
        s.execute("UPDATE KORVA_VEN.PEDIDO SET CODIGO_CLIENTE = 51, ORDEM_CARREGAMENTO = 3 WHERE SEQUENCIAL_PEDIDO = 103");
        s.execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO,"
                  " ROTA_MONITORAMENTO_ID, CODIGO_CLIENTE, ORDEM_CARREGAMENTO) VALUES (104, 1, 'E', 10, 'R1', 52, 4)");
        // Order 103's invoice travels under a CT-e.
        s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO,"
                  " VALOR_TOTAL) VALUES (302, 1, 'A', 5002, 10.5)");
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO,"
                  " ID_NOTA_FISCAL, UF, UF_DEST) VALUES (402, 1, 103, 302, 'MS', 'MS')");
        s.execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, VALOR_PRESTACAO_SERVICO_TOTAL)"
                  " VALUES (1, 'A', 88, 10.5)");
        s.execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM) VALUES (1)");
        s.execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA,"
                  " ID_CTE) VALUES (1, 1, 402, 1)");
    }
};

std::string lugar(const std::string& nome, const std::string& endereco, const std::string& cep, const std::string& numero,
                  const std::string& bairro, const std::string& cidade, const std::string& uf) {
    return R"({"vloc_descricao":")" + nome + R"(","logradouro":")" + endereco + R"(","complemento":"","cep":")" + cep +
           R"(","numero":")" + numero + R"(","bairro":")" + bairro + R"(","cida_descricao_ibge":")" + cidade +
           R"(","sigla_estado":")" + uf + R"(","pais":"","refe_latitude":"","refe_longitude":"")";
}

TEST_F(ViagemTrafegus, TheTripDocumentMatchesItsGoldenForm) {
    peer.reply("POST", "/viagens", {200, R"({"cod_viagem":987})"});
    EXPECT_TRUE(autenticado().InserirViagem(7, "InserirViagem"));
    ASSERT_EQ(peer.requestCount(), 1u);
    const std::string conhecimentos =
        R"(,"conhecimentos":[{"vlco_numero":"88","vlco_valor":"10,5","notas_fiscais":[{"vnfi_numero":"5002",)"
        R"("vnfi_pedido":"103","vnfi_valor":"10,5"}]}]})";
    const std::string golden =
        R"({"viagem":[{"viag_codigo_externo":"10","viag_ttra_codigo":"1","viag_pgpg_codigo":"55",)"
        R"("documento_transportador":"11222333000144","viag_valor_carga":"1234.5","veiculos":[{"placa":"ABC1234"}],)"
        R"("motoristas":[{"cpf_moto":"123.456.789-09"}],"viag_previsao_inicio":"2025-12-09T12:10:00.000-03:00",)"
        R"("viag_previsao_fim":"2025-12-10T12:00:00.000-03:00","coordenadas":"abc~xyz","origem":)" +
        lugar("Frigorifico", "Rod BR 163", "79800-000", "km 5", "Industrial", "Dourados", "MS") + R"(},"locais":[)" +
        lugar("ACOUGUE 50", std::string(45, 'a') + ",1234", "79800100", "1234", "Centro", "5003702", "MS") + "}," +
        lugar("ACOUGUE 50", std::string(44, 'b') + ",1234", "79800200", "1234", "Vila", "5003702", "MS") + "}," +
        lugar("ACOUGUE 51", std::string(40, 'c') + ",12", "79800100", "12", "Centro", "5003702", "MS") + conhecimentos +
        R"(],"destino":)" + lugar("ACOUGUE 50", std::string(60, 'a'), "79800100", "1234", "Centro", "5003702", "MS") +
        conhecimentos + "}]}";
    const std::string enviado = peer.requests()[0].body;
    EXPECT_EQ(enviado, Json::parse(golden).dump(2));
    EXPECT_EQ(enviado.substr(0, 16), "{\n  \"viagem\": [\n");
    EXPECT_EQ(valor("SELECT JSON_ENVIO FROM KORVA_MAT.INTEGRACAO_LOG"), enviado);
}

// -- the trip's replies ---------------------------------------------------------------------------------

TEST_F(Trafegus, ATripCodeIsStoredAndAReplyWithOnlyAMessageSkipsTheUpdate) {
    peer.reply("POST", "/viagens", {201, R"({"cod_viagem":987})"});
    EXPECT_TRUE(autenticado().InserirViagem(7, "InserirViagem"));
    EXPECT_EQ(valor("SELECT ID_VIAGEM_TRAFEGUS || '|' || STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO"), "987|1");
    EXPECT_TRUE(f().vViagemFaturada);
    EXPECT_TRUE(mostrou("Viagem enviado com sucesso!", clGreen));

    // Through "Envia": the trip refused with a message, the update is never asked for.
    status("0");
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_TRAFEGUS = NULL");
    banco->execute("UPDATE KORVA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_TRAFEGUS = NULL");
    peer.clearRequests();
    peer.reply("GET", "/veiculos/ABC1234", {200, R"({"codigo":"1"})"});
    peer.reply("GET", "/motoristas/123.456.789-09", {200, R"({"codigo":"2"})"});
    peer.reply("GET", "/transportadores/11222333000144", {200, R"({"codigo":"3"})"});
    peer.reply("POST", "/viagens", {200, R"({"mensagem":["PGR invalido"]})"});
    console.reset();
    aperta("btn_Envia");
    EXPECT_TRUE(mostrou(R"(["PGR invalido"])", clRed));
    EXPECT_TRUE(f().vErro);
    EXPECT_FALSE(f().vViagemFaturada);
    EXPECT_EQ(peer.requests().back().method, "POST");  // no PUT of the trip's status
    EXPECT_EQ(statusRomaneio(), "0");
}

TEST_F(Trafegus, EffectingTheTripNeeds201) {
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_TRAFEGUS = 987");
    status("1");
    peer.reply("PUT", "/viagens/987/status", {200, R"({"msg":"ja efetivada"})"});
    EXPECT_TRUE(autenticado().AtualizarViagem(7, "AtualizarViagem"));
    EXPECT_EQ(peer.requests()[0].body, R"( {"status_viagem":{"id_novo_status":1}})");
    EXPECT_TRUE(mostrou(R"({"msg":"ja efetivada"})", clRed));
    EXPECT_EQ(statusRomaneio(), "1");
    peer.reply("PUT", "/viagens/987/status", {201, "{}"});
    EXPECT_TRUE(f().AtualizarViagem(7, "AtualizarViagem"));
    EXPECT_EQ(statusRomaneio(), "2");
    EXPECT_TRUE(mostrou("Viagem Efetivada com sucesso!", clGreen));
}

// -- cancellations ----------------------------------------------------------------------------------------

TEST_F(Trafegus, TheCancellationNeeds201) {
    banco->execute("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_TRAFEGUS = 987");
    for (const int resposta : {200, 201}) {
        status("2");
        peer.reply("PUT", "/viagens/987/status", {resposta, R"({"ok":1})"});
        console.reset();
        agente.expectMessage(ui::mtConfirmation, "Atenção! Confirma o cancelamento?!", {ui::mrYes, ui::mrNo}, ui::mrYes);
        aperta("btnCancela");
        EXPECT_EQ(peer.requests().back().body, R"( {"status_viagem":{"id_novo_status":2}})");
        EXPECT_EQ(statusRomaneio(), resposta == 201 ? "3" : "2");
        EXPECT_EQ(mostrou("Viagem Cancelada com sucesso!", clGreen), resposta == 201);
    }
}

TEST_F(Trafegus, TheRoutePlannersReversalSetsStatusZeroOnlyWhenReverted) {
    layout("P");
    struct Caso {
        Reply resposta;
        bool resultado;
        const char* status;
        const char* linha;
        ui::Color cor;
    };
    const Caso casos[] = {
        {{200, R"({"status":"REVERTED"})"}, true, "0", "Liberação de Viagem Cancelada", clGreen},
        {{200, R"({"status":"LOCKED"})"}, true, "3", R"(statuscode: 200 error: {"status":"LOCKED"})", clRed},
        {{200, "sem json"}, false, "3", "Atenção! Falha no Cancelamento da Liberação da Viagem - sem json", clRed},
    };
    for (const Caso& c : casos) {
        status("3");
        banco->execute("DELETE FROM KORVA_MAT.INTEGRACAO_LOG");
        peer.reply("POST", "/rotas/R1/reverter", c.resposta);
        console.reset();
        EXPECT_EQ(f().ReverterLiberacaoViagem(7, "reverterliberacaoViagem"), c.resultado) << c.resposta.body;
        EXPECT_EQ(statusRomaneio(), c.status) << c.resposta.body;
        EXPECT_TRUE(mostrou(c.linha, c.cor)) << c.resposta.body;
        EXPECT_EQ(linhasLog(), std::string(c.status) == "0" ? 1 : 0) << c.resposta.body;
    }
    // A load whose first order has no route id reverses route "0".
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = NULL");
    peer.reply("POST", "/rotas/0/reverter", {200, R"({"status":"REVERTED"})"});
    console.reset();
    EXPECT_TRUE(f().ReverterLiberacaoViagem(7, "reverterliberacaoViagem"));
    EXPECT_EQ(peer.requests().back().path, "/rotas/0/reverter");
}

}  // namespace
}  // namespace integrations::monitoring::teste
