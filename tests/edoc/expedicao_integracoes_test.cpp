// The shipment services around a send, each run from the manager opened as its callers open it and
// the buttons the clerk presses: the CT-e e-mail ("Reenvia Email" on the CT-e tab), the carriers'
// e-mails after "Envia", the billing-date rule, trip monitoring ("Monitoramento", "Cancela", both paths
// after one send), traceability, the reclassification webhook ("Desfazer Faturamento") and the
// commitment term, every outside client a fake.
#include <algorithm>
#include <functional>

#include "integrations/monitoring/Extensoes.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/cte_Cenario.h"
#include "tests/edoc/expedicao_Cenario.h"
#include "tests/support/LoopbackServer.h"

using namespace edoctest;
namespace sh = edoc::shipment;

namespace {

struct Integracoes : CenarioExpedicao {
    std::vector<std::string> servico;  // what reached the outside clients

    // The sends' slip step runs on the module's own slip screen and finds no title to print.
    void TearDown() override {
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO"), 0);
        CenarioExpedicao::TearDown();
    }
    void SetUp() override {
        CenarioExpedicao::SetUp();
        auto& cli = sh::clientesExpedicao();
        cli.enviaViagemMonitoramento = [this](double empresa, double romaneio, bool gravar, std::string&, std::string&,
                                              int& protocolo, std::string& mensagem) {
            const int r = int(romaneio);
            servico.push_back("envia " + std::to_string(r) + " empresa " + std::to_string(int(empresa)) +
                              (gravar ? " gravando" : ""));
            if (r == 10) throw std::runtime_error("tempo esgotado");
            protocolo = r == 12 ? 0 : 1;
            mensagem = r == 12 ? "3 - Placa inválida" : "1 - Viagem incluída";
            if (protocolo >= 1)
                s().execute("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A', PROTOCOLO_ENVIO_MONI = 77"
                            " WHERE SEQUENCIAL_ROMANEIO = :R",
                            {{"R", r}});
        };
        cli.cancelaViagemMonitoramento = [this](int protocolo, const std::string& romaneio, const std::string& cnpj,
                                                double, bool, std::string&, int& codigo, std::string& mensagem) {
            servico.push_back("cancela " + romaneio + " protocolo " + std::to_string(protocolo) + " cnpj [" + cnpj + "]");
            codigo = 1;
            mensagem = "1 - Cancelada";
        };
        // The console's own send reports a billed trip only through Trafegus, whose trip document needs
        // the installation's application code, the local zone and the whole trip; this stand-in keeps
        // the manager's side of that report. The real console runs in IntegracoesConsole below.
        cli.consoleMonitoramento = [this](edoc::manager::TF_eDoc&) {
            struct Console : sh::ConsoleMonitoramento {
                std::vector<std::string>& s;
                explicit Console(std::vector<std::string>& v) : s(v) {}
                void enviar(int, double romaneio) override { s.push_back("console " + std::to_string(int(romaneio))); }
                std::string retorno() const override { return "ok"; }
                bool viagemFaturada() const override { return true; }
            };
            return std::make_unique<Console>(servico);
        };
        s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE,"
                    " ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO, UTILIZA_SISTEMA_MONITORAMENTO)"
                    " VALUES (30, 'TRANSPORTES RAPIDO', 300, 1, 80, 1)");
        s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE,"
                    " ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO, UTILIZA_SISTEMA_MONITORAMENTO)"
                    " VALUES (31, 'SEM TEXTO', 301, 1, NULL, 0)");
    }
    // A load of carrier 30 with notes `ids` in state `nf` (authorised) whose exit notes are in `situacao`.
    void carga(int romaneio, const std::vector<int>& ids, const std::string& situacao = "I",
               const std::string& status = "", int transportadora = 30, const std::string& nf = "A") {
        this->romaneio(romaneio, transportadora, status);
        for (int id : ids) {
            nota(id, nf);
            notaSaida(id + 1000, id, id + 5000, romaneio, situacao);
        }
    }
    // The log as the clerk saw it on the shown manager.
    std::vector<std::pair<std::string, ui::Color>> linhas() const {
        std::vector<std::pair<std::string, ui::Color>> r;
        for (const auto& l : vistos) r.emplace_back(l.text, l.color);
        return r;
    }
    std::vector<std::string> log() const {
        std::vector<std::string> r;
        for (const auto& l : vistos) r.push_back(l.text);
        return r;
    }
    bool logTem(const std::string& texto, std::optional<ui::Color> cor = std::nullopt) const { return viu(texto, cor); }
    // The manager opened on the loads `cargas` as the shipment screen opens it, on a form of its own.
    void gerenciaCargas(const std::vector<int>& cargas, const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        novaTela();
        naTela(turno, [this, cargas] {
            shell::LimpaClausulaIn(14);
            for (int r : cargas) shell::InsereClausulaIn(14, data::Variant(double(r)));
            f->gerenciarRomaneio();
        });
    }
    // The clerk's tick in the "Sel" box of each row of the notes `ids` not ticked yet.
    static void marca(edoc::manager::TF_eDoc& m, const std::vector<int>& ids) {
        std::vector<int> linhas;
        int linha = 1;
        auto& q = m.Q_Romaneio;
        for (q.First(); !q.Eof(); q.Next(), ++linha)
            if (std::find(ids.begin(), ids.end(), int(q.FieldByName("ID_NOTA_FISCAL").AsInteger())) != ids.end() &&
                (q.FieldByName("SEL").IsNull() || q.FieldByName("SEL").AsInteger() != 1))
                linhas.push_back(linha);
        for (int l : linhas) ui::user::check(m, "DBTVRomaneio", l, "Sel");
    }
    // The server's batch authorises the notes `ids`.
    void autoriza(const std::vector<int>& ids) {
        for (int id : ids)
            lote.push_back(linhaLote({{"chave", chaveNFe(id)}, {"cstat", "100"}, {"xmotivo", "Autorizado o uso da NF-e"},
                                      {"situacao", "AUTORIZADA"}, {"nnf", std::to_string(id)},
                                      {"xmldestinatario", "XXXXXXXXX<nfeProc versao=\"4.00\"><NFe/></nfeProc>"}}));
    }
};

