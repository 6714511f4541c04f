// The shipment services around a send: the CT-e e-mail, the carriers' e-mails, the billing-date rule,
// trip monitoring (send, cancel, both paths after one send), traceability, the reclassification
// webhook and the commitment term, every outside client a fake.
#include <algorithm>
#include <functional>

#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/expedicao_Cenario.h"

using namespace edoctest;
namespace sh = edoc::shipment;

namespace {

struct Integracoes : CenarioExpedicao {
    std::vector<std::string> servico;  // what reached the outside clients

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
        // The slip step of a send finds no title to print.
        cli.telaBoletos = [](edoc::manager::TF_eDoc&) {
            struct SemBoletos : sh::TelaBoletos {
                void setEmpresa(double) override {}
                void setEnviaBoletoApenasSeNaoExistir(bool) override {}
                bool GerenciarGeracaoBoleto(sh::TOperacaoBoleto, bool, bool) override {
                    throw std::runtime_error("nenhum boleto esperado");
                }
            };
            return std::unique_ptr<sh::TelaBoletos>(std::make_unique<SemBoletos>());
        };
        s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE,"
                    " ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO, UTILIZA_SISTEMA_MONITORAMENTO)"
                    " VALUES (30, 'TRANSPORTES RAPIDO', 300, 1, 80, 1)");
        s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE,"
                    " ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO, UTILIZA_SISTEMA_MONITORAMENTO)"
                    " VALUES (31, 'SEM TEXTO', 301, 1, NULL, 0)");
    }
    // A load of carrier 30 with authorised notes `ids` whose exit notes are in `situacao`.
    void carga(int romaneio, const std::vector<int>& ids, const std::string& situacao = "I",
               const std::string& status = "", int transportadora = 30) {
        this->romaneio(romaneio, transportadora, status);
        for (int id : ids) {
            nota(id, "A");
            notaSaida(id + 1000, id, id + 5000, romaneio, situacao);
        }
    }
    std::vector<std::string> textosLog() const { return log(); }
};

TEST_F(Integracoes, TheCTeEmailGoesToEachBillingAddressOfTheTaker) {
    manager.reply("POST", "/ManagerAPIWeb/cte/email", "OK");
    sh::enviarEmailCTe(*f, "CHAVE15", "T", "15", 700);
    EXPECT_TRUE(logTem("Não existe email cadastrado para destinatário: T, cte :15", ui::clRed));
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/email").empty());

    email(1, 700, "a@tomador");
    email(2, 700, "b@tomador");
    email(3, 700, "c@tomador", "CO");
    sh::enviarEmailCTe(*f, "CHAVE15", "T", "15", 700);
    const auto envios = pedidos("POST", "/ManagerAPIWeb/cte/email");
    ASSERT_EQ(envios.size(), 2u);
    const std::string assunto = "\r\nAssunto=Envio de Conhecimento Transporte Eletrônico CT-e: 15\r\nTexto=Segue em "
                                "anexo o XML e o PDF do Conhecimento Transporte Eletrônico\r\nAnexaPDF=1";
    EXPECT_EQ(decodificaPercentual(envios[0].body), "EmailDestinatario=a@tomador\r\nChaveNota=CHAVE15" + assunto);
    EXPECT_EQ(decodificaPercentual(envios[1].body), "EmailDestinatario=b@tomador\r\nChaveNota=CHAVE15" + assunto);
    EXPECT_TRUE(logTem("OK! CTe: 15 ! Destinatário :T", ui::clGreen));

    // The resend button's CT-e step is this one.
    ASSERT_TRUE(edoc::cancel::passosCancelamento().enviarEmailCTe);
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
    nota(124, "D");  // in the selection, not authorised
    notaSaida(1124, 124, 5124, 5, "G");
    carga(6, {130}, "I", "", 31);
    ids.push_back(124);
    ids.push_back(130);
    sh::EnviarEmailTransportadora(*f, seleciona(ids));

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
    seleciona({11, 12, 13, 14, 15, 16, 17});
    sh::enviarMonitoramentoRomaneios(*f);
    EXPECT_EQ(servico, (std::vector<std::string>{"envia 5 empresa 1 gravando", "envia 9 empresa 1 gravando",
                                                  "envia 10 empresa 1 gravando", "envia 11 empresa 1 gravando",
                                                  "envia 12 empresa 1 gravando"}));
    EXPECT_TRUE(logTem("Iniciando o envio do XML da Viagem... Romaneio: 9", ui::clBlack));
    EXPECT_TRUE(logTem("Envio do XML Concluído!", ui::clGreen));
    EXPECT_TRUE(logTem("1 - Viagem incluída", ui::clGreen));
    EXPECT_TRUE(logTem("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: 10. Erro: tempo esgotado", ui::clRed));
    EXPECT_TRUE(logTem("Erro: 3 - Placa inválida", ui::clRed));

    // Cancelling: only loads at the service with no note still issued and none pending.
    servico.clear();
    s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_SAIDA IN (1011, 1013)");
    s().execute("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A' WHERE SEQUENCIAL_ROMANEIO = 6");
    sh::cancelarMonitoramentoRomaneios(*f);
    EXPECT_EQ(servico, (std::vector<std::string>{"cancela 5 protocolo 77 cnpj []", "cancela 7 protocolo 0 cnpj []"}));
    EXPECT_TRUE(logTem("Integração Viagem Cancelada! 1 - Cancelada", ui::clGreen));
}

