// The MDF-e tab: the checks of a send and a resolve, the batch send with its emission mode and
// processing state, the reading of the replies into states, the kept XML and the Resolve action.
#include <algorithm>

#include "platform/ui/Actions.h"
#include "tests/edoc/mdfe_aba_Cenario.h"

using namespace edoctest;

namespace {

using edoc::manager::TF_eDoc;

// The clerk turns the mode list to Contingência and confirms; the server takes the change.
void contingencia(AbaMDFe& t, TF_eDoc& m) {
    t.respostaModo = "OK|contingencia";
    t.c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente mudar o Modo de Transmissão?",
                             ui::DialogButtons{ui::mrYes, ui::mrNo}, ui::mrYes);
    t.c.agente.expectMessage(ui::mtInformation,
                             "Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
                             ui::DialogButtons{ui::mrOk}, ui::mrOk);
    ui::user::type(m, "comboModo", "Contingência");
}

TEST_F(AbaMDFe, ChecksOfSendAndResolveRefuseWithTheirWarnings) {
    mdfe(1, "P");
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {});
        espera("Atenção! Selecione um MDFe para prosseguir! ");
        ui::user::press(m, "Envia");
        marcaSo(m, {1});
        espera("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em "
               "Processamento.");
        ui::user::press(m, "Envia");
        confere();
        // In processing it passes the resolve's check: the resolve goes to the server.
        ui::user::press(m, "Resolve");
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/resolve"), 1u);
        c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'D'");
        contingencia(*this, m);
        marcaSo(m, {1});
        espera("Atenção! Informe o motivo da Contingência para prosseguir! ");
        ui::user::press(m, "Envia");
    });
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 0u);
    EXPECT_EQ(valor(1, "SITUACAO_MDFE"), "D");
    confere();
}

TEST_F(AbaMDFe, NoteCheckCoversEverySelectedManifestBeforeAnyIsSent) {
    mdfe(12, "D", 500);
    mdfe(13, "D", 501);
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO,"
                  " FORMA_EMISSAO) VALUES (900, 1, 77, 'D', 1)");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO)"
                  " VALUES (900, 900, 501)");
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {12, 13});
        espera("Atenção! Não foi possível transmitir MDFe: Documento 13\rPossui nota(s) em que a situação não está "
               "Autorizada, Cancelada ou Contingência.");
        ui::user::press(m, "Envia");
    });
    EXPECT_EQ(valor(12, "SITUACAO_MDFE"), "D");
    EXPECT_EQ(valor(13, "SITUACAO_MDFE"), "D");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 0u);
    confere();
}

TEST_F(AbaMDFe, AutomaticNumberingAtTheServerStopsTheSend) {
    mdfe(1);
    numeracao = "1";
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {1});
        ui::user::press(m, "Envia");
        EXPECT_TRUE(logVermelho("O ducumento MDF-e está com numeração"));
    });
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
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Falha na SEFAZ' WHERE CODIGO_EMPRESA = 1");
    // The server is in contingency: the status the clerk asks for turns the mode list to it and shows
    // the reason, which the clerk picks.
    modoServidor = "Contingencia";
    gerencia([this](TF_eDoc& m) {
        ui::user::press(m, "btnAtualizaStatus");
        EXPECT_EQ(m.comboModo->ItemIndex(), 1);
        ui::user::type(m, "ComboBoxMotivoContingencia", "Falha na SEFAZ");
        marcaSo(m, {1, 2});
        ui::user::press(m, "Envia");

        ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 1u);
        EXPECT_EQ(posts("/ManagerAPIWeb/mdfe/envia")[0].formulario("arquivo").rfind("Formato=tx2", 0), 0u);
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

        // Back in normal mode, a later send clears the contingency date and reason. The send's own status
        // refresh finds its button switched off with the others while the send runs, so the clerk asks.
        c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'D' WHERE ID_MDFE = 1");
        modoServidor = "Normal";
        ui::user::press(m, "btnAtualizaStatus");
        EXPECT_EQ(m.comboModo->ItemIndex(), 0);
        EXPECT_FALSE(m.GroupBoxMotivoContingencia->Visible());
        marcaSo(m, {1});
        ui::user::press(m, "Envia");
    });
    EXPECT_EQ(valor(1, "FORMA_EMISSAO"), "1");
    EXPECT_EQ(valor(1, "CONTINGENCIA_JUSTIFICATIVA"), "");
    EXPECT_EQ(valor(1, "CONTINGENCIA_DATA"), "");
    confere();
}

