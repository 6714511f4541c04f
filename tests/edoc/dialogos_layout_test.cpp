// Invoice print layouts: the key at insertion, the designer on a layout with the manager's invoice
// and item queries and the retention receipt, the save question at its close, a saved template
// printing a fixture invoice; the printer's paper form.
#include <gtest/gtest.h>

#include "edoc/dialogs/U_LayoutNotaFiscal.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterSpooler.h"
#include "platform/print/ReportRenderer.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using edoc::dialogs::F_LayoutNotaFiscalDetalhe;
using edoc::dialogs::TF_LayoutNotaFiscal;
using edoc::dialogs::TppDesigner;

namespace {

// The template text that the designer test types, saves and prints. The header names RBpp_ItemNota
// as the report's pipeline, so the detail band repeats for each item, while the title band draws
// its two fields from the invoice. The quantity's format prints 12.5 as "12,500".
const char* const kModelo =
    "ZVREPORT 1\n"
    "report name=\"NF\" pipeline=\"RBpp_ItemNota\" printer=\"Epson LX-300\"\n"
    "page width=680 height=680 left=20 top=20 right=20 bottom=20\n"
    "band kind=title height=40\n"
    "element kind=label text=\"FACTURA\" left=0 top=0 width=80\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"NUMERO_DOCUMENTO\" left=100 top=0 width=80\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"TOTAL_EXTENSO_ESPANHOL\" left=200 top=0 width=400\n"
    "band kind=detail height=18\n"
    "element kind=datatext pipeline=\"RBpp_ItemNota\" field=\"DESCRICAO_ITEM\" left=0 top=0 width=200\n"
    "element kind=datatext pipeline=\"RBpp_ItemNota\" field=\"QUANTIDADE\" format=\"#,##0.000\" left=220 top=0 "
    "width=90\n";

// Collects the text of each rendered page in place of printing it, so that a test can search the
// pages.
struct Textos : print::PageDevice {
    std::vector<std::string> paginas;
    void AddPage(const print::Page& p) override { paginas.push_back(print::PageText(p)); }
};

// Member order matters: the scenario is built before the list form and destroyed after it. The
// helpers queue the clerk's answers in the agent, so each one is called before the press that
// opens the dialog it answers.
struct Layout : ::testing::Test {
    CenarioEdoc c;
    ui::Freed<TF_LayoutNotaFiscal> f{ui::createForm<TF_LayoutNotaFiscal>(nullptr)};

