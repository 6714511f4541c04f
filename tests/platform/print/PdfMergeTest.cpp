/*
 * Writes small PDFs with PdfDevice, merges them with MergePdfs and reads the result back through
 * the print test helpers. On success it checks page order; on bad input it checks the message and
 * that no output is left. The inputs are finished before the merge opens them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PrintTestSupport.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PdfMerge.h"

using namespace print;

namespace {

void WritePdf(const std::filesystem::path& path, const std::vector<std::string>& pageTexts) {
    PdfDevice pdf(path.string());
    int n = 0;
    for (auto& text : pageTexts) {
        Page page;
        page.number = ++n;
        page.items.push_back(TextItem{50, 50, 400, 20, text, Font{}, Align::Left, false});
        pdf.AddPage(page);
    }
    pdf.Finish();
}

}  // namespace

TEST(PrintPdfMerge, PagesInListOrder) {
    auto dir = printtest::ScratchDir("merge");
    WritePdf(dir / "um.pdf", {"primeiro arquivo"});
    WritePdf(dir / "dois.pdf", {"segundo arquivo p1", "segundo arquivo p2"});
    auto out = dir / "mesclado.pdf";
    // The list names the file written second first, so the result shows that list order counts,
    // not order of writing.
    MergePdfs({(dir / "dois.pdf").string(), (dir / "um.pdf").string()}, out.string());
    EXPECT_EQ(printtest::PdfPages(out), 3);
    std::string text = printtest::PdfText(out);
    auto p1 = text.find("segundo arquivo p1"), p2 = text.find("segundo arquivo p2"), p3 = text.find("primeiro arquivo");
    // npos is the largest size_t, so once p3 is found, a missing p1 or p2 fails one of the
    // comparisons below.
    ASSERT_NE(p3, std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
    EXPECT_FALSE(std::filesystem::exists(out.string() + ".parcial"));
}

TEST(PrintPdfMerge, BadInputNamesTheFileAndWritesNothing) {
    auto dir = printtest::ScratchDir("merge-bad");
    WritePdf(dir / "um.pdf", {"um"});
    std::ofstream(dir / "lixo.pdf") << "isto não é um PDF";
    struct { std::string bad; const char* message; } cases[] = {
        {(dir / "falta.pdf").string(), "Arquivo PDF não encontrado: "},
        {(dir / "lixo.pdf").string(), "Arquivo PDF inválido: "},
    };
    for (auto& c : cases) {
        auto out = dir / "saida.pdf";
        try {
            // The good file comes first, so an error on the second input must still leave neither
            // the output nor its .parcial file.
            MergePdfs({(dir / "um.pdf").string(), c.bad}, out.string());
            ADD_FAILURE() << "no error for " << c.bad;
        } catch (const std::runtime_error& e) {
            // rfind from position 0 tests for a prefix: the message followed at once by the full
            // path.
            EXPECT_EQ(std::string(e.what()).rfind(c.message + c.bad, 0), 0u) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(out.string() + ".parcial"));
    }
    // An empty list throws invalid_argument, which is not a runtime_error, so callers can tell it
    // from a bad file.
    EXPECT_THROW(MergePdfs({}, (dir / "x.pdf").string()), std::invalid_argument);
}
