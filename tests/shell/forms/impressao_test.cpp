// Report preview, run-time listings and the export dialog, rendered for real (PDF, XLSX).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BancoForms.h"
#include "platform/data/MemTable.h"
#include "platform/print/DataSetSource.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_EntryGrid2.h"
#include "shell/forms/C_EntryGrid5.h"
#include "shell/forms/C_Print_Form5.h"
#include "shell/forms/U_Listagem.h"
#include "shell/forms/U_Preview.h"

using namespace shell::forms;
using namespace forms_teste;

namespace {

// The process id in the name keeps test runs that overlap in time from writing to the same files.
// An existing folder is accepted, so the function can be called repeatedly.
std::filesystem::path pasta() {
    auto p = std::filesystem::temp_directory_path() / ("zv_impressao_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

// A report of `linhas` detail rows over a memory table.
struct RelatorioTeste {
    // The order of the members matters: the source is built on the table and the report points to
    // the source, so each is constructed after, and destroyed before, what it uses.
    data::MemTable t{"T"};
    print::DataSetSource fonte{t};
    print::Report r;
    explicit RelatorioTeste(int linhas) {
        // The fields are defined before Open, because the table takes its structure from them and
        // the rows are appended to the open table.
        t.AddFieldDef("N", data::FieldType::Integer);
        t.AddFieldDef("NOME", data::FieldType::String, 30);
        t.Open();
        for (int i = 1; i <= linhas; ++i) {
            t.Append();
            t.FieldByName("N").SetAsInteger(i);
            t.FieldByName("NOME").SetAsString("Linha " + std::to_string(i));
            t.Post();
        }
        // Holds the address of a member, so an instance must stay where it was built; in a copy
        // the report would still point into the original.
        r.data = &fonte;
        r.AddBand(print::BandKind::Detail, 20).Add(print::Element::DataText("NOME", 0, 0, 200));
    }
};

}  // namespace

TEST(FormsPreview, GeneratesOnFirstFocusAndNavigatesByKeysAndTypedPage) {
    RelatorioTeste rel(150);  // about three pages
    ui::ScriptedAgent agente;
    auto* p = ui::createForm<TF_Preview>(nullptr);
    // The handler runs inside Execute further down, while the preview is on screen, so it may
    // capture the locals by reference.
    agente.expectForm("TF_Preview", [&](ui::Form& f) {
        TppViewer& v = *p->ppViewer1;
        // The page box takes the focus when the window shows: that generates the report.
        EXPECT_EQ(f.ActiveControl(), p->NumEdit1);
        EXPECT_EQ(p->AdrockComboBox1->Text(), "Largura da Página");
        ASSERT_EQ(v.Generations, 1);
        ASSERT_GE(v.PageCount(), 3);
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // Focus leaves the page box and returns, repeating the event that generated the report.
        // The counter must stay at 1, or each visit to the box would build all the pages again.
        p->AdrockComboBox1->SetFocus();
        p->NumEdit1->SetFocus();
        EXPECT_EQ(v.Generations, 1);  // once per showing
        // Page Down scrolls to the page end, then goes to the next page's top.
        while (v.VertPosition < v.VertMax()) ui::user::key(f, "PgDn");
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // The loop has brought the view to the bottom of page 1, so one more key turns the page
        // and starts at position 0.
        ui::user::key(f, "PgDn");
        EXPECT_EQ(v.AbsolutePageNo(), 2);
        EXPECT_EQ(v.VertPosition, 0);
        ui::user::key(f, "PgUp");
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // Going back lands at the bottom of the previous page and not at its top, so reading
        // upwards continues where the text left off.
        EXPECT_EQ(v.VertPosition, v.VertMax());
        // The box follows the page reached by the keys, not just pages typed into it.
        EXPECT_EQ(p->NumEdit1->Text(), "1");
        ui::user::type(f, "NumEdit1", "3");
        ui::user::key(f, "Enter");
        EXPECT_EQ(v.AbsolutePageNo(), 3);
        ui::user::key(f, "Ctrl+Home");
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        p->AdrockComboBox1->Select(4);  // "25%"
        EXPECT_EQ(v.ZoomPercentage, 25);
        // Choosing a zoom hands the focus back to the page box.
        EXPECT_EQ(f.ActiveControl(), p->NumEdit1);
        // Closes the window; without it Execute would not return to the test.
        ui::user::press(f, "B_Sair");
    });
    p->Execute(rel.r);
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    p->Free();
}

TEST(FormsListagem, WideGridTurnsLandscapeAndDropsWhatStillDoesNotFit) {
    struct Caso {
        std::vector<int> larguras;
        bool paisagem;
        size_t colunas;
    };
    // The widths add up to 400, 800 and 1500. The first sum fits upright and the second needs the
    // page turned. The third is too wide even then, so two columns of 500 are listed and the last
    // is dropped.
    for (const Caso& c : {Caso{{200, 200}, false, 2}, Caso{{400, 400}, true, 2}, Caso{{500, 500, 500}, true, 2}}) {
        RelatorioTeste rel(3);
        ui::DBGrid grade(nullptr);
        data::DataSource ds("DS", &rel.t);
        grade.SetDataSource(&ds);
        for (size_t i = 0; i < c.larguras.size(); ++i) {
            // Even positions show the numeric N and odd ones the text NOME, which makes the first
            // column a number for the alignment check below.
            ui::GridColumn col{"Coluna " + std::to_string(i), i % 2 ? "NOME" : "N"};
            col.Width = c.larguras[i];
            grade.Columns.push_back(col);
        }
        TF_Listagem5 l(nullptr);
        // Read before the report is built, because turning the page moves this label: it ends up
        // 328 further right in landscape and stays put when upright.
        const double antes = l.Relatorio.Find("QRLabel5")->left;
        l.CriaRelatorio(grade);
        EXPECT_EQ(l.Relatorio.page.orientation == print::Orientation::Landscape, c.paisagem);
        EXPECT_EQ(l.DetailBand1->elements.size(), c.colunas);
        EXPECT_EQ(l.Relatorio.Find("QRLabel5")->left, c.paisagem ? antes + 328 : antes);
        // The later listing right-justifies numbers.
        EXPECT_EQ(l.DetailBand1->elements[0].align, print::Align::Right);
    }
}

TEST(FormsListagem, BrowsePrintPreviewsTheGridWithItsTitle) {
    BancoForms banco;
    ui::ScriptedAgent agente;
    banco->execute("INSERT INTO KORVA.BANCO VALUES (1, 'ALFA', 45000, 10)");
    data::Query q("Q");
    q.SQL().Add("SELECT CODIGO, NOME FROM KORVA.BANCO");
    auto* f = ui::createForm<TF_EntryGrid2>(nullptr);
    f->SetCaption("Bancos");
    f->MainTable = &q;
    data::DataSource ds("DS", &q);
    ui::DBGrid* grade = ui::make<ui::DBGrid>(f, "DBGrid1", f);
    grade->SetDataSource(&ds);
    grade->Columns = {{"Código", "CODIGO"}, {"Nome", "NOME"}};
    // Creating the grid as a child of the form is not enough; printing lists the one this pointer
    // names.
    f->Grid = grade;
    f->B_Print->SetEnabled(true);  // the base leaves it to a descendant that lists
    f->Show();
    agente.expectForm("TF_Preview", [](ui::Form& fm) {
        auto& p = static_cast<TF_Preview&>(fm);
        // The heading is made of a fixed word and the form's caption, so a caption set after
        // printing would not appear in it.
        EXPECT_EQ(p.ppViewer1->Report->Find("QRLabel1")->text, "Listagem Bancos");
        // Page text exists once the report has been generated, which happens when this box takes
        // the focus. Asking again does no harm, as the report is generated once per showing.
        p.NumEdit1->SetFocus();
        EXPECT_NE(p.ppViewer1->Device.PageAt(1).text.find("ALFA"), std::string::npos);
        ui::user::press(fm, "B_Sair");
    });
    ui::user::press(*f, "B_Print");
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    f->Free();
}

// Without a grid the browse forms list their table or banded view.
TEST(FormsListagem, BrowsePrintListsTheAlternativeGridViews) {
    BancoForms banco;
    ui::ScriptedAgent agente;
    banco->execute("INSERT INTO KORVA.BANCO VALUES (1, 'ALFA', 45000, 10)");
    data::Query q("Q");
    q.SQL().Add("SELECT CODIGO, NOME FROM KORVA.BANCO");
    data::DataSource ds("DS", &q);
    // Queues one preview that must carry the title and the row, then closes it. The title is
    // captured by value because the handler runs at the later press, after this call has returned.
    auto confere = [&](const char* titulo) {
        agente.expectForm("TF_Preview", [titulo](ui::Form& fm) {
            auto& p = static_cast<TF_Preview&>(fm);
            EXPECT_EQ(p.ppViewer1->Report->Find("QRLabel1")->text, titulo);
            EXPECT_NE(p.ppViewer1->Device.PageAt(1).text.find("ALFA"), std::string::npos);
            ui::user::press(fm, "B_Sair");
        });
    };
    auto* f2 = ui::createForm<TF_EntryGrid2>(nullptr);
    f2->SetCaption("Bancos");
    f2->MainTable = &q;
    auto* vista = ui::make<ui::DBGrid>(f2, "cxGridBandTV", f2);
    vista->SetDataSource(&ds);
    vista->Columns = {{"Código", "CODIGO"}, {"Nome", "NOME"}};
    // Grid is left unset in this form, so the listing has to come from the banded view.
    f2->cxGridBandTV = vista;
    f2->B_Print->SetEnabled(true);
    f2->Show();
    confere("Listagem Bancos");
    ui::user::press(*f2, "B_Print");
    f2->cxGridBandTV = nullptr;
    // No preview is queued for this press: with neither a grid nor a view, one that opened would
    // be unexpected and the agent would report it.
    ui::user::press(*f2, "B_Print");  // nothing to list
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    // Freed while the query and the data source, both locals of the test, still exist, as the form
    // and its view refer to them.
    f2->Free();

    auto* f5 = ui::createForm<TF_EntryGrid5>(nullptr);
    f5->SetCaption("Bancos");
    for (const char* l : {"SELECT CODIGO, NOME FROM KORVA.BANCO", "/* Clausula WHERE */"}) f5->MainTable.SQL().Add(l);
    auto* tabela = ui::make<ui::DBGrid>(f5, "cxGridTV", f5);
    tabela->SetDataSource(&f5->DS_MainTable);
    tabela->Columns = {{"Código", "CODIGO"}, {"Nome", "NOME"}};
    f5->cxGridTV = tabela;
    // Show sets the print button by itself here: this base enables it when the table has rows, so
    // no SetEnabled is needed as above.
    f5->Show();
    confere("Listagem Bancos");
    ui::user::press(*f5, "B_Print");
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    f5->Free();
}

// What each kind of view lists and how it aligns it: a banded view leaves out the columns it hides; a
// view right-justifies its text columns too, a grid of the later listing only its numbers.
TEST(FormsListagem, EachViewListsItsOwnColumnsAndAlignment) {
    BancoForms banco;
    ui::ScriptedAgent agente;
    banco->execute("INSERT INTO KORVA.BANCO VALUES (1, 'ALFA', 45000, 10)");
    // The vista text serves twice, as the name of the component and to choose which pointer of the
    // form receives it, so each case leaves the other two unset.
    struct Caso {
        const char* vista;
        std::vector<std::string> campos;
        print::Align nome;
    };
    for (const Caso& c : {Caso{"cxGridBandTV", {"CODIGO", "NOME"}, print::Align::Right},
                          Caso{"cxGridTV", {"CODIGO", "NOME", "SALDO"}, print::Align::Right},
                          Caso{"Grid", {"CODIGO", "NOME", "SALDO"}, print::Align::Left}}) {
        auto* f5 = ui::createForm<TF_EntryGrid5>(nullptr);
        f5->SetCaption("Bancos");
        for (const char* l : {"SELECT CODIGO, NOME, SALDO FROM KORVA.BANCO", "/* Clausula WHERE */"})
            f5->MainTable.SQL().Add(l);
        auto* grade = ui::make<ui::DBGrid>(f5, c.vista, f5);
        grade->SetDataSource(&f5->DS_MainTable);
        grade->Columns = {{"Código", "CODIGO"}, {"Nome", "NOME"}, {"Saldo", "SALDO"}};
        // SALDO is hidden in all three cases. The banded view lists two columns and the others
        // still list three, which tells the two treatments apart.
        grade->Columns[2].Visible = false;
        (std::string(c.vista) == "Grid" ? f5->Grid : std::string(c.vista) == "cxGridTV" ? f5->cxGridTV : f5->cxGridBandTV) =
            grade;
        f5->Show();
        // Capturing by reference works because the press below, in the same pass of the loop, runs
        // the handler before the case goes out of scope.
        agente.expectForm("TF_Preview", [&](ui::Form& fm) {
            auto& p = static_cast<TF_Preview&>(fm);
            print::Band* detalhe = p.ppViewer1->Report->FindBand("DetailBand1");
            ASSERT_NE(detalhe, nullptr);
            std::vector<std::string> campos;
            for (const print::Element& e : detalhe->elements) campos.push_back(e.field);
            EXPECT_EQ(campos, c.campos) << c.vista;
            // Stops the handler before the next check indexes the second element, which is NOME,
            // the text column.
            ASSERT_GE(detalhe->elements.size(), 2u);
            EXPECT_EQ(detalhe->elements[1].align, c.nome) << c.vista;
            ui::user::press(fm, "B_Sair");
        });
        ui::user::press(*f5, "B_Print");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
        f5->Free();
    }
}

TEST(FormsExportar, PathFormatsAndQuestions) {
    BancoForms banco;
    ui::ScriptedAgent agente;
    banco->execute("INSERT INTO KORVA.BANCO VALUES (1, 'ALFA', 45000, 10.5)");
    QueryBanco qb;
    qb.q.Open();
    qb.q.FieldByName("NOME").DisplayLabel = "Nome do Banco";
    RelatorioTeste rel(5);
    // The recorder is shared by the whole process, so requests left by other tests would upset the
    // count checked later.
    sys::shellRecorder().clear();
    const std::string pdf = (pasta() / "x.pdf").string();
    const std::string xlsx = (pasta() / "x.xlsx").string();
    // A file left by an earlier run would bring up the overwrite question, which the first part of
    // the script does not expect.
    std::filesystem::remove(pdf);
    std::filesystem::remove(xlsx);
    auto* pf = ui::createForm<TF_Print_Form5>(nullptr);
    agente.expectForm("TF_RelatorioExportar", [&](ui::Form& f) {
        // Saving with no path gives a message and puts the focus on the path field; the dialog
        // stays open, and the two real exports follow in the same showing.
        ui::user::press(f, "&Salvar");
        EXPECT_EQ(f.ActiveControl()->Name(), "caminho");
        ui::user::type(f, "caminho", pdf);
        ui::user::type(f, "cxComboFormaExportar", "PDF");
        ui::user::press(f, "&Salvar");
        ui::user::type(f, "caminho", xlsx);
        ui::user::type(f, "cxComboFormaExportar", "Excel");
        ui::user::press(f, "&Salvar");
        ui::user::press(f, "B_Sair");
    });
    // The three messages are queued in the order of the three saves: the missing path, the PDF,
    // then the sheet. Only the last asks something, and the Yes leads to the one request the
    // recorder must hold.
    agente.expectMessage(ui::mtInformation, "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!",
                         {ui::mrOk}, ui::mrOk);
    agente.expectMessage(ui::mtInformation, "Relatório exportado com sucesso", {ui::mrOk}, ui::mrOk);
    agente.expectMessage(ui::mtConfirmation, "Exportação concluída! \nDeseja visualizar a planilha?",
                         {ui::mrYes, ui::mrNo}, ui::mrYes, ".:: Processo Concluído ::.");
    pf->exportar_relatorio(&qb.q, &rel.r, 0);
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // The path already ends in .pdf, so the extension must not be added a second time.
    EXPECT_FALSE(std::filesystem::exists(pdf + ".pdf"));
    std::ifstream in(pdf, std::ios::binary);
    std::string inicio(4, '\0');
    in.read(inicio.data(), 4);
    // A PDF file starts with these four characters, so the check tells a rendered document from an
    // empty or mislabelled file.
    EXPECT_EQ(inicio, "%PDF");
    EXPECT_GT(std::filesystem::file_size(xlsx), 0u);
    // One request for two exports: the PDF is saved without being opened, and the sheet is opened
    // because the question was answered with Yes.
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].file, xlsx);

    // Declining the overwrite question leaves the file as it was.
    const auto tamanho = std::filesystem::file_size(pdf);
    agente.expectMessage(ui::mtWarning, "O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?",
                         {ui::mrYes, ui::mrNo}, ui::mrNo);
    // With 300 rows against the 5 in the saved file, an overwrite would change the size, so an
    // equal size means that the file was left alone.
    RelatorioTeste outro(300);
    pf->exportar_pdf(outro.r, pdf);
    EXPECT_EQ(std::filesystem::file_size(pdf), tamanho);

    // No program to open the sheet: the warning.
    sys::shellRecorder().setAccept(false);
    agente.expectMessage(ui::mtWarning,
                         "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                         "Verifique se algum destes softwares estão instalado!",
                         {ui::mrOk}, ui::mrOk, ".:: Advertência ::.");
    // Failure to start a program is reported twice, by the warning to the user and by the false
    // returned to the caller.
    EXPECT_FALSE(pf->AbrePlanilha(xlsx));
    // Put back because the setting lives in the shared recorder and would make later openings fail
    // in other tests.
    sys::shellRecorder().setAccept(true);
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    pf->Free();
}
