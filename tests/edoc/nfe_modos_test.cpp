// Emission modes of the NF-e tab on the manager opened as its callers open it: the status reply and its
// labels, the refresh button's timer, the clerk's mode change at the server, the owner-drawn list
// without FS-DA, the contingency reasons, the EPEC alert and its stand-by timer, and the note's mode
// stored with the reason as it is sent.
#include "platform/sys/Clock.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

struct ModosNFe : CenarioNFe {
    sys::ManualClock relogio;
    sys::ClockScope escopo{relogio};

    void permiteFSDA(std::optional<int> v) {
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = :V WHERE CODIGO_EMPRESA = 1",
                      {{"V", v ? db::Value(*v) : db::Value()}});
    }
    // The clerk picks `modo` in the mode list and answers the confirmation with `resposta`; `caixa`, of
    // kind `tipo`, is the box the change then shows.
    void escolheModo(TF_eDoc& m, const std::string& modo, int resposta = ui::mrYes, const std::string& caixa = "",
                     ui::DialogKind tipo = ui::mtInformation) {
        espera(ui::mtConfirmation, "Deseja realmente mudar o Modo de Transmissão?", resposta);
        if (!caixa.empty()) espera(tipo, caixa);
        ui::user::type(m, "comboModo", modo);
    }
    // The refresh button, pressed once its timer has let it go.
    void atualiza(TF_eDoc& m) {
        relogio.advance(180000);
        ui::user::press(m, "btnAtualizaStatus");
    }
    std::size_t statusPedidos() const { return pedidos("GET", "/ManagerAPIWeb/nfe/status").size(); }
};

TEST_F(ModosNFe, TheStatusReplyFillsTheLabelsAndTheButtonWaitsForItsTimer) {
    nota(11, "D");
    statusServico = "AMBIENTE=Produção|MODOATUAL=FSDA SCAN=xxxx Ativo NORMAL=xxxx Em operação [Estatística]";
    gerenciaNota(11, [this](TF_eDoc& m) {
        EXPECT_EQ(m.lblAmbiente->Caption(), "Produção");
        EXPECT_EQ(m.comboModo->ItemIndex(), 1);
        EXPECT_TRUE(m.GroupBoxMotivoContingencia->Visible());
        EXPECT_EQ(m.lblScan->Caption(), "Ativo");
        EXPECT_EQ(m.lblSefaz->Caption(), "Em operação");
        EXPECT_EQ(m.comboModo->Items[2], "SVC-AN");  // a company in SP
        EXPECT_FALSE(m.btnAtualizaStatus->Enabled());
        relogio.advance(179999);
        EXPECT_FALSE(m.btnAtualizaStatus->Enabled());
        relogio.advance(1);
        EXPECT_TRUE(m.btnAtualizaStatus->Enabled());

        // Back to Normal, the status asked again names another mode.
        escolheModo(m, "Normal", ui::mrYes, "Modo de Emissão alterado com sucesso para Normal");
        statusServico = "AMBIENTE=Homologação;MODOATUAL=SVCRS SCAN=xxxx Inativo NORMAL=xxxx Em operação";
        ui::user::press(m, "btnAtualizaStatus");
        EXPECT_EQ(m.lblSefaz->Caption(), "");
        EXPECT_EQ(m.comboModo->ItemIndex(), 2);
        EXPECT_EQ(m.lblAmbiente->Caption(), "Homologação");

        // Country 5860 asks nothing.
        c.s().execute("INSERT INTO KORVA.CONFIG_KORVA (CODIGO_PAIS_EMPRESA) VALUES (5860)");
        const std::size_t antes = statusPedidos();
        atualiza(m);
        EXPECT_EQ(statusPedidos(), antes);
    });
    confere();
}

// The reader alone: the options other than the NF-e tab's are the point of sale's status texts.
TEST_F(ModosNFe, TheStatusReaderTakesEachKindsOptions) {
    const edoc::nfe::LeituraStatus l =
        edoc::nfe::lerStatus(FakeDocServer::status("Produção", "EPEC", "xxxxAtivo", "xxxxParalisado"));
    EXPECT_EQ(l.ambiente, "Produção");
    EXPECT_EQ(l.modo, "EPEC");
    EXPECT_EQ(l.item, 3);
    EXPECT_EQ(l.scan, "Ativo");
    EXPECT_EQ(l.sefaz, "Paralisado");
    edoc::nfe::OpcoesStatus o;
    o.saltoScan = 0;
    o.saltoNormal = 0;
    o.fimSefaz = "[Fim]";
    o.modos = {{"CONTINGENCIA", 1}};
    const edoc::nfe::LeituraStatus m =
        edoc::nfe::lerStatus("AMBIENTE=2 MODOATUAL=CONTINGENCIA SCAN=Off NORMAL=On [Fim]", o);
    EXPECT_EQ(m.item, 1);
    EXPECT_EQ(m.scan, "Off");
    EXPECT_EQ(m.sefaz, "On");
    EXPECT_EQ(edoc::nfe::lerStatus("AMBIENTE=1 MODOATUAL=SCAN SCAN=xxxx NORMAL=xxxx").item, -1);
}

