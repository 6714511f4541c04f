// The CT-e send and resolve of the manager: the batch with its reply lines and the states they cause,
// the one-by-one send of layout 4.00 in the grid's order, the refusals before a send, a batch the
// server refuses, and the resolve of CT-e left in processing. The clerk opens the manager as the
// CT-e, trip and shipment lists open it, ticks the rows and presses "Envia" or "Resolve".
#include "platform/ui/Abort.h"
#include "tests/edoc/ServidorDeUmaResposta.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

// The manager is opened through its entry points: the page, the connection and the modes are the
// opening's.
struct EnvioCTe : CenarioCTe {
    void SetUp() override {
        prepara();
        modoMuda = true;
    }

    // The clerk ticks the CT-e `ids` on the manager opened on them and presses `botao`.
    void pressiona(const std::vector<int>& ids, const std::string& botao) {
        gerencia(ids, [&](TF_eDoc& m) {
            marca(m, ids);
            ui::user::press(m, botao);
        });
    }
    // The log line as the clerk sees it now on the shown form.
    static bool mostra(TF_eDoc& m, const std::string& texto, ui::Color cor) {
        for (const auto& l : m.RichProgresso->Lines())
            if (l.text == texto && l.color == cor) return true;
        return false;
    }
    // The clerk changes the mode in the list and confirms it; the server takes it.
    void mudaModo(TF_eDoc& m, const std::string& modo) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente mudar o Modo de Transmissão?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        espera(ui::mtInformation, "Modo de Emissão alterado com sucesso para " + modo);
        ui::user::type(m, "comboModo", modo);
    }
    // A person's tick in the Sel cell of each row of the trip grid whose CT-e number is in `numeros`.
    static void marcaViagem(TF_eDoc& m, const std::vector<int>& numeros) {
        data::Query& q = m.Q_Viagem;
        std::vector<int> linhas;
        int linha = 1;
        for (q.First(); !q.Eof(); q.Next(), ++linha)
            for (int n : numeros)
                if (q.FieldByName("NUMERO_DOCUMENTO").AsInteger() == n && q.FieldByName("SEL").AsInteger() == 0)
                    linhas.push_back(linha);
        for (int l : linhas) ui::user::check(m, "cxGridDBTViagem", l, "Sel");
    }
    // Trip 77 of issuer 30, carrying the CT-e `ids` on its order 50.
    void viagem(const std::vector<int>& ids) {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (30, 'E30',"
                      " '12.345.678/0001-90')");
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (77, 1, 30)");
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (50, 77)");
        for (int id : ids)
            c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 50, EMITENTE_ID_ENTIDADE = 30"
                          " WHERE ID_CTE = :I",
                          {{"I", id}});
    }
    // Shipment 40's note 9 (NF-e in `situacao`) went on trip 77's order, with the CT-e `ids`.
    void romaneio(const std::vector<int>& ids, const std::string& situacao) {
        viagem(ids);
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                      " SEQUENCIAL_ROMANEIO) VALUES (300, 300, 1, 40)");
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                      " VALUES (900, 9, 300)");
        c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO,"
                      " FORMA_EMISSAO, NUMERO_DOCUMENTO, SERIE, TIPO_DOCUMENTO, VALOR_TOTAL, ORIGEM)"
                      " VALUES (9, 1, 0, :S, 1, 9, 1, 1, 10, 'F')",
                      {{"S", situacao}});
        c.s().execute("UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO SET SEQUENCIAL_NOTA_SAIDA = 900 WHERE ID_CTE_VIAGEM_PEDIDO = 50");
    }
    // The manager opened as a list opens it (`entrada`, its key `chave` holding `id`): the clerk's
    // turn on the shown form, then its close box.
    void abre(int chave, int id, void (TF_eDoc::*entrada)(), const std::function<void(TF_eDoc&)>& turno) {
        shell::LimpaClausulaIn(chave);
        shell::InsereClausulaIn(chave, data::Variant(double(id)));
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
            return rep;
        });
        bool aberto = false;
        c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
            aberto = true;
            auto& m = static_cast<TF_eDoc&>(tela);
            turno(m);
            progresso = m.RichProgresso->Lines();
            tela.Close();
        });
        ((*f).*entrada)();
        EXPECT_TRUE(aberto) << "the manager did not open";
    }
};

