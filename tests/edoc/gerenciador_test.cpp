// The document manager form: the NF-e entry point and what the incoming-invoice lists get back, the
// layout of a company without NF-e, the log, the server and certificate checks at the showing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>

#include "edoc/RegistroArea.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/tx2/PagamentoTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "edoc/tx2/TextoNFe.h"
#include "invoices/list/ServicosVizinhos.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/cte_Cenario.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

// The database builds the date, so offset and text format come from one clock. A negative count
// gives a past moment: -1 is yesterday at the same time of day, 0 is now.
std::string data(db::Session& s, int dias) {
    return s.scalar("SELECT TO_CHAR(SYSDATE + :D, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", {{"D", dias}}).asString();
}

// Holds the scenario database, a fake document server and the last form opened. The server's
// handler reads `vencimento` through `this` at each request, so a test changes the answer by
// assigning the field, without registering the handler again.
struct Gerenciador : ::testing::Test {
    CenarioEdoc c;
    std::unique_ptr<FakeDocServer> manager = std::make_unique<FakeDocServer>();
    std::string vencimento;  // the certificate's expiry as the server answers it

    // The HTTP options are set on the class rather than on a form, so they are in force for each
    // form a test creates later, and TearDown has to clear them or they would reach other tests in
    // the same process.
    void SetUp() override {
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        TF_eDoc::defineOpcoesHttp(o);
        c.empresa(1, *manager);
        vendas(1, 1);
        vencimento = data(c.s(), 400);
        // One path answers two questions, told apart by the query: a request with
        // GETVENCIMENTOCERTIFICADO gets the expiry date, and other requests get the mode,
        // "NORMAL".
        manager->handle("GET", "/ManagerAPIWeb/nfe/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? vencimento : "NORMAL";
            return rep;
        });
    }
    void TearDown() override { TF_eDoc::defineOpcoesHttp(std::nullopt); }

    // Deletes before inserting, so the company is left with a single row. That lets a test call it
    // again to override what SetUp wrote, as `vendas(1, 0)` does to switch NF-e off.
    void vendas(int empresa, int utilizaNfe) {
        c.s().execute("DELETE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", empresa}});
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (:E, :U)",
                      {{"E", empresa}, {"U", utilizaNfe}});
    }
    // Inserts the note for company 1 together with its row in the view's table. A `numero` of 0
    // means the number follows the id, so `nota(7, "C")` is document 7. The fixed total of 1234.5
    // and the 'X' taxpayer number are read back by the tests.
    void nota(int id, const std::string& situacao, int numero = 0, int forma = 1) {
        c.s().execute(
            "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
            " NUMERO_DOCUMENTO, SERIE, TIPO_DOCUMENTO, VALOR_TOTAL, DATA_CRIACAO) VALUES (:I, 1, 0, :S, :F, :N, 1, 1,"
            " 1234.5, SYSDATE)",
            {{"I", id}, {"S", situacao}, {"F", forma}, {"N", numero ? numero : id}});
        c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, EMITENTE_CNPJ, VISUALIZAR) VALUES (:I, 'X', 1)",
                      {{"I", id}});
    }
    // The fixture keeps the form, and each call replaces the one before. A pointer from an earlier
    // call must not be used after the next one.
    TF_eDoc* form() {
        f.reset(ui::createForm<TF_eDoc>(nullptr));
        return f.get();
    }
    ui::Freed<TF_eDoc> f;
};