// The CT-e tab with the shipment area registered as the host registers it.
struct IntegracoesCTe : CenarioCTe {
    void SetUp() override {
        CenarioCTe::SetUp();
        sh::RegistraExpedicao();
    }
    void TearDown() override {
        sh::clientesExpedicao() = {};
        edoc::cancel::passosCancelamento() = {};
        edoc::nfe::passosNFe() = {};
        edoc::nfse::passosNFSe() = {};
        CenarioCTe::TearDown();
    }
    // The bodies of the e-mails the document server was asked to send.
    std::vector<std::string> emails() const {
        std::vector<std::string> r;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == "POST" && q.path == "/ManagerAPIWeb/cte/email") r.push_back(decodificaPercentual(q.body));
        return r;
    }
};

TEST_F(IntegracoesCTe, TheCTeEmailGoesToEachBillingAddressOfTheTaker) {
    ctes({15}, "A");
    c.s().execute("UPDATE KORVA_FIS.CTE SET CHAVE_ACESSO = :K, TOMADOR_PAPEL = 4 WHERE ID_CTE = 15", {{"K", chave(15)}});
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL) VALUES (700, 'T')");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE) VALUES (15, 4, 700)");
    manager.reply("POST", "/ManagerAPIWeb/cte/email", "OK");
    const auto email = [this](int id, const std::string& endereco, const std::string& tipo) {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                      " VALUES (:I, 700, :M, :T)",
                      {{"I", id}, {"M", endereco}, {"T", tipo}});
    };
    const auto reenvia = [this](edoc::manager::TF_eDoc& m) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja reenviar o email da CTe?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(m, "btnReenvia");
    };
    const auto viu = [](edoc::manager::TF_eDoc& m, const std::string& texto, ui::Color cor) {
        for (const auto& l : m.RichProgresso->Lines())
            if (l.text == texto && l.color == cor) return true;
        return false;
    };
    gerencia({15}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, {15});
        reenvia(m);
        EXPECT_TRUE(viu(m, "Não existe email cadastrado para destinatário: T, cte :15", ui::clRed));
        EXPECT_TRUE(emails().empty());

        // The taker's addresses are filled in while the manager is open; the clerk sends again.
        email(1, "a@tomador", "FA");
        email(2, "b@tomador", "FA");
        email(3, "c@tomador", "CO");
        reenvia(m);
        EXPECT_TRUE(viu(m, "OK! CTe: 15 ! Destinatário :T", ui::clGreen));
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    const std::vector<std::string> envios = emails();
    const std::string assunto = "\r\nAssunto=Envio de Conhecimento Transporte Eletrônico CT-e: 15\r\nTexto=Segue em "
                                "anexo o XML e o PDF do Conhecimento Transporte Eletrônico\r\nAnexaPDF=1";
    EXPECT_EQ(envios, (std::vector<std::string>{"EmailDestinatario=a@tomador\r\nChaveNota=" + chave(15) + assunto,
                                                 "EmailDestinatario=b@tomador\r\nChaveNota=" + chave(15) + assunto}));
}