TEST_F(Integracoes, AfterOneSendBothMonitoringPathsRunAndTheLoadReachesTheServiceOnce) {
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1 WHERE CODIGO_EMPRESA = 1");
    romaneio(5, 30);
    nota(11, "D");
    notaSaida(1011, 11, 5011, 5, "I");
    shell::InsereClausulaIn(14, data::Variant(5.0));
    f->utilizaSistemaMonitoramento = true;
    lote = {linhaLote({{"chave", chaveNFe(11)}, {"cstat", "100"}, {"xmotivo", "Autorizado o uso da NF-e"},
                       {"situacao", "AUTORIZADA"}, {"nnf", "11"}})};
    f->enviarNFeFacade(seleciona({11}));
    EXPECT_EQ(situacao(11), "A");
    EXPECT_EQ(servico, std::vector<std::string>{"envia 5 empresa 1 gravando"}) << testing::PrintToString(log());
    EXPECT_TRUE(logTem("Iniciando Integração Trafegus", ui::clBlack));

    // A load still waiting goes through the console.
    servico.clear();
    s().execute("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL");
    sh::enviarMonitoramentoViagem(*f);
    EXPECT_EQ(servico, std::vector<std::string>{"console 5"});
    EXPECT_TRUE(logTem("Envio da Integração da Viagem Concluída!", ui::clGreen));
}

TEST_F(Integracoes, TraceabilityDropsAFailingLoadSilently) {
    std::vector<int> enviados;
    sh::clientesExpedicao().enviaRomaneioSafeTrace = [&](bool, double romaneio, double) {
        enviados.push_back(int(romaneio));
        if (romaneio == 5) throw std::runtime_error("Falha no envio do XML. Erro: sem rede");
    };
    s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, ATIVO_SAFE_TRACE) VALUES (50, 1)");
    s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, ATIVO_SAFE_TRACE) VALUES (51, 0)");
    romaneio(5);
    romaneio(6);
    romaneio(7);
    nota(11, "A");
    notaSaida(1011, 11, 5011, 5, "I", 50);
    nota(12, "A");
    notaSaida(1012, 12, 5012, 6, "I", 50);
    nota(13, "A");
    notaSaida(1013, 13, 5013, 7, "I", 51);
    seleciona({11, 12, 13});
    sh::enviarRomaneiosSafeTrace(*f);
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
    // A load whose order carries item batches of a product with an EFD item type.
    s().execute("INSERT INTO KORVA_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD) VALUES (4)");
    s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (900, 'CARNE', 4)");
    s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (90, 900)");
    s().execute("INSERT INTO KORVA_PCP.CONTA_CORRENTE_PRODUTO (SEQ_CONTA_CORRENTE_PRODUTO, CODIGO_PRODUTO) VALUES (3, 90)");
    s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (60, 5)");
    s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (61, 60)");
    s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO,"
                " SEQ_CONTA_CORRENTE_ENTRADA, SEQUENCIAL_PRODUTO) VALUES (62, 61, 3, 90)");
    EXPECT_TRUE(sh::pedidoPossuiLote(5));
    EXPECT_FALSE(sh::pedidoPossuiLote(6));

    EXPECT_NO_THROW(sh::enviarWebhookReclassificacao("5", "D"));
    EXPECT_TRUE(posts.empty());

    s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'ZarventoWebhooks', 'http://x')");
    s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO)"
                " VALUES (1, 1, 'Reclassificacao')");
    EXPECT_NO_THROW(sh::enviarWebhookReclassificacao("6", "D"));  // no batches: nothing to post
    EXPECT_NO_THROW(sh::enviarWebhookReclassificacao("abc", "D"));
    EXPECT_TRUE(posts.empty());
    try {
        sh::enviarWebhookReclassificacao("5", "D");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao comunicar com o WebHooks \rERRO");
    }
    EXPECT_EQ(posts, std::vector<std::string>{"5 D FAT N"});
    resposta = "OK";
    EXPECT_NO_THROW(sh::enviarWebhookReclassificacao("5", "D"));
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
    for (double r : {5.0, 6.0}) shell::InsereClausulaIn(14, data::Variant(r));
    f->PageControl1->SetActivePage(f->TabSheetRomaneio);
    f->Q_Romaneio.Close();
    f->Q_Romaneio.Open();
    EXPECT_EQ(f->btnTermoCompromisso->Caption(), "Termo Compromisso");

    f->Q_ParametrosVendas.Close();
    f->Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(data::Variant(1.0));
    espera(ui::mtWarning, "É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros "
                          "Comerciais aba Faturamento. Verifique!");
    sh::btnTermoCompromissoClick(*f);
    EXPECT_TRUE(impressos.empty());

    s().execute("UPDATE KORVA_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 55 WHERE CODIGO_EMPRESA = 1");
    f->Q_ParametrosVendas.Close();
    sh::btnTermoCompromissoClick(*f);
    EXPECT_EQ(impressos, std::vector<std::string>{"55:5\r\n6"});
    confere();
}

}  // namespace
