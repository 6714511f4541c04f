// The error dialog: the database's translation in the memo, the technical text on the clipboard, and
// the accounting inconsistencies of an online posting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <sstream>

#include "module/Exports.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_Erro.h"
#include "module/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Error.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/xml/Document.h"
#include "platform/xml/bind/BindErrors.h"
#include "shell/ErroConversao.h"
#include "shell/U_KORVA_Controles.h"
#include "xmlimport/engine/TextosXml.h"
#include "tests/module/ModuloTeste.h"

namespace module::teste {
namespace {

// Throws inside Dispatch, so the error takes the route of one raised in an event handler and
// reaches the application's exception handling. An error raised while handling it comes back out
// to the caller.
void levanta(const std::string& texto) {
    ui::application().Dispatch(nullptr, [&] { throw std::runtime_error(texto); });
}

// Puts an in-memory clipboard in place of the process-wide one for as long as the object lives.
// The destructor takes the pointer away again, since it would otherwise refer to a destroyed
// member.
struct Area {
    sys::MemoryClipboard clipboard;
    Area() { sys::setClipboard(&clipboard); }
    ~Area() { sys::setClipboard(nullptr); }
};

TEST(ModuleErro, ShowsTheTranslationAndCopiesTheTechnicalText) {
    struct Caso {
        std::string erro, memo;
    };
    // The first text is translated with the constraint's name kept; the second loses its ORA-20001
    // prefix but keeps both lines; the third has no code and passes unchanged. Its lower-case
    // ctb_online also shows that only the upper-case marker leads to the accounting list.
    const std::vector<Caso> casos = {
        {"ORA-00001: unique constraint (KORVA_MAT.PK_NOTA) violated",
         "Registro duplicado: já existe um registro com esta chave (KORVA_MAT.PK_NOTA)."},
        {"ORA-20001: Nota já fechada.\r\nSegunda linha", "Nota já fechada.\r\nSegunda linha"},
        {"Erro sem código ctb_online", "Erro sem código ctb_online"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.erro);
        ModuloCarregado m;
        m.sincroniza();
        Area area;
        ui::ScriptedAgent agente;
        agente.expectForm("TF_Erro", [&](ui::Form& f) {
            auto& erro = dynamic_cast<TF_Erro&>(f);
            EXPECT_EQ(erro.Memo1->Text(), c.memo);
            // The copy command belongs to the memo's pop-up menu, so the menu is opened before the
            // item is pressed. SpeedButton1 then closes the dialog, without which the modal
            // opening would not end.
            ui::user::popup(f, "Memo1");
            ui::user::press(f, "Copiarinformaestcnicas1");
            ui::user::press(f, "SpeedButton1");
        });
        levanta(c.erro);
        EXPECT_TRUE(agente.done());
        // F_Erro is created at load and stays alive after closing, so its fields can still be read
        // here.
        EXPECT_EQ(F_Erro->sMensagemTecnica, c.erro);
        EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
        // Two headed blocks parted by an empty line, with CR LF line ends and one more after the
        // technical text.
        EXPECT_EQ(area.clipboard.text(), "****** Mensagem Exibida ******\r\n" + c.memo +
                                             "\r\n\r\n****** Mensagem Técnica ******\r\n" + c.erro + "\r\n");
    }
}

// The platform's English failures reach the dialog in Portuguese; the technical text keeps them.
TEST(ModuleErro, ThePlatformsEnglishTextsAreShownInPortuguese) {
    struct Caso {
        std::function<void()> erro;
        std::string memo, tecnica;
    };
    // The errors are kept as functions so that they are raised inside Dispatch, with the module
    // loaded and connected. Apart from InterfaceNotSupported, thrown directly, they come from
    // calls into the real code, so a changed wording there fails the test. In the entity case the
    // declaration follows a line break, hence "linha 2"; the memo drops the quoted source line,
    // which the technical text keeps.
    const std::vector<Caso> casos = {
        {[] { shell::textoParaInteiro("."); }, "'.' não é um valor inteiro válido", "'.' is not a valid integer value"},
        {[] { xmlimport::engine::DataTexto("31/02/2024x"); }, "'31/02/2024x' não é uma data válida",
         "'31/02/2024x' is not a valid date"},
        {[] {
             ui::DBEdit e(nullptr);
             shell::HabilitaCampoDiferimento("999", e, -1);
         },
         "Um valor vazio não pode ser convertido no tipo Integer", "Could not convert variant of type (Null) into type (Integer)"},
        {[] { throw xml::bind::InterfaceNotSupported(); },
         "O documento não é do leiaute esperado: o seu elemento principal é de outro tipo de documento.",
         "Interface not supported"},
        {[] { xml::Document("<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"); },
         "XML ilegível: o documento declara entidades (<!ENTITY>), que não são aceitas (linha 2)",
         "Entity declarations are not allowed\nLine: 2\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.memo);
        ModuloCarregado m;
        m.sincroniza();
        Area area;
        ui::ScriptedAgent agente;
        agente.expectForm("TF_Erro", [&](ui::Form& f) {
            EXPECT_EQ(dynamic_cast<TF_Erro&>(f).Memo1->Text(), c.memo);
            ui::user::press(f, "SpeedButton1");
        });
        // Passed on as it is, because levanta would turn the error into a plain runtime_error and
        // lose its own type.
        ui::application().Dispatch(nullptr, c.erro);
        EXPECT_TRUE(agente.done());
        EXPECT_EQ(F_Erro->sMensagemTecnica, c.tecnica);
    }
}

TEST(ModuleErro, EnterInTheMemoCloses) {
    ModuloCarregado m;
    m.sincroniza();
    ui::ScriptedAgent agente;
    agente.expectForm("TF_Erro", [](ui::Form& f) {
        ui::user::press(f, "Memo1");  // the click in the text gives it the focus
        // No button is pressed in this script, so the key alone has to close the dialog, with the
        // same mrOk as SpeedButton1.
        ui::user::key(f, "Enter");
    });
    levanta("ORA-01403: no data found");
    EXPECT_TRUE(agente.done());
    EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
}

TEST(ModuleErro, TranslationFailureLeavesTheHandlerWithoutTheDialog) {
    ModuloCarregado m;
    m.sincroniza();
    DataModule_Library->Database1->Close();  // the dialog's query has no database to ask
    ui::ScriptedAgent agente;
    // The text is translated before the dialog is shown, so a failing query leaves through
    // Dispatch with nothing on the screen.
    EXPECT_THROW(levanta("ORA-00001: x"), std::exception);
    EXPECT_TRUE(agente.shown().empty());
}

// Adds a pending row for company 1. Day 46000, counted from 30/12/1899, is 09/12/2025, the date
// the period check expects. Date, key and document are the same in each row, so the kind decides
// the order in the list.
void pendente(ModuloCarregado& m, const std::string& especie, const std::string& descricao) {
    m.dados().row("KORVA_FIS.INCONSISTENCIA_PENDENTE", {{"CODIGO_EMPRESA", 1},
                                                         {"DATA", db::Value::dateTime(46000)},
                                                         {"CHAVE", "NE-10"},
                                                         {"ESPECIE", especie},
                                                         {"DOCUMENTO", "123"},
                                                         {"DESCRICAO_ERRO", descricao}});
}

TEST(ModuleErro, AccountingErrorListsTheInconsistenciesAndClearsThem) {
    ModuloCarregado m;
    m.sincroniza();
    m.dados().row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Modelo"}});
    // 300 characters, more than the 250 the list shows, to exercise the cut. This row goes in
    // first but must be listed second, since "CTE" sorts before "NFE".
    pendente(m, "NFE", std::string(300, 'a'));
    pendente(m, "CTE", "Conta contábil não encontrada");
    // The job log is a single shared instance; jobs from earlier tests would upset the count of
    // one below.
    print::PrintJobLog::Instance().Clear();
    ui::ScriptedAgent agente;
    agente.expectForm("TF_ProcessarContabilizacaoInconsistencia", [&](ui::Form& f) {
        auto& lista = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
        EXPECT_EQ(lista.Caption(), "Inconsistências Contábeis");
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, &lista);
        ASSERT_EQ(lista.cxGrid1DBTableView1->RowCount(), 2);
        // Rows count from 1 here, so row 1 is the CTE entry and row 2 the NFE entry with the long
        // description.
        EXPECT_EQ(lista.cxGrid1DBTableView1->CellText(1, 3), "CTE") << "ordered by date, then kind";
        EXPECT_EQ(lista.cxGrid1DBTableView1->CellText(2, 5).size(), 250u);
        // The company name was stored in mixed case; the accented letter has to be raised along
        // with the others.
        EXPECT_EQ(lista.sEmpresaContabil, "FRIGORÍFICO MODELO");
        // Both rows carry the same date, so the period starts and ends on it.
        EXPECT_EQ(lista.sPeriodoContabil, "09/12/2025 a 09/12/2025");
        // The button's print is the one job expected in the log afterwards; the direct print to
        // the PDF device below adds none.
        ui::user::press(f, "B_Imprime");
        const std::string pdf = (m.pasta.caminho / "inconsistencias.pdf").string();
        print::PdfDevice device(pdf);
        EXPECT_EQ(lista.ImprimeEm(device), 1);
        std::ifstream in(pdf, std::ios::binary);
        std::string inicio(4, '\0');
        in.read(inicio.data(), 4);
        // A PDF file begins with these four bytes. They are read while the device still exists, so
        // ImprimeEm must have written them out before returning.
        EXPECT_EQ(inicio, "%PDF");
        f.Close();
    });
    // The marker CTB_ONLINE inside the text sends the error to the inconsistency list instead of
    // TF_Erro, whatever stands around it.
    levanta("ORA-20999: CTB_ONLINE lançamento recusado");
    EXPECT_TRUE(agente.done());
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    // Rows were added only to the pending table, yet both tables have to be empty once the list
    // has closed.
    EXPECT_EQ(m.linhas("KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    EXPECT_EQ(m.linhas("KORVA_FIS.INCONSISTENCIA_PENDENTE"), 0);

    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pageTexts.size(), 1u);
    for (const char* texto : {"Relação Inconsistências Contabilização", "Empresa:", "FRIGORÍFICO MODELO", "Período:",
                              "09/12/2025 a 09/12/2025", "Conta contábil não encontrada", "Emissão:", "Pag.:"})
        EXPECT_NE(jobs[0].pageTexts[0].find(texto), std::string::npos) << texto << "\n" << jobs[0].pageTexts[0];
}

TEST(ModuleErro, AccountingErrorWithoutRowsShowsNothing) {
    ModuloCarregado m;
    m.sincroniza();
    ui::ScriptedAgent agente;  // any dialog would fail
    // The marker still selects the accounting path, but with no rows neither the list nor the
    // ordinary error dialog opens.
    levanta("CTB_ONLINE");
    EXPECT_TRUE(agente.shown().empty());
    EXPECT_TRUE(agente.done());
}

TEST(ModuleErro, AccountingTableIsClearedAlsoWhenTheListFails) {
    ModuloCarregado m;
    m.sincroniza();
    pendente(m, "NFE", "Sem conta");
    ui::ScriptedAgent agente;
    agente.expectForm("TF_ProcessarContabilizacaoInconsistencia",
                      [](ui::Form&) { throw std::runtime_error("falha na lista"); });
    try {
        // Called directly rather than through Dispatch, so that what Translate itself lets out can
        // be caught. The marker sits in the middle of the text to select the list.
        F_Erro->Translate(nullptr, std::runtime_error("x CTB_ONLINE y"));
        // Reached only when Translate returns normally, which would mean that the failure never
        // came out to its caller.
        ADD_FAILURE() << "the list's error was swallowed";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("falha na lista"), std::string::npos) << e.what();
    }
    // The list's failure is the one the run met, and nothing else failed.
    ASSERT_EQ(agente.failures().size(), 1u);
    EXPECT_NE(agente.failures()[0].find("falha na lista"), std::string::npos) << agente.failures()[0];
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    // The pending row made the list open, so an empty table here shows that the clearing also runs
    // when an exception leaves the list.
    EXPECT_EQ(m.linhas("KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
}

}  // namespace
}  // namespace module::teste

namespace module::teste {
namespace {

// The dialog as the host's console shows it: printed as text, answered from a script.
TEST(ModuleErro, TheConsoleOfTheHostPrintsAndAnswersTheDialog) {
    ModuloCarregado m;
    m.sincroniza();
    Area area;
    const auto roteiro = m.pasta.caminho / "erro.script";
    // One command per line: the menu item is addressed by its component name, the button by its
    // caption with the accelerator mark. The stream closes before the console opens the script.
    std::ofstream(roteiro) << "press Copiarinformaestcnicas1\npress \"&OK\"\n";
    std::ostringstream saida;
    // Standard output is diverted into a string while the console prints. The old buffer is put
    // back only after the detach, so what the console writes up to then is captured.
    auto* anterior = std::cout.rdbuf(saida.rdbuf());
    ASSERT_EQ(zv_console_attach(roteiro.c_str()), 0);
    levanta("ORA-01403: no data found");
    zv_console_detach();
    std::cout.rdbuf(anterior);
    EXPECT_NE(saida.str().find("Mensagem"), std::string::npos) << saida.str();
    EXPECT_NE(saida.str().find("Nenhum registro encontrado."), std::string::npos) << saida.str();
    EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
    // The screen carries the translation, and the original text on the clipboard shows that the
    // script's first command took effect.
    EXPECT_NE(area.clipboard.text().find("ORA-01403: no data found"), std::string::npos);
}

}  // namespace
}  // namespace module::teste
