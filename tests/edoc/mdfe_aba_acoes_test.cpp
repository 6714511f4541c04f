// The MDF-e tab's other actions: the grid with its descriptions and formats, the observations check,
// the e-mail to each billing address of the manifest's parties, the manifests of a shipment or trip
// and the contingency reading of a batch reply.
#include <tuple>

#include "edoc/dialogs/U_eDocObservacao.h"
#include "platform/ui/Actions.h"
#include "tests/edoc/mdfe_aba_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

struct AcoesMDFe : AbaMDFe {
    void entidade(int id, const std::string& nome) {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, RAZAO_SOCIAL) VALUES (:I, :N, :N)",
                      {{"I", id}, {"N", nome}});
    }
    void email(int id, int entidade, const std::string& endereco, const std::string& tipo = "FA") {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                      " VALUES (:I, :E, :M, :T)",
                      {{"I", id}, {"E", entidade}, {"M", endereco}, {"T", tipo}});
    }
    void documento(int id, int mdfe, const db::Value& cte, const db::Value& nota, const db::Value& destinatario = {}) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_CTE, ID_NOTA_FISCAL,"
                      " ID_ENTIDADE_DESTINATARIO) VALUES (:I, :M, :C, :N, :D)",
                      {{"I", id}, {"M", mdfe}, {"C", cte}, {"N", nota}, {"D", destinatario}});
    }
    // "Reenvia Email" pressed on the ticked manifests, the question answered yes.
    void reenvia(TF_eDoc& m) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja reenviar o email da MDFe?",
                               ui::DialogButtons{ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(m, "btnReenvia");
        confere();
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> r;
        for (const auto& l : f->RichProgresso->Lines()) r.push_back(l.text);
        return r;
    }
};

TEST_F(AcoesMDFe, TheGridShowsThePackagesDescriptionsAndItsFormats) {
    mdfe(1, "A");
    c.s().execute("UPDATE KORVA_FIS.MDFE SET FORMA_EMISSAO = 2, TIPO_EMITENTE = 2, QUANTIDADE_CTE = 1,"
                  " QUANTIDADE_CT = 2, QUANTIDADE_NFE = 1200, QUANTIDADE_NF = NULL,"
                  " TOTAL_VALOR_MERCADORIA_TRANSP = 12345.5 WHERE ID_MDFE = 1");
    gerencia([](TF_eDoc& m) {
        data::Query& q = m.Q_MDFe;
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO").AsString(), "AUTORIZADA");
        EXPECT_EQ(q.FieldByName("MODO").AsString(), "CONTINGÊNCIA");
        EXPECT_EQ(q.FieldByName("DESCRICAO_TIPO_EMITENTE").AsString(), "TRANSPORTADOR DE CARGA PRÓPRIA");
        EXPECT_EQ(q.FieldByName("TOTAL_QUANTIDADE_DOC").AsInteger(), 1203);
        EXPECT_EQ(q.FieldByName("TOTAL_QUANTIDADE_DOC").DisplayFormat, "#,0");
        EXPECT_EQ(q.FieldByName("TOTAL_VALOR_MERCADORIA_TRANSP").DisplayFormat, "#,0.00");
        // The listed manifests open ticked.
        EXPECT_EQ(marcas(m), (std::vector<std::string>{"1=1"}));
    });
}

TEST_F(AcoesMDFe, ObservationsAreOnlyForManifestsInTyping) {
    mdfe(1, "D");
    mdfe(2, "A");
    c.s().execute("UPDATE KORVA_FIS.MDFE SET INFORMACAO_COMPLEMENTAR = 'Carga refrigerada' WHERE ID_MDFE = 1");
    std::string tipo, texto;
    gerencia([&](TF_eDoc& m) {
        marcaSo(m, {1, 2});
        espera("Somente é permitido alterar observações de MDFe em digitaçao!");
        ui::user::press(m, "btnObservacaoMDFe");
        marcaSo(m, {});
        espera("Selecione um mdfe para prosseguir!");
        ui::user::press(m, "btnObservacaoMDFe");
        confere();

        // A manifest in typing opens the dialog on its own observation row.
        marcaSo(m, {1});
        c.agente.expectForm("TF_eDocObservacao", [&](ui::Form& d) {
            tipo = m.Q_Observacoes.FieldByName("TIPO").AsString();
            texto = static_cast<edoc::dialogs::TF_eDocObservacao&>(d).DBMemo1->Text();
            d.Close();
        });
        ui::user::press(m, "btnObservacaoMDFe");
        confere();
    });
    EXPECT_EQ(tipo, "mdf");
    EXPECT_EQ(texto, "Carga refrigerada");
}

