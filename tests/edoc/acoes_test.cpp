// The bottom panel's actions besides Cancela: the NF-e e-mail and its request body, the XML export of
// NF-e and NFS-e (the NFS-e file through the checked download), voiding, the e-mail resend facades,
// the observations, the checked download and the process's private temporary folder.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "edoc/cancel/DownloadVerificado.h"
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/cancel/U_Inutilizacao.h"
#include "edoc/dialogs/U_eDocObservacao.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/expedicao_Cenario.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;
namespace fs = std::filesystem;

namespace {

// Reads in binary so the comparison is byte for byte. A file that is missing or can't be opened
// gives an empty string, so comparing with non-empty content also proves the file exists.
std::string le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Fixture for the actions pressed on a note's manager. The helpers queue the answers to the
// dialogs before pressing, because the questions open while the press is still running and there
// is no later moment to answer them.
struct AcoesNFe : CenarioNFe {
    fs::path pasta;

    void SetUp() override {
        prepara();
        novaTela();
        // Installs the cancellation steps in state that outlives the fixture, which is why
        // TearDown puts it back to an empty value.
        edoc::cancel::RegistraCancelamento();
        pasta = fs::path(sys::processTempFolder()) / ("exporta-" + std::to_string(::getpid()));
        // Whatever an earlier test of the same process left under this name goes first, so the
        // is_empty checks start from a folder that really is empty.
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override {
        CenarioNFe::TearDown();
        // The steps are reached through a reference shared by the whole process. Without this
        // reset the next test would run with the ones registered here.
        edoc::cancel::passosCancelamento() = {};
        fs::remove_all(pasta);
    }
    // Note 11, authorised, to recipient X (entity 700) under number 123.
    void notaDoCliente() {
        nota(11, "A");
        // The number 123 and the name X are what the e-mail test later looks for in the log lines
        // and in the subject. Entity 700 is the link to the addresses that email() inserts.
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = 123, NOME_DEST = 'X', ID_ENTIDADE_DEST = 700"
                      " WHERE ID_NOTA_FISCAL = 11");
    }
    // "Reenvia Email" pressed on the shown note, its question answered yes.
    void reenvia(edoc::manager::TF_eDoc& m) {
        espera(ui::mtConfirmation, "Deseja reenviar o email da nota Fiscal eletrônica?", ui::mrYes);
        ui::user::press(m, "btnReenvia");
        confere();
    }
    // "Exporta XML" pressed on the shown note, its question answered yes and the folder dialog
    // answered with `pastaEscolhida` (none: cancelled).
    void exporta(edoc::manager::TF_eDoc& m, std::optional<std::string> pastaEscolhida) {
        // Two answers are queued, in the order the handler asks for them: the question, then the
        // folder. confere() is left to the caller, which may have more to check first.
        espera(ui::mtConfirmation, "Deseja realmente Exportar o XML?", ui::mrYes);
        c.agente.expectFile(ui::FileDialogKind::Folder, pastaEscolhida);
        ui::user::press(m, "btnExporta");
    }
    // The type defaults to "FA", the one the e-mail test expects as a recipient. A test passes
    // another type to get an address that must be left out.
    void email(int id, int entidade, const std::string& endereco, const std::string& tipo = "FA") {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                      " VALUES (:I, :E, :M, :T)",
                      {{"I", id}, {"E", entidade}, {"M", endereco}, {"T", tipo}});
    }
};

