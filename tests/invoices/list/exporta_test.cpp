// The list's exports: both grids to a spreadsheet read back from disk, and the stored XML of the
// invoices into a folder tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "PowerLoss.h"
#include "invoices/list/U_Nota_Entrada_ExportarXml.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace fs = std::filesystem;

namespace {

// Owns a temporary folder for as long as the object lives; the destructor deletes the whole tree.
// Copying is off because two owners would each delete the same folder.
struct Pasta {
    fs::path caminho;
    Pasta() {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string of its own rather than a literal.
        std::string modelo = (fs::temp_directory_path() / "zv-exporta-XXXXXX").string();
        caminho = ::mkdtemp(modelo.data());
    }
    ~Pasta() { fs::remove_all(caminho); }
    Pasta(const Pasta&) = delete;
    Pasta& operator=(const Pasta&) = delete;
};

// The texts and rows of the first sheet of an XLSX file, as the zip holds them.
struct Planilha {
    std::string textos;
    int linhas = 0;
};

// Reads the workbook by piping both zip members through a Python one-liner, shared texts first and
// the sheet after them, into one string. A member absent from the zip is skipped. If the pipe
// cannot be opened, the result is empty with zero rows, which the callers' row count then rejects.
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
    // pclose gives the command's exit status, so a Python error such as a broken zip fails the
    // test here and shows the command that was run.
    EXPECT_EQ(::pclose(saida), 0) << comando;
    // Rows are counted by their opening tag. The space after "row" keeps other tags that merely
    // start with those letters out of the count, and the step of one after a hit stops the search
    // from finding the same tag again.
    for (std::size_t i = 0; (i = p.textos.find("<row ", i)) != std::string::npos; ++i) ++p.linhas;
    return p;
}

}  // namespace

TEST(InvoicesExporta, BothGridsGoToASpreadsheet) {
    Pasta pasta;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // One entry per grid: the tab to open, its export button, the query behind the grid, then a
    // column title and a cell text that must both turn up in the file.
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
        ui::user::tab(*f, caso.aba->Name());
        ASSERT_GT(caso.dados->RecordCount(), 0) << caso.botao;
        const fs::path arquivo = pasta.caminho / (std::string(caso.botao) + ".xlsx");
        // The name given to the save dialog carries no extension, while the file looked for
        // afterwards ends in .xlsx, so the export has to come out with the extension added. Both
        // answers are queued before the press because the dialog and the message come up during
        // it.
        c.agente.expectFile(ui::FileDialogKind::Save, (pasta.caminho / caso.botao).string(), 1)
            .expectMessage(ui::mtInformation, "Exportação do grid concluída.", {mrOk}, mrOk);
        ui::user::press(*f, caso.botao);
        EXPECT_TRUE(c.agente.done()) << caso.botao;
        ASSERT_TRUE(fs::exists(arquivo)) << caso.botao;
        const Planilha p = lePlanilha(arquivo);
        // The extra row is the header line: a query of 5 records must give 6 rows in the sheet.
        EXPECT_EQ(p.linhas, caso.dados->RecordCount() + 1) << caso.botao;
        EXPECT_NE(p.textos.find(caso.titulo), std::string::npos) << caso.botao;
        EXPECT_NE(p.textos.find(caso.texto), std::string::npos) << caso.botao;
    }
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

// Empties both grids through their own filters and then presses the export buttons. With no answer
// queued, neither a file dialog nor a message may appear.
TEST(InvoicesExporta, EmptyGridsAskNothing) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // A press toggles a check box, so only the ticked ones are pressed; pressing an unticked one
    // would turn its filter on and bring rows back.
    for (auto* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->ChkAgAnalise, f->ChkAnalisado})
        if (b->Checked()) ui::user::press(*f, b->Name());
    ui::user::press(*f, "btnLocaliza");
    ASSERT_EQ(f->Q_Nota_Entrada.RecordCount(), 0);
    ui::user::press(*f, "btn_ExportaExcelNotaEntrada");
    ui::user::tab(*f, "tsImportacaoXML");
    ui::user::press(*f, "cbExibiDocumentosImportacaoXmllgnorada");
    ASSERT_EQ(f->Q_ImportaXML.RecordCount(), 0);
    ui::user::press(*f, "btnExportaExcel");
    EXPECT_TRUE(c.agente.shown().empty());
    EXPECT_TRUE(c.agente.done());
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