TEST_F(AcoesMDFe, TheEmailGoesOnceToEachBillingAddressOfTheManifestsParties) {
    mdfe(60, "A");
    for (int e : {901, 902, 903, 904}) entidade(e, "ENTIDADE " + std::to_string(e));
    c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, ID_ENTIDADE_DEST) VALUES (700, 901)");
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ID_ENTIDADE_DEST) VALUES (800, 1, 902)");
    c.s().execute("UPDATE KORVA_FIS.MDFE SET EMITENTE_ID_ENTIDADE = 904 WHERE ID_MDFE = 60");
    documento(1, 60, 700, db::Value());
    documento(2, 60, db::Value(), 800);
    documento(3, 60, db::Value(), db::Value(), 903);
    email(1, 901, "cte@cliente.com.br");
    email(2, 902, "nfe@cliente.com.br");
    email(3, 902, "compras@cliente.com.br", "CO");  // not a billing address
    email(4, 903, "cte@cliente.com.br");            // the same address once
    email(5, 904, "emitente@empresa.com.br");
    manager.reply("POST", "/ManagerAPIWeb/mdfe/email", "OK");
    mdfe(61, "C");
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {60});
        reenvia(m);

        const auto envios = posts("/ManagerAPIWeb/mdfe/email");
        ASSERT_EQ(envios.size(), 3u);
        std::vector<std::string> corpos;
        for (const auto& e : envios) {
            EXPECT_EQ(e.body.find_first_of("\r\n= &"), std::string::npos) << e.body;
            corpos.push_back(decodificaPercentual(e.body));
        }
        EXPECT_EQ(corpos[0], "EmailDestinatario=cte@cliente.com.br\r\nChaveNota=" + chave(60) +
                                 "\r\nAssunto=Envio de Manifesto Eletrônico de Documentos Fiscais"
                                 "\r\nTexto=Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais"
                                 "\r\nAnexaPDF=1");
        EXPECT_EQ(corpos[1].rfind("EmailDestinatario=emitente@empresa.com.br\r\n", 0), 0u);
        EXPECT_EQ(corpos[2].rfind("EmailDestinatario=nfe@cliente.com.br\r\n", 0), 0u);
        EXPECT_TRUE(logTem("OK! MDFe: 60 ! Destinatário :nfe@cliente.com.br", ui::clGreen));

        // Parties without a billing address: nothing is sent and nothing logged after the parameters line.
        manager.clearRequests();
        marcaSo(m, {61});
        reenvia(m);
        EXPECT_TRUE(posts("/ManagerAPIWeb/mdfe/email").empty());
        EXPECT_EQ(logs(), (std::vector<std::string>{"Configurando envio de email...", "Carregando parâmetros..."}));

        // A server error is a red line; the buttons are enabled again.
        manager.reply("POST", "/ManagerAPIWeb/mdfe/email", FakeDocServer::excecao("EspdManMDFeException", "Sem SMTP"));
        marcaSo(m, {60});
        reenvia(m);
        EXPECT_TRUE(logTem("EspdManMDFeException Sem SMTP", ui::clRed));
        EXPECT_TRUE(m.btnEnvia->Enabled());
        EXPECT_TRUE(m.btnReenvia->Enabled());
    });
}