TEST_F(EnvioCTe, ABatchIsPostedOnceAndEachReplyLineFindsItsCTeByTheKey) {
    ctes({5, 6});
    const std::string xml = "<cteProc versao=\"3.00\"><CTe/></cteProc>";
    lote = {linhaLote({{"nprotenvio", "135240000005"}, {"chave", chave(5)}, {"cstat", "100"},
                       {"xmotivo", "Autorizado o uso do CT-e"}, {"situacao", "AUTORIZADA"},
                       {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nct", "5"}, {"xmlcteautorizado", "XXXXXXXXX" + xml}}),
            linhaLote({{"chave", chave(9)}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}, {"nct", "9"}}),
            linhaLote({{"chave", chave(6)}, {"cstat", "225"}, {"xmotivo", "Rejeição: Falha no Schema"},
                       {"situacao", "REJEITADA"}, {"nct", "6"}})};
    pressiona({5, 6}, "btnEnvia");

    const auto envios = pedidos("POST", "/ManagerAPIWeb/cte/envia");
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = envios[0].formulario("arquivo");
    EXPECT_NE(arquivo.find("Formato=tx2\r\n"), std::string::npos) << arquivo;
    EXPECT_NE(arquivo.find(chave(5)), std::string::npos);
    EXPECT_NE(arquivo.find(chave(6)), std::string::npos);
    const db::Value numeroLote = c.s().scalar("SELECT KORVA_FIS.SQ_CTE_NUMERO_LOTE.CURRVAL FROM DUAL");
    bool consultou = false;
    for (const RequisicaoDoc& r : pedidos("GET", "/ManagerAPIWeb/cte/consulta")) {
        const std::string fim = "Filtro=lote=" + numeroLote.asString();
        consultou |= r.query.size() >= fim.size() && r.query.substr(r.query.size() - fim.size()) == fim;
    }
    EXPECT_TRUE(consultou);

    EXPECT_EQ(situacao(5), "A");
    EXPECT_EQ(valor(5, "NUMERO_PROTOCOLO"), "135240000005");
    EXPECT_EQ(valor(5, "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')"), "05/03/2024 10:15:30");
    EXPECT_EQ(valor(5, "ARQUIVO_CTE"), xml);
    EXPECT_EQ(valor(5, "USUARIO_TRANSMISSAO"), c.s().scalar("SELECT TRIM(USER) FROM DUAL").asString());
    // A rejection read from the batch consult leaves the CT-e in processing, for the resolve.
    EXPECT_EQ(situacao(6), "P");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/descarta").empty());
    EXPECT_TRUE(logTem("CTe 5 adicionado ao lote.", ui::clBlack));
    EXPECT_TRUE(logTem("Enviando Lote...aguardando retorno da SEFAZ", ui::clBlack));
    EXPECT_TRUE(logTem("CTe: 5 : Resultado: 100  Autorizado o uso do CT-e", ui::clGreen)) << logTexto();
    EXPECT_TRUE(logTem("CTe: 6 : Resultado: 225  Rejeição: Falha no Schema", ui::clRed));
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.CTE WHERE ID_CTE = 9").asInt(), 0);
    confere();
}

TEST_F(EnvioCTe, AnErrorOnOneLineIsLoggedAndTheNextLineIsStillApplied) {
    ctes({5, 6});
    lote = {linhaLote({{"chave", chave(5)}, {"cstat", "100"}, {"situacao", "AUTORIZADA"},
                       {"dtAutorizacao", "99/99/2024 99:99:99"}, {"nct", "5"}}),
            linhaLote({{"nprotenvio", "6000"}, {"chave", chave(6)}, {"cstat", "100"}, {"xmotivo", "Autorizado"},
                       {"situacao", "AUTORIZADA"}, {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nct", "6"}})};
    xmlPorChave[chave(6)] = "<cteProc/>";
    // CT-e 5 keeps an XML stored before; the server's XML request answers with an error.
    c.s().execute("UPDATE KORVA_FIS.CTE SET ARQUIVO_CTE = '<cteProc>anterior</cteProc>' WHERE ID_CTE = 5");
    xmlPorChave[chave(5)] = FakeDocServer::excecao("EspdManCTeException", "XML não encontrado");
    pressiona({5, 6}, "btnEnvia");
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(valor(5, "ARQUIVO_CTE"), "<cteProc>anterior</cteProc>");
    bool erro = false;
    for (const auto& l : linhas())
        erro |= l.color == ui::clRed && l.text.rfind("Problemas ao setar a CTe para Autorizada\r", 0) == 0;
    EXPECT_TRUE(erro) << logTexto();
    EXPECT_EQ(situacao(6), "A");
    EXPECT_EQ(valor(6, "ARQUIVO_CTE"), "<cteProc/>");
    confere();
}

TEST_F(EnvioCTe, RefusalsBeforeTheSendChangeNoCTe) {
    ctes({5, 6});
    numeracao = "1";
    pressiona({5}, "btnEnvia");
    EXPECT_TRUE(logTem("Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r      automática ativa "
                       "no ManagerEdoc.",
                       ui::clRed));
    EXPECT_EQ(situacao(5), "D");
    numeracao = "0";

    const std::string soFechado =
        "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso tenha CTe em "
        "Processamento.";
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 6");
    gerencia({5, 6}, [&](TF_eDoc& m) {
        marca(m, {5, 6});
        espera(ui::mtWarning, soFechado);
        ui::user::press(m, "btnEnvia");
    });
    confere();
    // Reopened for typing by someone else while the clerk has it ticked on the shown manager.
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE = 6");
    gerencia({6}, [&](TF_eDoc& m) {
        marca(m, {6});
        c.s().execute("UPDATE KORVA_FIS.CTE SET FECHADO = 0 WHERE ID_CTE = 6");
        espera(ui::mtWarning, soFechado);
        ui::user::press(m, "btnEnvia");
    });
    confere();

    // The server in FS-DA as the manager opens: a contingency reason is needed.
    statusServico = FakeDocServer::status("Homologação", "FSDA", "xxxx Ativo", "xxxx Em operação");
    gerencia({5}, [&](TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->ItemIndex(), 1);
        EXPECT_TRUE(m.GroupBoxMotivoContingencia->Visible());
        espera(ui::mtWarning, "Atenção! Informe o motivo da Contingência para prosseguir! ");
        ui::user::press(m, "btnEnvia");
    });
    confere();
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(situacao(6), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/envia").empty());
}

TEST_F(EnvioCTe, ACTeOfAShipmentWhoseNFeAreNotAuthorisedIsNotSent) {
    ctes({5});
    romaneio({5}, "D");
    abre(14, 40, &TF_eDoc::gerenciarRomaneio, [&](TF_eDoc& m) {
        ASSERT_TRUE(m.TabSheetViagem->TabVisible);
        ui::user::tab(m, "TabSheetViagem");
        marcaViagem(m, {5});
        espera(ui::mtWarning,
               "Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \rCTe 5 - NFe 9");
        ui::user::press(m, "btnEnvia");
    });
    confere();
    EXPECT_EQ(situacao(5), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/envia").empty());
}

TEST_F(EnvioCTe, AFsdaSendStoresTheModeAndReasonAndTheRegistrationStaysInProcessing) {
    ctes({5});
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Sem comunicação' WHERE CODIGO_EMPRESA = 1");
    statusServico = FakeDocServer::status("Homologação", "FSDA", "xxxx Ativo", "xxxx Em operação");
    lote = {linhaLote({{"chave", chave(5)}, {"cstat", "999"}, {"xmotivo", "CT-e registrada"},
                       {"situacao", "REGISTRADA"}, {"nct", "5"}})};
    gerencia({5}, [&](TF_eDoc& m) {
        marca(m, {5});
        ui::user::type(m, "ComboBoxMotivoContingencia", "Sem comunicação");
        ui::user::press(m, "btnEnvia");
        EXPECT_EQ(situacao(5), "P");
        EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "5");
        EXPECT_EQ(valor(5, "CONTINGENCIA_JUSTIFICATIVA"), "Sem comunicação");
        EXPECT_FALSE(valor(5, "CONTINGENCIA_DATA").empty());
        // The CT-e reply is read by the manager's NF-e reading, with its texts.
        EXPECT_TRUE(mostra(m, "CTe: 5 : Resultado: NFe emitida em Contingência FS-DA", ui::clGreen))
            << logTexto();

        // Back in Normal, the rejected CT-e resolved to typing and sent again: the mode's date and
        // reason are cleared.
        mudaModo(m, "Normal");
        porChave[chave(5)] = linhaChave({{"chave", chave(5)}, {"cstat", "225"}, {"motivo", "Rejeição"},
                                         {"situacao", "REJEITADA"}, {"numero", "5"}});
        ui::user::press(m, "btnResolve");
        EXPECT_EQ(situacao(5), "D");
        EXPECT_EQ(valor(5, "CONTINGENCIA_JUSTIFICATIVA"), "Sem comunicação");
        lote = {};
        ui::user::press(m, "btnEnvia");
    });
    confere();
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/envia").size(), 2u);
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "1");
    EXPECT_EQ(valor(5, "CONTINGENCIA_DATA"), "");
    EXPECT_EQ(valor(5, "CONTINGENCIA_JUSTIFICATIVA"), "");
}

TEST_F(EnvioCTe, ARefusedBatchLeavesItsCTeInProcessingForTheResolve) {
    ctes({5, 6});
    manager.reply("POST", "/ManagerAPIWeb/cte/envia", FakeDocServer::excecao("EspdManCTeException", "Lote recusado"));
    pressiona({5, 6}, "btnEnvia");
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(situacao(6), "P");
    ASSERT_FALSE(linhas().empty());
    EXPECT_EQ(linhas().back().color, ui::clRed);

    // The server never kept them: its consult finds nothing and its resolve does not know them.
    manager.reply("POST", "/ManagerAPIWeb/cte/resolve",
                  FakeDocServer::excecao("EspdManCTeHandleNotFoundException", "CTe não encontrado"));
    pressiona({5, 6}, "btnResolve");
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(situacao(6), "D");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/resolve").size(), 2u);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/descarta").empty());
    confere();
}

TEST_F(EnvioCTe, ABatchThatNeverReachesTheServerAlsoStaysInProcessing) {
    ctes({5});
    manager.reply("POST", "/ManagerAPIWeb/cte/envia", "erro interno", 500);
    pressiona({5}, "btnEnvia");
    EXPECT_EQ(situacao(5), "P");
    EXPECT_TRUE(logVermelho());
    confere();
}

struct EnvioCTe400 : EnvioCTe {
    void SetUp() override {
        versao = "4.00";
        EnvioCTe::SetUp();
    }
};

TEST_F(EnvioCTe400, EachCTeIsPostedAloneInTheGridsOrderAndOnlyAnAuthorisationIsApplied) {
    ctes({5, 6, 7});
    // The trip's grid lists its CT-e by series, then number.
    c.s().execute("UPDATE KORVA_FIS.CTE SET SERIE = CASE WHEN ID_CTE = 6 THEN '1' ELSE '2' END");
    viagem({5, 6, 7});
    for (int id : {6, 7})
        porChave[chave(id)] = linhaChave({{"nprotenvio", "P" + std::to_string(id)}, {"chave", chave(id)},
                                          {"cstat", "100"}, {"motivo", "Autorizado"}, {"situacao", "AUTORIZADA"},
                                          {"dtAutorizacao", "05/03/2024 10:15:30"}, {"numero", std::to_string(id)}});
    porChave[chave(5)] = linhaChave({{"chave", chave(5)}, {"cstat", "225"}, {"motivo", "Rejeição"},
                                     {"situacao", "REJEITADA"}, {"numero", "5"}});
    xmlPorChave[chave(6)] = xmlPorChave[chave(7)] = "<cteProc/>";
    abre(14, 77, &TF_eDoc::gerenciarViagem, [&](TF_eDoc& m) {
        marcaViagem(m, {5, 6, 7});
        ui::user::press(m, "btnEnvia");
    });
    confere();

    const auto envios = pedidos("POST", "/ManagerAPIWeb/cte/envia");
    ASSERT_EQ(envios.size(), 3u);
    // Series 1 first (CT-e 6), then series 2 in number order.
    const std::vector<int> ordem = {6, 5, 7};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string arquivo = envios[i].formulario("arquivo");
        EXPECT_EQ(arquivo.rfind("Formato=tx2\r\n", 0), 0u);
        EXPECT_NE(arquivo.find(chave(ordem[i])), std::string::npos) << i;
    }
    EXPECT_TRUE(logTem("CTe 6 enviado a SEFAZ."));
    EXPECT_TRUE(logTem("CTe 6 aguardando retorno da SEFAZ"));
    EXPECT_EQ(situacao(6), "A");
    EXPECT_EQ(situacao(7), "A");
    EXPECT_EQ(valor(7, "NUMERO_PROTOCOLO"), "P7");
    EXPECT_EQ(situacao(5), "P");
    for (const auto& l : linhas()) EXPECT_EQ(l.text.rfind("CTe: 5 ", 0), std::string::npos) << l.text;
    EXPECT_TRUE(logTem("CTe: 6 : Resultado: 100  Autorizado", ui::clGreen));
}

TEST_F(EnvioCTe400, AnErrorReplyToOnePostEndsTheWholeSend) {
    ctes({5, 6});
    manager.reply("POST", "/ManagerAPIWeb/cte/envia", FakeDocServer::excecao("EspdManCTeException", "Falha"));
    pressiona({5, 6}, "btnEnvia");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/envia").size(), 1u);
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(situacao(6), "D");
    EXPECT_TRUE(logVermelho());
    confere();
}

// ---------------------------------------------------------------------------------------------------
// Resolve

struct ResolveCTe : EnvioCTe {};

TEST_F(ResolveCTe, OnlyInNormalModeAndAFinalStateNeedsNoResolveRequest) {
    ctes({5}, "P");
    statusServico = FakeDocServer::status("Homologação", "FSDA", "xxxx Ativo", "xxxx Em operação");
    porChave[chave(5)] = linhaChave({{"nprotenvio", "777"}, {"chave", chave(5)}, {"cstat", "100"},
                                     {"situacao", "AUTORIZADA"}, {"dtAutorizacao", "06/03/2024 08:00:00"},
                                     {"numero", "5"}});
    xmlPorChave[chave(5)] = "<cteProc/>";
    gerencia({5}, [&](TF_eDoc& m) {
        marca(m, {5});
        espera(ui::mtWarning, "Atenção! Somente é possível utilizar o Resolve no modo Normal!");
        ui::user::press(m, "btnResolve");
        confere();
        EXPECT_EQ(situacao(5), "P");

        mudaModo(m, "Normal");
        ui::user::press(m, "btnResolve");
        EXPECT_EQ(situacao(5), "A");
        EXPECT_TRUE(mostra(m, "CTe: 5 : Resultado: 100  CTe Resolvido, faça as correções e transmita novamente",
                           ui::clGreen))
            << logTexto();

        // Only CT-e in processing are resolved.
        espera(ui::mtWarning,
               "Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão enviar caso tenha CTe em "
               "Digitação.");
        ui::user::press(m, "btnResolve");
    });
    confere();
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/resolve").empty());
}

TEST_F(ResolveCTe, ARejectionIsDiscardedAtTheServerAndTheCTeGoesBackToTyping) {
    ctes({5}, "P");
    c.s().execute("UPDATE KORVA_FIS.CTE SET FORMA_EMISSAO = 5 WHERE ID_CTE = 5");
    porChave[chave(5)] = linhaChave({{"chave", chave(5)}, {"cstat", "225"}, {"motivo", "Rejeição: Falha no Schema"},
                                     {"situacao", "REJEITADA"}, {"numero", "5"}});
    // The server no longer holds it: the discard is taken as done.
    manager.reply("POST", "/ManagerAPIWeb/cte/descarta",
                  FakeDocServer::excecao("EspdManCTeException", "O CTe não foi encontrado"));
    pressiona({5}, "btnResolve");
    // A rejection the consult already reports is final: no resolve request.
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/resolve").empty());
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/descarta").size(), 1u);
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/descarta")[0].formulario("chaveNota"), chave(5));
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "1");
    EXPECT_TRUE(logTem("CTe: 5 : Resultado: 225  Rejeição: Falha no Schema", ui::clRed)) << logTexto();

    // Any other discard failure is reported, and the CT-e stays in processing.
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 5");
    manager.reply("POST", "/ManagerAPIWeb/cte/descarta", FakeDocServer::excecao("EspdManCTeException", "Falhou"));
    pressiona({5}, "btnResolve");
    EXPECT_TRUE(logTem("Problemas ao descartar CTe do Manager e-Doc!EspdManCTeException Falhou", ui::clRed))
        << logTexto();
    EXPECT_EQ(situacao(5), "P");
    confere();
}

TEST_F(ResolveCTe, TheResolveRepliesDecideBetweenProcessingAndTyping) {
    ctes({5, 6, 7}, "P");
    c.s().execute("UPDATE KORVA_FIS.CTE SET FORMA_EMISSAO = 5");
    for (int id : {5, 6, 7})
        porChave[chave(id)] = linhaChave({{"chave", chave(id)}, {"situacao", "P"}, {"numero", std::to_string(id)}});
    manager.handle("POST", "/ManagerAPIWeb/cte/resolve", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        const std::string k = r.formulario("chaveNota");
        if (k == chave(5)) {
            rep.status = 500;  // the server answered with an error status
            rep.body = "erro interno";
        } else if (k == chave(6)) {
            rep.body = "108 - Serviço Paralisado Momentaneamente";
        } else {
            rep.body = FakeDocServer::excecao("EspdManCTeException", "Falha de schema");
        }
        return rep;
    });
    pressiona({5, 6, 7}, "btnResolve");
    // An error status, a paralysed authority and an error reply: discarded and back to typing in
    // Normal mode.
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "1");
    EXPECT_TRUE(logTem("SEFAZ: Serviço paralizado Momentaneamente", ui::clRed));
    EXPECT_EQ(situacao(6), "D");
    EXPECT_EQ(situacao(7), "D");
    EXPECT_EQ(valor(7, "FORMA_EMISSAO"), "1");
    std::vector<std::string> descartadas;
    for (const RequisicaoDoc& r : pedidos("POST", "/ManagerAPIWeb/cte/descarta"))
        descartadas.push_back(r.formulario("chaveNota"));
    EXPECT_EQ(descartadas, (std::vector<std::string>{chave(5), chave(6), chave(7)}));
    EXPECT_TRUE(logTem("EspdManCTeException Falha de schema", ui::clRed)) << logTexto();
    confere();
}

