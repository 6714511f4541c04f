// The CT-e send and resolve of the manager: the batch with its reply lines and the states they cause,
// the one-by-one send of layout 4.00 in the grid's order, the refusals before a send, a batch the
// server refuses, and the resolve of CT-e left in processing.
#include "platform/ui/Abort.h"
#include "tests/edoc/ServidorDeUmaResposta.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;

namespace {

struct EnvioCTe : CenarioCTe {};

TEST_F(EnvioCTe, ABatchIsPostedOnceAndEachReplyLineFindsItsCTeByTheKey) {
    ctes({5, 6});
    const std::string xml = "<cteProc versao=\"3.00\"><CTe/></cteProc>";
    lote = {linhaLote({{"nprotenvio", "135240000005"}, {"chave", chave(5)}, {"cstat", "100"},
                       {"xmotivo", "Autorizado o uso do CT-e"}, {"situacao", "AUTORIZADA"},
                       {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nct", "5"}, {"xmlcteautorizado", "XXXXXXXXX" + xml}}),
            linhaLote({{"chave", chave(9)}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}, {"nct", "9"}}),
            linhaLote({{"chave", chave(6)}, {"cstat", "225"}, {"xmotivo", "Rejeição: Falha no Schema"},
                       {"situacao", "REJEITADA"}, {"nct", "6"}})};
    f->enviarCTe(seleciona({5, 6}));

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
    f->enviarCTe(seleciona({5, 6}));
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(valor(5, "ARQUIVO_CTE"), "<cteProc>anterior</cteProc>");
    bool erro = false;
    for (const auto& l : f->RichProgresso->Lines())
        erro |= l.color == ui::clRed && l.text.rfind("Problemas ao setar a CTe para Autorizada\r", 0) == 0;
    EXPECT_TRUE(erro) << logTexto();
    EXPECT_EQ(situacao(6), "A");
    EXPECT_EQ(valor(6, "ARQUIVO_CTE"), "<cteProc/>");
}

TEST_F(EnvioCTe, RefusalsBeforeTheSendChangeNoCTe) {
    ctes({5, 6});
    numeracao = "1";
    f->enviarCTe(seleciona({5}));
    EXPECT_TRUE(logTem("Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r      automática ativa "
                       "no ManagerEdoc.",
                       ui::clRed));
    EXPECT_EQ(situacao(5), "D");
    numeracao = "0";

    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 6");
    espera(ui::mtWarning,
           "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso tenha CTe em "
           "Processamento.");
    f->enviarCTe(seleciona({5, 6}));
    confere();
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D', FECHADO = 0 WHERE ID_CTE = 6");
    espera(ui::mtWarning,
           "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso tenha CTe em "
           "Processamento.");
    f->enviarCTe(seleciona({6}));
    confere();

    // CT-e of a shipment whose NF-e are not authorised yet.
    c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO)"
                  " VALUES (300, 300, 1, 40)");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                  " VALUES (900, 9, 300)");
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, NUMERO_DOCUMENTO,"
                  " SITUACAO) VALUES (9, 1, 0, 9, 'D')");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA)"
                  " VALUES (50, 77, 900)");
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 50 WHERE ID_CTE = 5");
    f->Q_VerificaFat_NFe_CTe.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(data::Variant(40LL));
    f->Q_VerificaFat_NFe_CTe.Open();
    espera(ui::mtWarning,
           "Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \rCTe 5 - NFe 9");
    f->enviarCTe(seleciona({5}));
    confere();
    f->Q_VerificaFat_NFe_CTe.Close();

    // FS-DA needs a contingency reason.
    f->comboModo->SetItemIndex(1);
    espera(ui::mtWarning, "Atenção! Informe o motivo da Contingência para prosseguir! ");
    f->enviarCTe(seleciona({5}));
    confere();
    EXPECT_EQ(situacao(5), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/envia").empty());
}

TEST_F(EnvioCTe, AFsdaSendStoresTheModeAndReasonAndTheRegistrationStaysInProcessing) {
    ctes({5});
    statusServico = FakeDocServer::status("Homologação", "FSDA", "xxxx Ativo", "xxxx Em operação");
    f->comboModo->SetItemIndex(1);
    f->ComboBoxMotivoContingencia->Items = {"Sem comunicação"};
    f->ComboBoxMotivoContingencia->SetItemIndex(0);
    lote = {linhaLote({{"chave", chave(5)}, {"cstat", "999"}, {"xmotivo", "CT-e registrada"},
                       {"situacao", "REGISTRADA"}, {"nct", "5"}})};
    f->enviarCTe(seleciona({5}));
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "5");
    EXPECT_EQ(valor(5, "CONTINGENCIA_JUSTIFICATIVA"), "Sem comunicação");
    EXPECT_FALSE(valor(5, "CONTINGENCIA_DATA").empty());
    // The CT-e reply is read by the manager's NF-e reading, with its texts.
    EXPECT_TRUE(logTem("CTe: 5 : Resultado: NFe emitida em Contingência FS-DA", ui::clGreen)) << logTexto();

    // Back in Normal the mode's date and reason are cleared.
    f->comboModo->SetItemIndex(0);
    edoc::TCTe cte;
    cte.id_cte = 5;
    f->setarFormaEmissaoCTe(cte);
    EXPECT_EQ(cte.descricaoFormaEmissao, "Normal");
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "1");
    EXPECT_EQ(valor(5, "CONTINGENCIA_DATA"), "");
    EXPECT_EQ(valor(5, "CONTINGENCIA_JUSTIFICATIVA"), "");
}

