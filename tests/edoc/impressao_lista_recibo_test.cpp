// The lists' receipt command: the receiver's login, the print dialog, and the material receipt with
// the delivered orders, their authorisers by kind of approval, the users who placed them and the
// receiver; and the single-invoice report sent to the printer.
#include <gtest/gtest.h>

#include <unistd.h>

#include "database/Fixture.h"
#include "edoc/invoiceprint/U_Rel_Nota_Entrada_Unica.h"
#include "edoc/invoiceprint/U_Relatorio_Recibo_Nota.h"
#include "impressao_lista_cenario.h"
#include "invoices/list/ServicosVizinhos.h"
#include "platform/print/PageDevice.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/ui/Actions.h"

using namespace impressao_lista;

namespace {

// Removes the database file (the empty suffix) and the side files SQLite may keep next to it. A
// leftover journal or WAL must not survive its database, or it could be applied to the next one of
// the same name. std::filesystem::remove just returns false for a file that does not exist, so the
// call also works when nothing was left behind.
void removeArquivo(const std::string& a) {
    for (const char* sufixo : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(a + sufixo);
}

// A fresh file per test: a file left by the previous test (or its journal) is removed first.
std::string arquivoTemporario() {
    // The process id keeps test processes running in parallel apart: process 4711 gets
    // zv_recibo_4711.db. Within one process the name is the same for each test.
    const std::string a =
        (std::filesystem::temp_directory_path() / ("zv_recibo_" + std::to_string(::getpid()) + ".db")).string();
    removeArquivo(a);
    return a;
}

// Keeps one string per page instead of one joined text, so a test can check what each single page
// repeats.
struct TextoPaginas : print::PageDevice {
    void AddPage(const print::Page& p) override { paginas.push_back(print::PageText(p)); }
    std::vector<std::string> paginas;
};

// Fixture for a run of the receipt command. SetUp stages the orders, approvers and buyers and
// picks invoice 4321. A test then queues the login and the print dialog, presses the button, and
// reads the outcome from the print job log.
class Recibo : public ::testing::Test {
protected:
    Recibo() : cenario(std::make_unique<Cenario>("KORVA", arquivo)), c(*cenario) {}
    void SetUp() override {
        database::Fixture f(c.s());
        f.user("RECEBEDOR", 80, "segredo");
        // The five users get the ids 81 to 85 in this order, following RECEBEDOR with 80.
        int uid = 81;
        for (const char* u : {"ANA", "BRUNO", "CARLA", "DIEGO", "ELISA"}) f.user(u, uid++, "x");
        // Order 12 needs a special approval of level 5, order 13 the normal one of the same level;
        // order 14 of level 6 was not delivered with this invoice.
        f.row("KORVA_MAT.ORDEM_COMPRA",
              {{"NUMERO_ORDEM_COMPRA", 12}, {"ANO_ORDEM_COMPRA", 2024}, {"TIPO_ALCADA", "E"}, {"SEQUENCIAL_ALCADA", 5}});
        f.row("KORVA_MAT.ORDEM_COMPRA",
              {{"NUMERO_ORDEM_COMPRA", 13}, {"ANO_ORDEM_COMPRA", 2024}, {"TIPO_ALCADA", "N"}, {"SEQUENCIAL_ALCADA", 5}});
        f.row("KORVA_MAT.ORDEM_COMPRA",
              {{"NUMERO_ORDEM_COMPRA", 14}, {"ANO_ORDEM_COMPRA", 2024}, {"TIPO_ALCADA", "N"}, {"SEQUENCIAL_ALCADA", 6}});
        // Delivered in the order opposite to their numbers.
        f.row("KORVA_MAT.ORDEM_COMPRA_ENTREGUE", {{"ID_ORDEM_COMPRA_ENTREGUE", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 1234},
                                                  {"NUMERO_ORDEM_COMPRA", 13}, {"ANO_ORDEM_COMPRA", 2024}});
        f.row("KORVA_MAT.ORDEM_COMPRA_ENTREGUE", {{"ID_ORDEM_COMPRA_ENTREGUE", 2}, {"SEQUENCIAL_NOTA_ENTRADA", 1234},
                                                  {"NUMERO_ORDEM_COMPRA", 12}, {"ANO_ORDEM_COMPRA", 2024}});
        struct Alcada {
            const char* tabela;
            int nivel;
            const char* usuario;
        };
        // ANA approves both ways and is named once; SEM_LOGIN is no database user; DIEGO belongs to
        // the special level 6 only, ELISA to the normal level 6 only.
        const Alcada alcadas[] = {{"KORVA_MAT.USUARIO_ALCADA_ESPECIAL", 5, "BRUNO"},
                                  {"KORVA_MAT.USUARIO_ALCADA_ESPECIAL", 5, "ANA"},
                                  {"KORVA_MAT.USUARIO_ALCADA_ESPECIAL", 5, "SEM_LOGIN"},
                                  {"KORVA_MAT.USUARIO_ALCADA_ESPECIAL", 6, "DIEGO"},
                                  {"KORVA_MAT.USUARIO_ALCADA", 5, "CARLA"},
                                  {"KORVA_MAT.USUARIO_ALCADA", 5, "ANA"},
                                  {"KORVA_MAT.USUARIO_ALCADA", 6, "ELISA"}};
        // Worked result for invoice 4321: order 12 is special at level 5 and gives BRUNO and ANA,
        // order 13 is normal at level 5 and gives CARLA and ANA. The receipt is expected to merge
        // and sort them into "ANA; BRUNO; CARLA; ".
        for (const Alcada& a : alcadas) f.row(a.tabela, {{"SEQUENCIAL_ALCADA", a.nivel}, {"USUARIO", a.usuario}});
        struct Item {
            int ordem;
            const char* usuario;
        };
        // "JOAO " with a trailing blank on order 12 and "JOAO" on order 13 must come out as one
        // executor. PEDRO belongs to the undelivered order 14 and must not be printed, so the
        // expected text is "JOAO; MARIA; ".
        for (const Item& i : {Item{12, "MARIA"}, Item{12, "JOAO "}, Item{13, "JOAO"}, Item{14, "PEDRO"}})
            f.row("KORVA_MAT.ITEM_COMPRA",
                  {{"NUMERO_ORDEM_COMPRA", i.ordem}, {"ANO_ORDEM_COMPRA", 2024}, {"USUARIO", i.usuario}});
        c.s().execute("UPDATE KORVA_MAT.MATERIAL SET NOME = 'CARNE BOVINA' WHERE CODIGO_MATERIAL = 77");
        // A counted quantity that differs from the invoiced one shows that the receipt's two
        // quantity columns are filled from different values.
        c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_CONFERIDA = 1.5 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
        lista = std::make_unique<ListaDeNotas>(c, false);
        lista->localiza("4321");
        // The job log is shared by the whole process, so it is emptied here to let a test count
        // its own jobs from zero.
        print::PrintJobLog::Instance().Clear();
    }
    void TearDown() override {
        // The list works on the scenario, so it goes first; the scenario itself lives until the
        // fixture's destructor.
        lista.reset();
        // The dialog callback captures this fixture and the catalog outlives it, so the callback
        // has to be withdrawn before the fixture is destroyed.
        print::PrinterCatalog::Instance().SetDialog(nullptr);
        print::PrintJobLog::Instance().Clear();
    }
    ~Recibo() override {
        // Members are destroyed after this body, so without the explicit reset the file would be
        // removed while the scenario still had it open. From here on the reference c dangles.
        cenario.reset();
        removeArquivo(arquivo);
    }

    // Only queues the answer to the login form; it must be called before the button that brings
    // the form up. Enter confirms the form, without pressing its button.
    void login(const char* usuario, const char* senha) {
        c.agente.expectForm("TF_Login_Confirmacao", [usuario, senha](ui::Form& d) {
            ui::user::type(d, "Usuario", usuario);
            ui::user::type(d, "Senha", senha);
            ui::user::key(d, "Enter");
        });
    }
    // The print dialog: the printer and copies chosen, or cancelled; counts its calls.
    void dialogo(bool confirma, int copias = 1) {
        // The settings are filled in even when the dialog is cancelled, so the returned flag alone
        // tells the caller not to print. A later call replaces the callback but leaves the counter
        // running.
        print::PrinterCatalog::Instance().SetDialog([this, confirma, copias](print::PrinterSettings& s) {
            ++dialogos;
            tituloDialogo = s.title;
            s.printer = "RECEBIMENTO";
            s.copies = copias;
            return confirma;
        });
    }
    // The list's "Recibo" on the picked invoice.
    void recibo() { ui::user::press(*lista->f, "b_recibo_nota"); }

    // Must stay declared before cenario: members are initialised in declaration order, and the
    // constructor passes this path to the scenario.
    std::string arquivo = arquivoTemporario();
    std::unique_ptr<Cenario> cenario;
    // Shorthand for *cenario, bound in the constructor, so it must stay declared after it.
    Cenario& c;
    std::unique_ptr<ListaDeNotas> lista;
    int dialogos = 0;
    std::string tituloDialogo;
};

}  // namespace

TEST_F(Recibo, TheConfirmedReceiverGetsTheReceiptWithTheOrdersAuthorisersAndExecutors) {
    // The name is typed in lower case, while the receipt shows it as registered, RECEBEDOR.
    login("recebedor", "segredo");
    dialogo(true, 3);
    recibo();
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(tituloDialogo, "Recibo Materiais");
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    // Stops the test here if the count is wrong, since the lines below index the first job.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "RECEBIMENTO");
    EXPECT_EQ(jobs[0].copies, 3);
    ASSERT_EQ(jobs[0].pages, 1);
    const std::string& p = jobs[0].pageTexts.at(0);
    EXPECT_NE(p.find("Recibo Materiais\n"), std::string::npos) << p;
    EXPECT_NE(p.find("Nota:\n4321\nFornecedor:\n5\n-\nFORNECEDOR UM\nDt. Entrada:\n11/12/2026\n"), std::string::npos) << p;
    // The deliveries were stored as 13, then 12, yet the orders are printed by number. Each list
    // keeps its "; " after the last entry as well.
    EXPECT_NE(p.find("O.C.:\n12/2024; 13/2024; \n"
                     "Autorizante Compra:\nANA; BRUNO; CARLA; \n"
                     "Executor Compra:\nJOAO; MARIA; \n"
                     "Receptor Compra:\nRECEBEDOR\n"),
              std::string::npos)
        << p;
    EXPECT_NE(p.find("Itens\nCódigo\nMaterial\nUnd.\nQtd. Nota\nQtd. Conferida\n"), std::string::npos) << p;
    // The last two values are the invoiced quantity and the counted 1.5 from SetUp, printed with a
    // decimal comma.
    EXPECT_NE(p.find("77\nCARNE BOVINA\nKG\n2\n1,5\n"), std::string::npos) << p;
}

TEST_F(Recibo, AnInvoiceWithoutDeliveredOrdersHasEmptyValuesButTheReceiver) {
    // Replaces the pick of invoice 4321 made in SetUp; the delivery rows staged there all belong
    // to 4321.
    lista->localiza("43");
    login("recebedor", "segredo");
    dialogo(true);
    recibo();
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].copies, 1);
    const std::string& p = jobs[0].pageTexts.at(0);
    // An empty value still takes its own line, hence the two line breaks after each label. The
    // receiver comes from the login and not from the orders, so it is present.
    EXPECT_NE(p.find("O.C.:\n\nAutorizante Compra:\n\nExecutor Compra:\n\nReceptor Compra:\nRECEBEDOR\n"), std::string::npos)
        << p;
}