TEST_F(Integracoes, CarrierEmailsListTenNotesEachKeyedByTheirOwnFirstNote) {
    s().execute("UPDATE KORVA_FIS.EMPRESA SET MAIL_FATURAMENTO_SAIDA = 'faturamento@empresa' WHERE CODIGO_EMPRESA = 1");
    s().execute("INSERT INTO KORVA.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM)"
                " VALUES (80, 9, 'Romaneio <SEQUENCIAL_ROMANEIO> - <placa_veiculo>',"
                " '<razao_social_transportadora> de <Razao_Social_Empresa>: <lista_dados_notas>')");
    email(1, 300, "t@transportadora", "CO");
    std::vector<int> ids;
    for (int i = 0; i < 23; ++i) ids.push_back(101 + i);
    carga(5, ids);
    nota(124, "C");  // in the selection, not authorised
    notaSaida(1124, 124, 5124, 5, "G");
    carga(6, {130}, "I", "", 31);
    ids.push_back(124);
    ids.push_back(130);
    // The clerk ticks the loads' notes and resends their e-mails: not the notes' own, the carriers' follow.
    gerenciaCargas({5, 6}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, ids);
        espera(ui::mtConfirmation, "Deseja reenviar o email da nota Fiscal eletrônica?", ui::mrNo);
        ui::user::press(m, "btnReenvia");
    });
    confere();

    const db::ResultSet n = s().query(
        "SELECT ID_PROCESSO_NOTIFICACAO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, CHAVE, CODIGO_EMPRESA, TABELA"
        " FROM KORVA.NOTIFICACAO ORDER BY ID_NOTIFICACAO");
    ASSERT_EQ(n.rows.size(), 3u);
    const char* chaves[] = {"101", "111", "121"};
    const std::size_t notas[] = {10, 10, 3};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string m = n.at(i, "MENSAGEM").asString();
        std::size_t conta = 0;
        for (std::size_t p = m.find("     Nota: "); p != std::string::npos; p = m.find("     Nota: ", p + 1)) ++conta;
        EXPECT_EQ(conta, notas[i]) << i;
        EXPECT_EQ(m.size() >= 11 && m.substr(m.size() - 11) == "CONTINUE...", i < 2) << i;
        EXPECT_EQ(n.at(i, "CHAVE").asString(), chaves[i]);
        EXPECT_EQ(n.at(i, "CODIGO_EMPRESA").asInt(), 1);
        EXPECT_EQ(n.at(i, "ASSUNTO").asString(), "Romaneio 5 - ABC1234");
        EXPECT_EQ(m.rfind("TRANSPORTES RAPIDO de EMPRESA 1:      Pedido: 1101\r\n", 0) == 0, i == 0) << m.substr(0, 60);
        EXPECT_EQ(n.at(i, "DESTINATARIO").asString(), "t@transportadora");
        EXPECT_EQ(n.at(i, "REMETENTE").asString(), "faturamento@empresa");
        EXPECT_EQ(n.at(i, "ID_PROCESSO_NOTIFICACAO").asInt(), 9);
        EXPECT_EQ(m.find("Chave de Acesso: " + chaveNFe(124)), std::string::npos);
    }
    const auto l = log();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.front(), "Enviando e-mail para Transportadora ...");
    EXPECT_EQ(std::count(l.begin(), l.end(), "E-mail do Romaneio (5) enviado para Transportadora (30)."), 3);
    EXPECT_TRUE(logTem("Texto de E-mail da Transportadora (31) não configurado!", ui::clBlack));
    EXPECT_EQ(l.back(), "Envio de email para Transportadora finalizado.");
}

