// The CT-e and trip entry points, the CT-e mode list, the CT-e service status (once per timer period)
// and the mode change at the server.
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;

namespace {

struct ModosCTe : CenarioCTe {
    sys::ManualClock relogio;
    sys::ClockScope escopo{relogio};
};

TEST_F(ModosCTe, TheStatusIsAskedOncePerTimerPeriodAndReadIntoTheLabels) {
    statusServico = FakeDocServer::status("Produção", "SVCSP", "xxxx Ativo", "xxxx Em operação");
    f->atualizarStatusFacade();
    EXPECT_EQ(f->lblAmbiente->Caption(), "Produção");
    EXPECT_EQ(f->comboModo->ItemIndex(), 3);
    EXPECT_FALSE(f->GroupBoxMotivoContingencia->Visible());
    EXPECT_EQ(f->lblScan->Caption(), "Ativo");
    EXPECT_EQ(f->lblSefaz->Caption(), "Em operação");
    f->validarStatusCTe();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 1u);
    relogio.advance(179999);
    f->validarStatusCTe();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 1u);
    relogio.advance(1);

    // "NORMAL" in capitals is not the combo's "Normal": the combo stays where it is.
    statusServico = "[Status]\r\nAMBIENTE=Homologação|\r\nMODOATUAL=NORMAL\r\nSCAN=xxxx Inativo\r\nNORMAL=xxxx Em "
                    "operação\r\n[Estatística]";
    f->validarStatusCTe();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 2u);
    EXPECT_EQ(f->comboModo->ItemIndex(), 3);
    EXPECT_EQ(f->lblAmbiente->Caption(), "Homologação");
    EXPECT_EQ(f->lblScan->Caption(), "Inativo");

    relogio.advance(180000);
    statusServico = FakeDocServer::status("Homologação", "FSDA", "xxxx Ativo", "xxxx Em operação");
    f->validarStatusCTe();
    EXPECT_EQ(f->comboModo->ItemIndex(), 1);
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible());

    // An expired certificate: its panel, and the labels as they were.
    relogio.advance(180000);
    statusServico = "EXCEPTION|EspdManCTeException|Certificado vencido em 01/03/2024 00:00:00 - renove";
    f->validarStatusCTe();
    EXPECT_TRUE(f->pnlStatusComunicacaoManager->Visible());
    EXPECT_NE(f->MemoMensagemFalhaComunicacao->Text().find("Atenção! Certificado vencido em 01/03/2024"),
              std::string::npos);
    EXPECT_EQ(f->lblAmbiente->Caption(), "Homologação");
    EXPECT_EQ(f->comboModo->ItemIndex(), 1);

    // Country 5860 asks for no status.
    relogio.advance(180000);
    c.s().execute("INSERT INTO KORVA.CONFIG_KORVA (CODIGO_PAIS_EMPRESA) VALUES (5860)");
    const std::size_t antes = pedidos("GET", "/ManagerAPIWeb/cte/status").size();
    f->atualizarStatusFacade();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), antes);
}

TEST_F(ModosCTe, AStatusErrorReplyIsRaisedAndTheFacadeLogsIt) {
    statusServico = FakeDocServer::excecao("EspdManCTeException", "Serviço indisponível");
    f->atualizarStatusFacade();
    EXPECT_TRUE(logTem("EspdManCTeException Serviço indisponível", ui::clRed)) << logTexto();
}

TEST_F(ModosCTe, TheModeListAndTheModeOfTheCombo) {
    EXPECT_EQ(f->comboModo->Items, (std::vector<std::string>{"Normal", "FS-DA (Desabilitado)", "SVC-RS", "SVC-SP"}));
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 1");
    f->vPermiteContigenciaFSDA = true;
    f->carregarModosCTe();
    EXPECT_EQ(f->comboModo->Items, (std::vector<std::string>{"Normal", "FS-DA", "SVC-RS", "SVC-SP"}));
    struct Caso {
        int item;
        int codigo;
        const char* descricao;
    };
    for (const Caso& k : {Caso{0, 1, "Normal"}, Caso{1, 5, "FS-DA"}, Caso{2, 7, "SVC-RS"}, Caso{3, 8, "SVC-SP"},
                          Caso{-1, 1, "Normal"}}) {
        f->comboModo->SetItemIndex(k.item);
        edoc::TFormaEmissao m;
        m.MotivoContingencia = "mantido";
        f->formaEmissaoCTe(m);
        EXPECT_EQ(m.codigo, k.codigo) << k.item;
        EXPECT_EQ(m.descricao, k.descricao);
        EXPECT_EQ(m.MotivoContingencia, "mantido");
    }
}