TEST_F(EnvioCTe, ARefusedBatchLeavesItsCTeInProcessingForTheResolve) {
    ctes({5, 6});
    manager.reply("POST", "/ManagerAPIWeb/cte/envia", FakeDocServer::excecao("EspdManCTeException", "Lote recusado"));
    f->enviarCTe(seleciona({5, 6}));
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(situacao(6), "P");
    EXPECT_EQ(f->RichProgresso->Lines().back().color, ui::clRed);

    // The server never kept them: its consult finds nothing and its resolve does not know them.
    manager.reply("POST", "/ManagerAPIWeb/cte/resolve",
                  FakeDocServer::excecao("EspdManCTeHandleNotFoundException", "CTe não encontrado"));
    f->resolverCTes(seleciona({5, 6}));
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(situacao(6), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/descarta").empty());
}

TEST_F(EnvioCTe, ABatchThatNeverReachesTheServerAlsoStaysInProcessing) {
    ctes({5});
    manager.reply("POST", "/ManagerAPIWeb/cte/envia", "erro interno", 500);
    f->enviarCTe(seleciona({5}));
    EXPECT_EQ(situacao(5), "P");
    EXPECT_TRUE(logVermelho());
}

struct EnvioCTe400 : CenarioCTe {
    void SetUp() override {
        versao = "4.00";
        prepara();
    }
};

TEST_F(EnvioCTe400, EachCTeIsPostedAloneInTheGridsOrderAndOnlyAnAuthorisationIsApplied) {
    ctes({5, 6, 7});
    c.s().execute("UPDATE KORVA_FIS.CTE SET SERIE = CASE WHEN ID_CTE = 6 THEN '1' ELSE '2' END");
    shell::InsereClausulaIn(15, data::Variant(5.0));
    shell::InsereClausulaIn(15, data::Variant(6.0));
    shell::InsereClausulaIn(15, data::Variant(7.0));
    f->Q_Cte.Open();
    ui::DBGrid& g = *f->cxGridDBTCTeAvulso;
    ui::GridColumn serie;
    serie.Caption = "Série";
    serie.FieldName = "SERIE";
    serie.GroupIndex = 0;
    g.Columns.push_back(serie);
    g.CollapseGroup(1);
    for (int id : {6, 7})
        porChave[chave(id)] = linhaChave({{"nprotenvio", "P" + std::to_string(id)}, {"chave", chave(id)},
                                          {"cstat", "100"}, {"motivo", "Autorizado"}, {"situacao", "AUTORIZADA"},
                                          {"dtAutorizacao", "05/03/2024 10:15:30"}, {"numero", std::to_string(id)}});
    porChave[chave(5)] = linhaChave({{"chave", chave(5)}, {"cstat", "225"}, {"motivo", "Rejeição"},
                                     {"situacao", "REJEITADA"}, {"numero", "5"}});
    xmlPorChave[chave(6)] = xmlPorChave[chave(7)] = "<cteProc/>";
    f->enviarCTe(seleciona({5, 6, 7}));

    const auto envios = pedidos("POST", "/ManagerAPIWeb/cte/envia");
    ASSERT_EQ(envios.size(), 3u);
    // Series 1 first (CT-e 6), then series 2 in number order, the collapsed group expanded again.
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
    for (const auto& l : f->RichProgresso->Lines()) EXPECT_EQ(l.text.rfind("CTe: 5 ", 0), std::string::npos) << l.text;
    EXPECT_TRUE(logTem("CTe: 6 : Resultado: 100  Autorizado", ui::clGreen));
}

TEST_F(EnvioCTe400, AnErrorReplyToOnePostEndsTheWholeSend) {
    ctes({5, 6});
    shell::InsereClausulaIn(15, data::Variant(5.0));
    shell::InsereClausulaIn(15, data::Variant(6.0));
    f->Q_Cte.Open();
    manager.reply("POST", "/ManagerAPIWeb/cte/envia", FakeDocServer::excecao("EspdManCTeException", "Falha"));
    f->enviarCTe(seleciona({5, 6}));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/envia").size(), 1u);
    EXPECT_EQ(situacao(5), "P");
    EXPECT_EQ(situacao(6), "D");
    EXPECT_TRUE(logVermelho());
}

// ---------------------------------------------------------------------------------------------------
// Resolve

struct ResolveCTe : CenarioCTe {};

TEST_F(ResolveCTe, OnlyInNormalModeAndAFinalStateNeedsNoResolveRequest) {
    ctes({5}, "P");
    f->comboModo->SetItemIndex(1);
    espera(ui::mtWarning, "Atenção! Somente é possível utilizar o Resolve no modo Normal!");
    f->resolverCTes(seleciona({5}));
    confere();
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/resolve").empty());

    f->comboModo->SetItemIndex(0);
    porChave[chave(5)] = linhaChave({{"nprotenvio", "777"}, {"chave", chave(5)}, {"cstat", "100"},
                                     {"situacao", "AUTORIZADA"}, {"dtAutorizacao", "06/03/2024 08:00:00"},
                                     {"numero", "5"}});
    xmlPorChave[chave(5)] = "<cteProc/>";
    f->resolverCTes(seleciona({5}));
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/resolve").empty());
    EXPECT_EQ(situacao(5), "A");
    EXPECT_TRUE(logTem("CTe: 5 : Resultado: 100  CTe Resolvido, faça as correções e transmita novamente", ui::clGreen))
        << logTexto();

    // Only CT-e in processing are resolved.
    espera(ui::mtWarning,
           "Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão enviar caso tenha CTe em "
           "Digitação.");
    f->resolverCTes(seleciona({5}));
    confere();
}

TEST_F(ResolveCTe, ARejectionIsDiscardedAtTheServerAndTheCTeGoesBackToTyping) {
    ctes({5}, "P");
    c.s().execute("UPDATE KORVA_FIS.CTE SET FORMA_EMISSAO = 5 WHERE ID_CTE = 5");
    porChave[chave(5)] = linhaChave({{"chave", chave(5)}, {"cstat", "225"}, {"motivo", "Rejeição: Falha no Schema"},
                                     {"situacao", "REJEITADA"}, {"numero", "5"}});
    // The server no longer holds it: the discard is taken as done.
    manager.reply("POST", "/ManagerAPIWeb/cte/descarta",
                  FakeDocServer::excecao("EspdManCTeException", "O CTe não foi encontrado"));
    f->resolverCTes(seleciona({5}));
    // A rejection the consult already reports is final: no resolve request.
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/cte/resolve").empty());
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/descarta").size(), 1u);
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/descarta")[0].formulario("chaveNota"), chave(5));
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "1");
    EXPECT_TRUE(logTem("CTe: 5 : Resultado: 225  Rejeição: Falha no Schema", ui::clRed)) << logTexto();

    // Any other discard failure is reported.
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 5");
    manager.reply("POST", "/ManagerAPIWeb/cte/descarta", FakeDocServer::excecao("EspdManCTeException", "Falhou"));
    try {
        f->descartarCTe(chave(5));
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Problemas ao descartar CTe do Manager e-Doc!EspdManCTeException Falhou");
    }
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
    f->resolverCTes(seleciona({5, 6, 7}));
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
}

