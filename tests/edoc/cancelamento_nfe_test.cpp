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
#include "platform/ui/Actions.h"

using namespace edoctest;

namespace {

const std::string kAvisoAutorizada =
    "Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!";
const std::string kErroProgresso =
    "Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !";

// What the database step asks of the run's dialog: whether the scanner read several documents. The
// dialog works it out from the shipment's reader items as it opens; here it stands for that answer
// alone, so that each case of the step's arguments needs no scanned shipment.
class DialogoVariosDocumentos : public edoc::cancel::DialogoCancelamento {
public:
    explicit DialogoVariosDocumentos(bool varios) : varios_(varios) {}
    void limparJustificativa() override {}
    int ShowModal() override { return ui::mrOk; }
    bool vVariosDocumentosComLeitor() const override { return varios_; }

private:
    bool varios_;
};

struct CancelamentoNFe : CenarioNFe {
    // The area as the host composes it: its own cancellation dialog among what it installs.
    AreaEdoc area;
    std::map<std::string, std::string> xmlCancelamento;  // key -> reply of the cancellation-XML consult

    void SetUp() override {
        prepara();
        edoc::cancel::dadosCancelamento() = {};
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
    void abreNFe(int id) {
        f->Q_NFe.Close();
        f->Q_NFe.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(double(id)));
        f->Q_NFe.Open();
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
    mostra();
    f->FSemControle = true;
    espera(ui::mtWarning,
           "Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.");
    ui::user::press(*f, "btnCancela");
    f->FSemControle = false;

    // A note in processing: only the warning.
    nota(11, "P");
    edoc::cancel::dadosCancelamento().cancelamento_nota = true;
    espera(ui::mtWarning, kAvisoAutorizada);
    f->cancelarNFeManager(chaveNFe(11), 11);
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(cancelamentos(11), 0);

    // No to the question: no dialog, no request.
    nota(12, "A");
    abreNFe(12);
    espera(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", ui::mrNo);
    ui::user::press(*f, "btnCancela");
    EXPECT_EQ(dialogosMostrados(c.agente), 0);
    EXPECT_EQ(situacao(12), "A");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").empty());
    confere();
}

TEST_F(CancelamentoNFe, TheFacadeCancelsTheNoteAtTheServerAndInTheDatabaseOnce) {
    nota(11, "A");
    vendaSupplierPay(11);
    mostra();
    abreNFe(11);
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    cancelada(11);
    espera(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", ui::mrYes);
    preencheCancelamento(c.agente, "troca & ajuste=1");
    ui::user::press(*f, "btnCancela");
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
    // The NF-e tab's cancellation group shows the protocol the cancellation stored, with its date.
    abreNFe(11);
    auto* protocolo = dynamic_cast<ui::DBEdit*>(f->FindComponent("DBEditProtocoloCancelamento"));
    ASSERT_NE(protocolo, nullptr);
    EXPECT_EQ(protocolo->Text(), "135240000077 - 06/03/2024 09:10:11");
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
    EXPECT_TRUE(f->GroupCancelamento->Visible());
    EXPECT_EQ(dialogosMostrados(c.agente), 1);
    EXPECT_TRUE(dialogoLiberado(*f));
    EXPECT_TRUE(f->btnCancela->Enabled());
}

TEST_F(CancelamentoNFe, OnTheShipmentPageTheCancellationBoxStaysHidden) {
    // Note 11 invoiced by an order of shipment 55.
    nota(11, "A");
    c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO)"
                  " VALUES (711, 711, 1, 55)");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                  " VALUES (711, 11, 711)");
    // The certificate is good for another 400 days.
    const std::string validade =
        c.s().scalar("SELECT TO_CHAR(SYSDATE + 400, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL").asString();
    manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [validade](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? validade : "NORMAL";
        return rep;
    });
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    cancelada(11);
    // The manager opened on the shipment as the shipment screen opens it; the clerk marks the note and
    // presses "Cancela".
    shell::InsereClausulaIn(14, data::Variant(55.0));
    // The box sits on the NF-e tab, which this opening hides; it starts hidden, as that tab leaves it for
    // a note not cancelled, so that the run is seen not to show it.
    f->GroupCancelamento->SetVisible(false);
    c.agente.expectForm("TF_eDoc", [this](ui::Form& tela) {
        ASSERT_EQ(f->Q_Romaneio.RecordCount(), 1);
        ui::user::cell(tela, "DBTVRomaneio", 1, "Sel", "1");
        espera(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", ui::mrYes);
        preencheCancelamento(c.agente, "Carga devolvida pelo cliente");
        ui::user::press(tela, "btnCancela");
        EXPECT_FALSE(f->GroupCancelamento->Visible());
        EXPECT_TRUE(dialogoLiberado(*f));
        tela.Close();
    });
    f->gerenciarRomaneio();
    confere();
    EXPECT_EQ(situacao(11), "C");
}

TEST_F(CancelamentoNFe, ARefusalRollsBackTheDatabaseWorkAndLeavesTheNoteInProcessing) {
    nota(11, "A");
    edoc::cancel::dadosCancelamento().cancelamento_nota = true;
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "0|580|Rejeição: prazo de cancelamento superior");
    porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", "AUTORIZADA"}});
    f->cancelarNFeManager(chaveNFe(11), 11);
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(cancelamentos(11), 0);
    EXPECT_TRUE(coluna(11, "DATA_CANCELAMENTO").empty());
    const auto l = log();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "");
    EXPECT_EQ(l.back(), "Rejeição: prazo de cancelamento superior");
    EXPECT_TRUE(logTem("Rejeição: prazo de cancelamento superior", ui::clGreen));
    confere();
}

