// Cancelling NF-e and NFS-e through the document server: the Cancela guard and refusals, one
// transaction per note (the package's work kept only when the server cancels), the stored cancelled
// state, the error dialogs, and the database cancellation's arguments.
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/TabKind.h"
#include "edoc/mdfe/PassosMDFe.h"
#include "platform/ui/Abort.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/nfe_Cenario.h"
#include "tests/edoc/TurnoGerenciador.h"
#include "platform/ui/Actions.h"

#include <algorithm>
#include <functional>

using namespace edoctest;

namespace {

const std::string kAvisoAutorizada =
    "Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!";
const std::string kErroProgresso =
    "Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !";

struct CancelamentoNFe : CenarioNFe {
    // The area as the host composes it: its own cancellation dialog among what it installs.
    AreaEdoc area;
    std::map<std::string, std::string> xmlCancelamento;  // key -> reply of the cancellation-XML consult
    bool semControle = false;  // the server does not answer the manager's check as the form shows
    std::optional<std::vector<ui::LogLine>> progresso;  // the log as the clerk left the shown form

    void SetUp() override {
        prepara();
        // A form of its own, as every caller creates one: its page and connection come from its entry.
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
        edoc::cancel::dadosCancelamento() = {};
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            if (r.query.empty() && semControle) rep.status = 500;
            if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
                rep.body = "01/01/2099 00:00:00";
            else
                rep.body = r.query.find("GetConfig") != std::string::npos ? "NumeroAutomatico=0" : "NORMAL";
            return rep;
        });
        manager.handle("GET", "/ManagerAPIWeb/nfe/consulta", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            const std::string filtro = r.consulta("Filtro");
            const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
            if (r.consulta("Campos") == "xmlcancdestinatario") {
                rep.body = xmlCancelamento[chave];
            } else {
                auto it = porChave.find(chave);
                rep.body = it == porChave.end() ? "" : it->second;
            }
            return rep;
        });
    }
    void TearDown() override {
        CenarioNFe::TearDown();
        edoc::cancel::passosCancelamento() = {};
        edoc::cancel::dadosCancelamento() = {};
    }
    // The manager opened on note `id` as the NF-e list opens it, shown modally: the clerk's turn on the
    // shown form, then its close box. `agente` answers when the test put another one in place of the
    // scene's.
    void gerencia(int id, const std::function<void(edoc::manager::TF_eDoc&)>& turno,
                  ui::ScriptedAgent* agente = nullptr) {
        std::vector<ui::LogLine> log;
        if (turnoNoGerenciador(agente ? *agente : c.agente, turno, [this, id] { f->gerenciarNFe(id); }, &log))
            progresso = log;
    }
    // The manager opened on shipment `romaneio` as the shipment screen opens it, the rows of the notes
    // `ids` ticked by the clerk before the turn.
    void gerenciaRomaneio(int romaneio, const std::vector<int>& ids,
                          const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        shell::LimpaClausulaIn(14);
        shell::InsereClausulaIn(14, data::Variant(double(romaneio)));
        std::vector<ui::LogLine> log;
        const auto marcaETurno = [&ids, &turno](edoc::manager::TF_eDoc& m) {
            std::vector<std::pair<int, bool>> linhas;
            int linha = 1;
            for (m.Q_Romaneio.First(); !m.Q_Romaneio.Eof(); m.Q_Romaneio.Next(), ++linha)
                linhas.emplace_back(linha, std::find(ids.begin(), ids.end(),
                                                     int(m.Q_Romaneio.FieldByName("ID_NOTA_FISCAL").AsInteger())) !=
                                               ids.end());
            for (auto [l, marcada] : linhas) ui::user::cell(m, "DBTVRomaneio", l, "Sel", marcada ? "1" : "0");
            turno(m);
        };
        if (turnoNoGerenciador(c.agente, marcaETurno, [this] { f->gerenciarRomaneio(); }, &log)) progresso = log;
    }
    // Note `id` invoiced by an order of shipment `romaneio`.
    void noRomaneio(int id, int romaneio) {
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                      " SEQUENCIAL_ROMANEIO) VALUES (:P, :P, 1, :R)",
                      {{"P", 700 + id}, {"R", romaneio}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                      " VALUES (:P, :I, :P)",
                      {{"P", 700 + id}, {"I", id}});
    }
    // What the cancel button asks first (answered `resposta`) and, on yes, the cancellation dialog
    // that follows, its justification typed.
    void pedeCancelamento(const std::string& justificativa, ui::ScriptedAgent& agente, int resposta = ui::mrYes) {
        agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", {ui::mrYes, ui::mrNo},
                             resposta);
        if (resposta == ui::mrYes) preencheCancelamento(agente, justificativa);
    }
    void pedeCancelamento(const std::string& justificativa = "Erro na digitação da nota") {
        pedeCancelamento(justificativa, c.agente);
    }
    // The log: as the clerk last saw it on the shown form, else the form's.
    const std::vector<ui::LogLine>& linhas() const { return progresso ? *progresso : f->RichProgresso->Lines(); }
    std::vector<std::string> log() const {
        std::vector<std::string> r;
        for (const auto& l : linhas()) r.push_back(l.text);
        return r;
    }
    bool logTem(const std::string& texto, std::optional<ui::Color> cor = std::nullopt) const {
        for (const auto& l : linhas())
            if (l.text == texto && (!cor || l.color == *cor)) return true;
        return false;
    }
    bool ultimaVermelha() const {
        const auto& l = linhas();
        return !l.empty() && !l.back().text.empty() && l.back().color == ui::clRed;
    }
    void cancelada(int id, const std::string& protocolo = "135240000077") {
        porChave[chaveNFe(id)] = linhaChave({{"chave", chaveNFe(id)},
                                             {"situacao", "CANCELADA"},
                                             {"nprotcanc", protocolo},
                                             {"dtCancelamento", "06/03/2024 09:10:11"},
                                             {"numero", std::to_string(id)}});
        xmlCancelamento[chaveNFe(id)] = "XXXXXXXXX<procCancNFe><n>" + std::to_string(id) + "</n></procCancNFe>";
    }
    long long cancelamentos(int id) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_NFE.CHAMADA_CANCELAR_NFE WHERE ID_NOTA_FISCAL = :I", {{"I", id}})
            .asInt();
    }
    db::ResultSet chamadaCancelar(int id) {
        return c.s().query("SELECT REIMPRIME_NOTA, JUSTIFICATIVA, MOTIVO_CANCELAMENTO, ID_RECEPCAO_FISICA,"
                           " SEQUENCIA_PEDIDO_DESTINO, USUARIO FROM KORVA_NFE.CHAMADA_CANCELAR_NFE"
                           " WHERE ID_NOTA_FISCAL = :I",
                           {{"I", id}});
    }
    std::string coluna(int id, const std::string& c_) {
        return c.s()
            .scalar("SELECT " + c_ + " FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", {{"I", id}})
            .asString();
    }
    // A sale through Supplier Pay, so that the cancellation step has something to cancel.
    void vendaSupplierPay(int id) {
        c.s().execute("INSERT INTO KORVA_FIN.TIPO_ANALISE_CREDITO (ID_TIPO_ANALISE_CREDITO, SUPPLIER_ENVIO_NFE_FSDA)"
                      " VALUES (500, 0)");
        c.s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, FORMA_ANALISE_CREDITO, ID_TIPO_ANALISE_CREDITO)"
                      " VALUES (500, 2, 500)");
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SUPPLIER_CODIGO_TRANSACAO) VALUES (77, 'TX1')");
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO,"
                      " CODIGO_CLIENTE) VALUES (:I, :I, 77, 500)",
                      {{"I", id}});
    }
};

