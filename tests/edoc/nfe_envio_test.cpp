// The NF-e send and resolve of the manager: the batch with its reply lines and the states they cause,
// the contingency readings, the refusals before a send and the resolve of notes in processing.
#include "platform/ui/Abort.h"
#include "tests/edoc/ServidorDeUmaResposta.h"
#include "tests/edoc/nfe_Cenario.h"
#include "platform/ui/Actions.h"

using namespace edoctest;

namespace {

struct EnvioNFe : CenarioNFe {};

std::string decodificado(const RequisicaoDoc& r) { return r.formulario("arquivo"); }

TEST_F(EnvioNFe, ABatchIsPostedConsultedAndEachReplyLineSetsItsNotesState) {
    nota(11, "D");
    nota(12, "D");
    nota(13, "D");
    const std::string xml = "<nfeProc versao=\"4.00\"><NFe/></nfeProc>";
    lote = {linhaLote({{"nprotenvio", "135240000001"}, {"chave", chaveNFe(11)}, {"cstat", "100"},
                       {"xmotivo", "Autorizado o uso da NF-e"}, {"situacao", "AUTORIZADA"},
                       {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nnf", "11"}, {"xmldestinatario", "XXXXXXXXX" + xml}}),
            linhaLote({{"chave", chaveNFe(99)}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}, {"nnf", "99"}}),
            linhaLote({{"chave", chaveNFe(12)}, {"cstat", "302"}, {"xmotivo", "Uso Denegado"}, {"situacao", "DENEGADA"},
                       {"nnf", "12"}}),
            linhaLote({{"chave", chaveNFe(13)}, {"cstat", "225"}, {"xmotivo", "Rejeição: Falha no Schema"},
                       {"situacao", "REJEITADA"}, {"nnf", "13"}})};
    f->enviarNFeFacade(seleciona({11, 12, 13}));

    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = decodificado(envios[0]);
    ASSERT_EQ(arquivo.rfind("NumLote=", 0), 0u) << arquivo;
    const std::string numero = arquivo.substr(8, arquivo.find("\r\n") - 8);
    EXPECT_EQ(arquivo.substr(0, arquivo.find("INCLUIR") + 7), "NumLote=" + numero + "\r\nFormato=tx2\r\nINCLUIR");
    bool consultou = false;
    for (const RequisicaoDoc& r : pedidos("GET", "/ManagerAPIWeb/nfe/consulta"))
        if (r.query.size() >= numero.size() + 12 && r.query.substr(r.query.size() - numero.size() - 12) ==
                                                        "Filtro=lote=" + numero)
            consultou = true;
    EXPECT_TRUE(consultou);

    const db::ResultSet a = c.s().query(
        "SELECT SITUACAO, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') DATA, ARQUIVO_NFE"
        " FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11");
    EXPECT_EQ(a.at(0, "SITUACAO").asString(), "A");
    EXPECT_EQ(a.at(0, "NUMERO_PROTOCOLO").asString(), "135240000001");
    EXPECT_EQ(a.at(0, "DATA").asString(), "05/03/2024 10:15:30");
    EXPECT_EQ(a.at(0, "ARQUIVO_NFE").asString(), xml);
    EXPECT_EQ(situacao(12), "G");
    EXPECT_EQ(chamadas("denegar_nfe_facade", 12), 1);
    EXPECT_EQ(situacao(13), "D");
    const auto descartes = pedidos("POST", "/ManagerAPIWeb/nfe/descarta");
    ASSERT_EQ(descartes.size(), 1u);
    EXPECT_EQ(descartes[0].formulario("chaveNota"), chaveNFe(13));
    EXPECT_EQ(chamadas("setarformaemissao", 13, 1), 2);  // stored before the send, and back to Normal
    EXPECT_EQ(chamadas("validaregratransportadora", 11), 1);
    EXPECT_TRUE(logTem("NFe 12 adicionado ao lote.", ui::clBlack));
    EXPECT_TRUE(logTem("NFe: 11 : Autorizado o uso da NF-e", ui::clGreen));
    EXPECT_TRUE(logTem("NFe: 13 : Código 225  Rejeição: Falha no Schema", ui::clRed));
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 99").asInt(), 0);
    confere();
}

struct EnvioNFePontoEVirgula : EnvioNFe {
    void SetUp() override {
        delimitador = ";";
        prepara();
    }
};

TEST_F(EnvioNFePontoEVirgula, TheReplyLinesAreMatchedByTheKeyBetweenTheCompanysDelimiters) {
    nota(11, "D");
    lote = {linhaLote({{"nprotenvio", "1352"}, {"chave", chaveNFe(11)}, {"cstat", "100"}, {"xmotivo", "Autorizado"},
                       {"situacao", "AUTORIZADA"}, {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nnf", "11"},
                       {"xmldestinatario", "XXXXXXXXX<nfeProc/></nfeProc>"}})};
    f->enviarNFeFacade(seleciona({11}));
    EXPECT_EQ(situacao(11), "A");
}

TEST_F(EnvioNFe, RefusalsBeforeTheBatchChangeNoNote) {
    nota(11, "D");
    numeracao = "1";
    f->enviarNFeFacade(seleciona({11}));
    EXPECT_TRUE(logTem("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa "
                       "no ManagerEdoc.",
                       ui::clRed));
    EXPECT_EQ(situacao(11), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());

    // Notes of both directions from the purchase-order tab.
    numeracao = "0";
    nota(12, "D");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 0 WHERE ID_NOTA_FISCAL = 12");
    f->TabSheetOrdemCompra->TabVisible = true;
    f->PageControl1->SetActivePage(f->TabSheetOrdemCompra);
    data::Query& q = seleciona({11, 12});
    espera(ui::mtError, "Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!");
    f->enviarLoteNFe(q);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    EXPECT_EQ(situacao(11), "D");
    EXPECT_EQ(situacao(12), "D");
    confere();
}

TEST_F(EnvioNFe, ContingencyRepliesKeepTheNoteInProcessing) {
    nota(11, "D");
    nota(12, "D", '4');
    modo(1);  // FS-DA
    lote = {linhaLote({{"chave", chaveNFe(11)}, {"cstat", "999"}, {"xmotivo", "Nota registrada"},
                       {"situacao", "REGISTRADA"}, {"nnf", "11"}}),
            linhaLote({{"chave", chaveNFe(12, '4')}, {"cstat", "468"}, {"xmotivo", "Rejeição: NF-e com EPEC"},
                       {"situacao", "REJEITADA"}, {"nnf", "12"}})};
    f->enviarNFeFacade(seleciona({11}));
    EXPECT_EQ(situacao(11), "P");
    EXPECT_TRUE(logTem("NFe: 11 : NFe emitida em Contingência FS-DA", ui::clGreen));

    const edoc::TRetornoManager r = f->interpretarRetornoEnvio(12, chaveNFe(12, '4'), false, "Normal", lote[1]);
    EXPECT_EQ(r.codigoRetorno, "468");
    EXPECT_EQ(r.descricaoRetorno,
              "Rejeição: NF-e com EPEC\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e "
              "Realize a Trasmissão da NFe Novamente.");
}

TEST_F(EnvioNFe, AnEpecBatchSendsEachNoteOnceAndDiscardsNone) {
    nota(11, "D", '4');
    nota(12, "D", '4');
    modo(3);  // EPEC
    lote = {linhaLote({{"chave", chaveNFe(11, '4')}, {"cstat", "124"}, {"xmotivo", "EPEC recebido pelo Sistema"},
                       {"situacao", "ENVIADA"}, {"nnf", "11"}}),
            linhaLote({{"chave", chaveNFe(12, '4')}, {"cstat", "124"}, {"xmotivo", "EPEC recebido pelo Sistema"},
                       {"situacao", "ENVIADA"}, {"nnf", "12"}})};
    f->enviarNFeFacade(seleciona({11, 12}));
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = decodificado(envios[0]);
    EXPECT_EQ(arquivo.find("ignorarmodo"), std::string::npos);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").empty());
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(situacao(12), "P");
    EXPECT_TRUE(logTem("NFe: 11 : NFe emitida em Contingência EPEC", ui::clGreen)) << testing::PrintToString(log());
    EXPECT_TRUE(logTem("NFe: 12 : NFe emitida em Contingência EPEC", ui::clGreen));
}

TEST_F(EnvioNFe, ASendTheServerRefusesLeavesItsNotesInProcessingForResolve) {
    nota(11, "D");
    nota(12, "D");
    manager.reply("POST", "/ManagerAPIWeb/nfe/envia", FakeDocServer::excecao("EspdManNFeException", "Lote recusado"));
    f->enviarNFeFacade(seleciona({11, 12}));
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(situacao(12), "P");
    EXPECT_EQ(f->RichProgresso->Lines().back().color, ui::clRed);

    // The server never saw the notes: the resolve is told so and puts them back in typing.
    porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", ""}, {"numero", "11"}});
    porChave[chaveNFe(12)] = linhaChave({{"chave", chaveNFe(12)}, {"situacao", ""}, {"numero", "12"}});
    manager.reply("POST", "/ManagerAPIWeb/nfe/resolve",
                  FakeDocServer::excecao("EspdManNFeHandleNotFoundException", "Nota não encontrada"));
    f->resolverNFeFacade(seleciona({11, 12}));
    EXPECT_EQ(situacao(11), "D");
    EXPECT_EQ(situacao(12), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").empty());
}

TEST_F(EnvioNFe, ResolveOnlyInNormalModeAndByTheServersAnswer) {
    nota(11, "P");
    nota(12, "P");
    nota(13, "P", '1', false);
    modo(3);  // EPEC
    espera(ui::mtWarning, "Atenção! Somente é possível utilizar o Resolve no modo Normal!");
    f->resolverNFeFacade(seleciona({11}));
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/resolve").empty());
    confere();

    f->comboModo->Items = {"Normal", "FS-DA", "SCAN", "EPEC"};
    f->comboModo->SetItemIndex(2);
    for (int id : {11, 12}) porChave[chaveNFe(id)] = linhaChave({{"chave", chaveNFe(id)}, {"situacao", "P"}});
    manager.script("POST", "/ManagerAPIWeb/nfe/resolve",
                   {FakeDocServer::excecao("EspdManNFeHandleNotFoundException", "x"),
                    FakeDocServer::excecao("EspdManNFeException", "Falha de schema")});
    f->resolverNFeFacade(seleciona({11, 12, 13}));
    EXPECT_EQ(situacao(11), "D");
    EXPECT_EQ(situacao(12), "D");
    EXPECT_EQ(situacao(13), "D");
    const auto descartes = pedidos("POST", "/ManagerAPIWeb/nfe/descarta");
    ASSERT_EQ(descartes.size(), 1u);
    EXPECT_EQ(descartes[0].formulario("chaveNota"), chaveNFe(12));
    EXPECT_EQ(chamadas("setarformaemissao", 12, 1), 1);
    EXPECT_EQ(chamadas("setarformaemissao", 11), 0);
    EXPECT_TRUE(logTem("NFe Resolvida!!"));
}

TEST_F(EnvioNFe, AFailedResolveSendsTheNoteBackToTypingUnlessItTimedOutAfterLeaving) {
    auto vermelha = [this] {
        for (const auto& l : f->RichProgresso->Lines())
            if (l.color == ui::clRed && !l.text.empty()) return true;
        return false;
    };
    // The server answers with an error status: discarded there and back to typing in Normal mode.
    nota(11, "P");
    porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", "P"}});
    manager.reply("POST", "/ManagerAPIWeb/nfe/resolve", "erro interno", 500);
    f->resolverNFeFacade(seleciona({11}));
    EXPECT_EQ(situacao(11), "D");
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").size(), 1u);
    EXPECT_EQ(chamadas("setarformaemissao", 11, 1), 1);
    EXPECT_TRUE(vermelha());

    // The server answers the consult and is gone before the resolve: the request never reached it,
    // so the note goes back to typing with nothing to discard at.
    nota(12, "P");
    {
        ServidorDeUmaResposta some(linhaChave({{"chave", chaveNFe(12)}, {"situacao", "P"}}));
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", some.porta()}});
        ASSERT_TRUE(f->cliente().setarParametrosEDoc(1));
        manager.clearRequests();
        f->resolverNFe(12, chaveNFe(12));
    }
    EXPECT_EQ(situacao(12), "D");
    EXPECT_EQ(manager.requestCount(), 0u);
    EXPECT_EQ(chamadas("setarformaemissao", 12), 0);

    // A resolve that left and got no answer in time: the server may be resolving it, it stays in
    // processing.
    nota(13, "P");
    porChave[chaveNFe(13)] = linhaChave({{"chave", chaveNFe(13)}, {"situacao", "P"}});
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", manager.port()}});
    net::HttpOptions curto;
    curto.timeoutMs = 300;
    edoc::manager::TF_eDoc::defineOpcoesHttp(curto);
    f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    f->PageControl1->SetActivePage(f->TabSheetNFe);
    ASSERT_TRUE(f->cliente().setarParametrosEDoc(1));
    manager.hold("POST", "/ManagerAPIWeb/nfe/resolve");
    manager.clearRequests();
    f->resolverNFe(13, chaveNFe(13));
    manager.release();
    EXPECT_EQ(situacao(13), "P");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/resolve").size(), 1u);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").empty());
    EXPECT_TRUE(vermelha());
}

TEST_F(EnvioNFe, AResolveReplyOfAParalysedAuthorityIsAppliedThroughTheKeyConsult) {
    nota(11, "P");
    porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", "P"}, {"numero", "11"}});
    manager.handle("POST", "/ManagerAPIWeb/nfe/resolve", [this](const RequisicaoDoc&) {
        porChave[chaveNFe(11)] = linhaChave({{"nprotenvio", "777"}, {"chave", chaveNFe(11)}, {"cstat", "100"},
                                             {"motivo", "Autorizado"}, {"situacao", "AUTORIZADA"},
                                             {"dtAutorizacao", "06/03/2024 08:00:00"}, {"numero", "11"}});
        zvtest::Reply r;
        r.body = "108 - Serviço Paralisado Momentaneamente";
        return r;
    });
    manager.reply("GET", "/ManagerAPIWeb/nfe/xml", "<nfeProc/>");
    f->resolverNFeFacade(seleciona({11}));
    EXPECT_EQ(situacao(11), "A");
    for (const std::string& l : log()) EXPECT_EQ(l.find("Paralisad"), std::string::npos) << l;
}

TEST_F(EnvioNFe, AnEpecNoteMetWhileResolvingIsDiscardedAndSentAgainIgnoringTheMode) {
    nota(11, "P", '4');
    porChave[chaveNFe(11, '4')] =
        linhaChave({{"chave", chaveNFe(11, '4')}, {"cstat", "124"}, {"motivo", "EPEC autorizado"},
                    {"situacao", "RECEBIDA"}, {"numero", "11"}});
    manager.reply("POST", "/ManagerAPIWeb/nfe/resolve", "OK");
    lote = {linhaLote({{"chave", chaveNFe(11, '4')}, {"cstat", "204"}, {"xmotivo", "Duplicidade de NF-e"},
                       {"situacao", "REJEITADA"}, {"nnf", "11"}})};
    f->resolverNFeFacade(seleciona({11}));
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").size(), 1u);
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = decodificado(envios[0]);
    EXPECT_EQ(arquivo.substr(arquivo.size() - std::string("ignorarmodo=true\r\n").size()), "ignorarmodo=true\r\n");
    EXPECT_EQ(situacao(11), "P");
}

TEST_F(EnvioNFe, TheButtonsWarnWithoutControlAndAreEnabledAgainAfterARun) {
    mostra();
    f->FSemControle = true;
    espera(ui::mtWarning, "Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.");
    ui::user::press(*f, "btnEnvia");
    espera(ui::mtWarning, "Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.");
    ui::user::press(*f, "btnResolve");
    f->FSemControle = false;
    nota(11, "D");
    f->Q_NFe.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(11LL));
    f->Q_NFe.Open();
    numeracao = "1";
    ui::user::press(*f, "btnEnvia");
    EXPECT_TRUE(f->btnEnvia->Enabled());
    EXPECT_TRUE(f->btnResolve->Enabled());
    EXPECT_EQ(situacao(11), "D");
    confere();
}

TEST_F(EnvioNFe, TheEntryCategoryMustHaveAReversalMovementWhenItDoesNotMoveStock) {
    nota(11, "D");
    c.s().execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO,"
                  " ATUALIZA_ESTOQUE_ENTRADA) VALUES (40, 'DEVOLUCAO', 'N')");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'ES', CATEGORIA = 40 WHERE ID_NOTA_FISCAL = 11");
    try {
        f->validarCategoriaNotaEntrada(0, 11);
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                  "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: 40-DEVOLUCAO");
    }
    f->validarCategoriaNotaEntrada(1, 11);
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET TIPO_MOVIMENTACAO_CANCELAMENTO = 3");
    f->validarCategoriaNotaEntrada(0, 11);
    EXPECT_TRUE(logTem("Categoria da Nota de Entrada Validada!!"));
}

TEST_F(EnvioNFe, StateWritersNameTheFailedUpdate) {
    nota(11, "P");
    c.s().execute("INSERT INTO KORVA_NFE.FALHA_PKG_NOTA_FISCAL (ROTINA, ID_NOTA_FISCAL, MENSAGEM)"
                  " VALUES ('validaregratransportadora', 11, 'Transportadora sem regra')");
    try {
        f->validarRegraTransportadora(11);
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Problemas na Validação\r", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("Transportadora sem regra"), std::string::npos);
    }
}

}  // namespace