TEST_F(AcoesNFe, TheEmailGoesToEachBillingAddressAsOneEncodedText) {
    notaDoCliente();
    gerenciaNota(11, [this](edoc::manager::TF_eDoc& m) {
        // First round, with no address stored for entity 700: the attempt ends in a red log line
        // and no request reaches the server.
        reenvia(m);
        EXPECT_TRUE(logTem("Não  existe email cadastrado para destinatário: X, nota :123", ui::clRed));
        EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/email").empty());

        email(1, 700, "financeiro@cliente.com.br");
        email(2, 700, "compras@cliente.com.br", "CO");  // not a billing address
        manager.reply("POST", "/ManagerAPIWeb/nfe/email", "OK,Enviado");
        reenvia(m);
        const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/email");
        // One request in total: the round without an address added none, and the two addresses
        // stored since then did not produce one request apiece.
        ASSERT_EQ(envios.size(), 1u);
        // The body is percent-encoded as a whole, separators included, so no raw line break,
        // equals sign, space or ampersand may appear in it. A body encoded field by field would
        // still show its "=" and fail here.
        EXPECT_EQ(envios[0].body.find_first_of("\r\n= &"), std::string::npos) << envios[0].body;
        // Decoded, it is a list of name=value lines joined by CRLF, in this order and with no CRLF
        // after the last. Only the "FA" address appears as recipient; the "CO" one is absent.
        EXPECT_EQ(decodificaPercentual(envios[0].body),
                  "EmailDestinatario=financeiro@cliente.com.br\r\nChaveNota=" + chaveNFe(11) +
                      "\r\nAssunto=NOTA FISCAL ELETRÔNICA : 123\r\nTexto=Segue em anexo o XML e o PDF da Nota Fiscal "
                      "Eletrônica\r\nAnexaPDF=1");
        EXPECT_TRUE(logTem("Enviado! Nota: 123 ! Destinatário :X", ui::clGreen));

        // A server error is logged in red and raises nothing: the buttons are back.
        manager.reply("POST", "/ManagerAPIWeb/nfe/email", FakeDocServer::excecao("EspdManNFeException", "Sem SMTP"));
        // Pressed a third time with the same data, so the server's reply is the one thing that
        // differs from the successful round.
        reenvia(m);
        EXPECT_TRUE(logTem("EspdManNFeException Sem SMTP", ui::clRed));
        EXPECT_TRUE(m.btnReenvia->Enabled());
    });
    confere();
}

TEST_F(AcoesNFe, TheRequestBodyLeavesEmptyFieldsOutAndFoldsValues) {
    // Traced: A is kept, B is empty and its whole line disappears, and the CRLF inside C becomes
    // one space, so the rest of that value can't become a field line of its own. D keeps its "&"
    // and "=", because CRLF is what separates the fields.
    EXPECT_EQ(decodificaPercentual(edoc::cancel::corpoRequisicaoEmail(
                  {{"A", "1"}, {"B", ""}, {"C", "linha\r\nEmailCCo=intruso@x"}, {"D", "a&b=c"}})),
              "A=1\r\nC=linha EmailCCo=intruso@x\r\nD=a&b=c");
}

TEST_F(AcoesNFe, TheNFeExportWritesKeyDotXmlIntoTheChosenFolder) {
    nota(11, "A");
    manager.reply("GET", "/ManagerAPIWeb/nfe/xml", "<nfeProc><NFe/></nfeProc>");
    gerenciaNota(11, [this](edoc::manager::TF_eDoc& m) {
        // The folder dialog cancelled: nothing written, nothing logged.
        exporta(m, std::nullopt);
        EXPECT_TRUE(fs::is_empty(pasta));
        EXPECT_TRUE(log().empty());

        exporta(m, pasta.string());
        // The file is named after the note's key and holds the server's reply unchanged.
        EXPECT_EQ(le((pasta / (chaveNFe(11) + ".xml")).string()), "<nfeProc><NFe/></nfeProc>");
        EXPECT_TRUE(logTem("Xml gerado com Sucesso no caminho: " + pasta.string(), ui::clGreen));
        const auto xmls = pedidos("GET", "/ManagerAPIWeb/nfe/xml");
        // The export was pressed twice but the server was asked once: cancelling the folder dialog
        // ends the action before the request.
        ASSERT_EQ(xmls.size(), 1u);
        EXPECT_EQ(xmls[0].consulta("ChaveNota"), chaveNFe(11));

        // An error reply: the box, the error in the log, no file.
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        manager.reply("GET", "/ManagerAPIWeb/nfe/xml", FakeDocServer::excecao("EspdManNFeException", "Nota não encontrada"));
        // The answers are queued by hand instead of through exporta(), because the error box also
        // opens during the press and has to be expected before it.
        espera(ui::mtConfirmation, "Deseja realmente Exportar o XML?", ui::mrYes);
        c.agente.expectFile(ui::FileDialogKind::Folder, pasta.string());
        espera(ui::mtError, "Problemas ao exportar XML!\rEspdManNFeException Nota não encontrada");
        ui::user::press(m, "btnExporta");
        // Means something only because the folder was emptied above; otherwise the file of the
        // successful export would still be in it.
        EXPECT_TRUE(fs::is_empty(pasta));
        EXPECT_TRUE(logTem("EspdManNFeException Nota não encontrada", ui::clRed));
        // The successful export logged this very line for the same folder, so the check also
        // relies on the log no longer holding what that earlier press wrote.
        EXPECT_FALSE(logTem("Xml gerado com Sucesso no caminho: " + pasta.string(), ui::clGreen));
        EXPECT_TRUE(m.btnExporta->Enabled());
    });
    confere();
}

