/*
 * Drives a printer that places text by row and column, then examines the finished job as plain
 * text, as an ESC/P byte stream and as a PDF. A job runs from Abrir through Imp and ImpF calls to
 * Fechar, after which UltimoTrabalho returns it. Text that falls off the grid or onto used cells
 * is recorded as a problem instead of stopping the job. Hooks for setup, preview and output let
 * the tests follow a job without a real printer.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PrintTestSupport.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/print/EscP.h"

using namespace print;

namespace {

// Reads in binary so that the comparison is byte for byte. A missing fixture gives an empty
// string, and the comparison then fails.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/print/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets its own grid of 80 columns by 10 rows and opens and closes the job itself, so callers set
// only other options beforehand and must not have a job open.
void TwoPageJob(DotMatrixPrinter& rd) {
    rd.TamanhoQteColunas = 80;
    rd.TamanhoQteLinhas = 10;
    rd.Abrir();
    rd.Imp(1, 1, "NOTA FISCAL DE ENTRADA");
    rd.ImpF(1, 60, "000123", Fonte::expandido);
    rd.Imp(3, 5, "Fornecedor: Frigorífico São João");
    rd.ImpF(4, 70, "Total:", Fonte::negrito);
    rd.Novapagina();
    rd.Imp(2, 10, "Página 2");
    rd.Imp(5, 1, "fim");
    rd.Novapagina();  // the layouts end every page so; no blank form comes out of it
    rd.Fechar();
}

}  // namespace

TEST(PrintDotMatrix, TwoPageJobTextMatchesFixtureAndIsRecorded) {
    PrintJobLog log;
    DotMatrixPrinter rd(log);
    rd.Impressora = "EPSON FX-2190";
    TwoPageJob(rd);
    const DotMatrixJob& job = rd.UltimoTrabalho();
    EXPECT_EQ(job.pages.size(), 2u);
    EXPECT_TRUE(job.problems.empty());
    EXPECT_EQ(job.PlainText(), Fixture("dotmatrix-two-pages.txt"));
    auto jobs = log.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "EPSON FX-2190");
    EXPECT_EQ(jobs[0].pages, 2);
    // The log keeps the same bytes that the job produces as ESC/P.
    EXPECT_EQ(jobs[0].rawBytes, job.EscP());
}

TEST(PrintDotMatrix, GridProblemsAreKeptAndReported) {
    struct Case {
        const char* what;
        std::function<void(DotMatrixPrinter&)> write;
        TextProblem::Kind kind;
        std::string reported;
        std::string line;  // how the row reads afterwards
    };
    // Columns count from 1, and an expanded character takes two cells. "1234567890" at 75 has six
    // characters up to column 80, so "7890" is reported; expanded "ABC" at 77 fills 77 to 80 with
    // A and B and loses C. Expanded "AB" at 1 covers columns 1 to 4, so z at 4 collides.
    std::vector<Case> cases = {
        {"past column 80", [](auto& rd) { rd.Imp(1, 75, "1234567890"); }, TextProblem::BeyondLastColumn, "7890",
         std::string(74, ' ') + "1234567890"},
        {"expanded past the edge", [](auto& rd) { rd.ImpF(1, 77, "ABC", Fonte::expandido); },
         TextProblem::BeyondLastColumn, "C", std::string(76, ' ') + "ABC"},
        {"same cell twice", [](auto& rd) { rd.Imp(1, 10, "ABCD"); rd.Imp(1, 12, "xy"); }, TextProblem::Overlap, "xy",
         std::string(9, ' ') + "ABxy"},
        {"expanded covers the next cells", [](auto& rd) { rd.ImpF(1, 1, "AB", Fonte::expandido); rd.Imp(1, 4, "z"); },
         TextProblem::Overlap, "z", "AB z"},
    };
    for (auto& c : cases) {
        DotMatrixPrinter rd;
        // An output that does nothing takes the closed job, as only the recorded problems and
        // lines matter here.
        rd.output = [](const DotMatrixJob&) {};
        rd.Abrir();
        c.write(rd);
        ASSERT_EQ(rd.Problemas().size(), 1u) << c.what;
        EXPECT_EQ(rd.Problemas()[0].kind, c.kind) << c.what;
        EXPECT_EQ(rd.Problemas()[0].text, c.reported) << c.what;
        rd.Fechar();
        // A problem does not drop any text: the row keeps what ran over the edge, and where texts
        // collide the later one wins.
        EXPECT_EQ(rd.UltimoTrabalho().pages[0].Lines()[0], c.line) << c.what;
    }
    // Texts whose last cell is column 80 exactly fit, whatever their pitch; one cell more does not.
    const struct {
        const char* what;
        std::function<void(DotMatrixPrinter&)> write;
        std::string line;
    } edge[] = {
        {"ends in column 80", [](auto& rd) { rd.Imp(1, 71, "1234567890"); }, std::string(70, ' ') + "1234567890"},
        {"one character in column 80", [](auto& rd) { rd.Imp(1, 80, "Z"); }, std::string(79, ' ') + "Z"},
        {"expanded ends in column 80", [](auto& rd) { rd.ImpF(1, 77, "AB", Fonte::expandido); },
         std::string(76, ' ') + "AB"},
        {"accented ends in column 80", [](auto& rd) { rd.Imp(1, 76, "JOÃO"); }, std::string(75, ' ') + "JOÃO"},
    };
    // Expanded "AB" at 77 takes four cells and ends in 77 + 4 - 1 = 80, just inside the grid.
    for (auto& c : edge) {
        DotMatrixPrinter rd;
        rd.output = [](const DotMatrixJob&) {};
        rd.Abrir();
        c.write(rd);
        // The streamed message is evaluated only when the check fails, so the first problem is not
        // looked up in an empty list.
        EXPECT_TRUE(rd.Problemas().empty()) << c.what << ": " << rd.Problemas()[0].Describe();
        rd.Fechar();
        EXPECT_EQ(rd.UltimoTrabalho().pages[0].Lines()[0], c.line) << c.what;
    }
    {
        DotMatrixPrinter rd;
        rd.output = [](const DotMatrixJob&) {};
        rd.Abrir();
        // Ten cells from column 72 end in 81, so just the final "0" is over.
        rd.Imp(1, 72, "1234567890");
        ASSERT_EQ(rd.Problemas().size(), 1u);
        EXPECT_EQ(rd.Problemas()[0].text, "0");
    }
    DotMatrixPrinter rd;
    rd.Abrir();
    rd.Imp(1, 10, "AB");
    rd.Imp(1, 12, "CD");  // adjacent, not overlapping
    // The row lies beyond the page. This must be the single problem found, which also proves that
    // the adjacent texts above raised none.
    rd.Imp(70, 1, "fora");
    ASSERT_EQ(rd.Problemas().size(), 1u);
    EXPECT_EQ(rd.Problemas()[0].kind, TextProblem::BeyondLastRow);
    EXPECT_NE(rd.Problemas()[0].Describe().find("linha 70"), std::string::npos);
}

TEST(PrintDotMatrix, SetupPreviewAndOrder) {
    DotMatrixPrinter rd;
    // Writing is refused until Abrir has opened a job.
    EXPECT_THROW(rd.Imp(1, 1, "x"), std::logic_error);
    int setups = 0, printed = 0;
    bool answer = false;
    // Setup returns what the hook returns. The hook holds answer by reference, so changing the
    // variable changes the next result.
    rd.setupHook = [&](DotMatrixPrinter&) { ++setups; return answer; };
    rd.output = [&](const DotMatrixJob&) { ++printed; };
    EXPECT_FALSE(rd.Setup());
    answer = true;
    EXPECT_TRUE(rd.Setup());
    EXPECT_EQ(setups, 2);
    rd.OpcoesPreview.Preview = true;
    // With preview switched on, a closed job goes to this hook first, and only a true result
    // passes it on to output.
    rd.previewHook = [](const DotMatrixJob& job) { return job.pages.size() == 2; };  // prints only two-page jobs
    rd.Abrir();
    rd.Imp(1, 1, "a");
    rd.Fechar();
    EXPECT_EQ(printed, 0);
    TwoPageJob(rd);
    EXPECT_EQ(printed, 1);
    // The job turned down in the preview still counts as closed, although it was not printed.
    EXPECT_EQ(rd.TrabalhosFechados(), 2);
}

TEST(PrintDotMatrix, EscPStreamAndPdf) {
    DotMatrixPrinter rd;
    rd.output = [](const DotMatrixJob&) {};
    rd.TamanhoQteLPP = LinhasPorPolegada::Oito;
    rd.FonteTamanhoPadrao = TamanhoFonte::S20cpp;
    TwoPageJob(rd);
    std::string esc = rd.UltimoTrabalho().EscP();
    EXPECT_EQ(esc.substr(0, 2), "\x1b@");
    // The literals are split because a hex escape takes in every hex digit that follows: "\x1b0"
    // would be read as one number. The same holds before C, E, F and the f of "fico".
    EXPECT_NE(esc.find("\x1b" "0"), std::string::npos);                // 1/8 inch lines
    EXPECT_NE(esc.find(std::string("\x1b" "C") + char(10)), std::string::npos);  // page length 10 lines
    EXPECT_NE(esc.find("\x1bM\x0f"), std::string::npos);               // 20 cpi = elite condensed
    EXPECT_NE(esc.find("\x1b" "ETotal:\x1b" "F"), std::string::npos);   // bold around its text
    EXPECT_NE(esc.find("Frigor\xa1" "fico S\xc6o Jo\xc6o"), std::string::npos);  // code page 850
    // column 60 at 20 cpi is 59/20 inch = 177/60
    EXPECT_NE(esc.find(std::string("\x1b$") + char(177) + char(0)), std::string::npos);
    int feeds = 0;
    // Each page ends in a carriage return and a form feed, so the feeds equal the pages; the extra
    // Novapagina before Fechar adds none.
    for (size_t at = esc.find("\r\f"); at != std::string::npos; at = esc.find("\r\f", at + 1)) ++feeds;
    EXPECT_EQ(feeds, 2);
    EXPECT_EQ(esc.substr(esc.size() - 2), "\r\f");
    // Each character becomes one byte, and the euro sign, which this code page lacks, turns into a
    // question mark.
    EXPECT_EQ(ToCodePage850("ÇçãõéÁ€"), "\x80\x87\xc6\xe4\x82\xb5?");

    auto dir = printtest::ScratchDir("dotmatrix");
    rd.UltimoTrabalho().WritePdf((dir / "job.pdf").string());
    EXPECT_EQ(printtest::PdfPages(dir / "job.pdf"), 2);
    // The trailing "-" sends the extracted text to standard output, where Run picks it up.
    std::string text = printtest::Run("pdftotext " + printtest::Quote(dir / "job.pdf") + " -");
    EXPECT_NE(text.find("Fornecedor: Frigorífico São João"), std::string::npos) << text;
    EXPECT_NE(text.find("Página 2"), std::string::npos);
}

TEST(PrintDotMatrix, AccentsArePrintedPlainOnlyWhenAsked) {
    PrintJobLog log;
    DotMatrixPrinter rd(log);
    rd.TamanhoQteColunas = 40;
    rd.TamanhoQteLinhas = 3;
    rd.Abrir();
    rd.Imp(1, 1, "Certificado Sanitário: CAÇÃO");
    // Switched on with the job already open: the option affects texts written from now on and
    // leaves row 1 as it is. The ordinal sign is no accented letter and is kept.
    rd.RemoverAcentos = true;
    rd.Imp(2, 1, "Certificado Sanitário: CAÇÃO ñ ü º");
    rd.Fechar();
    const auto linhas = rd.UltimoTrabalho().pages.at(0).Lines();
    // The page has three rows, but the unused last one is not listed.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], "Certificado Sanitário: CAÇÃO");
    // Each accented letter keeps its one cell.
    EXPECT_EQ(linhas[1], "Certificado Sanitario: CACAO n u º");
}