TEST_F(ResolveCTe, AResolveThatNeverReachedTheServerSendsTheCTeBackToTypingAndAFailedReadingSaysNFe) {
    // The server answers the consult and is gone before the resolve.
    ctes({5, 6}, "P");
    {
        ServidorDeUmaResposta some(linhaChave({{"chave", chave(5)}, {"situacao", "P"}, {"numero", "5"}}));
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", some.porta()}});
        ASSERT_TRUE(f->cliente().setarParametrosEDoc(1));
        manager.clearRequests();
        edoc::TRetornoManager r;
        f->resolverCTe(5, chave(5), r);
    }
    EXPECT_EQ(situacao(5), "D");
    EXPECT_EQ(manager.requestCount(), 0u);
    EXPECT_TRUE(logVermelho());

    // The resolve went through and its reply could not be read: the manager's NF-e text.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", manager.port()}});
    ASSERT_TRUE(f->cliente().setarParametrosEDoc(1));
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
    edoc::TRetornoManager r;
    f->resolverCTe(6, chave(6), r);
    bool texto = false;
    for (const auto& l : f->RichProgresso->Lines())
        texto |= l.color == ui::clRed &&
                 l.text.rfind("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r", 0) == 0;
    EXPECT_TRUE(texto) << logTexto();
    EXPECT_EQ(situacao(6), "P");
}

TEST_F(ResolveCTe, TheButtonsOfTheCTeTabGoThroughItsKind) {
    ctes({5}, "P");
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'P'");
    shell::InsereClausulaIn(15, data::Variant(5.0));
    f->Q_Cte.Open();
    porChave[chave(5)] = linhaChave({{"chave", chave(5)}, {"cstat", "100"}, {"motivo", "Autorizado"},
                                     {"situacao", "AUTORIZADA"}, {"dtAutorizacao", "06/03/2024 08:00:00"},
                                     {"numero", "5"}});
    xmlPorChave[chave(5)] = "<cteProc/>";
    f->resolverFacade();
    EXPECT_EQ(situacao(5), "A");
    // The selection is marked again afterwards.
    ASSERT_TRUE(f->Q_Cte.Locate("ID_CTE", data::Variant(5.0)));
    EXPECT_EQ(f->Q_Cte.FieldByName("SEL").AsInteger(), 1);
    const edoc::TRetornoManager r = f->consultarDocumento(chave(5), 5);
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.numero_documento, "5");
}

}  // namespace