TEST_F(Gerenciador, TheListsButtonOpensTheManagerOnTheNoteAndGetsItsStateAsTheFormCloses) {
    nota(7, "C");
    AreaEdoc area;
    // Set inside the callback, so the test can tell that its checks really ran and were not
    // skipped because no form came up.
    bool aberto = false;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<TF_eDoc&>(tela);
        aberto = true;
        EXPECT_EQ(m.Caption(), "Gerenciador e-Doc");
        EXPECT_EQ(m.PageControl1->ActivePage(), m.TabSheetNFe);
        EXPECT_FALSE(m.TabSheetRomaneio->TabVisible);
        EXPECT_TRUE(m.GroupCancelamento->Visible());
        // The stored 1234.5 must come out with a point for thousands, a comma for decimals and two
        // decimal places.
        EXPECT_EQ(m.Q_NFe.FieldByName("VALOR_TOTAL").DisplayText(), "1.234,50");
        EXPECT_EQ(m.Height, 605);
        EXPECT_FALSE(m.FSemControle);
        tela.Close();
    });
    // The expectation has to be in place before this call, because the form is shown and closed
    // inside it.
    invoices::gerenciarNFe(nullptr, 7);
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());

    // The same note is opened a second time on the form itself, whose return value carries the id,
    // the state code and its description. The callback only closes, since the result is what
    // counts here.
    c.agente.expectForm("TF_eDoc", [](ui::Form& tela) { tela.Close(); });
    const edoc::TNFe r = form()->gerenciarNFe(7);
    EXPECT_EQ(r.id_nota, 7);
    EXPECT_EQ(r.situacao, "C");
    EXPECT_EQ(r.descricao_situacao, "CANCELADA");
}