TEST_F(ModosCTe, AModeChangeAsksTheServerAndSaysWhatChanged) {
    f->comboModo->SetItemIndex(1);
    manager.reply("GET", "/ManagerAPIWeb/cte/modo", "OK|Modo alterado");
    c.agente.expectMessage(ui::mtInformation,
                           "Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da "
                           "Contingência.",
                           {ui::mrOk}, ui::mrOk);
    f->alterarModoFacade();
    confere();
    const auto modos = pedidos("GET", "/ManagerAPIWeb/cte/modo");
    ASSERT_EQ(modos.size(), 1u);
    EXPECT_EQ(modos[0].query, "Modo=FSDA");
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/cte/status").empty());
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible());
    EXPECT_TRUE(logTem("Modo alterado"));

    f->comboModo->SetItemIndex(2);
    c.agente.expectMessage(ui::mtInformation, "Modo de Emissão alterado com sucesso para SVC-RS", {ui::mrOk}, ui::mrOk);
    f->alterarModoFacade();
    confere();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/modo").back().query, "Modo=SVCRS");
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 1u);
    EXPECT_FALSE(f->GroupBoxMotivoContingencia->Visible());

    manager.reply("GET", "/ManagerAPIWeb/cte/modo", FakeDocServer::excecao("EspdManCTeException", "Modo recusado"));
    c.agente.expectMessage(ui::mtError,
                           "Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                           "EspdManCTeException Modo recusado",
                           {ui::mrOk}, ui::mrOk);
    f->alterarModoCTe("SVC-SP");
    confere();
}

// ---------------------------------------------------------------------------------------------------
// Entry points

struct EntradasCTe : CenarioCTe {
    void entidade(int id, const std::string& cnpj) {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (:I, 'E' || :I, :C)",
                      {{"I", id}, {"C", cnpj}});
    }
    // The certificate's validity the entry points ask for.
    void certificado() {
        manager.handle("GET", "/ManagerAPIWeb/cte/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
            return rep;
        });
    }
};

TEST_F(EntradasCTe, KeyFifteenOfOpenCTeShowsNoFormAndAManualCategoryIsNotMarked) {
    ctes({5, 6});
    c.s().execute("UPDATE KORVA_FIS.CTE SET FECHADO = 0");
    shell::InsereClausulaIn(15, data::Variant(5.0));
    espera(ui::mtWarning, "Nenhum documento eletrônico (Próprio) a ser gerenciado");
    f->gerenciarCTe();
    confere();

    entidade(30, "12.345.678/0001-90");
    c.s().execute("INSERT INTO KORVA_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DOCUMENTO_MANUAL) VALUES (2, 1)");
    c.s().execute("UPDATE KORVA_FIS.CTE SET FECHADO = 1, EMITENTE_ID_ENTIDADE = 30");
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CATEGORIA_CTE = 2 WHERE ID_CTE = 6");
    shell::InsereClausulaIn(15, data::Variant(6.0));
    certificado();
    bool aberto = false;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<edoc::manager::TF_eDoc&>(tela);
        aberto = true;
        EXPECT_EQ(m.PageControl1->ActivePage(), m.TabSheetCTe);
        EXPECT_FALSE(m.TabSheetNFe->TabVisible);
        EXPECT_EQ(m.LblDanfeDacte->Caption(), "DACTE");
        EXPECT_EQ(m.comboModo->Items.size(), 4u);
        EXPECT_EQ(m.comboModo->Items[3], "SVC-SP");
        m.Q_Cte.First();
        EXPECT_EQ(m.Q_Cte.FieldByName("SEL").AsInteger(), 1);
        m.Q_Cte.Next();
        EXPECT_EQ(m.Q_Cte.FieldByName("ID_CTE").AsInteger(), 6);
        EXPECT_EQ(m.Q_Cte.FieldByName("SEL").AsInteger(), 0);
        tela.Close();
    });
    f->gerenciarCTe();
    EXPECT_TRUE(aberto);
    bool pediuCertificado = false;
    for (const RequisicaoDoc& r : manager.requests())
        pediuCertificado |= r.path == "/ManagerAPIWeb/cte/modo" && r.query.find("GETVENCIMENTOCERTIFICADO") == 0;
    EXPECT_TRUE(pediuCertificado);
    EXPECT_EQ(manager.requests().back().header("Cookie"), "ManagerAPIWeb=cnpj=12345678000190&grupo=G1&usuario=u&senha=s;");
    confere();
}