TEST_F(ModosNFe, AModeChangeSendsTheServersWordAndReportsTheOutcome) {
    nota(11, "D");
    respostaModo = "OK|Modo alterado";
    gerenciaNota(11, [this](TF_eDoc& m) {
        escolheModo(m, "SVC-AN", ui::mrYes,
                    "Modo de Emissão alterado com sucesso para Contingência SVC-AN\rInforme o Motivo da Contingência.");
        escolheModo(m, "FS-DA", ui::mrYes,
                    "Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência.");
        escolheModo(m, "Normal", ui::mrYes, "Modo de Emissão alterado com sucesso para Normal");
        bool disse = false;
        for (const auto& l : m.RichProgresso->Lines()) disse |= l.text == "Modo alterado";
        EXPECT_TRUE(disse);
        std::vector<std::string> modos;
        for (const RequisicaoDoc& r : pedidos("GET", "/ManagerAPIWeb/nfe/modo"))
            if (!r.consulta("Modo").empty()) modos.push_back(r.consulta("Modo"));
        EXPECT_EQ(modos, (std::vector<std::string>{"SVCAN", "FSDA", "Normal"}));
        EXPECT_FALSE(m.GroupBoxMotivoContingencia->Visible());

        // A change the server refuses: the box, and the status read again puts the server's mode back.
        respostaModo = FakeDocServer::excecao("EspdManModoException", "Modo inválido");
        statusServico = FakeDocServer::status("Produção", "Normal", "xxxx Ativo", "xxxx Em operação");
        relogio.advance(180000);
        const std::size_t antes = statusPedidos();
        escolheModo(m, "SVC-AN", ui::mrYes,
                    "Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                    "EspdManModoException Modo inválido",
                    ui::mtError);
        EXPECT_EQ(statusPedidos(), antes + 1);
        EXPECT_EQ(m.comboModo->ItemIndex(), 0);
        EXPECT_EQ(m.lblAmbiente->Caption(), "Produção");
    });
    confere();
}

TEST_F(ModosNFe, WithoutFsdaTheComboDrawsItGreyAndRefusesIt) {
    permiteFSDA(0);
    nota(11, "D");
    gerenciaNota(11, [this](TF_eDoc& m) {
        EXPECT_FALSE(m.vPermiteContigenciaFSDA);
        EXPECT_EQ(m.comboModo->Style, ui::csOwnerDrawFixed);
        EXPECT_EQ(m.comboModo->Items[1], "FS-DA (Desabilitado)");
        EXPECT_EQ(m.comboModo->ItemMarker(1), 1);
        // The status asked again loads the list again: the item is marked once.
        atualiza(m);
        EXPECT_EQ(m.comboModo->Items[1], "FS-DA (Desabilitado)");
        EXPECT_EQ(m.comboModo->ItemMarker(1), 1);

        EXPECT_EQ(m.comboModo->DrawItem(1, false).font, ui::clGray);
        EXPECT_EQ(m.comboModo->DrawItem(1, true).font, ui::clGray);
        EXPECT_EQ(m.comboModo->DrawItem(1, true).background, ui::clWhite);
        EXPECT_EQ(m.comboModo->DrawItem(2, true).font, ui::clWhite);
        EXPECT_EQ(m.comboModo->DrawItem(2, false).font, ui::clBlack);

        // Picking the disabled item puts the kept choice back and asks nothing.
        escolheModo(m, "SVC-AN", ui::mrNo);
        EXPECT_EQ(m.comboModo->ItemIndex(), 2);
        ui::user::type(m, "comboModo", "FS-DA (Desabilitado)");
        EXPECT_EQ(m.comboModo->ItemIndex(), 2);

        // The parameters allow FS-DA again while the manager shows: the list the status reloads offers
        // it unmarked, and the refusal of the showing still stands on close-up.
        permiteFSDA(std::nullopt);
        atualiza(m);
        EXPECT_EQ(m.comboModo->Items[1], "FS-DA");
        EXPECT_EQ(m.comboModo->ItemMarker(1), 0);
        espera(ui::mtWarning, "O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");
        ui::user::type(m, "comboModo", "FS-DA");
        EXPECT_EQ(m.comboModo->ItemIndex(), 0);
    });
    confere();

    // Opened again: FS-DA is allowed and the list draws as any list.
    novaTela();
    gerenciaNota(11, [](TF_eDoc& m) {
        EXPECT_TRUE(m.vPermiteContigenciaFSDA);
        EXPECT_EQ(m.comboModo->Style, ui::csDropDownList);
        EXPECT_EQ(m.comboModo->Items[1], "FS-DA");
    });
    confere();
}

