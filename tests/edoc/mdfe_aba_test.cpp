// The MDF-e tab: the checks of a send and a resolve, the batch send with its emission mode and
// processing state, the reading of the replies into states, the kept XML and the Resolve action.
#include <algorithm>

#include "platform/ui/Actions.h"
#include "tests/edoc/mdfe_aba_Cenario.h"

using namespace edoctest;

namespace {

TEST_F(AbaMDFe, ChecksOfSendAndResolveRefuseWithTheirWarnings) {
    mdfe(1, "P");
    seleciona({});
    espera("Atenção! Selecione um MDFe para prosseguir! ");
    EXPECT_FALSE(f->validarOperacaoMDFe("E"));
    seleciona({1});
    espera("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em "
           "Processamento.");
    EXPECT_FALSE(f->validarOperacaoMDFe("E"));
    EXPECT_TRUE(f->validarOperacaoMDFe("R"));
    c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'D'");
    f->comboModo->SetItemIndex(1);
    espera("Atenção! Informe o motivo da Contingência para prosseguir! ");
    EXPECT_FALSE(f->validarOperacaoMDFe("E"));
    confere();
}

TEST_F(AbaMDFe, NoteCheckCoversEverySelectedManifestBeforeAnyIsSent) {
    mdfe(12, "D", 500);
    mdfe(13, "D", 501);
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO,"
                  " FORMA_EMISSAO) VALUES (900, 1, 77, 'D', 1)");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO)"
                  " VALUES (900, 900, 501)");
    espera("Atenção! Não foi possível transmitir MDFe: Documento 13\rPossui nota(s) em que a situação não está "
           "Autorizada, Cancelada ou Contingência.");
    f->transmitirMDFe(seleciona({12, 13}));
    EXPECT_EQ(valor(12, "SITUACAO_MDFE"), "D");
    EXPECT_EQ(valor(13, "SITUACAO_MDFE"), "D");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 0u);
    confere();
}

TEST_F(AbaMDFe, AutomaticNumberingAtTheServerStopsTheSend) {
    mdfe(1);
    numeracao = "1";
    f->transmitirMDFe(seleciona({1}));
    EXPECT_TRUE(logVermelho("O ducumento MDF-e está com numeração"));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 0u);
    EXPECT_EQ(valor(1, "SITUACAO_MDFE"), "D");
}

TEST_F(AbaMDFe, BatchSendAuthorisesAndKeepsTheModeAndXml) {
    mdfe(1);
    mdfe(2);
    porChave[chave(1)] = {linhaLote(1, "AUTORIZADA", "135240000001", "05/03/2024 14:31:00")};
    porChave[chave(2)] = {linhaLote(2, "D")};
    xmlPorChave[chave(1)] = "<mdfeProc>1</mdfeProc>";
    xmlPorChave[chave(2)] = FakeDocServer::excecao("EspdManMDFeException", "falhou");
    c.s().execute("UPDATE KORVA_FIS.MDFE SET ARQUIVO_MDFE = 'antigo' WHERE ID_MDFE = 2");
    // The status refresh before the send sets the combo from the server's mode.
    modoServidor = "Contingencia";
    f->ComboBoxMotivoContingencia->Items = {"Falha na SEFAZ"};
    f->ComboBoxMotivoContingencia->SetItemIndex(0);
    f->transmitirMDFe(seleciona({1, 2}));

    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 1u);
    for (const RequisicaoDoc& q : manager.requests()) {
        if (q.path == "/ManagerAPIWeb/mdfe/envia") {
            EXPECT_EQ(q.formulario("arquivo").rfind("Formato=tx2", 0), 0u);
        }
    }
    EXPECT_EQ(valor(1, "SITUACAO_MDFE"), "A");
    EXPECT_EQ(valor(1, "NUMERO_PROTOCOLO"), "135240000001");
    EXPECT_EQ(valor(1, "ARQUIVO_MDFE"), "<mdfeProc>1</mdfeProc>");
    EXPECT_FALSE(valor(1, "USUARIO_TRANSMISSAO").empty());
    EXPECT_EQ(valor(1, "FORMA_EMISSAO"), "2");
    EXPECT_EQ(valor(1, "CONTINGENCIA_JUSTIFICATIVA"), "Falha na SEFAZ");
    EXPECT_FALSE(valor(1, "CONTINGENCIA_DATA").empty());
    // A batch reply in typing changes nothing; an error reply in the XML field keeps the XML.
    EXPECT_EQ(valor(2, "SITUACAO_MDFE"), "P");
    EXPECT_EQ(valor(2, "ARQUIVO_MDFE"), "antigo");

    // A later normal send clears the contingency date and reason.
    c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'D' WHERE ID_MDFE = 1");
    modoServidor = "Normal";
    f->btnAtualizaStatus->SetEnabled(true);
    f->transmitirMDFe(seleciona({1}));
    EXPECT_EQ(valor(1, "FORMA_EMISSAO"), "1");
    EXPECT_EQ(valor(1, "CONTINGENCIA_JUSTIFICATIVA"), "");
    EXPECT_EQ(valor(1, "CONTINGENCIA_DATA"), "");
}