TEST_F(EntradasCTe, ATripListsOnlyTheCTeOfItsIssuerAndOpensTheMDFeOfTheTrip) {
    ctes({5, 6, 7});
    entidade(30, "12.345.678/0001-90");
    entidade(31, "99.999.999/0001-99");
    // Trips 77 and 78 of issuer 30; trip 77 also carries a CT-e of another issuer.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (77, 1, 30), (78, 1, 30)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (50, 77), (51, 78)");
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 50, EMITENTE_ID_ENTIDADE = 30 WHERE ID_CTE = 5");
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 50, EMITENTE_ID_ENTIDADE = 31 WHERE ID_CTE = 6");
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 51, EMITENTE_ID_ENTIDADE = 30 WHERE ID_CTE = 7");
    espera(ui::mtWarning, "Nenhum documento eletrônico a ser gerenciado");
    f->gerenciarViagem();
    confere();

    shell::InsereClausulaIn(14, data::Variant(77.0));
    shell::InsereClausulaIn(14, data::Variant(78.0));
    certificado();
    // A manifest of each trip: the area's MDF-e tab shows the one of the trip the clerk is on.
    c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, SITUACAO_FECHAMENTO,"
                  " FORMA_EMISSAO, ID_CTE_VIAGEM) VALUES (90, 1, 90, '1', 'A', 'F', 1, 77), (91, 1, 91, '1', 'A', 'F', 1, 78)");
    c.s().execute("INSERT INTO KORVA_FIS.V_MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE) VALUES (90, 1, 90), (91, 1, 91)");
    AreaEdoc area;
    std::vector<std::vector<int>> viagens;
    std::vector<std::string> listados;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<edoc::manager::TF_eDoc&>(tela);
        auto manifestos = [&] {
            std::vector<int> v;
            if (m.TabSheetMDFe->TabVisible && m.Q_MDFe.Active())
                for (m.Q_MDFe.First(); !m.Q_MDFe.Eof(); m.Q_MDFe.Next())
                    v.push_back(int(m.Q_MDFe.FieldByName("ID_CTE_VIAGEM").AsInteger()));
            return v;
        };
        viagens.push_back(manifestos());
        EXPECT_TRUE(m.abaCTeAtiva());
        EXPECT_FALSE(m.TabSheetCTe->TabVisible);
        // The clerk goes down to the other trip's CT-e.
        ui::user::pick(m, "cxGridDBTViagem", 2);
        viagens.push_back(manifestos());
        for (m.Q_Viagem.First(); !m.Q_Viagem.Eof(); m.Q_Viagem.Next())
            listados.push_back(m.Q_Viagem.FieldByName("ID_CTE").AsString());
        tela.Close();
    });
    f->gerenciarViagem();
    confere();
    EXPECT_EQ(listados, (std::vector<std::string>{"5", "7"}));
    EXPECT_EQ(viagens, (std::vector<std::vector<int>>{{77}, {78}}));
}

}  // namespace