// The note's tab reads every column of the note, marked, with the protocol texts the screen shows in
// place of the table's columns of the same name.
TEST_F(Gerenciador, TheNoteTabCarriesTheMarkEveryColumnOfTheNoteAndTheProtocolTexts) {
    nota(7, "A");
    // PROTOCOLO gets the text 'coluna' on purpose: if the table's own column won over the computed
    // one, the edit would show that word instead of the protocol number joined to the
    // authorization date.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET NUMERO_PROTOCOLO = '135', PROTOCOLO = 'coluna',"
                  " DATA_AUTORIZACAO = TO_DATE('02/03/2026 10:11:12', 'DD/MM/YYYY HH24:MI:SS'),"
                  " PESO_BRUTO = 12.5, MOTIVO_CONTINGENCIA = 'sem rede' WHERE ID_NOTA_FISCAL = 7");
    AreaEdoc area;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<TF_eDoc&>(tela);
        EXPECT_EQ(m.Q_NFe.FieldByName("SEL").AsInteger(), 1);
        EXPECT_EQ(m.Q_NFe.FieldByName("PESO_BRUTO").AsFloat(), 12.5);
        EXPECT_EQ(m.Q_NFe.FieldByName("MOTIVO_CONTINGENCIA").AsString(), "sem rede");
        EXPECT_EQ(m.Q_NFe.FieldByName("EMITENTE_CNPJ").AsString(), "X");
        auto* protocolo = dynamic_cast<ui::DBEdit*>(m.FindComponent("DBEditProtocolo"));
        ASSERT_NE(protocolo, nullptr);
        EXPECT_EQ(protocolo->Text(), "135 - 02/03/2026 10:11:12");
        tela.Close();
    });
    invoices::gerenciarNFe(nullptr, 7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// A settlement entry note of a cattle order whose company asks for ICMS collection guides: with a guide
// linked to the order the cancellation is refused before anything is asked; without one it goes on to
// the question.
TEST_F(Gerenciador, ASettlementNoteWithAnIcmsGuideOfItsOrderIsNotCancelled) {
    nota(7, "A");
    // The guide is reached through a chain of rows: note 7 has sequence 500, settlement 1 holds
    // sequence 500, settlement 1 belongs to order 40, and the guide added later names order 40.
    // Breaking any of these links would make the second half of the test meaningless.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'FE', SEQUENCIAL_NOTA = 500 WHERE ID_NOTA_FISCAL = 7");
    c.s().execute("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO) VALUES (1, 40)");
    c.s().execute("INSERT INTO KORVA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 500)");
    c.s().execute("INSERT INTO KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA, INFORMAR_GUIA_RECOLHIMENTO)"
                  " VALUES (1, 1)");
    AreaEdoc area;
    const std::string recusa =
        "Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
        "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir "
        "com o cancelamento.";

    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        ui::user::press(tela, "btnCancela");
        tela.Close();
    });
    // Expected after the form because the box comes from the button pressed while the form is
    // open. It is answered No, so the note stays authorized and can be used again for the refusal
    // below.
    c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", {ui::mrYes, ui::mrNo},
                           ui::mrNo);
    invoices::gerenciarNFe(nullptr, 7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());

    // The guide is the only row that differs from the first opening, so the change from question
    // to refusal can come from nothing else.
    c.s().execute("INSERT INTO KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_ORDEM_COMPRA_GADO, NUMERO_GUIA) VALUES (40, 'G1')");
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        ui::user::press(tela, "btnCancela");
        tela.Close();
    });
    c.agente.expectMessage(ui::mtWarning, recusa, {ui::mrOk}, ui::mrOk);
    invoices::gerenciarNFe(nullptr, 7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // The requests were not cleared between the two openings, so this covers both: neither the
    // declined question nor the refusal may reach a cancellation path, and the note must still be
    // 'A'.
    for (const RequisicaoDoc& r : manager->requests()) EXPECT_EQ(r.path.find("cancela"), std::string::npos) << r.path;
    EXPECT_EQ(c.s().scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7").asString(), "A");
}

TEST_F(Gerenciador, ANoteWithoutARowIsRefusedWithAnEmptyResult) {
    // No form is expected here, only the warning. Note 99 has no row, and the caller gets a result
    // with id 0 and an empty state, which is how it can tell that nothing was managed.
    c.agente.expectMessage(ui::mtWarning, "Nenhum documento eletrônico (Próprio) a ser gerenciado", {ui::mrOk},
                           ui::mrOk);
    const edoc::TNFe r = form()->gerenciarNFe(99);
    EXPECT_EQ(r.id_nota, 0);
    EXPECT_EQ(r.situacao, "");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST_F(Gerenciador, ACompanyWithoutNFeGetsThePrintPanelAndNoRequest) {
    // Replaces the row SetUp wrote for company 1, and has to run before the form is opened.
    vendas(1, 0);
    nota(8, "A");
    c.agente.expectForm("TF_eDoc", [](ui::Form& tela) {
        auto& m = dynamic_cast<TF_eDoc&>(tela);
        EXPECT_TRUE(m.Pnl_Impressao->Visible());
        EXPECT_FALSE(m.Panel1->Visible());
        EXPECT_FALSE(m.pnlVerificaCertificado->Visible());
        // Worked out from the panel's own height, so the check follows the layout: the form loses
        // exactly the space of the hidden panel from 607.
        EXPECT_EQ(m.Height, 607 - m.Panel1->Height);
        EXPECT_FALSE(m.BtnCancelaFormulario->Enabled());
        tela.Close();
    });
    form()->gerenciarNFe(8);
    // Counts requests of every kind, so even the certificate and mode requests made for a company
    // with NF-e must not go out.
    EXPECT_EQ(manager->requestCount(), 0u);
}

TEST_F(Gerenciador, CertificateWarningsByDaysLeft) {
    // One certificate situation: the configured limit of days, the days left, the phrase expected
    // and whether the date is shown in red. An absent `limite` is written to the table as NULL,
    // which is not the same as a limit of 0.
    struct Caso {
        std::optional<int> limite;
        int dias;
        const char* texto;
        bool vermelho;
    };
    // With a NULL limit the warning starts below 50 days: 49 warns and 50 does not. A limit of 0
    // silences the warning with 1 day left. Expiry today and expiry yesterday each have a phrase
    // of their own.
    const Caso casos[] = {
        {std::nullopt, 49, "Faltam 49 Dia(s) para vencer o Certificado Digital!", true},
        {std::nullopt, 50, "", false},
        {0, 1, "", false},
        {std::nullopt, 0, "O Certificado Digital Vence Hoje!", true},
        {std::nullopt, -1, "O Certificado Digital expirou!", true},
    };
    nota(7, "D");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.dias);
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET QTD_DIAS_NOTIFICACAO = :Q",
                      {{"Q", caso.limite ? db::Value(*caso.limite) : db::Value()}});
        // Set before the form opens, because the server answers with this very text and the date
        // label must repeat it unchanged. The requests are cleared next so that an earlier case
        // cannot satisfy the check on the query.
        vencimento = data(c.s(), caso.dias);
        manager->clearRequests();
        c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
            auto& m = static_cast<TF_eDoc&>(tela);
            EXPECT_EQ(m.lblInfoCertificado->Caption(), caso.texto);
            EXPECT_EQ(m.lblInfoDataCertificado->Caption(), vencimento);
            // Comparing the two booleans checks both directions: red when a warning is due, and
            // some other colour when it is not.
            EXPECT_EQ(m.lblInfoDataCertificado->Font_.color == ui::clRed, caso.vermelho);
            tela.Close();
        });
        form()->gerenciarNFe(7);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        bool pedido = false;
        // The manager makes other requests too, so one match among them is enough, but the query
        // must match as a whole, with the group before the CNPJ.
        for (const RequisicaoDoc& r : manager->requests())
            pedido |= r.query == "GETVENCIMENTOCERTIFICADO&Grupo=G1&CNPJ=12345678000190";
        EXPECT_TRUE(pedido);
    }
}