TEST_F(Integracoes, TheBillingDateRuleChecksOnlyNormalEmissionRowsWhenSwitchedOn) {
    carga(5, {11, 12});
    s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_SAIDA_ENTRADA = TO_DATE('05/03/2024', 'DD/MM/YYYY'),"
                " FORMA_EMISSAO = 4 WHERE ID_NOTA_FISCAL = 12");
    // The certificate is good for another 400 days.
    const std::string validade = s().scalar("SELECT TO_CHAR(SYSDATE + 400, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL").asString();
    manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [validade](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? validade : "NORMAL";
        return rep;
    });
    // The shipment screen opens the manager on load 5 with its billing date, its company and the rule's
    // switch; the clerk presses "Envia" and closes the window. `roteiro` expects the boxes that follow.
    const auto envia = [this](int regra, const std::function<void()>& roteiro) {
        shell::InsereClausulaIn(14, data::Variant(5.0));
        // The caller's own values, set on the form it opens: no entry point or control of the module takes them.
        f->vDataFaturamento = "05/03/2024";
        f->vCodigoEmpresa = 1;
        f->vParametroDataFaturamento = regra;
        c.agente.expectForm("TF_eDoc", [](ui::Form& tela) {
            ui::user::press(tela, "btnEnvia");
            tela.Close();
        });
        roteiro();
        f->gerenciarRomaneio();
        confere();
    };
    // The rule passes the send on to its own check of the selection (no note in typing is marked): the
    // control is off, then no row is of normal emission.
    const auto passa = [this] { espera(ui::mtWarning, "Atenção! Selecione uma nota para prosseguir! "); };
    envia(0, passa);
    s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 4 WHERE ID_NOTA_FISCAL = 11");
    envia(1, passa);
    s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL = 11");
    envia(1, [this] { espera(ui::mtError, "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "); });
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
}