TEST_F(AbaMDFe, ResolveOnlyInNormalMode) {
    mdfe(1, "P");
    f->comboModo->SetItemIndex(1);
    espera("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
    f->resolverMDFes(seleciona({1}));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/resolve"), 0u);
    confere();
}

TEST_F(AbaMDFe, ResolveAppliesTheServersState) {
    mdfe(1, "P");
    mdfe(2, "P");
    mdfe(3, "P");
    // 1: already authorised at the server; 2: the resolve reply puts it back in typing.
    porChave[chave(1)] = {linha(1, "AUTORIZADA", "999000111", "06/03/2024 10:00:00")};
    porChave[chave(2)] = {linha(2, "REGISTRADA"), linha(2, "D")};
    porChave[chave(3)] = {linha(3, "REGISTRADA")};
    f->resolverMDFes(seleciona({1, 2}));
    EXPECT_EQ(valor(1, "SITUACAO_MDFE"), "A");
    EXPECT_EQ(valor(1, "NUMERO_PROTOCOLO"), "999000111");
    EXPECT_EQ(valor(2, "SITUACAO_MDFE"), "D");
    EXPECT_EQ(valor(2, "FORMA_EMISSAO"), "1");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/resolve"), 1u);
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 1u);

    // A resolve that fails on its way keeps the manifest in processing and discards nothing.
    statusResolve = 503;
    manager.clearRequests();
    f->resolverMDFes(seleciona({3}));
    EXPECT_EQ(valor(3, "SITUACAO_MDFE"), "P");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 0u);
    EXPECT_TRUE(logVermelho(""));

    // A server error reply sends it back to typing and discards it, unless the server does not know it.
    statusResolve = 200;
    respostaResolve = FakeDocServer::excecao("EspdManMDFeHandleNotFoundException", "nao encontrado");
    manager.clearRequests();
    f->resolverMDFes(seleciona({3}));
    EXPECT_EQ(valor(3, "SITUACAO_MDFE"), "D");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 0u);
}

TEST_F(AbaMDFe, ANoteIsBlockedWhileAnyCarryingManifestIsActive) {
    mdfe(1, "C");
    mdfe(2, "A");
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_NOTA_FISCAL)"
                  " VALUES (1, 1, 3, 900)");
    const auto& bloqueia = edoc::cancel::passosCancelamento().mdfeBloqueiaNFe;
    ASSERT_TRUE(bloqueia);
    EXPECT_FALSE(bloqueia(900).has_value());
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_NOTA_FISCAL)"
                  " VALUES (2, 2, 3, 900)");
    EXPECT_TRUE(bloqueia(900).has_value());
}

