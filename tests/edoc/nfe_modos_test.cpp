// Emission modes of the NF-e tab: the status reply and its labels, the refresh button's timer, the
// mode change at the server, the owner-drawn combo without FS-DA, the contingency reasons, the EPEC
// alert and its stand-by timer.
#include "platform/sys/Clock.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;

namespace {

struct ModosNFe : CenarioNFe {
    sys::ManualClock relogio;
    sys::ClockScope escopo{relogio};

    void permiteFSDA(std::optional<int> v) {
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = :V WHERE CODIGO_EMPRESA = 1",
                      {{"V", v ? db::Value(*v) : db::Value()}});
    }
    void abreNota() {
        nota(11, "D");
        f->Q_NFe.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(11LL));
        f->Q_NFe.Open();
    }
};

TEST_F(ModosNFe, TheStatusReplyFillsTheLabelsAndTheButtonWaitsForItsTimer) {
    abreNota();
    statusServico = "AMBIENTE=Produção|MODOATUAL=FSDA SCAN=xxxx Ativo NORMAL=xxxx Em operação [Estatística]";
    f->consultarStatusServico();
    EXPECT_EQ(f->lblAmbiente->Caption(), "Produção");
    EXPECT_EQ(f->comboModo->ItemIndex(), 1);
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible());
    EXPECT_EQ(f->lblScan->Caption(), "Ativo");
    EXPECT_EQ(f->lblSefaz->Caption(), "Em operação");
    EXPECT_EQ(f->comboModo->Items[2], "SVC-AN");  // a company in SP
    EXPECT_FALSE(f->btnAtualizaStatus->Enabled());
    relogio.advance(179999);
    EXPECT_FALSE(f->btnAtualizaStatus->Enabled());
    relogio.advance(1);
    EXPECT_TRUE(f->btnAtualizaStatus->Enabled());

    f->comboModo->SetItemIndex(0);
    statusServico = "AMBIENTE=Homologação;MODOATUAL=SVCRS SCAN=xxxx Inativo NORMAL=xxxx Em operação";
    f->consultarStatusServico();
    EXPECT_EQ(f->lblSefaz->Caption(), "");
    EXPECT_EQ(f->comboModo->ItemIndex(), 2);
    EXPECT_EQ(f->lblAmbiente->Caption(), "Homologação");

    // Country 5860 asks nothing.
    relogio.advance(180000);
    c.s().execute("INSERT INTO KORVA.CONFIG_KORVA (CODIGO_PAIS_EMPRESA) VALUES (5860)");
    f->comboModo->SetItemIndex(0);
    const std::size_t antes = pedidos("GET", "/ManagerAPIWeb/nfe/status").size();
    f->consultarStatusServico();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/status").size(), antes);
}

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
    abreNota();
    f->carregarModosNFe();
    manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "OK|Modo alterado");
    espera(ui::mtInformation, "Modo de Emissão alterado com sucesso para Contingência SVC-AN\rInforme o Motivo da "
                              "Contingência.");
    f->alterarModoNFe("SVC-AN");
    espera(ui::mtInformation, "Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da "
                              "Contingência.");
    f->alterarModoNFe("FS-DA");
    espera(ui::mtInformation, "Modo de Emissão alterado com sucesso para Normal");
    f->alterarModoNFe("Normal");
    std::vector<std::string> modos;
    for (const RequisicaoDoc& r : pedidos("GET", "/ManagerAPIWeb/nfe/modo")) modos.push_back(r.consulta("Modo"));
    EXPECT_EQ(modos, (std::vector<std::string>{"SVCAN", "FSDA", "Normal"}));
    EXPECT_TRUE(logTem("Modo alterado"));
    EXPECT_FALSE(f->GroupBoxMotivoContingencia->Visible());

    manager.reply("GET", "/ManagerAPIWeb/nfe/modo", FakeDocServer::excecao("EspdManModoException", "Modo inválido"));
    espera(ui::mtError, "Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                        "EspdManModoException Modo inválido");
    statusServico = FakeDocServer::status("Produção", "Normal", "xxxx Ativo", "xxxx Em operação");
    f->comboModo->SetItemIndex(3);
    f->comboModo->SetItemIndex(0);
    const std::size_t antes = pedidos("GET", "/ManagerAPIWeb/nfe/status").size();
    f->alterarModoNFe("EPEC");
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/status").size(), antes + 1);
    confere();
}