TEST_F(CancelamentoNFe, TheButtonAndTheNoteStateRefuseAndNoChangesNothing) {
    // The server did not answer the manager's check as it showed: the process is without control, the
    // failure panel shows and the clerk cannot reach "Cancela".
    nota(10, "A");
    semControle = true;
    gerencia(10, [&](edoc::manager::TF_eDoc& m) {
        EXPECT_TRUE(m.pnlStatusComunicacaoManager->Visible());
        EXPECT_FALSE(ui::user::reachable(m.btnCancela));
    });
    confere();
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").empty());
    semControle = false;
    // Each caller creates the form it opens.
    f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));

    // Another station put the note in processing while the clerk filled in the dialog: only the
    // warning, and no cancellation.
    nota(11, "A");
    gerencia(11, [&](edoc::manager::TF_eDoc& m) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrYes);
        c.agente.expectForm("TF_eDocCancelamento", [this](ui::Form& d) {
            c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 11");
            ui::user::type(d, "MemoJustificativaCancelamento", "Erro na digitação da nota");
            ui::user::press(d, "B_Sair");
        });
        espera(ui::mtWarning, kAvisoAutorizada);
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(cancelamentos(11), 0);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").empty());

    // No to the question: no dialog, no request.
    nota(12, "A");
    const int dialogos = dialogosMostrados(c.agente);
    gerencia(12, [&](edoc::manager::TF_eDoc& m) {
        pedeCancelamento("", c.agente, ui::mrNo);
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(dialogosMostrados(c.agente), dialogos);
    EXPECT_EQ(situacao(12), "A");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").empty());
}

TEST_F(CancelamentoNFe, TheFacadeCancelsTheNoteAtTheServerAndInTheDatabaseOnce) {
    nota(11, "A");
    vendaSupplierPay(11);
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    cancelada(11);
    gerencia(11, [&](edoc::manager::TF_eDoc& m) {
        pedeCancelamento("troca & ajuste=1");
        ui::user::press(m, "btnCancela");
        EXPECT_TRUE(m.GroupCancelamento->Visible());
        EXPECT_TRUE(dialogoLiberado(m));
        EXPECT_TRUE(m.btnCancela->Enabled());
    });
    confere();

    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/cancela");
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].formularioDecodificado,
              (Campos{{"ChaveNota", chaveNFe(11)},
                      {"Justificativa", "troca & ajuste=1"},
                      {"CNPJ", "12345678000190"},
                      {"Grupo", "G1"}}));
    EXPECT_EQ(situacao(11), "C");
    EXPECT_EQ(coluna(11, "NUMERO_PROTOCOLO_CANCELAMENTO"), "135240000077");
    EXPECT_EQ(coluna(11, "XML_CANCELAMENTO"), "<procCancNFe><n>11</n></procCancNFe>");
    EXPECT_EQ(coluna(11, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "06/03/2024 09:10:11");
    // The package ran once, inside the transaction, after SET_USUARIO.
    const db::ResultSet chamada = chamadaCancelar(11);
    ASSERT_EQ(chamada.rows.size(), 1u);
    // A company on NF-e reprints nothing; a note off the shipment tab is cancelled as a sale given up.
    EXPECT_EQ(chamada.at(0, "REIMPRIME_NOTA").asInt(), 0);
    EXPECT_EQ(chamada.at(0, "JUSTIFICATIVA").asString(), "troca & ajuste=1");
    EXPECT_EQ(chamada.at(0, "MOTIVO_CANCELAMENTO").asString(), "D");
    EXPECT_TRUE(chamada.at(0, "ID_RECEPCAO_FISICA").isNull());
    EXPECT_TRUE(chamada.at(0, "SEQUENCIA_PEDIDO_DESTINO").isNull());
    EXPECT_EQ(chamada.at(0, "USUARIO").asString(), c.s().scalar("SELECT USER FROM DUAL").asString());
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_VEN.SUPPLIER_PAY_CHAMADA WHERE ROTINA = 'cancelarfaturamento'"
                           " AND ID_NOTA_FISCAL = 11")
                  .asInt(),
              1);
    EXPECT_TRUE(logTem("Cancelamento de NF-e homologado", ui::clGreen));
    EXPECT_TRUE(logTem("Configurando Cancelamento...", ui::clBlack));
    EXPECT_TRUE(logTem("Supplier Pay - Cancelamento Ok", ui::clGreen));
    EXPECT_EQ(dialogosMostrados(c.agente), 1);

    // Opened again, the NF-e tab's cancellation group shows the protocol the cancellation stored, with
    // its date.
    gerencia(11, [&](edoc::manager::TF_eDoc& m) {
        EXPECT_TRUE(m.GroupCancelamento->Visible());
        EXPECT_EQ(m.Find<ui::DBEdit>("DBEditProtocoloCancelamento").Text(), "135240000077 - 06/03/2024 09:10:11");
    });
    confere();
}