// The NFS-e and CT-e managers' voiding: GerenciadorAberto.VoidingOnTheManagerOfAnNFSeOrOfCTeOpensTheFormOfItsKind.
TEST_F(AcoesNFe, VoidingOpensTheFormOfTheVisibleTab) {
    // The module installs no voiding step of another version: the button opens this folder's forms.
    AreaEdoc area;
    nota(11, "A");
    std::vector<double> tipos;
    gerenciaNota(11, [&](edoc::manager::TF_eDoc& m) {
        c.agente.expectForm("TF_Inutilizacao_eDoc", [&](ui::Form& tela) {
            // The cast to a reference throws if the form is of another class, so a wrong form
            // can't pass unnoticed. On the NF-e page the expected kind is 0; the NFS-e manager's
            // test expects 1 from the same form.
            tipos.push_back(dynamic_cast<edoc::cancel::TF_Inutilizacao_eDoc&>(tela).tipoInutilizacao());
            tela.SetModalResult(ui::mrCancel);
        });
        ui::user::press(m, "btnInutiliza");
        EXPECT_EQ(tipos, (std::vector<double>{0}));

        // A manager opened on notes shows no MDF-e page; the tab is given to it here.
        m.TabSheetMDFe->TabVisible = true;
        // Making the tab visible does not select it. The switch is a separate step, and the
        // assertion after it stops the test if the page did not become active.
        ui::user::tab(m, "TabSheetMDFe");
        ASSERT_TRUE(m.abaMDFeAtiva());
        // The MDF-e page hides the voiding button: its warning is the voiding's own, out of a person's
        // reach, so the facade is called.
        EXPECT_FALSE(ui::user::reachable(m.btnInutiliza));
        // The press itself must fail on a button the user can't reach, which confirms the
        // reachable() check by a second route.
        EXPECT_THROW(ui::user::press(m, "btnInutiliza"), ui::AgentFailure);
        espera(ui::mtWarning, "Falta Desenvolver!");
        m.inutilizarFacade();
        // Still the one entry from the first press: on the MDF-e page the facade gives its warning
        // and opens no form.
        EXPECT_EQ(tipos.size(), 1u);
    });
    confere();
}

TEST_F(AcoesNFe, TheSlipQuestionIsAskedEvenAfterNoToTheNoteEmail) {
    // Sets the slip e-mail parameter to 1 for company 1, the setting under which this test expects
    // the second question.
    c.s().execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO) VALUES (1, 1)");
    nota(11, "A");
    // The slips' own resend (the area's step) is BoletosAposEnvio.TheResendButtonResendsTheSlipsOfTheSelectedNote.
    AreaEdoc area;
    gerenciaNota(11, [this](edoc::manager::TF_eDoc& m) {
        // The two questions are independent. Answering no to the first must skip the note's e-mail
        // without leaving the handler, or the second expectation would stay unanswered.
        espera(ui::mtConfirmation, "Deseja reenviar o email da nota Fiscal eletrônica?", ui::mrNo);
        espera(ui::mtConfirmation, "Deseja reenviar o email dos boletos das nota Fiscal eletrônica?", ui::mrYes);
        ui::user::press(m, "btnReenvia");
        // The yes given to the slips must not send the note's e-mail as well.
        EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/email").empty());
        EXPECT_TRUE(m.btnReenvia->Enabled());
    });
    confere();
}

// The manager opened as its callers open it: on a load (key 14), an NFS-e (key 3) or CT-e (key 15).
struct GerenciadorAberto : CenarioExpedicao {
    void SetUp() override {
        // The base set-up runs first, so the handler below is added to a scenario that is already
        // prepared.
        CenarioExpedicao::SetUp();
        // The server as the opening asks it: the mode and the certificate's validity.
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            // Both questions arrive on the same path and the query tells them apart: with
            // GETVENCIMENTOCERTIFICADO the reply is an expiry date far in the future, otherwise it
            // is the mode, "NORMAL".
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
            return rep;
        });
    }
};