TEST_F(CancelamentoNFe, ErrorsShowTheCompanysDialogRollBackAndPropagate) {
    struct Caso {
        int utilizaNFe;
        bool falhaPacote;
        std::string caixa;
    };
    const std::string erroServidor = "EspdManNFeException Nota inexistente";
    const std::vector<Caso> casos = {
        {1, false, kErroProgresso},
        {0, false, "Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r" + erroServidor},
        {1, true, kErroProgresso},
    };
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", FakeDocServer::excecao("EspdManNFeException", "Nota inexistente"));
    int id = 20;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.caixa);
        ++id;
        nota(id, "A");
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = :U WHERE CODIGO_EMPRESA = 1", {{"U", caso.utilizaNFe}});
        f->Q_ParametrosVendas.Close();
        if (caso.falhaPacote)
            c.s().execute("INSERT INTO KORVA_NFE.FALHA_PKG_NOTA_FISCAL (ROTINA, ID_NOTA_FISCAL, MENSAGEM)"
                          " VALUES ('cancelar_nfe', :I, 'Estoque fechado')",
                          {{"I", id}});
        manager.clearRequests();
        edoc::cancel::dadosCancelamento().cancelamento_nota = true;
        espera(ui::mtError, caso.caixa);
        EXPECT_THROW(f->cancelarNFeManager(chaveNFe(id), id), ui::Error);
        EXPECT_FALSE(c.s().inTransaction());
        EXPECT_EQ(cancelamentos(id), 0);
        EXPECT_EQ(situacao(id), "P");
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").size(), caso.falhaPacote ? 0u : 1u);
    }
    confere();
}

TEST_F(CancelamentoNFe, TheErrorBoxOpensWithTheCancellationAlreadyRolledBack) {
    nota(41, "A");
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", FakeDocServer::excecao("EspdManNFeException", "Sem conexão"));
    edoc::cancel::dadosCancelamento().cancelamento_nota = true;
    VigiaTransacao vigia(c.s());
    vigia.expectMessage(ui::mtError, kErroProgresso, ui::DialogButtons{ui::mrOk}, ui::mrOk);
    EXPECT_THROW(f->cancelarNFeManager(chaveNFe(41), 41), ui::Error);
    EXPECT_TRUE(vigia.done()) << testing::PrintToString(vigia.failures());
    EXPECT_EQ(vigia.emTransacao, std::vector<bool>{false});
    EXPECT_EQ(situacao(41), "P");
}

TEST_F(CancelamentoNFe, AnNFSeIsCancelledWithItsRpsFieldsAndNoProtocol) {
    f->TabSheetNFSe->TabVisible = true;
    f->PageControl1->SetActivePage(f->TabSheetNFSe);
    ASSERT_TRUE(f->abaNFSeAtiva());
    nota(31, "A");
    edoc::cancel::dadosCancelamento().cancelamento_nota = true;
    manager.reply("POST", "/ManagerAPIWeb/nfse/cancela", "OK|0|Cancelada na prefeitura");
    f->cancelarNFeManager(chaveNFe(31), 31);
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfse/cancela");
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].formularioDecodificado, (Campos{{"NomeCidade", "BIRIGUI"},
                                                        {"SerieRPS", "1"},
                                                        {"NumRPS", "31"},
                                                        {"IDIntegracao", "31"},
                                                        {"CNPJ", "12345678000190"},
                                                        {"Grupo", "G1"}}));
    EXPECT_EQ(situacao(31), "C");
    EXPECT_EQ(cancelamentos(31), 1);
    EXPECT_TRUE(coluna(31, "NUMERO_PROTOCOLO_CANCELAMENTO").empty());
    EXPECT_EQ(coluna(31, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY')"),
              c.s().scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString());
    EXPECT_TRUE(logTem("Cancelamento de NFSe feito com sucesso!", ui::clGreen));
    confere();
}