TEST_F(CancelamentoNFe, OnTheShipmentPageTheCancellationBoxStaysHidden) {
    nota(11, "A");
    noRomaneio(11, 55);
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    cancelada(11);
    // The box sits on the NF-e tab, which this opening hides; it starts hidden, as that tab leaves it for
    // a note not cancelled, so that the run is seen not to show it.
    f->GroupCancelamento->SetVisible(false);
    gerenciaRomaneio(55, {11}, [&](edoc::manager::TF_eDoc& m) {
        ASSERT_EQ(m.Q_Romaneio.RecordCount(), 1);
        pedeCancelamento("Carga devolvida pelo cliente");
        ui::user::press(m, "btnCancela");
        EXPECT_FALSE(m.GroupCancelamento->Visible());
        EXPECT_TRUE(dialogoLiberado(m));
    });
    confere();
    EXPECT_EQ(situacao(11), "C");
}

TEST_F(CancelamentoNFe, ARefusalRollsBackTheDatabaseWorkAndLeavesTheNoteInProcessing) {
    nota(11, "A");
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "0|580|Rejeição: prazo de cancelamento superior");
    porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", "AUTORIZADA"}});
    gerencia(11, [&](edoc::manager::TF_eDoc& m) {
        pedeCancelamento();
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(cancelamentos(11), 0);
    EXPECT_TRUE(coluna(11, "DATA_CANCELAMENTO").empty());
    const auto l = log();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "");
    EXPECT_EQ(l.back(), "Rejeição: prazo de cancelamento superior");
    EXPECT_TRUE(logTem("Rejeição: prazo de cancelamento superior", ui::clGreen));
}

