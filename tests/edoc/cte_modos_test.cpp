// The CT-e and trip entry points, the CT-e mode list, the CT-e service status (once per timer period)
// and the mode change at the server, each on the manager opened as the CT-e list opens it.
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;

namespace {

struct ModosCTe : CenarioCTe {
    // The area as the host composes it: the notes' kind decides whether FS-DA may be chosen.
    AreaEdoc area;
    sys::ManualClock relogio;
    sys::ClockScope escopo{relogio};
    // What the server answers a mode change ("Modo=..."); the opening's requests are answered as the
    // scene's.
    std::string respostaModo = "OK|Modo alterado";

    void SetUp() override {
        CenarioCTe::SetUp();
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Sem comunicação;Sefaz fora'"
                      " WHERE CODIGO_EMPRESA = 1");
        manager.handle("GET", "/ManagerAPIWeb/cte/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            if (r.query.empty()) {
                rep.status = statusModo;
                rep.body = "NORMAL";
            } else if (r.query.rfind("Modo=", 0) == 0) {
                rep.body = respostaModo;
            } else if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos) {
                rep.body = "01/01/2099 00:00:00";
            } else {
                rep.body = r.query.find("GetConfig") != std::string::npos ? "NumeroAutomatico=" + numeracao : "NORMAL";
            }
            return rep;
        });
    }
    std::vector<std::string> modosPedidos() const {
        std::vector<std::string> r;
        for (const RequisicaoDoc& q : pedidos("GET", "/ManagerAPIWeb/cte/modo"))
            if (q.query.rfind("Modo=", 0) == 0) r.push_back(q.query);
        return r;
    }
    // The clerk picks a mode in the list and answers the question whether to change it; `caixa` is the
    // box that follows a change (its kind and text), if any.
    void escolheModo(edoc::manager::TF_eDoc& m, const std::string& modo, bool confirma,
                     std::optional<std::pair<ui::DialogKind, std::string>> caixa) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente mudar o Modo de Transmissão?",
                               {ui::mrYes, ui::mrNo}, confirma ? ui::mrYes : ui::mrNo);
        if (caixa) c.agente.expectMessage(caixa->first, caixa->second, {ui::mrOk}, ui::mrOk);
        ui::user::type(m, "comboModo", modo);
    }
    static std::pair<ui::DialogKind, std::string> alterado(const std::string& modo) {
        if (modo == "FS-DA")
            return {ui::mtInformation,
                    "Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência."};
        return {ui::mtInformation, "Modo de Emissão alterado com sucesso para " + modo};
    }
};

TEST_F(ModosCTe, TheStatusIsAskedOncePerTimerPeriodAndReadIntoTheLabels) {
    ctes({5});
    statusServico = FakeDocServer::status("Produção", "SVCSP", "xxxx Ativo", "xxxx Em operação");
    gerencia({5}, [&](edoc::manager::TF_eDoc& m) {
        // The form showing asked it once.
        EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 1u);
        EXPECT_EQ(m.lblAmbiente->Caption(), "Produção");
        EXPECT_EQ(m.comboModo->Text(), "SVC-SP");
        EXPECT_FALSE(m.GroupBoxMotivoContingencia->Visible());
        EXPECT_EQ(m.lblScan->Caption(), "Ativo");
        EXPECT_EQ(m.lblSefaz->Caption(), "Em operação");
        // Asked at most once a timer period: "Atualiza" waits for the timer.
        EXPECT_FALSE(m.btnAtualizaStatus->Enabled());
        relogio.advance(179999);
        EXPECT_FALSE(m.btnAtualizaStatus->Enabled());
        relogio.advance(1);
        ASSERT_TRUE(m.btnAtualizaStatus->Enabled());

        // "NORMAL" in capitals is not the list's "Normal": the list stays where it is.
        statusServico = "[Status]\r\nAMBIENTE=Homologação|\r\nMODOATUAL=NORMAL\r\nSCAN=xxxx Inativo\r\nNORMAL=xxxx Em "
                        "operação\r\n[Estatística]";
        ui::user::press(m, "btnAtualizaStatus");
        EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 2u);
        EXPECT_EQ(m.comboModo->Text(), "SVC-SP");
        EXPECT_EQ(m.lblAmbiente->Caption(), "Homologação");
        EXPECT_EQ(m.lblScan->Caption(), "Inativo");
        EXPECT_FALSE(m.btnAtualizaStatus->Enabled());

        relogio.advance(180000);
        statusServico = FakeDocServer::status("Homologação", "FSDA", "xxxx Ativo", "xxxx Em operação");
        ui::user::press(m, "btnAtualizaStatus");
        EXPECT_EQ(m.comboModo->Text(), "FS-DA");
        EXPECT_TRUE(m.GroupBoxMotivoContingencia->Visible());

        // An expired certificate: its panel, and the labels as they were.
        relogio.advance(180000);
        statusServico = "EXCEPTION|EspdManCTeException|Certificado vencido em 01/03/2024 00:00:00 - renove";
        ui::user::press(m, "btnAtualizaStatus");
        EXPECT_TRUE(m.pnlStatusComunicacaoManager->Visible());
        EXPECT_NE(m.MemoMensagemFalhaComunicacao->Text().find("Atenção! Certificado vencido em 01/03/2024"),
                  std::string::npos);
        EXPECT_EQ(m.lblAmbiente->Caption(), "Homologação");
        EXPECT_EQ(m.comboModo->Text(), "FS-DA");
    });
    confere();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 4u);

    // Country 5860 asks for no status, neither as the form shows nor on "Atualiza".
    c.s().execute("INSERT INTO KORVA.CONFIG_KORVA (CODIGO_PAIS_EMPRESA) VALUES (5860)");
    manager.clearRequests();
    f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    gerencia({5}, [&](edoc::manager::TF_eDoc& m) {
        ASSERT_TRUE(m.btnAtualizaStatus->Enabled());
        ui::user::press(m, "btnAtualizaStatus");
        EXPECT_TRUE(m.btnAtualizaStatus->Enabled());
    });
    confere();
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/cte/status").empty());
}