TEST_F(Integracoes, MonitoringSendsEligibleLoadsOnceAndGoesOnAfterAFailure) {
    // The company uses trip monitoring: the manager shows its "Monitoramento" button.
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1 WHERE CODIGO_EMPRESA = 1");
    carga(5, {11});
    carga(6, {12});
    notaSaida(1099, 99, 5099, 6, "G");  // a load with a pending note
    carga(7, {13}, "I", "A");          // already at the service
    romaneio(9, 30);                    // the master of load 8
    romaneio(8, 30, "", 1, 9);
    nota(14, "A");
    notaSaida(1014, 14, 5014, 8);
    carga(10, {15});
    carga(11, {16});
    carga(12, {17});
    const std::vector<int> cargas{5, 6, 7, 8, 10, 11, 12};
    gerenciaCargas(cargas, [this](edoc::manager::TF_eDoc& m) {
        marca(m, {11, 12, 13, 14, 15, 16, 17});
        espera(ui::mtConfirmation, "Confirma o envio do XML Viagem para Monitoramento?", ui::mrYes);
        ui::user::press(m, "BtnMonitoramento");
    });
    confere();
    EXPECT_EQ(servico, (std::vector<std::string>{"envia 5 empresa 1 gravando", "envia 9 empresa 1 gravando",
                                                  "envia 10 empresa 1 gravando", "envia 11 empresa 1 gravando",
                                                  "envia 12 empresa 1 gravando"}));
    EXPECT_TRUE(logTem("Iniciando o envio do XML da Viagem... Romaneio: 9", ui::clBlack));
    EXPECT_TRUE(logTem("Envio do XML Concluído!", ui::clGreen));
    EXPECT_TRUE(logTem("1 - Viagem incluída", ui::clGreen));
    EXPECT_TRUE(logTem("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: 10. Erro: tempo esgotado", ui::clRed));
    EXPECT_TRUE(logTem("Erro: 3 - Placa inválida", ui::clRed));

    // Cancelling: only loads at the service with no note still issued and none pending. The clerk
    // cancels notes 11 and 13 (the ERP marks their exit notes cancelled), 12 of the load with a pending
    // note and 16 whose exit note the ERP keeps issued, through the area's own cancellation dialog.
    servico.clear();
    AreaEdoc area;
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    for (int id : {11, 12, 13, 16})
        porChave[chaveNFe(id)] = linhaChave({{"chave", chaveNFe(id)}, {"situacao", "CANCELADA"},
                                             {"nprotcanc", "135240000077"}, {"dtCancelamento", "06/03/2024 09:10:11"},
                                             {"numero", std::to_string(id)}});
    s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_SAIDA IN (1011, 1013)");
    s().execute("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A' WHERE SEQUENCIAL_ROMANEIO = 6");
    gerenciaCargas(cargas, [this](edoc::manager::TF_eDoc& m) {
        marca(m, {11, 12, 13, 16});
        espera(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", ui::mrYes);
        preencheCancelamento(c.agente, "Erro na digitação da nota");
        ui::user::press(m, "btnCancela");
    });
    confere();
    for (int id : {11, 12, 13, 16}) EXPECT_EQ(situacao(id), "C") << id;
    EXPECT_EQ(servico, (std::vector<std::string>{"cancela 5 protocolo 77 cnpj []", "cancela 7 protocolo 0 cnpj []"}));
    EXPECT_TRUE(logTem("Integração Viagem Cancelada! 1 - Cancelada", ui::clGreen));
}

TEST_F(Integracoes, AfterOneSendBothMonitoringPathsRunAndTheLoadReachesTheServiceOnce) {
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1 WHERE CODIGO_EMPRESA = 1");
    romaneio(5, 30);
    nota(11, "D");
    notaSaida(1011, 11, 5011, 5, "I");
    autoriza({11});
    gerenciaCargas({5}, [](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnEnvia"); });
    confere();
    EXPECT_EQ(situacao(11), "A");
    EXPECT_EQ(servico, std::vector<std::string>{"envia 5 empresa 1 gravando"}) << testing::PrintToString(log());
    EXPECT_TRUE(logTem("Iniciando Integração Trafegus", ui::clBlack));

    // A load of a carrier without its own monitoring goes through the console after its send.
    servico.clear();
    romaneio(6, 31);
    nota(12, "D");
    notaSaida(1012, 12, 5012, 6, "I");
    autoriza({12});
    gerenciaCargas({6}, [](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnEnvia"); });
    confere();
    EXPECT_EQ(situacao(12), "A");
    EXPECT_EQ(servico, std::vector<std::string>{"console 6"});
    EXPECT_TRUE(logTem("Envio da Integração da Viagem Concluída!", ui::clGreen));
}

// The manager's own trip-monitoring console, its route planner at a loopback peer.
struct IntegracoesConsole : Integracoes {
    zvtest::LoopbackServer planejador;
    void SetUp() override {
        Integracoes::SetUp();
        sh::clientesExpedicao().consoleMonitoramento = nullptr;
        s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'P',"
                    " ID_API_CARGA_PATHFIND = 7 WHERE CODIGO_EMPRESA = 1");
        s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, DOMINIO)"
                    " VALUES (7, 'Pathfind', :U, 'operador', 'senha', '42')",
                    {{"U", planejador.url()}});
        int id = 1;
        for (const auto& [nome, caminho] : std::vector<std::pair<std::string, std::string>>{
                 {"Authenticate", "/auth"},
                 {"confirmarCarregamento", "/carregamento"},
                 {"consultarliberacaoViagem", "/rotas/:idRoute/liberar"},
                 {"liberarViagem", "/rotas/:idRoute/liberar"}})
            s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                        " STORED_PROCEDURE) VALUES (:I, 7, :N, :C)",
                        {{"I", id++}, {"N", nome}, {"C", caminho}});
        planejador.reply("POST", "/auth", {200, R"({"token":"tok"})", "application/json"});
        planejador.reply("POST", "/carregamento", {200, R"({"ok":true})", "application/json"});
        planejador.reply("POST", "/rotas/R1/liberar", {202, R"({"status":"PENDING"})", "application/json"});
    }
};

TEST_F(IntegracoesConsole, TheConsoleOfASendWritesIntoTheShownManagersLog) {
    // A load of a carrier without its own monitoring, its truck registered, its order on route R1.
    romaneio(6, 31);
    s().execute("INSERT INTO KORVA_FRO.EQUIPAMENTO (ID_EQUIPAMENTO, CODIGO_EQUIPAMENTO, PLACA, NUMERO_PLACA, ATIVO_INATIVO,"
                " TIPO_RODADO) VALUES (1, 5, 'ABC 1234', 'ABC 1234', 'A', '03')");
    s().execute("UPDATE KORVA_VEN.ROMANEIO SET CODIGO_VEICULO = 5 WHERE SEQUENCIAL_ROMANEIO = 6");
    nota(12, "D");
    notaSaida(1012, 12, 5012, 6, "I");
    s().execute("UPDATE KORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = 'R1', ROTA_MONITORAMENTO_POI = 'P1', SITUACAO = 'E'"
                " WHERE SEQUENCIAL_ROMANEIO = 6");
    autoriza({12});
    gerenciaCargas({6}, [](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnEnvia"); });
    confere();
    EXPECT_EQ(situacao(12), "A");
    // The console confirmed the loading and asked for the liberation of the route.
    const auto pedidos = planejador.requests();
    ASSERT_EQ(pedidos.size(), 3u) << testing::PrintToString(log());
    EXPECT_EQ(pedidos[1].path, "/carregamento");
    EXPECT_EQ(pedidos[1].body, R"([{"idRoute":"R1","pois":["P1"]}])");
    EXPECT_EQ(pedidos[2].path, "/rotas/R1/liberar");
    // Its lines are in the manager's log, after the manager's own.
    const auto l = log();
    const auto inicio = std::find(l.begin(), l.end(), "Iniciando Integração Trafegus");
    const auto console = std::find(l.begin(), l.end(), "Integração Monitoramento de Viagens..");
    ASSERT_NE(console, l.end()) << testing::PrintToString(l);
    EXPECT_LT(inicio, console);
    EXPECT_TRUE(logTem("Carregamento de Pedidos confirmado", ui::clGreen));
    EXPECT_TRUE(logTem("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada "
                       "pelo sistema de monitoramento",
                       ui::clHighlight));
    // The caller releases the manager: the console has no manager to write to any more.
    EXPECT_NE(integrations::monitoring::F_eDoc(), nullptr);
    f.reset();
    EXPECT_EQ(integrations::monitoring::F_eDoc(), nullptr);
}

TEST_F(Integracoes, TraceabilityDropsAFailingLoadSilently) {
    std::vector<int> enviados;
    sh::clientesExpedicao().enviaRomaneioSafeTrace = [&](bool, double romaneio, double) {
        enviados.push_back(int(romaneio));
        if (romaneio == 5) throw std::runtime_error("Falha no envio do XML. Erro: sem rede");
    };
    // The company integrates with the traceability service; two of the three customers take part.
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 1 WHERE CODIGO_EMPRESA = 1");
    s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, ATIVO_SAFE_TRACE) VALUES (50, 1)");
    s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, ATIVO_SAFE_TRACE) VALUES (51, 0)");
    romaneio(5);
    romaneio(6);
    romaneio(7);
    nota(11, "D");
    notaSaida(1011, 11, 5011, 5, "I", 50);
    nota(12, "D");
    notaSaida(1012, 12, 5012, 6, "I", 50);
    nota(13, "D");
    notaSaida(1013, 13, 5013, 7, "I", 51);
    autoriza({11, 12, 13});
    gerenciaCargas({5, 6, 7}, [](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnEnvia"); });
    confere();
    EXPECT_EQ(situacao(11), "A");
    EXPECT_EQ(enviados, (std::vector<int>{5, 6}));
    const auto l = log();
    EXPECT_EQ(std::count(l.begin(), l.end(), "Envio do XML Concluído!"), 1);
    for (const auto& [t, cor] : linhas()) EXPECT_NE(cor, ui::clRed) << t;
}

TEST_F(Integracoes, TheWebhookPostsOnlyWhenConfiguredAndRaisesItsFailure) {
    std::vector<std::string> posts;
    std::string resposta = "ERRO";
    sh::clientesExpedicao().postReclassificacao = [&](const std::string& id, const std::string& op,
                                                      const std::string& tipo, const std::string& json) {
        posts.push_back(id + " " + op + " " + tipo + " " + json);
        return resposta;
    };
    // Load 5's order carries item batches of a product with an EFD item type; load 6's none.
    s().execute("INSERT INTO KORVA_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD) VALUES (4)");
    s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (900, 'CARNE', 4)");
    s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (90, 900)");
    s().execute("INSERT INTO KORVA_PCP.CONTA_CORRENTE_PRODUTO (SEQ_CONTA_CORRENTE_PRODUTO, CODIGO_PRODUTO) VALUES (3, 90)");
    s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (60, 5)");
    s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (61, 60)");
    s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO,"
                " SEQ_CONTA_CORRENTE_ENTRADA, SEQUENCIAL_PRODUTO) VALUES (62, 61, 3, 90)");
    // Invoiced notes of both loads, which may be undone.
    carga(5, {11, 13});
    carga(6, {12});
    s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO_FATURADO = SEQUENCIAL_PEDIDO");
    // The clerk ticks note `id` and undoes its invoicing; `depois` expects the boxes after the question.
    const auto desfaz = [this](int id, const std::function<void()>& depois) {
        gerenciaCargas({5, 6}, [&](edoc::manager::TF_eDoc& m) {
            marca(m, {id});
            espera(ui::mtConfirmation, "Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrYes);
            depois();
            ui::user::press(m, "btnDesfazer");
        });
        confere();
    };
    const auto concluido = [this] { espera(ui::mtInformation, "Processamento Concluído!"); };
    const auto desfeitos = [this] { return conta("SELECT COUNT(*) FROM KORVA_VEN.CHAMADA_DESFAZER_FATURAMENTO"); };

    // No webhook set up: nothing is posted.
    desfaz(11, concluido);
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(desfeitos(), 1);

    s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'ZarventoWebhooks', 'http://x')");
    s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO)"
                " VALUES (1, 1, 'Reclassificacao')");
    desfaz(12, concluido);  // no batches: nothing to post
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(desfeitos(), 2);

    // The webhook's refusal stops the undo with its text.
    desfaz(13, [this] { espera(ui::mtError, "Erro ao comunicar com o WebHooks \rERRO"); });
    EXPECT_EQ(posts, std::vector<std::string>{"5 D FAT N"});
    EXPECT_EQ(desfeitos(), 2);
    resposta = "OK";
    desfaz(13, concluido);
    EXPECT_EQ(posts, (std::vector<std::string>{"5 D FAT N", "5 D FAT N"}));
    EXPECT_EQ(desfeitos(), 3);

    // The undo always hands the client a load's number; a text that is none posts nothing.
    EXPECT_NO_THROW(sh::enviarWebhookReclassificacao("abc", "D"));
    EXPECT_EQ(posts.size(), 2u);
}