TEST_F(GerenciadorAberto, ObservationsOpenOnTheSelectedNote) {
    romaneio(10);
    nota(11, "D");
    notaSaida(11, 11, 11, 10);
    s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = 'Entregar pela manhã' WHERE SEQUENCIAL_NOTA_SAIDA = 11");
    AreaEdoc area;
    // The manager takes the load to show from the list under key 14, so the number has to be there
    // before gerenciarRomaneio() opens the form.
    shell::InsereClausulaIn(14, data::Variant(10.0));
    std::string vista;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        // Expected from inside the outer handler because the observations form opens while the
        // manager is still on screen.
        c.agente.expectForm("TF_eDocObservacao", [&](ui::Form& d) {
            // Row type and memo text are joined into one string, so a single comparison checks
            // both. They are copied out here because the forms are closed by the time of that
            // comparison.
            vista = f->Q_Observacoes.FieldByName("TIPO").AsString() + ":" +
                    static_cast<edoc::dialogs::TF_eDocObservacao&>(d).DBMemo1->Text();
            d.Close();
        });
        // The note in typing is ticked on the shipment's page, whose button opens its observations.
        ui::user::press(tela, "btnObservacoesRomaneio");
        tela.Close();
    });
    f->gerenciarRomaneio();
    confere();
    // If the observations form had not opened, the string would still be empty and this would
    // fail.
    EXPECT_EQ(vista, "ns:Entregar pela manhã");
}

TEST_F(GerenciadorAberto, VoidingOnTheTripPageOfTheLoadOpensTheCTeForm) {
    romaneio(10);
    nota(11, "D");
    notaSaida(11, 11, 11, 10);
    // The load's note travels on trip 77 with a CT-e of its own: the manager shows the trip's page.
    s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ, NOME) VALUES (1, '98.765.432/0001-10', 'EMITENTE')");
    // Row 50 ties outgoing note 11 to trip 77, and CT-e 900 below points back to it through
    // ID_CTE_VIAGEM_PEDIDO. The path from load 10 to the trip's page depends on both ends of that
    // link.
    s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA)"
                " VALUES (50, 77, 11)");
    s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ESPECIE, SITUACAO,"
                " FORMA_EMISSAO, FECHADO, EMITENTE_ID_ENTIDADE, TIPO_CTE, ID_CTE_VIAGEM_PEDIDO)"
                " VALUES (900, 1, 44, '1', 'CTe', 'D', 1, 1, 1, 1, 50)");
    // The set-up of this fixture does not register the cancellation steps itself, so a test that
    // presses the voiding button does it before opening the manager.
    edoc::cancel::RegistraCancelamento();
    shell::InsereClausulaIn(14, data::Variant(10.0));
    std::vector<std::string> telas;
    // Shared by both voiding forms: it records which class opened and dismisses it with Cancel.
    // The order of the list then shows which press led to which form.
    const auto fecha = [&](ui::Form& tela) {
        telas.push_back(tela.ClassName());
        tela.SetModalResult(ui::mrCancel);
    };
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        // Each expectation is queued just before its press. The same button is pressed twice, and
        // the change of tab between the presses is what changes the form from the first class to
        // the second.
        c.agente.expectForm("TF_Inutilizacao_eDoc", fecha);
        ui::user::press(tela, "btnInutiliza");
        ui::user::tab(tela, "TabSheetViagem");
        c.agente.expectForm("TF_Inutilizacao_CTe", fecha);
        ui::user::press(tela, "btnInutiliza");
        tela.Close();
    });
    f->gerenciarRomaneio();
    confere();
    EXPECT_EQ(telas, (std::vector<std::string>{"TF_Inutilizacao_eDoc", "TF_Inutilizacao_CTe"}));
}