namespace {

double dia(int ano, int mes, int d) { return data::EncodeDate(ano, mes, d).serial; }

// A file that cannot be opened reads as an empty string, the same as an empty file. Comparing with
// the expected document therefore catches a missing file as well.
std::string le(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists regular files only, as sorted paths relative to the root, because directory iteration has
// no defined order. A folder without files leaves no trace in the result, and a missing root gives
// an empty list.
std::vector<std::string> arvore(const fs::path& raiz) {
    std::vector<std::string> v;
    if (!fs::exists(raiz)) return v;
    for (const auto& e : fs::recursive_directory_iterator(raiz))
        if (e.is_regular_file()) v.push_back(fs::relative(e.path(), raiz).string());
    std::sort(v.begin(), v.end());
    return v;
}

const char* const kCnpj = "11222333000181";
const char* const kPergunta = "Deseja exportar o arquivo XML das Notas selecionadas?";
const char* const kSemCaminho = "É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais.";

// The demo company with a base folder inside a folder of the test, and three of its invoices with a
// stored XML: two of January and one of February.
struct Exportacao {
    // Declared first on purpose: base is built from it, and members are destroyed in reverse
    // order, so the folder is deleted only after the scenario is gone.
    Pasta pasta;
    fs::path base = pasta.caminho / "base";
    Cenario c{ModoCabecalho::DoModulo};
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    invoices::TF_Nota_Entrada_ExportarXml* d = nullptr;
    std::map<int, std::string> chaves;

    Exportacao() {
        fs::create_directory(base);
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CGC = :C WHERE CODIGO_EMPRESA = 1", {{"C", kCnpj}});
        c.s().execute("INSERT INTO KORVA_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA, CAMINHO_BASE) VALUES (1, :B)", {{"B", base.string()}});
        // The dates rise with the sequence numbers, and the tests rely on that order in the
        // dialog's grid: row 1 is invoice 1, row 2 is invoice 3 and row 3 is invoice 5.
        const std::pair<int, double> notas[] = {{1, dia(2024, 1, 10)}, {3, dia(2024, 1, 25)}, {5, dia(2024, 2, 5)}};
        for (auto [seq, entrada] : notas) {
            c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = :D WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                          {{"D", db::Value::dateTime(entrada + 0.4)}, {"S", seq}});
            // The access key is read back from the database because it both names the exported
            // file and ties the invoice to its stored XML.
            chaves[seq] = c.s().scalar("SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                                       {{"S", seq}}).asString();
            guardaXml(chaves[seq]);
        }
        // The list is opened last, once the company, the base folder and the invoices are in
        // place.
        lista = c.abre();
    }
    void guardaXml(const std::string& chave) {
        c.s().execute("INSERT INTO KORVA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, CHAVE, ARQUIVO_XML)"
                      " VALUES (KORVA_FIS.SQ_MDE_XMLNFE.NEXTVAL, :K, :X)",
                      {{"K", chave}, {"X", xml(chave)}});
    }
    // Builds the document from the key alone, so a test can work out the exact bytes a file must
    // hold without reading the database again.
    static std::string xml(const std::string& chave) { return "<nfeProc versao=\"4.00\"><chNFe>" + chave + "</chNFe></nfeProc>"; }
    // The clerk opens "Exportar XML em pasta local" from the inbox tab and types the period of January and
    // February 2024; the turn works the dialog, which the clerk then leaves.
    void abre(const std::function<void(invoices::TF_Nota_Entrada_ExportarXml&)>& turno) {
        bool aberta = false;
        // The handler is registered before the button is pressed, since it runs while the dialog
        // is open. The pointer d is set for the length of the turn and cleared afterwards, so
        // marcas and exporta may only be called from inside the turn.
        c.agente.expectForm("TF_Nota_Entrada_ExportarXml", [&](ui::Form& tela) {
            aberta = true;
            d = &static_cast<invoices::TF_Nota_Entrada_ExportarXml&>(tela);
            ui::user::type(tela, "DataInicialEd", "01/01/2024");
            ui::user::type(tela, "DataFinalEd", "29/02/2024");
            turno(*d);
            // A turn may close the dialog itself; the exit button is pressed only when the dialog
            // is still visible and has no result yet.
            if (tela.Visible() && tela.ModalResult() == ui::mrNone) ui::user::press(tela, "B_Sair");
        });
        ui::user::tab(*lista, "tsImportacaoXML");
        ui::user::press(*lista, "cxButton2");
        // The checks of a test live inside the turn, so a dialog that never opened would skip them
        // silently without this one.
        EXPECT_TRUE(aberta) << "the export dialog came up";
        d = nullptr;
    }
    // Spells out the expected layout: base, tax number, month, then NF plus the key. It uses
    // kCnpj, so it does not fit a test that gives the company another number, and at() throws for
    // an invoice outside the three prepared ones.
    fs::path arquivo(int seq, const char* mes) const { return base / kCnpj / mes / ("NF" + chaves.at(seq) + ".xml"); }
    // The tick column from top to bottom as 0 or 1, so {0, 1, 0} would mean that only the second
    // row is ticked.
    std::vector<int> marcas() {
        std::vector<int> v;
        for (const auto& t : valores(*d->view_NotasEntrada, "CHECK")) v.push_back(std::stoi(t));
        return v;
    }
    // A whole successful export: the question answered with Yes, then the success message naming
    // the base folder. Both are queued in the order they appear, and done() confirms that both
    // were used up.
    void exporta() {
        c.agente.expectMessage(ui::mtConfirmation, kPergunta, {mrYes, mrNo}, mrYes)
            .expectMessage(ui::mtInformation, "Arquivos exportados com sucesso no caminho \"" + base.string() + "\"!", {mrOk}, mrOk,
                           "Informação");
        ui::user::press(*d, "B_Grava");
        EXPECT_TRUE(c.agente.done());
    }
};

}  // namespace

TEST(InvoicesExportaXml, MonthFoldersOneFilePerInvoiceAndOnlyDifferingFilesWrittenAgain) {
    Exportacao e;
    e.abre([&](invoices::TF_Nota_Entrada_ExportarXml& d) {
        ASSERT_EQ(d.Q_Nota_Entrada.RecordCount(), 3);
        EXPECT_EQ(d.lbCaminho->Caption(), e.base.string());
        // Only the ticked invoice is written; every tick is cleared afterwards.
        ui::user::check(d, "view_NotasEntrada", 2, "CHECK");
        // Leaves the focus on a row other than the ticked one, so the later check of RecNo shows
        // that the export puts the cursor back where the user had it.
        ui::user::pick(d, "view_NotasEntrada", 3);
        e.exporta();
        // The listing starts at the test's own folder, one level above the base, so a stray file
        // beside the base would show up too.
        EXPECT_EQ(arvore(e.pasta.caminho), std::vector<std::string>{fs::relative(e.arquivo(3, "2024-01"), e.pasta.caminho).string()});
        EXPECT_EQ(e.marcas(), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(d.Q_Nota_Entrada.RecNo(), 3);
        // Everything: the two January invoices share a folder; February has its own. The file written
        // before, which holds its document, is left as it is; one there that differs from its document
        // (a copy cut short, or left empty by a power loss) is written again.
        struct stat antes {};
        // The inode tells a kept file from a replaced one. The contents would be equal in both
        // cases, but a new file renamed into place has another inode.
        ASSERT_EQ(::stat(e.arquivo(3, "2024-01").c_str(), &antes), 0);
        // The first export made the January folder for invoice 3 but wrote nothing for invoice 1,
        // so this creates the differing file that the second export has to replace.
        std::ofstream(e.arquivo(1, "2024-01"), std::ios::trunc) << "antigo";
        // Every tick was cleared by the export, so inverting the selection ticks all three rows.
        ui::user::press(d, "b_InverterSelecao");
        EXPECT_EQ(e.marcas(), (std::vector<int>{1, 1, 1}));
        e.exporta();
        EXPECT_EQ(le(e.arquivo(1, "2024-01")), Exportacao::xml(e.chaves[1]));
        EXPECT_EQ(le(e.arquivo(3, "2024-01")), Exportacao::xml(e.chaves[3]));
        struct stat depois {};
        ASSERT_EQ(::stat(e.arquivo(3, "2024-01").c_str(), &depois), 0);
        EXPECT_EQ(depois.st_ino, antes.st_ino) << "a file holding its document is not written again";
        EXPECT_EQ(le(e.arquivo(5, "2024-02")), Exportacao::xml(e.chaves[5]));
        EXPECT_EQ(arvore(e.base).size(), 3u) << "no temporary file is left behind";
        EXPECT_EQ(e.marcas(), (std::vector<int>{0, 0, 0}));
        ui::user::press(d, "b_SelecionarTodos");
        ui::user::press(d, "b_DesmarcarTodos");
        EXPECT_EQ(e.marcas(), (std::vector<int>{0, 0, 0}));
        for (auto& x : e.c.erros) ADD_FAILURE() << x;
    });
}

TEST(InvoicesExportaXml, RefusalsWriteNothing) {
    const struct {
        const char* caso;
        // 0 makes the turn choose "<Todas>" in the combo; 1 keeps the company the dialog opened
        // with.
        double empresa;
        bool marca;
        const char* texto;
    } casos[] = {
        {"none ticked", 1, false, "Não há notas fiscais selecionadas."},
        {"every company", 0, true, kSemCaminho},
        {"no base folder", 1, true, kSemCaminho},
        {"No to the question", 1, true, kPergunta},
    };
    for (const auto& caso : casos) {
        Exportacao e;
        if (std::string(caso.caso) == "no base folder") e.c.s().execute("UPDATE KORVA_FIS.PARAMETRO_LIVROS SET CAMINHO_BASE = NULL");
        e.abre([&](invoices::TF_Nota_Entrada_ExportarXml& d) {
            // Every company is the dialog's own choice (the inbox refuses it).
            if (caso.empresa == 0) ui::user::type(d, "Combo_Empresa", "<Todas>");
            ASSERT_GE(d.Q_Nota_Entrada.RecordCount(), 3) << caso.caso;
            if (caso.marca) ui::user::press(d, "b_SelecionarTodos");
            // Compares pointers, not text. It works because the last case stores kPergunta itself;
            // a literal with the same words would not be sure to match. That case answers No, and
            // no further message is expected.
            if (caso.texto == kPergunta)
                e.c.agente.expectMessage(ui::mtConfirmation, kPergunta, {mrYes, mrNo}, mrNo);
            else
                e.c.agente.expectMessage(ui::mtInformation, caso.texto, {mrOk}, mrOk, "Informação");
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(e.c.agente.done()) << caso.caso;
            EXPECT_TRUE(arvore(e.pasta.caminho).empty()) << caso.caso;
            EXPECT_TRUE(e.c.erros.empty()) << caso.caso;
        });
    }
}

TEST(InvoicesExportaXml, NamesFromDocumentsNeverLeaveTheBaseFolder) {
    // The first three cases spoil the company's number, which stops the export at the first row.
    // The last two spoil the key of one invoice, so the row before it is still written.
    const struct {
        const char* cgc;
        const char* chave;
        const char* erro;
    } casos[] = {
        {"../fora", nullptr, "O CNPJ da empresa \"../fora\" não pode ser usado como nome de pasta. Exportação interrompida."},
        {"11.222.333//0001-81", nullptr,
         "O CNPJ da empresa \"11.222.333//0001-81\" não pode ser usado como nome de pasta. Exportação interrompida."},
        {"11.222.333\\..\\..", nullptr,
         "O CNPJ da empresa \"11.222.333\\..\\..\" não pode ser usado como nome de pasta. Exportação interrompida."},
        {kCnpj, "/../../../fora", "A chave de acesso \"/../../../fora\" da nota 9999 não pode ser usada como nome de arquivo."
                                  " Exportação interrompida."},
        {kCnpj, "..", "A chave de acesso \"..\" da nota 9999 não pode ser usada como nome de arquivo. Exportação interrompida."},
    };
    for (const auto& caso : casos) {
        Exportacao e;
        e.c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CGC = :C WHERE CODIGO_EMPRESA = 1", {{"C", caso.cgc}});
        if (caso.chave) {
            // A hostile invoice between the two January ones.
            e.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = :D, CHAVE_ACESSO_NFE = :K, NOTA_ENTRADA = 9999"
                            " WHERE SEQUENCIAL_NOTA_ENTRADA = 2",
                            {{"D", db::Value::dateTime(dia(2024, 1, 20))}, {"K", caso.chave}});
            e.guardaXml(caso.chave);
        }
        e.abre([&](invoices::TF_Nota_Entrada_ExportarXml& d) {
            ui::user::press(d, "b_SelecionarTodos");
            // With the extra invoice of 20 January the grid runs 1, 2, 3, 5 and row 2 is the
            // refused one; otherwise it is invoice 3. Either way the cursor must be back on row 2
            // after the error.
            ui::user::pick(d, "view_NotasEntrada", 2);
            e.c.agente.expectMessage(ui::mtConfirmation, kPergunta, {mrYes, mrNo}, mrYes);
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(e.c.agente.done()) << caso.erro;
            EXPECT_EQ(e.c.erros, std::vector<std::string>{caso.erro});
            // Nothing outside the base; the file written before the refused row stays; the grid is back.
            for (const auto& f : arvore(e.pasta.caminho)) EXPECT_EQ(f.rfind("base/", 0), 0u) << f;
            EXPECT_EQ(fs::exists(e.arquivo(1, "2024-01")), caso.chave != nullptr) << caso.erro;
            EXPECT_EQ(d.Q_Nota_Entrada.RecNo(), 2);
            // The export posts rows as it goes, so an error halfway must not leave the dataset in
            // edit mode.
            EXPECT_EQ(d.Q_Nota_Entrada.State(), data::DataSetState::Browse);
        });
    }
}

// A single slash inside the number is accepted and separates two folders, unlike the doubled slash
// refused in the test above.
TEST(InvoicesExportaXml, AFormattedTaxNumberMakesTwoFolderLevels) {
    Exportacao e;
    e.c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CGC = '11.222.333/0001-81' WHERE CODIGO_EMPRESA = 1");
    e.abre([&](invoices::TF_Nota_Entrada_ExportarXml& d) {
        ui::user::check(d, "view_NotasEntrada", 1, "CHECK");
        e.exporta();
        EXPECT_TRUE(fs::exists(e.base / "11.222.333" / "0001-81" / "2024-01" / ("NF" + e.chaves[1] + ".xml")));
        EXPECT_TRUE(e.c.erros.empty());
    });
}

TEST(InvoicesExportaXml, OpenedFromTheListWithItsCompanyColoursAndFormats) {
    Exportacao e;
    // Today comes from the database session and is cut to the whole day, which is what the two
    // date boxes must show. The invoices are then placed at noon of that day.
    const double hoje = std::floor(e.c.s().now());
    e.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = :D WHERE SEQUENCIAL_NOTA_ENTRADA IN (1, 5)",
                    {{"D", db::Value::dateTime(hoje + 0.5)}});
    auto* f = e.lista;
    bool viu = false;
    // Registers the form directly instead of going through abre, which would type its own period
    // over the opening dates checked here.
    e.c.agente.expectForm("TF_Nota_Entrada_ExportarXml", [&](ui::Form& tela) {
        auto& d = static_cast<invoices::TF_Nota_Entrada_ExportarXml&>(tela);
        viu = true;
        EXPECT_EQ(d.Caption(), "Exportar XML");
        EXPECT_EQ(*d.DataInicialEd->Date(), hoje);
        EXPECT_EQ(*d.DataFinalEd->Date(), hoje);
        EXPECT_EQ(d.Combo_Empresa->Text(), "( 01) ZARVENTO ALIMENTOS S/A");
        EXPECT_EQ(d.lbCaminho->Caption(), e.base.string());
        EXPECT_FALSE(d.B_Novo->Visible());
        EXPECT_EQ(d.B_Grava->Caption(), "&Exportar");
        EXPECT_EQ(d.lbDivergentes->Font_.color, f->CkbDivergentes->Font_.color);
        EXPECT_EQ(d.lbFechadas->Font_.color, f->CkbFechadas->Font_.color);
        auto& g = *d.view_NotasEntrada;
        // Only invoices 1 and 5 were moved to today, so the opening period shows two rows.
        ASSERT_EQ(g.RowCount(), 2);
        EXPECT_NE(g.CellText(1, coluna(g, "VALOR_TOTAL")).find(','), std::string::npos);
        EXPECT_EQ(d.Q_Nota_Entrada.FieldByName("CHAVE_ACESSO_NFE").EditMask,
                  "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
        // Row colours follow the legend: D as "Divergentes", A as "Abertas"; the focused row is white on navy.
        ui::user::pick(d, "view_NotasEntrada", 2);
        g.Paint();
        const auto situacoes = valores(g, "SITUACAO");
        ASSERT_EQ(situacoes, (std::vector<std::string>{"A", "D"}));
        EXPECT_EQ(g.CellStyle(1, 3).Font.color, d.lbAbertas->Font_.color);
        EXPECT_EQ(g.CellStyle(2, 3).Font.color, ui::clWhite);
        EXPECT_EQ(g.CellStyle(2, 3).Background, ui::clNavy);
        ui::user::pick(d, "view_NotasEntrada", 1);
        g.Paint();
        // The same cell as before, now without the focus: its colour goes from the white of the
        // focused row back to that of its situation.
        EXPECT_EQ(g.CellStyle(2, 3).Font.color, d.lbDivergentes->Font_.color);
        // Another company of the combo, then back through a date change.
        ui::user::type(d, "Combo_Empresa", "<Todas>");
        EXPECT_EQ(d.Combo_Empresa->Text(), "<Todas>");
        EXPECT_EQ(d.lbCaminho->Caption(), "");
        // Changing the start date to yesterday brings the combo back from "<Todas>" to the first
        // company.
        ui::user::type(d, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(hoje - 1)}));
        EXPECT_EQ(d.Combo_Empresa->Text(), "( 01) ZARVENTO ALIMENTOS S/A");
        ui::user::press(d, "B_Sair");
    });
    ui::user::tab(*f, "tsImportacaoXML");
    ui::user::press(*f, "cxButton2");
    EXPECT_TRUE(viu);
    EXPECT_TRUE(e.c.agente.done());
    for (auto& x : e.c.erros) ADD_FAILURE() << x;
}