TEST_F(Recibo, NothingPrintsWithoutTheLoginOrWhenThePrintDialogIsCancelled) {
    dialogo(true);
    // A wrong password keeps the dialog open; the user then gives up.
    c.agente.expectForm("TF_Login_Confirmacao", [](ui::Form& d) {
        ui::user::type(d, "Usuario", "recebedor");
        ui::user::type(d, "Senha", "errada");
        ui::user::key(d, "Enter");
    });
    c.agente.expectMessage(ui::mtError, "Senha e usuário não combinam !", {ui::mrOk}, ui::mrOk);
    c.agente.expectForm("TF_Login_Confirmacao", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
    recibo();
    EXPECT_EQ(dialogos, 0) << "no print dialog without a confirmed login";

    login("recebedor", "segredo");
    dialogo(false);
    recibo();
    // The counter was still 0 after the first run, so this one call belongs to the second run.
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    EXPECT_TRUE(print::PrintJobLog::Instance().Jobs().empty());
}

// The three texts are built again for every page's column header, not added to the previous page's.
TEST_F(Recibo, EveryPageOfALandscapeReceiptRepeatsTheHeaderValuesOnce) {
    // Adds 38 items to the invoice, enough to push the receipt past one page.
    for (int i = 3; i <= 40; ++i)
        c.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                      " UNIDADE_ENTRADA, QUANTIDADE_UND) VALUES (:I, 1234, 77, 'KG', 1)",
                      {{"I", i}});
    edoc::invoiceprint::TF_Relatorio_Recibo_Nota recibo(nullptr);
    EXPECT_EQ(recibo.Relatorio.page.orientation, print::Orientation::Landscape);
    EXPECT_GT(recibo.Relatorio.page.width, recibo.Relatorio.page.height);
    recibo.AbreConsultas(data::Variant(1234.0));
    // The report is built directly here, without the list's login, so the receiver has to be set
    // by hand.
    recibo.QRL_Receptor->text = "RECEBEDOR";
    TextoPaginas d;
    print::RenderReport(recibo.Relatorio, d);
    ASSERT_GE(d.paginas.size(), 2u);
    for (const std::string& p : d.paginas) {
        // The line break after the second order is what catches accumulation: a doubled "12/2024;
        // 13/2024; 12/2024; 13/2024; " would not match.
        EXPECT_NE(p.find("O.C.:\n12/2024; 13/2024; \n"), std::string::npos) << p;
        EXPECT_NE(p.find("Autorizante Compra:\nANA; BRUNO; CARLA; \n"), std::string::npos) << p;
        EXPECT_NE(p.find("Nota:\n4321\n"), std::string::npos) << p;
    }
    // Read after all pages were rendered, so the values must still hold one set of entries.
    EXPECT_EQ(recibo.OrdensCompra(), "12/2024; 13/2024; ");
    EXPECT_EQ(recibo.Executores(), "JOAO; MARIA; ");
}