TEST_F(GerenciadorAberto, VoidingOnTheManagerOfAnNFSeOrOfCTeOpensTheFormOfItsKind) {
    edoc::cancel::RegistraCancelamento();
    // The fixture's handler answers for nfe alone, and these two managers ask under their own
    // paths. The reply to the mode question is empty here, while the date is the same as for nfe.
    for (const std::string tipo : {"nfse", "cte"})
        manager.handle("GET", "/ManagerAPIWeb/" + tipo + "/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "";
            return rep;
        });
    // A service note of a service order, listed under key 3, and a closed CT-e, under key 15.
    s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ, NOME) VALUES (5, '1', 'TOMADOR')");
    s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (4, 'SERVIÇOS')");
    nota(31, "D");
    s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 5 WHERE ID_NOTA_FISCAL = 31");
    // Row 310 joins note 31 to category 4, which is what makes it the note of a service order.
    s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_CATEGORIA_PEDIDO)"
                " VALUES (310, 31, 4)");
    s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ, NOME) VALUES (1, '98.765.432/0001-10', 'EMITENTE')");
    s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ESPECIE, SITUACAO,"
                " FORMA_EMISSAO, FECHADO, EMITENTE_ID_ENTIDADE, TIPO_CTE) VALUES (900, 1, 44, '1', 'CTe', 'D', 1, 1, 1, 1)");
    // Without the module's other areas, then composed with them: no voiding step of another version.
    for (bool composto : {false, true}) {
        SCOPED_TRACE(composto);
        // The area is built in the second pass only. As a local of the loop it is also destroyed
        // with its pass, before anything after the loop runs.
        std::optional<AreaEdoc> area;
        if (composto) area.emplace();
        // The list outlives a pass, so it is cleared before the insertion. Otherwise the second
        // pass would find the 31 of the first still there and add another.
        shell::LimpaClausulaIn(3);
        shell::InsereClausulaIn(3, data::Variant(31.0));
        // -1 is neither of the kinds expected in these tests (0 and 1), so a form that did not
        // open can't be taken for a correct one.
        int tipo = -1;
        std::string legendaNFSe;
        c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
            c.agente.expectForm("TF_Inutilizacao_eDoc", [&](ui::Form& d) {
                tipo = int(dynamic_cast<edoc::cancel::TF_Inutilizacao_eDoc&>(d).tipoInutilizacao());
                legendaNFSe = d.Caption();
                // The voiding form must belong to the manager that opened it.
                EXPECT_EQ(d.Owner(), &tela);
                d.SetModalResult(ui::mrCancel);
            });
            ui::user::press(tela, "btnInutiliza");
            tela.Close();
        });
        f->gerenciarNFSe(3);
        confere();
        EXPECT_EQ(tipo, 1);
        // The NFS-e voiding is the same form under the same caption; only its requests and history differ.
        EXPECT_EQ(legendaNFSe, "Inutilização");

        // The same clearing for the CT-e list, which is kept under a key of its own.
        shell::LimpaClausulaIn(15);
        shell::InsereClausulaIn(15, data::Variant(900.0));
        std::string legenda;
        c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
            c.agente.expectForm("TF_Inutilizacao_CTe", [&](ui::Form& d) {
                legenda = d.Caption();
                d.SetModalResult(ui::mrCancel);
            });
            ui::user::press(tela, "btnInutiliza");
            tela.Close();
        });
        f->gerenciarCTe();
        confere();
        EXPECT_EQ(legenda, "Inutilização CTe");
    }
}