TEST_F(Integracoes, TheCommitmentTermPrintsTheSelectedLoadsOnce) {
    std::vector<std::string> impressos;
    sh::clientesExpedicao().imprimeDocumentoSemTela = [&](double id, const data::Params& p) {
        impressos.push_back(std::to_string(int(id)) + ":" + p.ParamByName("SEQUENCIAL_ROMANEIO").AsString());
    };
    romaneio(5);
    romaneio(6);
    for (int id : {11, 12, 13}) nota(id, "D");
    notaSaida(1011, 11, 5011, 5);
    notaSaida(1012, 12, 5012, 5);
    notaSaida(1013, 13, 5013, 6);
    // The loads' notes in typing come ticked; no document of the term is set yet.
    const auto termo = [](edoc::manager::TF_eDoc& m) {
        EXPECT_EQ(m.btnTermoCompromisso->Caption(), "Termo Compromisso");
        ui::user::press(m, "btnTermoCompromisso");
    };
    gerenciaCargas({5, 6}, [&](edoc::manager::TF_eDoc& m) {
        espera(ui::mtWarning, "É necessário parametrizar o documento referente ao Termo de Compromisso nos "
                              "Parâmetros Comerciais aba Faturamento. Verifique!");
        termo(m);
    });
    confere();
    EXPECT_TRUE(impressos.empty());

    s().execute("UPDATE KORVA_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 55 WHERE CODIGO_EMPRESA = 1");
    gerenciaCargas({5, 6}, termo);
    EXPECT_EQ(impressos, std::vector<std::string>{"55:5\r\n6"});
    confere();
}

}  // namespace