// The month folder is made once per export when the rows share it: one taken away while the export
// runs is made again for the next invoice of the month, and a file in its place stops the export
// with the folder's own error.
TEST(InvoicesExportaXml, AMonthFolderGoneDuringTheExportIsMadeAgain) {
    // First pass: the folder is simply gone. Second pass: a plain file takes its name, so the
    // folder cannot be made again.
    for (const bool arquivoNoLugar : {false, true}) {
        Exportacao e;
        e.abre([&](invoices::TF_Nota_Entrada_ExportarXml& d) {
            ui::user::press(d, "b_SelecionarTodos");
            const fs::path janeiro = e.base / kCnpj / "2024-01";
            int gravadas = 0;
            // The hook runs inside the export. The first post comes after invoice 1 is written, so
            // deleting the folder there takes that file along and leaves invoice 3 as the next one
            // to need it. Later posts return at once.
            d.Q_Nota_Entrada.AfterPost = [&](data::DataSet&) {
                if (++gravadas != 1) return;
                fs::remove_all(janeiro);
                if (arquivoNoLugar) std::ofstream(janeiro) << "não é pasta";
            };
            if (!arquivoNoLugar) {
                e.exporta();
                EXPECT_FALSE(fs::exists(e.arquivo(1, "2024-01")));
                EXPECT_EQ(le(e.arquivo(3, "2024-01")), Exportacao::xml(e.chaves[3]));
                EXPECT_EQ(le(e.arquivo(5, "2024-02")), Exportacao::xml(e.chaves[5]));
                EXPECT_TRUE(e.c.erros.empty());
            } else {
                e.c.agente.expectMessage(ui::mtConfirmation, kPergunta, {mrYes, mrNo}, mrYes);
                ui::user::press(d, "B_Grava");
                EXPECT_TRUE(e.c.agente.done());
                ASSERT_EQ(e.c.erros.size(), 1u);
                // Only the start of the message is compared; what follows the colon is the detail
                // of the failure.
                EXPECT_EQ(e.c.erros[0].rfind("Não foi possível criar a pasta \"" + janeiro.string() + "\": ", 0), 0u) << e.c.erros[0];
                // The export stopped at invoice 3, so the February invoice after it was never
                // reached.
                EXPECT_FALSE(fs::exists(e.arquivo(5, "2024-02")));
            }
            EXPECT_EQ(d.Q_Nota_Entrada.State(), data::DataSetState::Browse);
        });
    }
}