TEST_F(ResolveCTe, AResolveThatNeverReachedTheServerSendsTheCTeBackToTypingAndAFailedReadingSaysNFe) {
    // The clerk of shipment 40 looks at its trip's CT-e (the service status is asked then) and goes
    // back; meanwhile the company's server moves to one that answers the consult and is gone before
    // the resolve. The trip tab, shown again, connects to it.
    ctes({5}, "P");
    romaneio({5}, "A");
    {
        ServidorDeUmaResposta some(linhaChave({{"chave", chave(5)}, {"situacao", "P"}, {"numero", "5"}}));
        abre(14, 40, &TF_eDoc::gerenciarRomaneio, [&](TF_eDoc& m) {
            ui::user::tab(m, "TabSheetViagem");
            ui::user::tab(m, "TabSheetRomaneio");
            c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", some.porta()}});
            ui::user::tab(m, "TabSheetViagem");
            manager.clearRequests();
            marcaViagem(m, {5});
            ui::user::press(m, "btnResolve");
        });
    }
    confere();
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(manager.requestCount(), 0u);
    EXPECT_TRUE(logVermelho());

    // The resolve went through and its reply could not be read: the manager's NF-e text.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", manager.port()}});
    ctes({6}, "P");
    int consultas = 0;
    manager.handle("GET", "/ManagerAPIWeb/cte/consulta", [&](const RequisicaoDoc&) {
        zvtest::Reply rep;
        if (consultas++ == 0) {
            rep.body = linhaChave({{"chave", chave(6)}, {"situacao", "P"}, {"numero", "6"}});
        } else {
            rep.status = 500;
            rep.body = "erro interno";
        }
        return rep;
    });
    manager.reply("POST", "/ManagerAPIWeb/cte/resolve", "OK");
    pressiona({6}, "btnResolve");
    bool texto = false;
    for (const auto& l : linhas())
        texto |= l.color == ui::clRed &&
                 l.text.rfind("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r", 0) == 0;
    EXPECT_TRUE(texto) << logTexto();
    EXPECT_EQ(situacao(6), "P");
    confere();
}

TEST_F(ResolveCTe, TheButtonsOfTheCTeTabGoThroughItsKind) {
    ctes({5}, "P");
    porChave[chave(5)] = linhaChave({{"chave", chave(5)}, {"cstat", "100"}, {"motivo", "Autorizado"},
                                     {"situacao", "AUTORIZADA"}, {"dtAutorizacao", "06/03/2024 08:00:00"},
                                     {"numero", "5"}});
    xmlPorChave[chave(5)] = "<cteProc/>";
    gerencia({5}, [&](TF_eDoc& m) {
        marca(m, {5});
        ui::user::press(m, "btnResolve");
        EXPECT_EQ(situacao(5), "A");
        // The selection is marked again afterwards.
        ASSERT_TRUE(m.Q_Cte.Locate("ID_CTE", data::Variant(5.0)));
        EXPECT_EQ(m.Q_Cte.FieldByName("SEL").AsInteger(), 1);
        // The facade's consult of the shown tab: no control of the form calls it, its callers do.
        const edoc::TRetornoManager r = m.consultarDocumento(chave(5), 5);
        EXPECT_EQ(r.situacao, "A");
        EXPECT_EQ(r.numero_documento, "5");
    });
    confere();
}

}  // namespace