TEST_F(CancelamentoNFe, ErrorsShowTheCompanysDialogRollBackAndReachTheLog) {
    // The server's exception, and the package's failure before the server is asked. (The box that
    // quotes the error is for a company off NF-e, whose notes the cancel button never sends to the
    // server: its printed notes are cancelled in the database.)
    struct Caso {
        bool falhaPacote;
        std::string erro;
    };
    const std::vector<Caso> casos = {{false, "EspdManNFeException Nota inexistente"}, {true, "Estoque fechado"}};
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", FakeDocServer::excecao("EspdManNFeException", "Nota inexistente"));
    int id = 20;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.erro);
        ++id;
        nota(id, "A");
        if (caso.falhaPacote)
            c.s().execute("INSERT INTO KORVA_NFE.FALHA_PKG_NOTA_FISCAL (ROTINA, ID_NOTA_FISCAL, MENSAGEM)"
                          " VALUES ('cancelar_nfe', :I, 'Estoque fechado')",
                          {{"I", id}});
        manager.clearRequests();
        gerencia(id, [&](edoc::manager::TF_eDoc& m) {
            pedeCancelamento();
            espera(ui::mtError, kErroProgresso);
            ui::user::press(m, "btnCancela");
            EXPECT_TRUE(m.btnCancela->Enabled());
        });
        confere();
        EXPECT_FALSE(c.s().inTransaction());
        EXPECT_EQ(cancelamentos(id), 0);
        EXPECT_EQ(situacao(id), "P");
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").size(), caso.falhaPacote ? 0u : 1u);
        // The error the box points at, in red at the end of the progress log.
        ASSERT_TRUE(ultimaVermelha());
        EXPECT_NE(log().back().find(caso.erro), std::string::npos) << log().back();
    }
}

TEST_F(CancelamentoNFe, TheErrorBoxOpensWithTheCancellationAlreadyRolledBack) {
    nota(41, "A");
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", FakeDocServer::excecao("EspdManNFeException", "Sem conexão"));
    VigiaTransacao vigia(c.s());
    gerencia(
        41,
        [&](edoc::manager::TF_eDoc& m) {
            pedeCancelamento("Erro na digitação da nota", vigia);
            vigia.expectMessage(ui::mtError, kErroProgresso, ui::DialogButtons{ui::mrOk}, ui::mrOk);
            ui::user::press(m, "btnCancela");
        },
        &vigia);
    EXPECT_TRUE(vigia.done()) << testing::PrintToString(vigia.failures());
    // The question, then the error box.
    EXPECT_EQ(vigia.emTransacao, (std::vector<bool>{false, false}));
    EXPECT_EQ(situacao(41), "P");
}