TEST_F(ModosCTe, AStatusErrorReplyIsRaisedAndTheButtonLogsIt) {
    ctes({5});
    gerencia({5}, [&](edoc::manager::TF_eDoc& m) {
        relogio.advance(180000);
        statusServico = FakeDocServer::excecao("EspdManCTeException", "Serviço indisponível");
        ui::user::press(m, "btnAtualizaStatus");
    });
    confere();
    EXPECT_TRUE(logTem("EspdManCTeException Serviço indisponível", ui::clRed)) << logTexto();
}

TEST_F(ModosCTe, TheModeListAndTheModeOfTheCombo) {
    ctes({5});
    // FS-DA not allowed for the company: the list greys it out.
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 0");
    gerencia({5}, [&](edoc::manager::TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->Items,
                  (std::vector<std::string>{"Normal", "FS-DA (Desabilitado)", "SVC-RS", "SVC-SP"}));
    });
    confere();

    // Allowed: each mode the clerk changes to is the one the send stores, with the reason in FS-DA.
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 1");
    f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    struct Caso {
        const char* item;
        const char* servidor;  // the mode the server's status reports after the change
        int codigo;
    };
    std::vector<std::pair<int, std::string>> gravados;
    gerencia({5}, [&](edoc::manager::TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->Items, (std::vector<std::string>{"Normal", "FS-DA", "SVC-RS", "SVC-SP"}));
        for (const Caso& k : {Caso{"FS-DA", "FSDA", 5}, Caso{"SVC-RS", "SVCRS", 7}, Caso{"SVC-SP", "SVCSP", 8},
                              Caso{"Normal", "Normal", 1}}) {
            relogio.advance(180000);
            statusServico = FakeDocServer::status("Homologação", k.servidor, "xxxx Ativo", "xxxx Em operação");
            escolheModo(m, k.item, true, alterado(k.item));
            if (k.codigo == 5) ui::user::type(m, "ComboBoxMotivoContingencia", "Sefaz fora");
            c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE = 5");
            ui::user::press(m, "btnEnvia");
            gravados.emplace_back(std::stoi(valor(5, "FORMA_EMISSAO")), valor(5, "CONTINGENCIA_JUSTIFICATIVA"));
            EXPECT_EQ(k.codigo, gravados.back().first) << k.item;
        }
    });
    confere();
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/cte/envia").size(), 4u);
    EXPECT_EQ(gravados, (std::vector<std::pair<int, std::string>>{{5, "Sefaz fora"}, {7, ""}, {8, ""}, {1, ""}}));
}

TEST_F(ModosCTe, AModeChangeAsksTheServerAndSaysWhatChanged) {
    ctes({5});
    gerencia({5}, [&](edoc::manager::TF_eDoc& m) {
        // The status the form asked as it showed is old enough to be asked again.
        relogio.advance(180000);
        const std::size_t status = pedidos("GET", "/ManagerAPIWeb/cte/status").size();
        escolheModo(m, "FS-DA", true, alterado("FS-DA"));
        confere();
        EXPECT_EQ(modosPedidos(), (std::vector<std::string>{"Modo=FSDA"}));
        // No status is asked while the list is on FS-DA.
        EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), status);
        EXPECT_TRUE(m.GroupBoxMotivoContingencia->Visible());
        EXPECT_TRUE(logTem("Modo alterado")) << logTexto();

        // Not changed when the clerk says no.
        escolheModo(m, "SVC-SP", false, std::nullopt);
        confere();
        EXPECT_EQ(modosPedidos().size(), 1u);

        statusServico = FakeDocServer::status("Homologação", "SVCRS", "xxxx Ativo", "xxxx Em operação");
        escolheModo(m, "SVC-RS", true, alterado("SVC-RS"));
        confere();
        EXPECT_EQ(modosPedidos().back(), "Modo=SVCRS");
        EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), status + 1);
        EXPECT_FALSE(m.GroupBoxMotivoContingencia->Visible());

        respostaModo = FakeDocServer::excecao("EspdManCTeException", "Modo recusado");
        escolheModo(m, "SVC-SP", true,
                    std::make_pair(ui::mtError,
                                   std::string("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo "
                                               "Progresso!\rEspdManCTeException Modo recusado")));
        EXPECT_EQ(modosPedidos().back(), "Modo=SVCSP");
    });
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
        // The trip page is the one in front, its CT-e tab hidden.
        EXPECT_EQ(m.PageControl1->ActivePage(), m.TabSheetViagem);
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