TEST_F(Gerenciador, CertificateRepliesThatAreNoDate) {
    nota(7, "D");
    // An empty answer is not an error: the form opens without a box and the label says that no
    // date was found.
    vencimento = "";
    c.agente.expectForm("TF_eDoc", [](ui::Form& tela) {
        EXPECT_EQ(static_cast<TF_eDoc&>(tela).lblInfoCertificado->Caption(),
                  "Data de Validade do Certificado não encontrada!");
        tela.Close();
    });
    form()->gerenciarNFe(7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());

    // The box comes as the manager opens; the form shows after it.
    vencimento = "amanhã";
    // A text that is no date does raise a box, with the database's conversion error after the
    // fixed phrase, parted by a carriage return. The box is expected before the form because it
    // comes first, and the form must still open afterwards.
    c.agente.expectMessage(ui::mtError,
                           "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager "
                           "eDoc!\rORA-01858: a non-numeric character was found where a numeric was expected",
                           {ui::mrOk}, ui::mrOk);
    c.agente.expectForm("TF_eDoc", [](ui::Form& tela) { tela.Close(); });
    form()->gerenciarNFe(7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST_F(Gerenciador, TheNFSeRequestCarriesTheCityBeforeTheGroup) {
    // The service-note mode path has its own handler, with status 200 and an empty body. That is
    // why the label below reports a missing date.
    manager->handle("GET", "/ManagerAPIWeb/nfse/modo", [](const RequisicaoDoc&) { return zvtest::Reply{200, ""}; });
    // The name has an accent and a space so that the encoding shows in the query: Ã becomes its
    // two UTF-8 bytes, %C3%83, and the space becomes %20, not a plus sign.
    c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CIDADE = 'SÃO PAULO'");
    // A service note the notes' screen lists under key 3.
    nota(61, "D");
    c.s().execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (1, '99')");
    c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_MODELO_DOCUMENTO_EFD)"
                  " VALUES (4, 'SERVIÇOS', 1)");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ, NOME) VALUES (5, '1', 'CLIENTE')");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 5 WHERE ID_NOTA_FISCAL = 61");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_CATEGORIA_PEDIDO)"
                  " VALUES (610, 61, 4)");
    // The manager is given list key 3, not a note id; the ids are kept in the shell under that
    // key. The key is emptied first so that only note 61 is in it, whatever an earlier test left
    // there.
    shell::LimpaClausulaIn(3);
    shell::InsereClausulaIn(3, data::Variant(61.0));
    c.agente.expectForm("TF_eDoc", [](ui::Form& tela) {
        EXPECT_EQ(static_cast<TF_eDoc&>(tela).lblInfoCertificado->Caption(),
                  "Data de Validade do Certificado não encontrada!");
        tela.Close();
    });
    form()->gerenciarNFSe(3);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // Only the queries to the service-note path are collected. Comparing with a list of one also
    // proves that the path was asked once, not merely that the right query was among several.
    std::vector<std::string> consultas;
    for (const RequisicaoDoc& r : manager->requests())
        if (r.path == "/ManagerAPIWeb/nfse/modo") consultas.push_back(r.query);
    EXPECT_EQ(consultas, (std::vector<std::string>{
                             "GETVENCIMENTOCERTIFICADO&nomecidade=S%C3%83O%20PAULO&Grupo=G1&CNPJ=12345678000190"}));
}

