/*
 * Runs the grid export and the PDF merge against real files in a temporary folder. The export
 * tests build a small grid over an in-memory table, queue the user's dialog answers on a scripted
 * agent, call the export, and then check that the queue was used up and what the file on disk
 * begins with. The merge test draws its own input PDFs, points the temporary folder setting at its
 * own folder, and resets that setting as its last step.
 */
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PdfPaginas.h"
#include "PastaTemporaria.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/U_KORVA_Arquivos.h"
#include "shell/U_KORVA_ExportaGrid.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

using teste::PastaTemporaria;

// The string is sized to n before reading, so a file shorter than n leaves NUL bytes at the end. A
// short or missing file therefore shows up as a failed comparison and not as an exception.
std::string inicio(const fs::path& arquivo, std::size_t n) {
    std::ifstream in(arquivo, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    return s;
}

// Member order matters: the data source takes the address of the table and the grid is built on
// the form, so the table and the form have to exist first and go last.
struct Grade {
    data::MemTable notas{"notas"};
    data::DataSource ds{"DS_Notas", &notas};
    ui::Form form;
    ui::DBGrid grid{&form};
    Grade() {
        notas.AddFieldDef("NUMERO", data::FieldType::Integer);
        notas.AddFieldDef("FORNECEDOR", data::FieldType::String, 60);
        notas.AddFieldDef("VALOR", data::FieldType::Float);
        notas.Open();
        for (int i = 1; i <= 3; ++i) {
            notas.Append();
            notas.FieldByName("NUMERO").SetAsInteger(100 + i);
            notas.FieldByName("FORNECEDOR").SetAsString("Fornecedor " + std::to_string(i));
            // Row 2, for instance, holds 102, "Fornecedor 2" and 21.0.
            notas.FieldByName("VALOR").SetAsFloat(10.5 * i);
            notas.Post();
        }
        // Parks the cursor on the middle row. An export that walked the rows and left the cursor
        // at either end would then give itself away.
        notas.SetRecNo(2);
        grid.SetDataSource(&ds);
        grid.Columns = {{"Número", "NUMERO"}, {"Fornecedor", "FORNECEDOR"}, {"Valor", "VALOR"}};
    }
};

// Pairs of description and pattern split by bars. The filter index counts pairs from 1, so 1 means
// *.XLSX and 2 means *.XLS.
const char* const kFiltro = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";

// The dialog returns "lista" with no extension, so the filter index alone decides both the
// extension added and the format written. Index 1 must give lista.xlsx with the ZIP signature an
// XLSX file starts with, and index 2 must give lista.xls with a different one.
TEST(ShellExportaGrid, FilterExtensionDecidesTheFormat) {
    PastaTemporaria pasta;
    const struct { int filtro; const char* nome; const char* magico; } casos[] = {
        {1, "lista.xlsx", "PK\x03\x04"},
        {2, "lista.xls", "\xD0\xCF\x11\xE0"},
    };
    for (const auto& c : casos) {
        Grade g;
        ui::ScriptedAgent agente;
        // Answers are queued before the export is called, because it opens its dialogs while it
        // runs and returns only after they are answered.
        agente.expectFile(ui::FileDialogKind::Save, (pasta.caminho / "lista").string(), c.filtro)
            .expectMessage(ui::mtInformation, "Exportação do grid concluída.", {ui::mrOk}, ui::mrOk);
        ExportaGridExcel(g.grid);
        EXPECT_TRUE(agente.done()) << c.nome;
        EXPECT_EQ(agente.lastFileRequest().title, "Exportar dados do grid");
        EXPECT_EQ(agente.lastFileRequest().filter, kFiltro);
        const fs::path gerado = pasta.caminho / c.nome;
        // Fatal on purpose: without the file, the signature check below would only add a confusing
        // second failure.
        ASSERT_TRUE(fs::exists(gerado)) << c.nome;
        EXPECT_EQ(inicio(gerado, 4), c.magico) << c.nome;
        EXPECT_EQ(g.notas.RecNo(), 2) << "the user's row stays";
    }
}

// The two blocks share one file and run in order: the answer No must leave the old text in place
// for the second block, where Yes replaces it. The extension is typed in capitals, so the export
// also has to write to lista.XLSX exactly as named.
TEST(ShellExportaGrid, ExistingFileAsksBeforeReplacing) {
    PastaTemporaria pasta;
    const fs::path existente = pasta.caminho / "lista.XLSX";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // export looks at the file.
    std::ofstream(existente) << "antigo";
    {
        Grade g;
        ui::ScriptedAgent agente;
        agente.expectFile(ui::FileDialogKind::Save, existente.string(), 1)
            .expectMessage(ui::mtConfirmation, "Arquivo já existe. Deseja substituí-lo?", {ui::mrYes, ui::mrNo},
                           ui::mrNo);
        ExportaGridExcel(g.grid);
        EXPECT_TRUE(agente.done());
        // Six bytes cover the whole of "antigo". No completion message is queued in this block,
        // since refusing ends the export quietly.
        EXPECT_EQ(inicio(existente, 6), "antigo");
    }
    {
        Grade g;
        ui::ScriptedAgent agente;
        agente.expectFile(ui::FileDialogKind::Save, existente.string(), 1)
            .expectMessage(ui::mtConfirmation, "Arquivo já existe. Deseja substituí-lo?", {ui::mrYes, ui::mrNo},
                           ui::mrYes)
            .expectMessage(ui::mtInformation, "Exportação do grid concluída.", {ui::mrOk}, ui::mrOk);
        ExportaGridExcel(g.grid);
        EXPECT_TRUE(agente.done());
        EXPECT_EQ(inicio(existente, 2), "PK");
    }
}

TEST(ShellExportaGrid, CancelAndUnsupportedExtension) {
    PastaTemporaria pasta;
    Grade g;
    {
        ui::ScriptedAgent agente;
        // An empty optional plays the user cancelling the file dialog. Nothing else is queued, so
        // the export has to return without any message.
        agente.expectFile(ui::FileDialogKind::Save, std::nullopt);
        ExportaGridExcel(g.grid);
        EXPECT_TRUE(agente.done());
    }
    {
        ui::ScriptedAgent agente;
        // A typed extension is not overruled by the filter: with index 1 chosen, "lista.csv" is
        // refused rather than turned into an XLSX file.
        agente.expectFile(ui::FileDialogKind::Save, (pasta.caminho / "lista.csv").string(), 1);
        try {
            ExportaGridExcel(g.grid);
            // This records a failure without leaving the test, so the check for a stray lista.csv
            // still runs.
            ADD_FAILURE() << "csv accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
        }
        EXPECT_FALSE(fs::exists(pasta.caminho / "lista.csv"));
    }
}

// Draws one diagonal line per page, and cairo_show_page ends each page, so the page count equals
// paginas. The file is complete only once the surface is destroyed, which is why callers can merge
// it as soon as this returns.
void pdf(const fs::path& arquivo, int paginas) {
    cairo_surface_t* s = cairo_pdf_surface_create(arquivo.c_str(), 200, 200);
    cairo_t* cr = cairo_create(s);
    for (int i = 0; i < paginas; ++i) {
        cairo_move_to(cr, 20, 20);
        cairo_line_to(cr, 180, 180);
        cairo_stroke(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(ShellArquivos, MesclaPDFsIntoANewFileOfTheUsersOwnFolder) {
    PastaTemporaria pasta;
    // The private folder is then created under the test's own folder, so the directory listing at
    // the end sees everything the merges leave behind.
    sys::setTempFolder(pasta.caminho.string() + "/");
    pdf(pasta.caminho / "a.pdf", 2);
    pdf(pasta.caminho / "b.pdf", 1);
    // The returned path ends in a slash, which lets the expected names below be formed by plain
    // concatenation.
    const std::string propria = sys::privateTempFolder();
    std::string caminho;
    MesclaPDFs({(pasta.caminho / "a.pdf").string(), (pasta.caminho / "b.pdf").string()}, "boletos.pdf", caminho);
    EXPECT_EQ(caminho, propria + "boletos.pdf");
    // Two pages from a.pdf plus one from b.pdf.
    EXPECT_EQ(shell_teste::paginasPdf(caminho), 3u);
    struct stat st {};
    ASSERT_EQ(::stat(caminho.c_str(), &st), 0);
    // The mask drops the file type bits that stat returns along with the permissions. 0600 lets
    // the owner alone read and write, and the folder's 0700 below keeps other users out of it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(propria.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A second merge of the same name replaces the first.
    std::string segundo;
    MesclaPDFs({(pasta.caminho / "b.pdf").string()}, "boletos.pdf", segundo);
    EXPECT_EQ(segundo, caminho);
    // One page, where appending to the earlier merge would have given 3 + 1 = 4.
    EXPECT_EQ(shell_teste::paginasPdf(caminho), 1u);

    // A link planted under the name is replaced, never followed: its target stays as it was.
    const fs::path alvo = pasta.caminho / "alvo.txt";
    std::ofstream(alvo) << "intocado";
    fs::create_symlink(alvo, propria + "lote.pdf");
    std::string terceiro;
    MesclaPDFs({(pasta.caminho / "b.pdf").string()}, "lote.pdf", terceiro);
    EXPECT_EQ(terceiro, propria + "lote.pdf");
    // is_symlink looks at the name itself, whereas exists would follow a link and could not tell
    // the two apart.
    EXPECT_FALSE(fs::is_symlink(propria + "lote.pdf"));
    std::ifstream lidoAlvo(alvo);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lidoAlvo), {}), "intocado");

    // A merge of a unique name per run is a new file each time; neither a planted link nor an earlier
    // merge is touched.
    fs::create_symlink(alvo, propria + "Merge.pdf");
    // With the last argument true, a taken name gets a number. Merge.pdf is held by the link, so
    // the first call gets Merge-2.pdf, and the second finds both taken and gets Merge-3.pdf.
    std::string unico1, unico2;
    MesclaPDFs({(pasta.caminho / "a.pdf").string()}, "Merge.pdf", unico1, true);
    MesclaPDFs({(pasta.caminho / "b.pdf").string()}, "Merge.pdf", unico2, true);
    EXPECT_EQ(unico1, propria + "Merge-2.pdf");
    EXPECT_EQ(unico2, propria + "Merge-3.pdf");
    EXPECT_TRUE(fs::is_symlink(propria + "Merge.pdf"));
    ASSERT_EQ(::stat(unico2.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string intocado = "antes";
    // A missing input must fail before anything is visible to the caller: the output path keeps
    // its old value and no x.pdf is left behind.
    EXPECT_ANY_THROW(MesclaPDFs({(pasta.caminho / "falta.pdf").string()}, "x.pdf", intocado));
    EXPECT_EQ(intocado, "antes");
    EXPECT_FALSE(fs::exists(propria + "x.pdf"));
    // The name must stay inside the private folder, so one that climbs out with ".." is rejected
    // as a bad argument.
    EXPECT_THROW(MesclaPDFs({(pasta.caminho / "a.pdf").string()}, "../fora.pdf", intocado), std::invalid_argument);
    // Nothing but the user's folder and the inputs in the temporary folder itself.
    for (const auto& e : fs::directory_iterator(pasta.caminho))
        EXPECT_TRUE(e.path().extension() == ".pdf" || e.path().filename() == "alvo.txt" ||
                    e.path().string() + "/" == propria)
            << e.path();
    // Clears the override, which would otherwise stay in force for later tests in the same
    // process.
    sys::setTempFolder("");
}

// The filter fills in an extension only when none was typed. In the third case the filter says
// XLS, but "Lista.XlSx" is recognised whatever its case, keeps its spelling and is written as
// XLSX.
TEST(ShellExportaGrid, TypedExtensionsKeepTheirCaseAndAMissingFolderIsNamed) {
    PastaTemporaria pasta;
    const struct {
        int filtro;
        const char* digitado;
        const char* gerado;
        const char* magico;
    } casos[] = {
        {1, "lista", "lista.xlsx", "PK\x03\x04"},
        {2, "lista", "lista.xls", "\xD0\xCF\x11\xE0"},
        {2, "Lista.XlSx", "Lista.XlSx", "PK\x03\x04"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gerado);
        Grade g;
        ui::ScriptedAgent agente;
        agente.expectFile(ui::FileDialogKind::Save, (pasta.caminho / c.digitado).string(), c.filtro)
            .expectMessage(ui::mtInformation, "Exportação do grid concluída.", {ui::mrOk}, ui::mrOk);
        ExportaGridExcel(g.grid);
        EXPECT_TRUE(agente.done());
        ASSERT_TRUE(fs::exists(pasta.caminho / c.gerado));
        EXPECT_EQ(inicio(pasta.caminho / c.gerado, 4), c.magico);
    }
    Grade g;
    ui::ScriptedAgent agente;
    const fs::path faltando = pasta.caminho / "nao-existe";
    // The message has to quote the parent folder, not the full file path, and no completion
    // message is queued.
    agente.expectFile(ui::FileDialogKind::Save, (faltando / "lista").string(), 1);
    try {
        ExportaGridExcel(g.grid);
        ADD_FAILURE() << "exported into a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "A pasta \"" + faltando.string() + "\" não existe. Escolha uma pasta existente para o arquivo.");
    }
    // The export must not create the folder on the user's behalf either.
    EXPECT_FALSE(fs::exists(faltando));
}

}  // namespace
}  // namespace shell