TEST_F(GerenciadorAberto, TheNFSeExportFetchesTheReturnedAddressThroughTheCheckedDownload) {
    // This fixture has no export folder, so the test makes its own under a different prefix and
    // removes it at the end.
    const fs::path pasta = fs::path(sys::processTempFolder()) / ("exporta-nfse-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    manager.handle("GET", "/ManagerAPIWeb/nfse/modo", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "";
        return rep;
    });
    // The service note of a service order, listed under key 3: the manager opens on its NFS-e page.
    s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ, NOME) VALUES (5, '1', 'TOMADOR')");
    s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (4, 'SERVIÇOS')");
    nota(31, "A");
    // The issue date is fixed because the export request repeats it as both ends of its period.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_EMISSAO = TO_DATE('04/03/2024', 'DD/MM/YYYY'),"
                  " ID_ENTIDADE_DEST = 5 WHERE ID_NOTA_FISCAL = 31");
    s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_CATEGORIA_PEDIDO)"
                " VALUES (310, 31, 4)");
    shell::InsereClausulaIn(3, data::Variant(31.0));
    manager.reply("GET", "/arquivos/31.xml", "<CompNfse><Numero>31</Numero></CompNfse>");
    // The reply is an address on the same fake server followed by a CRLF, which has to be dropped
    // for the GET on /arquivos/31.xml to match.
    manager.reply("POST", "/ManagerAPIWeb/nfse/exportaxml", manager.url() + "/arquivos/31.xml\r\n");
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        ASSERT_TRUE(f->abaNFSeAtiva());
        // The facade is called directly with key, folder and note id, so neither the question nor
        // the folder dialog has to be answered. It runs inside the handler because the manager's
        // NFS-e page is active only while the form is open.
        f->exportarXmlNFe(chaveNFe(31), pasta.string(), 31);
        const auto pedidosExporta = pedidos("POST", "/ManagerAPIWeb/nfse/exportaxml");
        ASSERT_EQ(pedidosExporta.size(), 1u);
        // The request describes a range, narrowed to the single note: both dates are 04/03/2024
        // and both numbers are 31.
        EXPECT_EQ(decodificaPercentual(pedidosExporta[0].body),
                  "DtInicial=04/03/2024\r\nDtFinal=04/03/2024\r\nNInicial=31\r\nNFinal=31\r\nTipo=EMISSAO\r\n"
                  "NomeCidade=BIRIGUI\r\nURL=1\r\nCNPJ=12345678000190");
        EXPECT_EQ(le((pasta / "31.xml").string()), "<CompNfse><Numero>31</Numero></CompNfse>");
        // The download passes through the process's temporary folder. Once the file is in the
        // chosen folder, no copy may remain there.
        EXPECT_FALSE(fs::exists(sys::processTempFolder() + "31.xml"));

        // Addresses that are not fetched, or content that is refused: the box, the error, no file.
        fs::remove(pasta / "31.xml");
        manager.reply("GET", "/arquivos/texto", "nada de XML");
        // Each pair is the address the server returns and the error it must cause. The first two
        // are refused for their scheme; the third is fetched, and refused because its text is not
        // XML.
        const std::vector<std::pair<std::string, std::string>> recusas = {
            {"file:///etc/passwd", "Endereço de download recusado (somente http ou https): file:///etc/passwd"},
            {"ftp://127.0.0.1/31.xml", "Endereço de download recusado (somente http ou https): ftp://127.0.0.1/31.xml"},
            {manager.url() + "/arquivos/texto",
             "O conteúdo baixado de " + manager.url() + "/arquivos/texto não é o esperado."}};
        for (const auto& [endereco, erro] : recusas) {
            SCOPED_TRACE(endereco);
            manager.reply("POST", "/ManagerAPIWeb/nfse/exportaxml", endereco);
            espera(ui::mtError, "Problemas ao exportar XML!\r" + erro);
            // A refusal shows in two ways, the error box queued above and an exception that
            // reaches the caller.
            EXPECT_THROW(f->exportarXmlNFe(chaveNFe(31), pasta.string(), 31), ui::Error);
            EXPECT_FALSE(fs::exists(pasta / "31.xml"));
        }
        tela.Close();
    });
    f->gerenciarNFSe(3);
    confere();
    // The file: address was not turned into an HTTP request for its path either.
    EXPECT_TRUE(pedidos("GET", "/etc/passwd").empty());
    fs::remove_all(pasta);
}

// The checked download on its own.
struct DownloadVerificado : ::testing::Test {
    FakeDocServer servidor;
};