TEST_F(Gerenciador, AStoppedServerLeavesTheManagerBrowseOnly) {
    nota(7, "D");
    // The server answers the opening's certificate request, then fails the mode request the form makes
    // as it shows.
    manager->handle("GET", "/ManagerAPIWeb/nfe/modo", [this](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
            rep.body = vencimento;
        else
            rep.status = 503;
        return rep;
    });
    c.agente.expectForm("TF_eDoc", [](ui::Form& tela) {
        auto* m = static_cast<TF_eDoc*>(&tela);
        EXPECT_TRUE(m->FSemControle);
        EXPECT_TRUE(m->pnlStatusComunicacaoManager->Visible());
        // The text is under 100 characters, so it takes the short layout: two line breaks above
        // it, size 12, bold and centred.
        EXPECT_EQ(m->MemoMensagemFalhaComunicacao->Text(),
                  "\r\n\r\nAtenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo.");
        EXPECT_EQ(m->MemoMensagemFalhaComunicacao->Font_.size, 12);
        EXPECT_TRUE(m->MemoMensagemFalhaComunicacao->Font_.bold);
        EXPECT_EQ(m->MemoMensagemFalhaComunicacao->Alignment_, ui::taCenter);
        EXPECT_FALSE(m->GroupBoxProgresso->Visible());
        // Browse-only means that sending is disabled while the documents button keeps working.
        EXPECT_FALSE(m->btnEnvia->Enabled());
        EXPECT_TRUE(m->btnDocumentos->Enabled());
        tela.Close();
    });
    form()->gerenciarNFe(7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST_F(Gerenciador, FailureTextsAndTheExpiredCertificatePhrase) {
    // No text of the module's reaches 100 characters (the longest is the failure of communication):
    // the long layout is checked on the routine itself.
    TF_eDoc* m = form();
    // The limit is 100 characters: at 100 the text is shown as given, size 8 and aligned left,
    // while 99 goes back to size 12. The form is never shown for this, and `m` is no longer valid
    // once `form()` is called again below.
    m->exibirFalhaComunicacao(true, std::string(100, 'x'));
    EXPECT_EQ(m->MemoMensagemFalhaComunicacao->Text(), std::string(100, 'x'));
    EXPECT_EQ(m->MemoMensagemFalhaComunicacao->Font_.size, 8);
    EXPECT_EQ(m->MemoMensagemFalhaComunicacao->Alignment_, ui::taLeftJustify);
    m->exibirFalhaComunicacao(true, std::string(99, 'x'));
    EXPECT_EQ(m->MemoMensagemFalhaComunicacao->Font_.size, 12);

    // The server's status, asked as the manager shows, names the certificate expired.
    nota(7, "D");
    AreaEdoc area;
    const std::string resposta = "[Status]\r\nErro: o certificado vencido em 10/01/2026 23:59:59 pela SEFAZ ";
    // The phrase is cut from the word "certificado" for 43 characters: 42 reach the end of
    // 23:59:59 and the last is the blank after it. So "pela SEFAZ" is dropped but the trailing
    // blank stays, and the comparison depends on it.
    const std::string esperado = "Atenção! " + resposta.substr(resposta.find("certificado"), 43);
    manager->reply("GET", "/ManagerAPIWeb/nfe/status", resposta);
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& t = static_cast<TF_eDoc&>(tela);
        EXPECT_EQ(t.MemoMensagemFalhaComunicacao->Text(), "\r\n\r\n" + esperado);
        EXPECT_TRUE(t.pnlStatusComunicacaoManager->Visible());
        EXPECT_FALSE(t.btnEnvia->Enabled());
        tela.Close();
    });
    form()->gerenciarNFe(7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());

    // A status without it leaves the manager free to send.
    manager->reply("GET", "/ManagerAPIWeb/nfe/status",
                   FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& t = static_cast<TF_eDoc&>(tela);
        EXPECT_FALSE(t.pnlStatusComunicacaoManager->Visible());
        EXPECT_TRUE(t.btnEnvia->Enabled());
        tela.Close();
    });
    form()->gerenciarNFe(7);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The note's model and kind only feed parameters of the NF-e text's payment queries (no screen shows
// them): read on the routines.
TEST_F(Gerenciador, TheNotesModelAndKind) {
    nota(11, "D");
    // 55 is the answer both for a note with no model set and for an id with no note at all. Only a
    // linked model row changes it, as the 65 below shows.
    EXPECT_EQ(edoc::tx2::modeloDocumentoNota(11), "55");
    EXPECT_EQ(edoc::tx2::modeloDocumentoNota(12345), "55");
    c.s().execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (3, '65')");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_MODELO_DOCUMENTO_EFD = 3 WHERE ID_NOTA_FISCAL = 11");
    EXPECT_EQ(edoc::tx2::modeloDocumentoNota(11), "65");
    // The 1 comes from the TIPO_DOCUMENTO that `nota` writes.
    EXPECT_EQ(edoc::tx2::tipoDocumentoNota(11), 1);
}