    // The list as the host's menu shows it.
    void mostra() { f->Show(); }
    // One turn of the record form the list's "Novo" or "Altera" opens.
    void naFicha(std::function<void(ui::Form&)> turno) {
        // Only queues the turn, which runs later, when the form opens. The lambda therefore holds
        // its own copy of `turno`; a reference would dangle once this method returns.
        c.agente.expectForm("TF_LayoutNotaFiscalDetalhe", [turno](ui::Form& fm) { turno(fm); });
    }
    // A new layout with its description, typed in the record form and saved with "Grava".
    void novo(const std::string& descricao) {
        naFicha([descricao](ui::Form& d) {
            ui::user::type(d, "DBEditDescricao", descricao);
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(*f, "B_Novo");
    }
    // Reads the template from the table and not from the form, so that it shows what was really
    // stored.
    db::Value layout(const std::string& descricao) {
        return c.s().scalar("SELECT LAYOUT FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = :D", {{"D", descricao}});
    }
    // One turn of the designer.
    void noDesigner(std::function<void(TppDesigner&)> turno) {
        // The cast is unchecked and rests on the class name given to expectForm.
        c.agente.expectForm("TppDesigner", [turno](ui::Form& fm) { turno(static_cast<TppDesigner&>(fm)); });
    }
    // Tests also call this between steps, so that a dialog that went wrong is reported near the
    // press that caused it.
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
};

}  // namespace

// Walks one record form through four rows: one without a description, the first "NF A4", and its
// duplicate typed twice over in spirit of a clerk's slip but held as a single pending row, which
// is refused and then dropped.
TEST_F(Layout, NewRowTakesTheSequenceAtInsertAndTheDesignerNeedsADescription) {
    mostra();
    naFicha([this](ui::Form& d) {
        // The record form edits the list form's own MainTable, so the pending row's key can be
        // read through `f`.
        const double chave = f->MainTable.FieldByName("ID_LAYOUT_NOTA_FISCAL").AsFloat();
        EXPECT_GT(chave, 0);  // before any save
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.LAYOUT_NOTA_FISCAL").asInt(), 0);
        // The refusal comes from the missing description, not from the save: the row itself is
        // stored, as the next query shows.
        c.agente.expectMessage(ui::mtError, "É necessário preencher o campo Descrição! Por favor, verifique!",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(d, "B_AbrirArquivo");
        confere();
        // The pending row was saved first, with the key it took at insertion.
        EXPECT_EQ(c.s().scalar("SELECT ID_LAYOUT_NOTA_FISCAL FROM KORVA_FIS.LAYOUT_NOTA_FISCAL").asDouble(), chave);
        ui::user::press(d, "B_Novo");
        // The sequence moves on by one for each insertion, so the second row's key follows the
        // first directly.
        EXPECT_EQ(f->MainTable.FieldByName("ID_LAYOUT_NOTA_FISCAL").AsFloat(), chave + 1);
        ui::user::type(d, "DBEditDescricao", "NF A4");
        // No "Grava" is pressed for the first "NF A4". This "Novo" stores it before it starts the
        // next row, which the count of 1 at the end depends on.
        ui::user::press(d, "B_Novo");
        // A second layout of the same name would share its template: refused, nothing written.
        ui::user::type(d, "DBEditDescricao", "NF A4");
        c.agente.expectMessage(ui::mtError, "Já existe um layout com a descrição NF A4! Por favor, verifique!",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(d, "B_Grava");
        confere();
        // The refused row is still pending, so leaving the form asks about it. The answer No
        // discards it.
        c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                               ui::mrNo);
        ui::user::press(d, "B_Sair");
    });
    ui::user::press(*f, "B_Novo");
    confere();
    // One row: the first "NF A4" was kept and the duplicate never reached the table.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = 'NF A4'").asInt(), 1);
}

TEST_F(Layout, DesignerOffersThreePipelinesAndAsksToSaveOnlyAfterChanges) {
    mostra();
    novo("NF 18X18");
    confere();
    // The manager's query text is copied out in a scope of its own, so its form is gone before the
    // layout forms open.
    std::string sqlDoGerenciador;
    {
        ui::Freed<edoc::manager::TF_eDoc> g(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
        sqlDoGerenciador = g->Q_NotaFiscal.SQL().Text();
    }
    // Filled inside the record form's turn and used for printing after it. Capturing by reference
    // works because the turn runs during the "Altera" press below, while these locals still live.
    std::string salvo;
    // The clerk opens the layout from the list and its designer from the record form, three times.
    naFicha([&](ui::Form& ficha) {
        // Four answers are queued for the single "AbrirArquivo" press below: edit and close,
        // Cancel, close again, Yes. Their order here is the order in which the dialogs appear.
        noDesigner([&](TppDesigner& d) {
            auto* det = F_LayoutNotaFiscalDetalhe;
            EXPECT_EQ(d.Caption(), "Gerador de Relatórios");
            EXPECT_EQ(det->Pipelines.Names(), (std::vector<std::string>{"RBpp_NotaFiscal", "RBpp_ItemNota",
                                                                        "RBpp_Imprime_Comprovante_Retencao"}));
            EXPECT_NE(det->FindComponent("RBpp_ItemNota"), nullptr);
            // The layout is designed on the same SQL the manager prints with, so a field placed
            // here is also there at print time.
            EXPECT_EQ(det->Q_NotaFiscal.SQL().Text(), sqlDoGerenciador);
            EXPECT_EQ(det->Q_NotaFiscal.ParamByName("id_nota_fiscal").DataType, data::FieldType::Float);
            EXPECT_EQ(det->Q_ItemNota.ParamByName("id_nota_fiscal").DataType, data::FieldType::Float);
            EXPECT_TRUE(det->CurrentReport->bands.empty());  // a null LAYOUT opens an empty report
            // The designer works within an open transaction; once the Yes has saved, none may be
            // left open.
            EXPECT_TRUE(c.s().inTransaction());
            // Typing alone fills the memo. "Aplicar" makes the text the current report, and this
            // change is what the close then asks about.
            ui::user::type(d, "MemoModelo", kModelo);
            ui::user::press(d, "B_Aplicar");
            d.Close();
        });
        c.agente.expectMessage(ui::mtConfirmation, "Deseja salvar as alterações?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                               ui::mrCancel);
        noDesigner([](TppDesigner& d) { d.Close(); });  // Cancel kept it open
        c.agente.expectMessage(ui::mtConfirmation, "Deseja salvar as alterações?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                               ui::mrYes);
        ui::user::press(ficha, "B_AbrirArquivo");
        confere();
        EXPECT_FALSE(c.s().inTransaction());
        salvo = layout("NF 18X18").asString();
        EXPECT_NE(salvo.find("RBpp_NotaFiscal"), std::string::npos);

        // No change: no question. A change answered No leaves LAYOUT as it was.
        noDesigner([](TppDesigner& d) {
            EXPECT_FALSE(d.Session().CurrentReport().bands.empty());  // the saved template came back
            d.Close();
        });
        // This press is given no answer to a save question, since closing an unchanged designer
        // must not ask one.
        ui::user::press(ficha, "B_AbrirArquivo");
        noDesigner([](TppDesigner& d) {
            // A bare header line is a report without bands, so a save made despite the No would
            // show as a changed LAYOUT.
            ui::user::type(d, "MemoModelo", "ZVREPORT 1\n");
            ui::user::press(d, "B_Aplicar");
            d.Close();
        });
        c.agente.expectMessage(ui::mtConfirmation, "Deseja salvar as alterações?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                               ui::mrNo);
        ui::user::press(ficha, "B_AbrirArquivo");
        confere();
        EXPECT_EQ(layout("NF 18X18").asString(), salvo);
        ui::user::press(ficha, "B_Sair");
    });
    ui::user::pick(*f, f->Grid->Name(), 1);
    // The whole turn queued above runs inside this press.
    ui::user::press(*f, "B_Altera");
    confere();

    // The saved template prints a fixture invoice through the manager's invoice and item queries.
    c.empresa(1, ParametrosEmpresa{});
    // The total of 1250.5 is chosen for its fraction: the words expected on the page are "mil
    // doscientos cincuenta con 50/100".
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, VALOR_TOTAL)"
                  " VALUES (70, 1, 4455, 1250.5)");
    for (auto [id, desc, qtd] : {std::tuple{1, "NOVILLO", 12.5}, {2, "VAQUILLONA", 3.0}})
        c.s().execute("INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, DESCRICAO_ITEM, QUANTIDADE)"
                      " VALUES (:I, 70, :D, :Q)",
                      {{"I", id}, {"D", desc}, {"Q", qtd}});
    ui::Freed<edoc::manager::TF_eDoc> g(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    // Both queries take the invoice's key and must be open before the report walks them.
    for (data::Query* q : {&g->Q_NotaFiscal, &g->Q_ItemNota}) {
        q->ParamByName("id_nota_fiscal").SetAsFloat(70);
        q->Open();
    }
    print::DataSetSource nota(g->Q_NotaFiscal), itens(g->Q_ItemNota);
    print::TemplateHeader h;
    print::Report r = print::ReadTemplate(salvo, &h);
    print::Pipelines p;
    // These names must match the pipeline names written in the template, which is how its elements
    // find their data.
    p.Add("RBpp_NotaFiscal", nota);
    p.Add("RBpp_ItemNota", itens);
    // The detail pipeline comes from the saved header, RBpp_ItemNota here, so the two items give
    // two detail lines.
    p.SetDetail(h.dataPipeline);
    // The report keeps only a pointer, so the pipelines and their sources must outlive
    // RenderReport.
    r.data = &p;
    Textos saida;
    print::RenderReport(r, saida);
    // Stops the test here if there is no page, because the loop below indexes the first one.
    ASSERT_EQ(saida.paginas.size(), 1u);
    for (const char* t : {"FACTURA", "4455", "mil doscientos cincuenta con 50/100", "NOVILLO", "12,500", "VAQUILLONA"})
        EXPECT_NE(saida.paginas[0].find(t), std::string::npos) << t << " in\n" << saida.paginas[0];
}

// Only the designer offers the retention receipt's pipeline and no print of the module runs it: read on its query.
TEST_F(Layout, RetentionReceiptReadsTitlesAndTheAmountInSpanish) {
    c.s().execute("INSERT INTO KORVA_FIS.PARAMETRO_RETENCAO_IVA (CODIGO_EMPRESA, ID_LAYOUT_COMPROVANTE_RETENCAO,"
                  " RETENCAO_ALIQUOTA_5, RETENCAO_ALIQUOTA_10) VALUES (1, 9, 30, 30)");
    c.s().execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (8, 'GANADERA SA', '80000001-2')");
    c.s().execute("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (3, 'GUARANIES', 'Gs')");
    c.s().execute("INSERT INTO KORVA_FIS.COMPROVANTE_RETENCAO_IVA (ID_RELACIONAMENTO_RETENCAO_IVA, CODIGO_EMPRESA,"
                  " CODIGO_FORNECEDOR, CODIGO_INDICE, NUMERO_COMPROVANTE_RETENCAO, DATA_CRIACAO, VALOR_TOTAL_RETENCAO)"
                  " VALUES (40, 1, 8, 3, '001-001-0000123', TO_DATE('05/03/2025 14:30', 'DD/MM/YYYY HH24:MI'), 21000)");
    // Inserted in reverse, so that the expected "T-1, T-2" shows the query's own ordering and not
    // the order of insertion.
    for (const char* t : {"T-2", "T-1"})
        c.s().execute("INSERT INTO KORVA_FIS.COMPROVANTE_RETENCAO_IVA_TITULO (ID_RELACIONAMENTO_RETENCAO_IVA,"
                      " NUMERO_TITULO) VALUES (40, :T)",
                      {{"T", t}});
    // The list is never shown in this test: building the fixture is enough for the record form and
    // its query to exist.
    data::Query& q = F_LayoutNotaFiscalDetalhe->Q_Imprime_Comprovante_Retencao;
    q.ParamByName("ID_RELACIONAMENTO_RETENCAO_IVA").SetAsFloat(40);
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // The two title rows are gathered into one field of the receipt's row.
    EXPECT_EQ(q.FieldByName("NUMERO_TITULOS").AsString(), "T-1, T-2");
    EXPECT_EQ(q.FieldByName("VALOR_TOTAL_EXTENSO").AsString(), "veintiún mil");
    EXPECT_EQ(q.FieldByName("CIFRA").AsString(), "Gs");
    EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL").AsString(), "GANADERA SA");
    EXPECT_EQ(q.Fields(0).FieldName(), "ID_RELACIONAMENTO_RETENCAO_IVA");
}

namespace {

// Installs one printer with three forms before each test and checks afterwards that the printer
// routines gave back what they took.
struct PapelImpressora : ::testing::Test {
    ui::Freed<TF_LayoutNotaFiscal> f{ui::createForm<TF_LayoutNotaFiscal>(nullptr)};
    print::Spooler& s = print::Spooler::Instance();
    void SetUp() override {
        print::SpoolPrinter epson;
        epson.name = "Epson LX-300";
        // Sizes are in thousandths of a millimetre: A4 is 210000 by 297000, that is 210 by 297 mm.
        // The last four numbers are the printable area, left, top, right and bottom.
        epson.forms = {{print::FORM_BUILTIN, "A4", 210000, 297000, 0, 0, 210000, 297000},
                       {print::FORM_USER, "Custom", 100000, 100000, 0, 0, 100000, 100000},
                       {print::FORM_USER, "Etiqueta", 100000, 50000, 0, 0, 100000, 50000}};
        // `fields` tells which members of the device mode count. The form name is not among them
        // at the start, so finding it set later is the routine's work.
        epson.defaults.fields = print::DM_PAPERSIZE | print::DM_PAPERWIDTH;
        epson.defaults.paperSize = 1;
        s.Install({epson}, "Epson LX-300");
    }
    void TearDown() override {
        // The spooler and the printer catalog are shared by the whole process, so both are put
        // back for the tests that follow.
        s.Install({});
        print::PrinterCatalog::Instance().Set({"Padrão"}, "Padrão");
    }
    // Holds after success and failure alike: no printer handle, buffer or lock may outlive the
    // call.
    void nadaPreso() {
        EXPECT_EQ(s.OpenHandles(), 0);
        EXPECT_EQ(s.LiveBuffers(), 0);
        EXPECT_EQ(print::ApplicationPrinter::Instance().Locks(), 0);
    }
};

}  // namespace

// The spooler's failures on the printer routines themselves: the layout print reaches SetCustomForm only
// after its own checks (its road is in the layout print tests) and nothing in the module calls SetFormToPrinter.
TEST_F(PapelImpressora, SetCustomFormRegistersTheFormAfreshAndSelectsIt) {
    // The size is given in centimetres: 18 becomes 180 mm, or 180000 in the form's unit.
    f->SetCustomForm("Custom", 18, 18);
    nadaPreso();
    const std::vector<print::PaperForm> formas = s.Printer("Epson LX-300")->forms;
    // Still three forms: the old "Custom" of 100 mm was removed and the new one added at the end.
    ASSERT_EQ(formas.size(), 3u);
    EXPECT_EQ(formas.back().name, "Custom");
    EXPECT_EQ(formas.back().flags, print::FORM_USER);
    EXPECT_EQ(formas.back().width, 180000);
    EXPECT_EQ(formas.back().height, 180000);
    EXPECT_EQ(formas.back().right, 180000);
    const print::DeviceMode dm = print::ApplicationPrinter::Instance().CurrentDeviceMode();
    EXPECT_EQ(dm.paperSize, 3);  // the two forms left without the old one, plus one
    EXPECT_EQ(dm.formName, "Custom");
    EXPECT_TRUE(dm.fields & print::DM_FORMNAME);
    EXPECT_TRUE(dm.fields & print::DM_PAPERSIZE);
    // The paper setup is in pixels at 96 per inch: 180 mm gives about 680.3.
    EXPECT_NEAR(print::ApplicationPrinter::Instance().PaperSetup().width, 180.0 / 25.4 * 96, 1e-6);

    EXPECT_THROW(f->SetCustomForm(std::string(32, 'X'), 10, 10), ui::Error);  // the field holds 31
    f->SetCustomForm(std::string(31, 'X'), 10, 10);
    // The three forms plus the one with 31 characters; the refused name of 32 registered nothing.
    EXPECT_EQ(s.Printer("Epson LX-300")->forms.size(), 4u);

    // Makes the next AddForm fail once. The error shown is the system's text for the code, and
    // ADD_FAILURE catches a call that does not throw.
    s.FailNext(print::SpoolStep::AddForm, 1, print::ERROR_ACCESS_DENIED);
    try {
        f->SetCustomForm("Custom", 18, 18);
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_STREQ(e.what(), "Acesso negado.");
    }
    nadaPreso();

    s.Install({});
    EXPECT_NO_THROW(f->SetCustomForm("Custom", 18, 18));  // without printers nothing happens
}

// Fails each spooler step in turn, where each later step has more to release, then runs the same
// call without a failure.
TEST_F(PapelImpressora, SetFormToPrinterReleasesEverythingOnEachFailure) {
    struct Caso {
        print::SpoolStep passo;
        // How many calls of the step succeed before the one that fails. GetPrinter is called
        // twice, so 0 hits the first call and 1 the second, each with its own message.
        int pula;
        const char* erro;
    };
    for (const Caso& c : {Caso{print::SpoolStep::OpenPrinter, 0, "OpenPrinter() failed."},
                          Caso{print::SpoolStep::GetPrinter, 0, "Falha no GetPrinter!"},
                          Caso{print::SpoolStep::GetPrinter, 1, "Falha no segundo GetPrinter()."},
                          Caso{print::SpoolStep::SetPrinter, 0, "Falha no WinSpool.SetPrinter()."}}) {
        s.FailNext(c.passo, 1, print::ERROR_ACCESS_DENIED, c.pula);
        try {
            f->SetFormToPrinter("Etiqueta");
            ADD_FAILURE() << c.erro;
        } catch (const ui::Error& e) {
            EXPECT_STREQ(e.what(), c.erro);
        }
        nadaPreso();
    }
    // The injected failures are spent by now, so this call goes through and shows that they left
    // the printer usable.
    f->SetFormToPrinter("Etiqueta");
    nadaPreso();
    const print::DeviceMode padrao = s.Printer("Epson LX-300")->defaults;
    EXPECT_EQ(padrao.formName, "Etiqueta");
    // Exact equality: the paper size and width flags set at installation are gone, and the form
    // name alone selects the paper.
    EXPECT_EQ(padrao.fields, print::DM_FORMNAME);
    // The form reaches both the spooler's stored defaults and the application's current device
    // mode.
    EXPECT_EQ(print::ApplicationPrinter::Instance().CurrentDeviceMode().formName, "Etiqueta");
    // 50 mm gives about 189 pixels. The height is checked because "Etiqueta" and "Custom" are
    // equally wide.
    EXPECT_NEAR(print::ApplicationPrinter::Instance().PaperSetup().height, 50.0 / 25.4 * 96, 1e-6);
}
