// The list's exports: both grids to a spreadsheet read back from disk.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CenarioNotaEntrada.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using ui::mrOk;

namespace fs = std::filesystem;

namespace {

// Drives the invoice screen's two export buttons through a scripted dialog agent and checks the
// outcome. One test saves each grid into a temporary folder, then unzips the workbook with Python
// and compares its raw XML with the query behind the grid. The other empties both grids and
// expects no dialog. Expectations are queued on the agent before the button press that consumes
// them.
struct Pasta {
    fs::path caminho;
    Pasta() {
        std::string modelo = (fs::temp_directory_path() / "zv-exporta-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs this writable buffer; the path is
        // copied out before the buffer dies.
        caminho = ::mkdtemp(modelo.data());
    }
    ~Pasta() { fs::remove_all(caminho); }
    // A copy's destructor would delete the folder while the original still uses it.
    Pasta(const Pasta&) = delete;
    Pasta& operator=(const Pasta&) = delete;
};

// The texts and rows of the first sheet of an XLSX file, as the zip holds them.
struct Planilha {
    std::string textos;
    int linhas = 0;
};

// Concatenates the shared strings and the sheet's XML into one text. If the pipe cannot open, the
// result stays empty with zero rows, which fails the caller's row check.
Planilha lePlanilha(const fs::path& arquivo) {
    const std::string comando =
        "/usr/bin/python3 -c \"import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "nomes = z.namelist()\n"
        "for n in ('xl/sharedStrings.xml', 'xl/worksheets/sheet1.xml'):\n"
        "    if n in nomes: sys.stdout.write(z.read(n).decode('utf-8'))\n\" '" + arquivo.string() + "'";
    Planilha p;
    FILE* saida = ::popen(comando.c_str(), "r");
    if (!saida) return p;
    char bloco[4096];
    for (std::size_t n; (n = fread(bloco, 1, sizeof bloco, saida)) > 0;) p.textos.append(bloco, n);
    // A non-zero exit means Python could not read the file as a zip. ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(::pclose(saida), 0) << comando;
    // Stepping one past each match keeps find from returning the same row forever.
    for (std::size_t i = 0; (i = p.textos.find("<row ", i)) != std::string::npos; ++i) ++p.linhas;
    return p;
}

}  // namespace

TEST(InvoicesExporta, BothGridsGoToASpreadsheet) {
    // Declared before the scenario, so the folder is removed only after the scenario is destroyed.
    Pasta pasta;
    Cenario c;
    auto* f = c.abre();
    const struct {
        ui::TabSheet* aba;
        const char* botao;
        data::Query* dados;
        const char* titulo;
        const char* texto;
    } casos[] = {
        {f->tsNotasEntrada, "btn_ExportaExcelNotaEntrada", &f->Q_Nota_Entrada, "Razão Social", "EMBALAGENS O'BRIEN LTDA"},
        {f->tsImportacaoXML, "btnExportaExcel", &f->Q_ImportaXML, "Nome Emitente", "TRANSPORTES RAPIDO SUL S/A"},
    };
    for (const auto& caso : casos) {
        f->pgPrincipal->SelectTab(caso.aba);
        ASSERT_GT(caso.dados->RecordCount(), 0) << caso.botao;
        const fs::path arquivo = pasta.caminho / (std::string(caso.botao) + ".XLSX");
        // The dialog is answered without an extension, yet the file is looked for with .XLSX, so
        // the export has to add it.
        c.agente.expectFile(ui::FileDialogKind::Save, (pasta.caminho / caso.botao).string(), 1)
            .expectMessage(ui::mtInformation, "Exportação do grid concluída.", {mrOk}, mrOk);
        ui::user::press(*f, caso.botao);
        EXPECT_TRUE(c.agente.done()) << caso.botao;
        ASSERT_TRUE(fs::exists(arquivo)) << caso.botao;
        const Planilha p = lePlanilha(arquivo);
        // The extra row is the column titles: 3 records give 4 rows.
        EXPECT_EQ(p.linhas, caso.dados->RecordCount() + 1) << caso.botao;
        EXPECT_NE(p.textos.find(caso.titulo), std::string::npos) << caso.botao;
        EXPECT_NE(p.textos.find(caso.texto), std::string::npos) << caso.botao;
    }
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(InvoicesExporta, EmptyGridsAskNothing) {
    Cenario c;
    auto* f = c.abre();
    for (auto* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->ChkAgAnalise, f->ChkAnalisado}) b->SetChecked(false);
    f->btnLocalizaClick(nullptr);
    ASSERT_EQ(f->Q_Nota_Entrada.RecordCount(), 0);
    ui::user::press(*f, "btn_ExportaExcelNotaEntrada");
    f->pgPrincipal->SelectTab(f->tsImportacaoXML);
    // No search follows; ticking the box must itself leave the query empty.
    f->cbExibiDocumentosImportacaoXmllgnorada->SetChecked(true);
    ASSERT_EQ(f->Q_ImportaXML.RecordCount(), 0);
    ui::user::press(*f, "btnExportaExcel");
    EXPECT_TRUE(c.agente.shown().empty());
    EXPECT_TRUE(c.agente.done());
    for (auto& e : c.erros) ADD_FAILURE() << e;
}