// The text a send writes is kept on the document, a line to each CR LF; a store the database refuses
// is said in red and the send goes on with the text.
struct TextoGuardado : CenarioCTe {};

TEST_F(TextoGuardado, TheSentTextIsKeptOnTheDocumentAndARefusedStoreIsOnlyLogged) {
    ctes({5, 6});
    // The trigger aborts only updates of the text column, and only for document 6, so one send
    // covers both outcomes: 5 is stored and 6 is refused. The table name is quoted because the dot
    // is part of it in SQLite here.
    ASSERT_EQ(sqlite3_exec(c.s().handle(),
                           "CREATE TRIGGER recusa_texto BEFORE UPDATE OF ARQUIVO_TX2 ON \"KORVA_FIS.CTE\""
                           " WHEN NEW.ID_CTE = 6 BEGIN SELECT RAISE(ABORT, 'texto bloqueado'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    gerencia({5, 6}, [](TF_eDoc& m) {
        marca(m, {5, 6});
        ui::user::press(m, "btnEnvia");
    });
    const auto envios = pedidos("POST", "/ManagerAPIWeb/cte/envia");
    // Both documents travel in one request. This is an ASSERT because the next line reads the
    // first element.
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = envios[0].formulario("arquivo");
    // Document 6's key must be in the text sent, which shows that the refused store did not take
    // it out of the batch.
    EXPECT_NE(arquivo.find(chave(6)), std::string::npos);
    const std::string guardado = valor(5, "ARQUIVO_TX2");
    ASSERT_GT(guardado.size(), 2u);
    EXPECT_EQ(guardado.substr(guardado.size() - 2), "\r\n");
    // Takes the first stored line with its CR LF and looks for it in the text sent, so the line
    // break has to match as well as the content.
    const std::string primeira = guardado.substr(0, guardado.find("\r\n") + 2);
    EXPECT_NE(arquivo.find(primeira), std::string::npos) << primeira;
    EXPECT_EQ(valor(6, "ARQUIVO_TX2"), "");
    bool recusa = false;
    for (const auto& l : linhas())
        recusa |= l.color == ui::clRed && l.text.rfind("Não foi possível gravar o TX2 do CTe 6: ", 0) == 0;
    EXPECT_TRUE(recusa) << logTexto();
}