// The shipments' manager: a shipment without manifests leaves the tab hidden; picking one whose
// master shipment carries a manifest shows that manifest.
TEST_F(AcoesMDFe, TheManifestsOfAShipmentAreThoseOfItsMasterShipment) {
    c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (500, NULL)");
    c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (501, 500)");
    c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (600, NULL)");
    mdfe(70, "A", 500);
    // An order of each shipment with the note that invoiced it, shipment 600's listed first.
    for (auto [pedido, romaneio, nota, numero] : {std::tuple{60, 600, 6, 1}, std::tuple{51, 501, 5, 2}}) {
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO)"
                      " VALUES (:P, :P, 1, :R)",
                      {{"P", pedido}, {"R", romaneio}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                      " VALUES (:P, :N, :P)",
                      {{"P", pedido}, {"N", nota}});
        c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
                      " NUMERO_DOCUMENTO, SERIE, TIPO_DOCUMENTO, VALOR_TOTAL, ORIGEM) VALUES (:N, 1, 0, 'A', 1, :D, 1, 1, 10, 'F')",
                      {{"N", nota}, {"D", numero}});
    }
    shell::LimpaClausulaIn(14);
    for (int r : {600, 501}) shell::InsereClausulaIn(14, data::Variant(double(r)));
    // The NF-e side of the server, which the shipments' manager asks for its certificate.
    const std::string validade = c.s().scalar("SELECT TO_CHAR(SYSDATE + 400, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL").asString();
    manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [validade](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? validade : "NORMAL";
        return rep;
    });
    bool visto = false;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
            visto = true;
            ASSERT_EQ(f->Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO").AsInteger(), 600);
            EXPECT_FALSE(f->TabSheetMDFe->TabVisible);
            ui::user::pick(tela, "DBTVRomaneio", 2);
            EXPECT_EQ(f->Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO").AsInteger(), 501);
            EXPECT_TRUE(f->TabSheetMDFe->TabVisible);
            EXPECT_EQ(f->Q_MDFe.RecordCount(), 1);
            EXPECT_EQ(f->Q_MDFe.FieldByName("ID_MDFE").AsInteger(), 70);
            EXPECT_EQ(f->Q_MDFe.FieldByName("SEL").AsInteger(), 0);
            tela.Close();
        });
        f->gerenciarRomaneio();
        EXPECT_TRUE(visto);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }

    TEST_F(AcoesMDFe, TheManifestsOfATripShowTheTabAndATripIsLookedUpOnce) {
        // The trip grid: a click on another row of the trip looked up last does not look it up again.
        mdfe(71, "A");
        mdfe(72, "D");
        c.s().execute("UPDATE KORVA_FIS.MDFE SET ID_CTE_VIAGEM = 77 WHERE ID_MDFE = 71");
        c.s().execute("UPDATE KORVA_FIS.MDFE SET ID_CTE_VIAGEM = 78 WHERE ID_MDFE = 72");
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (1, 'EMITENTE', '98.765.432/0001-10')");
        for (int v : {77, 78})
            c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (:V, 1, 1)",
                          {{"V", v}});
        // Two CT-e of trip 77, then one of trip 78, each through an order of its trip.
        for (auto [cte, pedido, viagem] : {std::tuple{1, 50, 77}, std::tuple{2, 51, 77}, std::tuple{3, 52, 78}}) {
            c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (:P, :V)",
                          {{"P", pedido}, {"V", viagem}});
            c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ESPECIE, SITUACAO,"
                          " FORMA_EMISSAO, FECHADO, EMITENTE_ID_ENTIDADE, TIPO_CTE, ID_CTE_VIAGEM_PEDIDO)"
                          " VALUES (:C, 1, 30 + :C, '1', 'CTe', 'D', 1, 1, 1, 1, :P)",
                          {{"C", cte}, {"P", pedido}});
        }
        shell::LimpaClausulaIn(14);
        for (int v : {77, 78}) shell::InsereClausulaIn(14, data::Variant(double(v)));
        // The trips' manager as the trip list opens it, the list on its first trip.
        manager.reply("GET", "/ManagerAPIWeb/cte/modo", "01/01/2099 00:00:00");
        bool visto = false;
        c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        visto = true;
        ASSERT_EQ(f->Q_Viagem.RecordCount(), 3);
        EXPECT_TRUE(f->TabSheetMDFe->TabVisible);
        EXPECT_EQ(f->v_sequencial_viagem_selecionada, 77);
        ASSERT_EQ(f->Q_MDFe.RecordCount(), 1);
        EXPECT_EQ(f->Q_MDFe.FieldByName("ID_MDFE").AsInteger(), 71);
        f->TabSheetMDFe->TabVisible = false;
        ui::user::pick(tela, "cxGridDBTViagem", 2);
        EXPECT_EQ(f->Q_Viagem.FieldByName("ID_CTE").AsInteger(), 2);
        EXPECT_FALSE(f->TabSheetMDFe->TabVisible);
        ui::user::pick(tela, "cxGridDBTViagem", 3);
        EXPECT_TRUE(f->TabSheetMDFe->TabVisible);
        EXPECT_EQ(f->v_sequencial_viagem_selecionada, 78);
        EXPECT_EQ(f->Q_MDFe.FieldByName("ID_MDFE").AsInteger(), 72);

        // With the shipment tab showing, the trip grid looks nothing up. No entry point shows both tabs, so
        // the shipment tab is shown by hand here; the clerk goes back to the trips' page.
        f->TabSheetRomaneio->TabVisible = true;
        f->TabSheetMDFe->TabVisible = false;
        ui::user::tab(tela, "TabSheetViagem");
        ui::user::pick(tela, "cxGridDBTViagem", 1);
        EXPECT_EQ(f->Q_Viagem.FieldByName("ID_CTE_VIAGEM").AsInteger(), 77);
        EXPECT_FALSE(f->TabSheetMDFe->TabVisible);
        EXPECT_EQ(f->v_sequencial_viagem_selecionada, 78);
        tela.Close();
    });
    f->gerenciarViagem();
    EXPECT_TRUE(visto);
    confere();
}

// Whether a carried document is blocked is tried through its cancellation (CancelamentoNFe and
// CancelamentoCTe, "...CarriedBy...Manifest...").

TEST_F(AcoesMDFe, AManifestRegisteredInContingencyStaysInProcessingWithItsShortGreenLine) {
    mdfe(5);
    porChave[chave(5)] = {linhaLote(5, "REGISTRADA")};
    modoServidor = "Contingencia";
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Falha na SEFAZ' WHERE CODIGO_EMPRESA = 1");
    gerencia([this](TF_eDoc& m) {
        ui::user::press(m, "btnAtualizaStatus");
        ui::user::type(m, "ComboBoxMotivoContingencia", "Falha na SEFAZ");
        ui::user::press(m, "Envia");
        EXPECT_TRUE(logTem("MDFe: 5 : Resultado: MDFe emitido em Contingência", ui::clGreen));
    });
    EXPECT_EQ(valor(5, "SITUACAO_MDFE"), "P");
    EXPECT_EQ(valor(5, "FORMA_EMISSAO"), "2");
}

}  // namespace