namespace {

namespace powerloss = zvtest::powerloss;

// The real disk, each write and the sync also passing through the power-loss simulation: after the
// power goes nothing more is written, and a document renamed into place since the last sync comes
// back empty.
struct DiscoSemEnergia : invoices::DiscoExportacao {
    // Puts itself in place as the export's disk on construction and takes itself out on
    // destruction, so it has to outlive the exports that use it.
    DiscoSemEnergia() { invoices::InstalaDiscoExportacao(this); }
    ~DiscoSemEnergia() override { invoices::InstalaDiscoExportacao(nullptr); }
    // Comparing files and making folders go straight to the real disk and are not counted as
    // points where the power can go; only grava and sincroniza are.
    bool jaGravado(const fs::path& a, std::string_view c) override { return invoices::DiscoReal().jaGravado(a, c); }
    void criaPasta(const fs::path& p) override { invoices::DiscoReal().criaPasta(p); }
    void grava(const fs::path& a, std::string_view c, const std::function<void()>& refaz) override {
        // The throw comes before the real disk is touched, so a write refused by the simulation
        // leaves nothing of that document behind.
        if (!powerloss::outsideWrite(a.string())) throw std::runtime_error("sem energia");
        invoices::DiscoReal().grava(a, c, refaz);
    }
    void sincroniza(const fs::path& p) override {
        if (!powerloss::outsideSync()) throw std::runtime_error("sem energia");
        invoices::DiscoReal().sincroniza(p);
    }
};

}  // namespace