TEST_F(CancelamentoNFe, AnNFSeIsCancelledWithItsRpsFieldsAndNoProtocol) {
    // A service note of the NF-S-e list (key 30).
    nota(31, "A");
    c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (1, 'SERVICOS')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL) VALUES (7, 70, 'CLIENTE X')");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 7, ESPECIE = 'NFS' WHERE ID_NOTA_FISCAL = 31");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, CODIGO_EMPRESA,"
                  " SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (531, 31, 1, 1)");
    c.s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, CODIGO_EMPRESA)"
                  " VALUES (9031, 1000, 1)");
    c.s().execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER,"
                  " SEQUENCIAL_NOTA_SAIDA) VALUES (9031, 531)");
    manager.reply("GET", "/ManagerAPIWeb/nfse/modo", "10/10/2030 00:00:00");
    manager.reply("POST", "/ManagerAPIWeb/nfse/cancela", "OK|0|Cancelada na prefeitura");
    shell::LimpaClausulaIn(30);
    shell::InsereClausulaIn(30, data::Variant(31.0));
    bool aberto = false;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        aberto = true;
        pedeCancelamento();
        ui::user::press(tela, "btnCancela");
        progresso = static_cast<edoc::manager::TF_eDoc&>(tela).RichProgresso->Lines();
        tela.Close();
    });
    f->gerenciarNFSe(30);
    EXPECT_TRUE(aberto);
    confere();
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfse/cancela");
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].formularioDecodificado, (Campos{{"NomeCidade", "BIRIGUI"},
                                                        {"SerieRPS", "1"},
                                                        {"NumRPS", "31"},
                                                        {"IDIntegracao", "31"},
                                                        {"CNPJ", "12345678000190"},
                                                        {"Grupo", "G1"}}));
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").empty());
    EXPECT_EQ(situacao(31), "C");
    EXPECT_EQ(cancelamentos(31), 1);
    EXPECT_TRUE(coluna(31, "NUMERO_PROTOCOLO_CANCELAMENTO").empty());
    EXPECT_EQ(coluna(31, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY')"),
              c.s().scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString());
    EXPECT_TRUE(logTem("Cancelamento de NFSe feito com sucesso!", ui::clGreen));
}