TEST_F(ModosNFe, ReasonsAlertAndTheEpecControl) {
    motivos("a;;b;");
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5");
    nota(11, "D");
    gerenciaNota(11, [this](TF_eDoc& m) {
        EXPECT_EQ(m.ComboBoxMotivoContingencia->Items, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(m.ComboBoxMotivoContingencia->ItemIndex(), -1);
        EXPECT_TRUE(m.TimerStandBy->Enabled());
        EXPECT_EQ(m.TimerStandBy->Interval(), 300000);
        EXPECT_FALSE(m.pnlAlerta->Visible());  // nothing pending yet
        // Notes sent in EPEC elsewhere meanwhile: the timer's next turn shows them.
        for (int id : {21, 22, 23}) {
            nota(id, "P", '4');
            c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 4 WHERE ID_NOTA_FISCAL = :I", {{"I", id}});
        }
        relogio.advance(300000);
        EXPECT_EQ(m.lblTextoDocumentosPendentes->Caption(),
                  "Documentos em Contingência não Autorizados: 3 (Transmitir)");
        EXPECT_TRUE(m.pnlAlerta->Visible());
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE FORMA_EMISSAO = 4");
        relogio.advance(300000);
        EXPECT_FALSE(m.pnlAlerta->Visible());
        EXPECT_TRUE(m.vPermiteContigenciaFSDA);
    });
    confere();

    // No interval: the warning, the timer off, and the showing goes on to the FS-DA permission.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET CONTROLE_EPEC_INTERVALO = 0");
    permiteFSDA(0);
    espera(ui::mtWarning, "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por "
                          "favor Verique!");
    gerenciaNota(11, [](TF_eDoc& m) {
        EXPECT_FALSE(m.TimerStandBy->Enabled());
        EXPECT_FALSE(m.vPermiteContigenciaFSDA);
        EXPECT_EQ(m.comboModo->Style, ui::csOwnerDrawFixed);
    });
    confere();

    // The control switched off: the timer the last showing started stops.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET CONTROLE_EPEC_INTERVALO = 5");
    gerenciaNota(11, [](TF_eDoc& m) { EXPECT_TRUE(m.TimerStandBy->Enabled()); });
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = NULL");
    gerenciaNota(11, [](TF_eDoc& m) { EXPECT_FALSE(m.TimerStandBy->Enabled()); });
    confere();
}

TEST_F(ModosNFe, TheNotesModeIsStoredWithTheReason) {
    nota(11, "D");
    modoDoServidor("FSDA");
    motivos("Sem internet");
    lote = {linhaLote({{"chave", chaveNFe(11)}, {"cstat", "999"}, {"xmotivo", "Nota registrada"},
                       {"situacao", "REGISTRADA"}, {"nnf", "11"}})};
    const auto envia = [](TF_eDoc& m) {
        ui::user::type(m, "ComboBoxMotivoContingencia", "Sem internet");
        ui::user::press(m, "btnEnvia");
    };
    gerenciaNota(11, envia);
    const db::ResultSet r = c.s().query(
        "SELECT FORMA_EMISSAO, MOTIVO_CONTINGENCIA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11");
    EXPECT_EQ(r.at(0, "FORMA_EMISSAO").asInt(), 5);
    EXPECT_EQ(r.at(0, "MOTIVO_CONTINGENCIA").asString(), "Sem internet");
    confere();

    // The package refuses the mode: the send stops there, in red, the note still in typing.
    nota(12, "D");
    c.s().execute("INSERT INTO KORVA_NFE.FALHA_PKG_NOTA_FISCAL (ROTINA, MENSAGEM) VALUES ('setarformaemissao', 'x')");
    novaTela();
    gerenciaNota(12, envia);
    bool vermelha = false;
    for (const auto& l : vistos)
        vermelha |= l.color == ui::clRed &&
                    l.text.rfind("Problemas ao setar a forma de Emissão para Contingência! ", 0) == 0;
    EXPECT_TRUE(vermelha) << textoVisto();
    EXPECT_EQ(situacao(12), "D");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/envia").size(), 1u);
    confere();
}

}  // namespace