TEST_F(AbaMDFe, ResolveOnlyInNormalMode) {
    mdfe(1, "P");
    gerencia([this](TF_eDoc& m) {
        contingencia(*this, m);
        marcaSo(m, {1});
        espera("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
        ui::user::press(m, "Resolve");
    });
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
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {1, 2});
        ui::user::press(m, "Resolve");
        EXPECT_EQ(valor(1, "SITUACAO_MDFE"), "A");
        EXPECT_EQ(valor(1, "NUMERO_PROTOCOLO"), "999000111");
        EXPECT_EQ(valor(2, "SITUACAO_MDFE"), "D");
        EXPECT_EQ(valor(2, "FORMA_EMISSAO"), "1");
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/resolve"), 1u);
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 1u);

        // A resolve that fails on its way keeps the manifest in processing and discards nothing.
        statusResolve = 503;
        manager.clearRequests();
        marcaSo(m, {3});
        ui::user::press(m, "Resolve");
        EXPECT_EQ(valor(3, "SITUACAO_MDFE"), "P");
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 0u);
        EXPECT_TRUE(logVermelho(""));

        // A server error reply sends it back to typing and discards it, unless the server does not know it.
        statusResolve = 200;
        respostaResolve = FakeDocServer::excecao("EspdManMDFeHandleNotFoundException", "nao encontrado");
        manager.clearRequests();
        marcaSo(m, {3});
        ui::user::press(m, "Resolve");
        EXPECT_EQ(valor(3, "SITUACAO_MDFE"), "D");
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 0u);
    });
}

TEST_F(AbaMDFe, ExportAndEmailRefuseManifestsNotAuthorisedOrCancelled) {
    mdfe(3, "P");
    mdfe(4, "A");
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {3, 4});
        espera("O(s) MDFe(s) 3 selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes "
               "Autorizados ou Cancelados! ");
        ui::user::press(m, "Exporta XML");
        EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/mdfe/xml"), 0u);
        marcaSo(m, {3, 4});
        espera("Para a(s) mdfe(s) 3 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail "
               "de MDFes Autorizadas ou Canceladas! ");
        ui::user::press(m, "Reenvia Email");
    });
    confere();
}

TEST_F(AbaMDFe, EntryPointWithoutManifestsOnlyWarns) {
    espera("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    f->gerenciarMDFe();
    EXPECT_TRUE(f->TabSheetMDFe->TabVisible);
    EXPECT_FALSE(f->TabSheetCTe->TabVisible);
    EXPECT_FALSE(f->TabSheetNFe->TabVisible);
    confere();
    // With manifests it opens on the MDF-e modes.
    mdfe(1);
    gerencia([](TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->Items, (std::vector<std::string>{"Normal", "Contingência"}));
        EXPECT_EQ(m.comboModo->ItemIndex(), 0);
    });
    confere();
}

// The selection buttons act on the manifests the grid shows, found by their number; a manifest
// without a number is passed over.
TEST_F(AbaMDFe, TheSelectionButtonsMarkTheManifestsOfTheGrid) {
    mdfe(1, "D");
    mdfe(2, "D");
    mdfe(3, "A");
    mdfe(4, "D");
    c.s().execute("UPDATE KORVA_FIS.MDFE SET NUMERO_MDFE = NULL WHERE ID_MDFE = 4");
    auto marcas = [this] { return AbaMDFe::marcas(*f); };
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
    mdfe(1);
    gerencia([this](TF_eDoc& m) {
        EXPECT_FALSE(m.GroupBoxMotivoContingencia->Visible());
        contingencia(*this, m);
        EXPECT_TRUE(m.GroupBoxMotivoContingencia->Visible());
        manager.clearRequests();
        respostaModo = FakeDocServer::excecao("EspdManMDFeException", "modo recusado");
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente mudar o Modo de Transmissão?",
                               ui::DialogButtons{ui::mrYes, ui::mrNo}, ui::mrYes);
        c.agente.expectMessage(ui::mtError,
                               "Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                               "EspdManMDFeException modo recusado",
                               ui::DialogButtons{ui::mrOk}, ui::mrOk);
        ui::user::type(m, "comboModo", "Normal");
        // The refusal asks the server's status again, which puts the list back on the server's mode.
        EXPECT_GE(pedidos("GET", "/ManagerAPIWeb/mdfe/status"), 1u);
    });
    confere();
}

}  // namespace