TEST_F(CancelamentoNFe, AResolveThatFindsTheNoteCancelledStoresItOnce) {
    nota(41, "P");
    cancelada(41, "999");
    gerencia(41, [&](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnResolve"); });
    confere();
    EXPECT_EQ(situacao(41), "C");
    EXPECT_EQ(coluna(41, "NUMERO_PROTOCOLO_CANCELAMENTO"), "999");
    EXPECT_EQ(cancelamentos(41), 1);
    EXPECT_EQ(chamadaCancelar(41).at(0, "JUSTIFICATIVA").asString(), "Erro na Digitação da Nota Fiscal");
}

TEST_F(CancelamentoNFe, TheDatabaseCancellationWorksOutTheJustificationOfEachNote) {
    // Two notes of one shipment found cancelled at the authority by one resolve: neither has a typed
    // justification; 52 keeps its stored one, 51 gets the fixed text, which is not carried to 52.
    for (int id : {51, 52}) {
        nota(id, "P");
        noRomaneio(id, 55);
        cancelada(id);
    }
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CANCELAMENTO = 'Justificativa da 52' WHERE ID_NOTA_FISCAL = 52");
    gerenciaRomaneio(55, {51, 52}, [&](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnResolve"); });
    confere();
    EXPECT_EQ(situacao(51), "C");
    EXPECT_EQ(situacao(52), "C");
    EXPECT_EQ(chamadaCancelar(51).at(0, "JUSTIFICATIVA").asString(), "Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(chamadaCancelar(52).at(0, "JUSTIFICATIVA").asString(), "Justificativa da 52");
}

TEST_F(CancelamentoNFe, TheReceptionTheClerkGivesReachesTheDatabaseCancellationOfEachNote) {
    // The company asks for a closed physical reception when a sale read by the scanner is given up.
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1 WHERE CODIGO_EMPRESA = 1");
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    // Notes of shipment `romaneio` whose orders were read by the scanner, each with closed reception
    // `recepcao` of its exit note.
    const auto lida = [this](int id, int romaneio, int recepcao) {
        nota(id, "A");
        noRomaneio(id, romaneio);
        cancelada(id);
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = :S WHERE ID_NOTA_FISCAL = :I",
                      {{"S", 700 + id}, {"I", id}});
        c.s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE)"
                      " VALUES (:S, :S, 'L')",
                      {{"S", 700 + id}});
        c.s().execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO,"
                      " DATA_ENCERRAMENTO, SEQUENCIAL_NOTA_SAIDA) VALUES (:R, 1, 'N', SYSDATE, :S)",
                      {{"R", recepcao}, {"S", 700 + id}});
        c.s().execute("INSERT INTO KORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO)"
                      " VALUES (:R, :R)",
                      {{"R", recepcao}});
    };
    const auto confirma = [this](const std::function<void(ui::Form&)>& preenche) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrYes);
        c.agente.expectForm("TF_eDocCancelamento", [preenche](ui::Form& d) {
            ui::user::type(d, "MemoJustificativaCancelamento", "Cliente desistiu da compra");
            preenche(d);
            ui::user::press(d, "B_Sair");
        });
    };
    const auto recepcao = [this](int id) { return chamadaCancelar(id).at(0, "ID_RECEPCAO_FISICA"); };

    // One document read by the scanner: the reception typed in the dialog's field.
    lida(61, 56, 5);
    gerenciaRomaneio(56, {61}, [&](edoc::manager::TF_eDoc& m) {
        confirma([](ui::Form& d) {
            ui::user::type(d, "edtRecepcaoFisica", "5");
            ui::user::key(d, "Tab");
        });
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(situacao(61), "C");
    EXPECT_EQ(recepcao(61).asInt(), 5);
    EXPECT_TRUE(chamadaCancelar(61).at(0, "SEQUENCIA_PEDIDO_DESTINO").isNull());

    // Several: each note's own, typed on its row of the dialog's grid.
    lida(62, 57, 8);
    lida(63, 57, 9);
    gerenciaRomaneio(57, {62, 63}, [&](edoc::manager::TF_eDoc& m) {
        confirma([](ui::Form& d) {
            ui::user::cell(d, "cxGrid2Level1NotasFat", 1, "Recepção Física", "8");
            ui::user::cell(d, "cxGrid2Level1NotasFat", 2, "Recepção Física", "9");
        });
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(recepcao(62).asInt(), 8);
    EXPECT_EQ(recepcao(63).asInt(), 9);
}

}  // namespace

TEST_F(CancelamentoNFe, ANoteCarriedByAManifestNeitherInTypingNorCancelledIsNotCancelled) {
    // The MDF-e area's registration (among the area's) brings the check.
    const auto manifesto = [this](int id, const std::string& situacao, int nota) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE)"
                      " VALUES (:I, 1, :I, :S)",
                      {{"I", id}, {"S", situacao}});
        c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_NOTA_FISCAL)"
                      " VALUES (:I, :I, :N)",
                      {{"I", id}, {"N", nota}});
    };
    // Cancelled and typed manifests do not hold the note back.
    nota(11, "A");
    manifesto(1, "C", 11);
    manifesto(2, "D", 11);
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    cancelada(11);
    gerencia(11, [&](edoc::manager::TF_eDoc& m) {
        pedeCancelamento();
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(situacao(11), "C");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").size(), 1u);

    // An authorised one after a cancelled one does.
    nota(12, "A");
    manifesto(3, "C", 12);
    manifesto(4, "A", 12);
    gerencia(12, [&](edoc::manager::TF_eDoc& m) {
        pedeCancelamento();
        espera(ui::mtWarning, "Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está "
                              "com a situação \"AUTORIZADA\"!");
        ui::user::press(m, "btnCancela");
    });
    confere();
    EXPECT_EQ(situacao(12), "A");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").size(), 1u);
}