TEST_F(CancelamentoNFe, AConsultThatFindsTheNoteCancelledStoresItOnce) {
    nota(41, "P");
    cancelada(41, "999");
    edoc::TRetornoManager r = f->consultarNFe(chaveNFe(41), 41);
    ASSERT_EQ(r.situacao, "C");
    f->tratarRetornoNFe(r, false);
    EXPECT_EQ(situacao(41), "C");
    EXPECT_EQ(coluna(41, "NUMERO_PROTOCOLO_CANCELAMENTO"), "999");
    EXPECT_EQ(cancelamentos(41), 1);
    EXPECT_EQ(chamadaCancelar(41).at(0, "JUSTIFICATIVA").asString(), "Erro na Digitação da Nota Fiscal");
}

TEST_F(CancelamentoNFe, TheDatabaseCancellationWorksOutItsArgumentsPerNote) {
    nota(51, "A");
    nota(52, "A");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CANCELAMENTO = 'Justificativa da 52' WHERE ID_NOTA_FISCAL = 52");
    auto& d = edoc::cancel::dadosCancelamento();
    d.justificativa = "   ";
    f->cancelarNFeBanco(51, 45000.5);
    f->cancelarNFeBanco(52, 45000.5);
    EXPECT_EQ(chamadaCancelar(51).at(0, "JUSTIFICATIVA").asString(), "Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(chamadaCancelar(52).at(0, "JUSTIFICATIVA").asString(), "Justificativa da 52");
    EXPECT_EQ(d.justificativa, "   ");

    // The reception and destination order: null when neither names one, the dialog's, or the
    // selected note's when several documents were read by the scanner.
    struct Caso {
        int guardado, daNota;
        bool varios;
        std::optional<int> passado;
    };
    const std::vector<Caso> casos = {{0, 0, false, std::nullopt}, {0, 0, true, std::nullopt}, {5, 9, false, 5},
                                     {5, 9, true, 9},           {0, 9, false, 0},            {5, 0, true, 0}};
    int id = 60;
    for (const Caso& caso : casos) {
        ++id;
        SCOPED_TRACE(id);
        nota(id, "A");
        d.id_recepcao_produto = caso.guardado;
        d.sequencial_pedido_destino = caso.guardado;
        f->F_eDocCancelamento = std::make_shared<DialogoVariosDocumentos>(caso.varios);
        f->Q_NFeSelecionada.Close();
        f->Q_NFeSelecionada.SQL().SetText("SELECT " + std::to_string(id) + " ID_NOTA_FISCAL, " +
                                          std::to_string(caso.daNota) + " ID_RECEPCAO_PRODUTO, " +
                                          std::to_string(caso.daNota) + " SEQUENCIAL_PEDIDO_DESTINO FROM DUAL");
        f->Q_NFeSelecionada.Open();
        f->cancelarNFeBanco(id, 45000.5);
        const db::ResultSet r = chamadaCancelar(id);
        ASSERT_EQ(r.rows.size(), 1u);
        for (const char* col : {"ID_RECEPCAO_FISICA", "SEQUENCIA_PEDIDO_DESTINO"}) {
            if (caso.passado)
                EXPECT_EQ(r.at(0, col).asInt(), *caso.passado) << col;
            else
                EXPECT_TRUE(r.at(0, col).isNull()) << col;
        }
    }
    f->F_eDocCancelamento.reset();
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
    mostra();
    // Cancelled and typed manifests do not hold the note back.
    nota(11, "A");
    manifesto(1, "C", 11);
    manifesto(2, "D", 11);
    abreNFe(11);
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    cancelada(11);
    espera(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", ui::mrYes);
    preencheCancelamento(c.agente, "Erro na digitação da nota");
    ui::user::press(*f, "btnCancela");
    confere();
    EXPECT_EQ(situacao(11), "C");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").size(), 1u);

    // An authorised one after a cancelled one does.
    nota(12, "A");
    manifesto(3, "C", 12);
    manifesto(4, "A", 12);
    abreNFe(12);
    espera(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", ui::mrYes);
    preencheCancelamento(c.agente, "Erro na digitação da nota");
    espera(ui::mtWarning, "Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a "
                          "situação \"AUTORIZADA\"!");
    ui::user::press(*f, "btnCancela");
    confere();
    EXPECT_EQ(situacao(12), "A");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/cancela").size(), 1u);
}