// The log as the clerk reads it after a load's send: black lines plain, the others bold; a company of
// country 5860 also gets each line that says something in a box.
struct LogDoGerenciador : CenarioNFe {};

TEST_F(LogDoGerenciador, LogLinesAreBoldUnlessBlackAndEveryLineWithTextAsksCountry5860) {
    nota(11, "D");
    nota(13, "D");
    // The server's answer for the batch has one line to a note: 11 is authorized with status 100,
    // and 13 is rejected with status 225. Together with the line for adding a note to the batch,
    // they give the three colours checked below.
    lote = {linhaLote({{"nprotenvio", "135240000001"}, {"chave", chaveNFe(11)}, {"cstat", "100"},
                       {"xmotivo", "Autorizado o uso da NF-e"}, {"situacao", "AUTORIZADA"},
                       {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nnf", "11"},
                       {"xmldestinatario", "XXXXXXXXX<nfeProc/>"}}),
            linhaLote({{"chave", chaveNFe(13)}, {"cstat", "225"}, {"xmotivo", "Rejeição: Falha no Schema"},
                       {"situacao", "REJEITADA"}, {"nnf", "13"}})};
    gerenciaCarga({11, 13}, [](TF_eDoc& m) { ui::user::press(m, "btnEnvia"); });
    // Finds the first line seen with exactly this text, or null. The pointer looks into `vistos`,
    // so it is used before another screen is opened.
    auto linha = [this](const std::string& texto) -> const ui::LogLine* {
        for (const ui::LogLine& l : vistos)
            if (l.text == texto) return &l;
        return nullptr;
    };
    const ui::LogLine* preto = linha("NFe 13 adicionado ao lote.");
    const ui::LogLine* verde = linha("NFe: 11 : Autorizado o uso da NF-e");
    const ui::LogLine* vermelho = linha("NFe: 13 : Código 225  Rejeição: Falha no Schema");
    // The pointers are read right after this, so a missing line has to stop the test here and
    // print the log that was seen.
    ASSERT_TRUE(preto && verde && vermelho) << textoVisto();
    EXPECT_EQ(preto->color, ui::clBlack);
    EXPECT_FALSE(preto->bold);
    EXPECT_EQ(verde->color, ui::clGreen);
    EXPECT_TRUE(verde->bold);
    EXPECT_EQ(vermelho->color, ui::clRed);
    EXPECT_TRUE(vermelho->bold);
    // The send closes its report with an empty line, kept as a line.
    bool vazia = false;
    for (const ui::LogLine& l : vistos) vazia |= l.text.empty() && l.color == ui::clBlack;
    EXPECT_TRUE(vazia) << textoVisto();
    confere();

    // The configuration row is replaced, not added to, so the country is 5860 without doubt. The
    // numbering reply then makes the next send fail with a known text, which must come both in the
    // box and in red in the log.
    c.s().execute("DELETE FROM KORVA.CONFIG_KORVA");
    c.s().execute("INSERT INTO KORVA.CONFIG_KORVA (CODIGO_PAIS_EMPRESA) VALUES (5860)");
    numeracao = "1";
    novaTela();
    gerenciaNota(13, [this](TF_eDoc& m) {
        espera(ui::mtWarning,
               "Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\r"
               "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa no "
               "ManagerEdoc.");
        ui::user::press(m, "btnEnvia");
    });
    EXPECT_TRUE(viuParte("numeração", ui::clRed)) << textoVisto();
    confere();
}

// The cancellation's XML, asked of the server once the note is cancelled, as the clerk cancels it in
// the manager opened on the note.
struct XmlDoCancelamento : CenarioNFe {
    AreaEdoc area;
    std::vector<std::string> respostasXml;  // the cancellation-XML consult's replies in turn

    // The cancellation data lives outside the fixture, so it is emptied here and again in
    // TearDown; otherwise the reason typed in one test could be found by the next.
    void SetUp() override {
        prepara();
        edoc::cancel::dadosCancelamento() = {};
        // The reply has three fields parted by bars: the protocol, the status 101 and the text.
        // The protocol is the same one that the consult gives in `cancela`.
        manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
        // Two consults share this path and are told apart by Campos. The XML consult takes the
        // next queued reply whatever the key, and an empty body once the queue runs out. The other
        // looks up the key after "chave=", which is six characters long, and answers empty for an
        // unknown key or another filter.
        manager.handle("GET", "/ManagerAPIWeb/nfe/consulta", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            const std::string filtro = r.consulta("Filtro");
            const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
            if (r.consulta("Campos") == "xmlcancdestinatario") {
                if (!respostasXml.empty()) {
                    rep.body = respostasXml.front();
                    respostasXml.erase(respostasXml.begin());
                }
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
    // The clerk cancels note `id`, which the server then shows cancelled.
    void cancela(int id) {
        // Set before the screen opens, because the manager asks for the note's state during the
        // cancellation and must find it already cancelled.
        porChave[chaveNFe(id)] = linhaChave({{"chave", chaveNFe(id)},
                                             {"situacao", "CANCELADA"},
                                             {"nprotcanc", "135240000077"},
                                             {"dtCancelamento", "06/03/2024 09:10:11"},
                                             {"numero", std::to_string(id)}});
        novaTela();
        gerenciaNota(id, [this](TF_eDoc& m) {
            // The confirmation and the cancellation form are both queued before the button is
            // pressed, since they come up while the press is still running.
            c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?",
                                   {ui::mrYes, ui::mrNo}, ui::mrYes);
            preencheCancelamento(c.agente, "Erro na digitação da nota");
            ui::user::press(m, "btnCancela");
        });
        confere();
    }
    // Returns the raw value and not a text, so that a column left NULL can be told from one
    // holding an empty string.
    db::Value xml(int id) {
        return c.s().scalar("SELECT XML_CANCELAMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I",
                            {{"I", id}});
    }
};

TEST_F(XmlDoCancelamento, CancellationXmlIsCutAtItsClosingTagAndKeptOnAnyFailure) {
    const std::string procCanc = "<procCancNFe><x/></procCancNFe>";
    // The replies are used in this order by notes 11, 12 and 13. The first has nine characters
    // before the XML and "|resto" after it, and neither may be stored; the second lacks the
    // closing tag; the third is an exception.
    respostasXml = {"123456789" + procCanc + "|resto", "123456789<procCancNFe>",
                    FakeDocServer::excecao("EspdManager", "falhou")};
    for (int id : {11, 12, 13}) nota(id, "A");
    cancela(11);
    EXPECT_EQ(xml(11).asString(), procCanc);
    bool pediu = false;
    // The handler ignores the key when it gives out XML, so the request itself is checked for
    // naming note 11.
    for (const RequisicaoDoc& r : pedidos("GET", "/ManagerAPIWeb/nfe/consulta"))
        pediu |= r.consulta("Campos") == "xmlcancdestinatario" && r.consulta("Filtro") == "chave=" + chaveNFe(11);
    EXPECT_TRUE(pediu);
    EXPECT_FALSE(viuVermelho()) << textoVisto();
    // An XML without its closing tag, and the server's exception: nothing is taken, the log says so.
    for (int id : {12, 13}) {
        SCOPED_TRACE(id);
        cancela(id);
        EXPECT_TRUE(xml(id).isNull());
        EXPECT_TRUE(viuParte("XML de cancelamento da NFe " + chaveNFe(id), ui::clRed)) << textoVisto();
        // The note stays cancelled although its XML could not be taken: a failure to fetch the
        // document does not undo the cancellation.
        EXPECT_EQ(situacao(id), "C");
    }
}

}  // namespace