TEST_F(DownloadVerificado, RefusedAddressesAndContentLeaveNoFile) {
    // 2048 bytes against the limit of 1024 set for this address below, so the size alone is the
    // reason for refusing it.
    servidor.reply("GET", "/grande", std::string(2048, 'x'));
    servidor.reply("GET", "/pdf", "%PDF-1.4 conteúdo");
    servidor.reply("GET", "/desvio", "", 302);
    struct Caso {
        std::string endereco;
        std::size_t limite;
        // Whether the content check is installed. Where it is false, the refusal has to come from
        // the scheme, the size or the status.
        bool confere;
    };
    // The first three fail on the scheme, one of them in capitals, so the comparison must not
    // depend on case. Then come the size limit, the content check, and the 302, which counts as a
    // refusal.
    const std::vector<Caso> recusados = {
        {"file:///etc/hostname", 4096, false},
        {"FILE:///etc/hostname", 4096, false},
        {"gopher://127.0.0.1/", 4096, false},
        {servidor.url() + "/grande", 1024, false},
        {servidor.url() + "/pdf", 4096, true},
        {servidor.url() + "/desvio", 4096, false},
    };
    for (const Caso& caso : recusados) {
        SCOPED_TRACE(caso.endereco);
        edoc::cancel::OpcoesDownload o;
        // A name that climbs out of the folder: its directory part must be dropped, leaving
        // "fora.bin" inside the temporary folder.
        o.nomeArquivo = "../../fora.bin";
        o.limiteBytes = caso.limite;
        // Accepts only content whose first character is "<". The reply at /pdf starts with "%", so
        // it is turned down after being fetched.
        if (caso.confere) o.confereConteudo = [](const std::string& c) { return c.rfind("<", 0) == 0; };
        EXPECT_THROW(edoc::cancel::baixarVerificado(caso.endereco, o), edoc::cancel::DownloadRecusado);
        EXPECT_FALSE(fs::exists(sys::processTempFolder() + "fora.bin"));
    }

    edoc::cancel::OpcoesDownload o;
    o.nomeArquivo = "../../fora.bin";
    // The same address that was refused above is now accepted, because this check asks for the
    // prefix the content really has.
    o.confereConteudo = [](const std::string& c) { return c.rfind("%PDF", 0) == 0; };
    std::string caminho;
    {
        // The returned object owns the file on disk: leaving this block destroys the object, and
        // the file goes with it. The path is copied out so that it can still be tested afterwards.
        const edoc::cancel::ArquivoBaixado a = edoc::cancel::baixarVerificado(servidor.url() + "/pdf", o);
        caminho = a.caminho();
        EXPECT_EQ(caminho, sys::processTempFolder() + "fora.bin");
        EXPECT_EQ(le(caminho), "%PDF-1.4 conteúdo");
        struct stat st {};
        ASSERT_EQ(::stat(caminho.c_str(), &st), 0);
        // The mask keeps the permission bits alone: read and write for the owner, nothing for
        // group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(fs::exists(caminho));
}

TEST(PastaTemporariaDoProcesso, IsTheUsersAloneAndEveryProcessGetsItsOwn) {
    const std::string minha = sys::processTempFolder();
    // A second call gives the same folder, so paths built from it at different moments agree.
    EXPECT_EQ(sys::processTempFolder(), minha);
    EXPECT_EQ(minha.rfind(sys::tempFolder(), 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(minha.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Owner only, with the execute bit that a directory needs to be entered.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // After the fork the two processes no longer share memory, so the child's folder name has to
    // come back through a pipe.
    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::close(canal[0]);
        // The child inherits the parent's memory, in which a folder was already chosen. It must
        // notice that it is another process and make its own instead of reusing that name.
        const std::string dele = sys::processTempFolder();
        [[maybe_unused]] const ssize_t n = ::write(canal[1], dele.data(), dele.size());
        ::close(canal[1]);
        // Called explicitly because _exit runs neither destructors nor exit handlers. _exit in
        // turn keeps the child from going on with the parent's tests.
        sys::removeProcessTempFolder();
        ::_exit(0);
    }
    ::close(canal[1]);
    // The parent has closed its own writing end by now; with it open, the read loop below would
    // not reach end of file and would wait forever.
    std::string dele;
    char buf[512];
    ssize_t n;
    while ((n = ::read(canal[0], buf, sizeof buf)) > 0) dele.append(buf, std::size_t(n));
    ::close(canal[0]);
    // Waiting for the child to end guarantees that its removal is finished before the checks on
    // the two folders.
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    // Also catches a child that died before writing, since an empty name would pass the two checks
    // that follow.
    EXPECT_FALSE(dele.empty());
    EXPECT_NE(dele, minha);
    EXPECT_FALSE(fs::exists(dele));  // the child's went with it
    EXPECT_TRUE(fs::exists(minha));  // and ours stayed

    // Removed now, a fresh one (another name) on the next use.
    std::ofstream(minha + "resto.txt") << "x";
    // The folder holds a file at this point, so the removal has to take its contents too.
    sys::removeProcessTempFolder();
    EXPECT_FALSE(fs::exists(minha));
    const std::string outra = sys::processTempFolder();
    EXPECT_NE(outra, minha);
    EXPECT_TRUE(fs::exists(outra));
}

}  // namespace