TEST_F(AbaMDFe, ExportAndEmailRefuseManifestsNotAuthorisedOrCancelled) {
    mdfe(3, "P");
    mdfe(4, "A");
    espera("O(s) MDFe(s) 3 selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes "
           "Autorizados ou Cancelados! ");
    EXPECT_THROW(edoc::cancel::passosCancelamento().verificaSelecaoExportaXMLMDFe(*f, seleciona({3, 4})), ui::EAbort);
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/mdfe/xml"), 0u);
    espera("Para a(s) mdfe(s) 3 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
           "MDFes Autorizadas ou Canceladas! ");
    EXPECT_THROW(edoc::cancel::passosCancelamento().verificaSelecaoReenviarEmailMDFe(*f, seleciona({3, 4})),
                 ui::EAbort);
    confere();
}

TEST_F(AbaMDFe, EntryPointWithoutManifestsOnlyWarns) {
    espera("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    f->gerenciarMDFe();
    EXPECT_TRUE(f->TabSheetMDFe->TabVisible);
    EXPECT_FALSE(f->TabSheetCTe->TabVisible);
    EXPECT_FALSE(f->TabSheetNFe->TabVisible);
    confere();
    f->carregarModosMDFe();
    EXPECT_EQ(f->comboModo->Items, (std::vector<std::string>{"Normal", "Contingência"}));
}

// The selection buttons act on the manifests the grid shows, found by their number; a manifest
// without a number is passed over.
TEST_F(AbaMDFe, TheSelectionButtonsMarkTheManifestsOfTheGrid) {
    mdfe(1, "D");
    mdfe(2, "D");
    mdfe(3, "A");
    mdfe(4, "D");
    c.s().execute("UPDATE KORVA_FIS.MDFE SET NUMERO_MDFE = NULL WHERE ID_MDFE = 4");
    // The certificate's expiry, which the showing asks for.
    const std::string vencimento =
        c.s().scalar("SELECT TO_CHAR(SYSDATE + 400, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL").asString();
    manager.handle("GET", "/ManagerAPIWeb/mdfe/modo", [&](const RequisicaoDoc& q) {
        zvtest::Reply r;
        r.body = q.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? vencimento : "NumeroAutomatico=0";
        return r;
    });
    auto marcas = [this] {
        std::vector<std::string> v;
        for (f->Q_MDFe.First(); !f->Q_MDFe.Eof(); f->Q_MDFe.Next())
            v.push_back(f->Q_MDFe.FieldByName("ID_MDFE").AsString() + "=" + f->Q_MDFe.FieldByName("SEL").AsString());
        std::sort(v.begin(), v.end());
        return v;
    };
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        ui::user::press(tela, "Desmarcar Todos");
        EXPECT_EQ(marcas(), (std::vector<std::string>{"1=0", "2=0", "3=0", "4=1"}));
        ui::user::press(tela, "Inverter Seleção");
        EXPECT_EQ(marcas(), (std::vector<std::string>{"1=1", "2=1", "3=1", "4=1"}));
        ui::user::press(tela, "Inverter Seleção");
        EXPECT_EQ(marcas(), (std::vector<std::string>{"1=0", "2=0", "3=0", "4=1"}));
        ui::user::press(tela, "Selecionar Todos");
        EXPECT_EQ(marcas(), (std::vector<std::string>{"1=1", "2=1", "3=1", "4=1"}));
        tela.Close();
    });
    f->gerenciarMDFe();
    confere();
    EXPECT_TRUE(f->RichProgresso->Lines().empty());
}

TEST_F(AbaMDFe, ModeChangeToContingencyShowsTheReasonGroup) {
    respostaModo = "OK|contingencia";
    c.agente.expectMessage(ui::mtInformation,
                           "Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
                           ui::DialogButtons{ui::mrOk}, ui::mrOk);
    f->alterarModoMDFe("contingencia");
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible());
    respostaModo = FakeDocServer::excecao("EspdManMDFeException", "modo recusado");
    c.agente.expectMessage(ui::mtError,
                           "Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                           "EspdManMDFeException modo recusado",
                           ui::DialogButtons{ui::mrOk}, ui::mrOk);
    f->alterarModoMDFe("normal");
    EXPECT_GE(pedidos("GET", "/ManagerAPIWeb/mdfe/status"), 1u);
    confere();
}

}  // namespace