TEST_F(ModosNFe, WithoutFsdaTheComboDrawsItGreyAndRefusesIt) {
    permiteFSDA(0);
    abreNota();
    EXPECT_FALSE(edoc::manager::tabKind(edoc::manager::TipoAba::Notas).permiteContingenciaFSDA(*f));
    EXPECT_EQ(f->comboModo->Style, ui::csOwnerDrawFixed);
    f->carregarModosNFe();
    EXPECT_EQ(f->comboModo->Items[1], "FS-DA (Desabilitado)");
    f->desabilitarItemModo(f->comboModo, 1, true);
    EXPECT_EQ(f->comboModo->Items[1], "FS-DA (Desabilitado)");
    EXPECT_EQ(f->comboModo->ItemMarker(1), 1);

    EXPECT_EQ(f->comboModo->DrawItem(1, false).font, ui::clGray);
    EXPECT_EQ(f->comboModo->DrawItem(1, true).font, ui::clGray);
    EXPECT_EQ(f->comboModo->DrawItem(1, true).background, ui::clWhite);
    EXPECT_EQ(f->comboModo->DrawItem(2, true).font, ui::clWhite);
    EXPECT_EQ(f->comboModo->DrawItem(2, false).font, ui::clBlack);

    // Picking the disabled item puts the kept choice back and asks nothing.
    c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente mudar o Modo de Transmissão?", {ui::mrYes, ui::mrNo},
                           ui::mrNo);
    f->comboModo->Select(2);
    EXPECT_EQ(f->comboModo->ItemIndex(), 2);
    f->comboModo->Select(1);
    EXPECT_EQ(f->comboModo->ItemIndex(), 2);
    confere();

    // FS-DA reached without the mark (the server's status) is refused on close-up.
    f->comboModo->SetItemMarker(1, 0);
    espera(ui::mtWarning, "O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");
    f->comboModo->Select(1);
    EXPECT_EQ(f->comboModo->ItemIndex(), 0);
    confere();

    permiteFSDA(std::nullopt);
    f->vPermiteContigenciaFSDA = edoc::manager::tabKind(edoc::manager::TipoAba::Notas).permiteContingenciaFSDA(*f);
    EXPECT_TRUE(f->vPermiteContigenciaFSDA);
    EXPECT_EQ(f->comboModo->Style, ui::csDropDownList);
    f->carregarModosNFe();
    EXPECT_EQ(f->comboModo->Items[1], "FS-DA");
}

TEST_F(ModosNFe, ReasonsAlertAndTheEpecControl) {
    f->carregarMotivosContingencia("a;;b;");
    EXPECT_EQ(f->ComboBoxMotivoContingencia->Items, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f->ComboBoxMotivoContingencia->ItemIndex(), -1);

    abreNota();
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5");
    for (int id : {21, 22, 23}) {
        nota(id, "P", '4');
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 4 WHERE ID_NOTA_FISCAL = :I", {{"I", id}});
    }
    f->Q_Parametros.Close();
    f->HabilitarControleContingenciaEPEC(true);
    EXPECT_TRUE(f->TimerStandBy->Enabled());
    EXPECT_EQ(f->TimerStandBy->Interval(), 300000);
    f->pnlAlerta->SetVisible(false);
    relogio.advance(300000);
    EXPECT_EQ(f->lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 3 (Transmitir)");
    EXPECT_TRUE(f->pnlAlerta->Visible());
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE FORMA_EMISSAO = 4");
    relogio.advance(300000);
    EXPECT_FALSE(f->pnlAlerta->Visible());

    // No interval: the warning, the timer off, and the showing goes on to the FS-DA permission.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET CONTROLE_EPEC_INTERVALO = 0");
    f->Q_Parametros.Close();
    permiteFSDA(0);
    espera(ui::mtWarning, "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por "
                          "favor Verique!");
    f->vPermiteContigenciaFSDA = true;
    f->TimerStandBy->SetEnabled(true);
    f->Hide();
    f->Show();
    EXPECT_FALSE(f->TimerStandBy->Enabled());
    EXPECT_FALSE(f->vPermiteContigenciaFSDA);

    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = NULL");
    f->Q_Parametros.Close();
    f->HabilitarControleContingenciaEPEC(true);
    EXPECT_FALSE(f->TimerStandBy->Enabled());
    confere();
}

TEST_F(ModosNFe, TheNotesModeIsStoredWithTheReason) {
    nota(11, "D");
    edoc::nfe::setarFormaEmissao(11, 5, "Sem internet");
    const db::ResultSet r = c.s().query(
        "SELECT FORMA_EMISSAO, MOTIVO_CONTINGENCIA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11");
    EXPECT_EQ(r.at(0, "FORMA_EMISSAO").asInt(), 5);
    EXPECT_EQ(r.at(0, "MOTIVO_CONTINGENCIA").asString(), "Sem internet");
    c.s().execute("INSERT INTO KORVA_NFE.FALHA_PKG_NOTA_FISCAL (ROTINA, MENSAGEM) VALUES ('setarformaemissao', 'x')");
    try {
        edoc::nfe::setarFormaEmissao(11, 1, "");
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Problemas ao setar a forma de Emissão para Contingência! ", 0), 0u);
    }
}

}  // namespace