// The power goes at each write and at the sync of an export, and once after it reported success:
// an export reported done has every document whole on the disk; one cut short said nothing of
// success, and the next export writes again every document the power loss left empty.
TEST(InvoicesExportaXml, APowerLossNeverLeavesAnExportReportedDoneWithoutItsDocuments) {
    // Returns the numbers of the invoices whose file is missing or differs, such as " 3 5", and an
    // empty string when all three are whole. A failed check thus names the documents lost.
    auto documentosInteiros = [](Exportacao& e) {
        std::string errado;
        for (auto [seq, mes] : {std::pair{1, "2024-01"}, {3, "2024-01"}, {5, "2024-02"}})
            if (le(e.arquivo(seq, mes)) != Exportacao::xml(e.chaves[seq])) errado += " " + std::to_string(seq);
        return errado;
    };
    // Point 0: no cut while the export runs (the points are counted), the power going after it.
    int pontos = 0;
    // The limit grows inside the loop. It starts at 0, the first pass sets it to the 4 points
    // counted, and the passes 1 to 4 follow, each with a fresh database and folder.
    for (int corte = 0; corte <= pontos; ++corte) {
        SCOPED_TRACE("power cut at point " + std::to_string(corte));
        // Declared before the scenario so that it is destroyed after it and stays installed for as
        // long as the dialog can export.
        DiscoSemEnergia disco;
        Exportacao e;
        e.abre([&](invoices::TF_Nota_Entrada_ExportarXml& d) {
            ui::user::press(d, "b_SelecionarTodos");
            powerloss::watch(e.base.string());
            // A cut at 2 lets invoice 1 through and stops at invoice 3; a cut at 4 stops at the
            // sync, with the three documents already written.
            powerloss::cutAt(corte);
            e.c.agente.expectMessage(ui::mtConfirmation, kPergunta, {mrYes, mrNo}, mrYes);
            if (corte == 0)
                e.c.agente.expectMessage(ui::mtInformation, "Arquivos exportados com sucesso no caminho \"" + e.base.string() + "\"!",
                                         {mrOk}, mrOk, "Informação");
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(e.c.agente.done());
            // Read before the simulation is stopped, as this count decides how many cuts the loop
            // goes on to try.
            if (corte == 0) pontos = powerloss::points();
            powerloss::cutNow();
            // The images sit beside the base, outside the folder being watched. They are written
            // and restored to put the disk in the state left by the power loss, and the simulation
            // is stopped before the next export so that its writes go through.
            const fs::path imagens = e.pasta.caminho / "imagens";
            powerloss::writeImages(imagens.string(), (imagens / "numeros").string());
            powerloss::restore(imagens.string(), imagens.string());
            powerloss::stop();
            if (corte == 0) {
                EXPECT_TRUE(e.c.erros.empty());
                EXPECT_EQ(documentosInteiros(e), "") << "documents of an export reported done lost to the power loss";
            } else {
                EXPECT_EQ(e.c.erros, std::vector<std::string>{"sem energia"});
            }
            // The user exports again once the power is back.
            ui::user::press(d, "b_SelecionarTodos");
            // Drops the error of the cut export, so the last check of the turn sees only errors of
            // the new one.
            e.c.erros.clear();
            e.exporta();
            EXPECT_EQ(documentosInteiros(e), "") << "documents the power loss left empty stay so after another export";
            EXPECT_TRUE(e.c.erros.empty());
        });
    }
    // Also guards the loop: had no points been counted, it would have ended after the first pass
    // without trying a single cut.
    EXPECT_EQ(pontos, 4) << "three documents and one sync";
}