// The single-invoice report's print button: the print dialog, then the job on the chosen printer.
TEST_F(Recibo, TheSingleInvoiceReportPrintsThroughThePrintDialog) {
    dialogo(true, 2);
    c.agente.expectForm("TF_Rel_Nota_Entrada_Unica", [&](ui::Form& f) {
        auto& o = dynamic_cast<edoc::invoiceprint::TF_Rel_Nota_Entrada_Unica&>(f);
        ui::user::type(o, "EmpresaDestinoID", "1");
        ui::user::press(o, "B_Imprime");
        o.Close();
    });
    // The form's handler is queued above because this press brings the form up and runs it to its
    // close.
    ui::user::press(*lista->f, "b_relatorio_nota");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(tituloDialogo, "Nota de Entrada");
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "RECEBIMENTO");
    EXPECT_EQ(jobs[0].copies, 2);
    ASSERT_GE(jobs[0].pages, 1);
    EXPECT_NE(jobs[0].pageTexts[0].find("M A T E R I A I S"), std::string::npos) << jobs[0].pageTexts[0];
    // This report pads the material code to five digits, where the receipt prints plain 77.
    EXPECT_NE(jobs[0].pageTexts[0].find("00077"), std::string::npos);

    // A cancelled dialog prints nothing.
    print::PrintJobLog::Instance().Clear();
    dialogo(false);
    c.agente.expectForm("TF_Rel_Nota_Entrada_Unica", [&](ui::Form& f) {
        auto& o = dynamic_cast<edoc::invoiceprint::TF_Rel_Nota_Entrada_Unica&>(f);
        ui::user::type(o, "EmpresaDestinoID", "1");
        ui::user::press(o, "B_Imprime");
        o.Close();
    });
    ui::user::press(*lista->f, "b_relatorio_nota");
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(print::PrintJobLog::Instance().Jobs().empty());
}
