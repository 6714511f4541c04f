// The slip's output end to end: the PDF in the private temporary folder read back with poppler and
// zbar, printing, preview and the pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BoletoTeste.h"
#include "platform/print/PngDevice.h"
#include "platform/print/PngPicture.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/Clock.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/ui/Actions.h"
#include "shell/ErroConversao.h"
#include "shell/forms/U_Preview.h"

using namespace bankslips;
using namespace bankslips::teste;
namespace fs = std::filesystem;

namespace {

// Makes payment slips and checks what comes out: the PDF file, print jobs, preview form and
// pictures. GerarPDF is driven by two letters: with "X" the tests expect just the file, with "I" a
// print job and with "V" the preview, while the second letter picks the printer of the job. The
// fixture supplies a temporary folder, a fixed clock and a printer list, so file names and job
// entries can be predicted. Saida runs command-line tools on the results and returns their output;
// a tool that cannot run gives no usable text, so the checks fail. Many tests end by requiring
// that no LayoutBoleto is left alive.
std::string Saida(const std::string& comando) {
    std::string out;
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    // Appends as many bytes as were read, so a short last block or a zero byte in the output is
    // kept correctly.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// A temporary folder of the test's own, the clock at 14/12/2026 17:30:05 and two printers.
class SaidaBoleto : public testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes running side by side out of each other's folder;
        // the removal below clears what an earlier run with the same number left.
        base_ = fs::temp_directory_path() / ("zv_saida_boleto_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
        sys::setTempFolder(base_.string());
        // The printer catalog and the job log are shared by the whole process, so both are set
        // before each test; otherwise jobs of an earlier test would be counted.
        print::PrinterCatalog::Instance().Set({"Laser", "Office PDF"}, "Laser");
        print::PrintJobLog::Instance().Clear();
    }
    void TearDown() override {
        sys::setTempFolder("");
        // Leaves a catalog with one printer for whatever tests follow in the same process.
        print::PrinterCatalog::Instance().Set({"Padrão"}, "Padrão");
        fs::remove_all(base_);
    }
    // Callers append a file name directly, so the path must end in a separator. They also write to
    // the folder or list it right after this call, so it has to exist by then.
    std::string Pasta() const { return sys::privateTempFolder(); }

    fs::path base_;
    // Declared before escopo_, which takes it by reference: members are built in this order and
    // destroyed in reverse, so the clock outlives its scope.
    sys::ManualClock relogio_{shell::CodificaDataHora(2026, 12, 14, 17, 30, 5)};
    sys::ClockScope escopo_{relogio_};
};

TEST_F(SaidaBoleto, APdfEndToEnd) {
    auto t = Boleto("237");
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->ValorDesconto = Reais(2);
    t->Instrucoes = {"Não receber após 30 dias"};
    // The old entry shows that GerarPDF replaces the list instead of adding to it.
    std::vector<std::string> mensagem{"velha"};
    std::string arquivo = GerarPDF(*t, "X", "A", mensagem);
    // The name is Tit, then 1234567, then the fixture's clock as day, month, year and time:
    // 14122026173005.
    EXPECT_EQ(arquivo, Pasta() + "Tit123456714122026173005.pdf");
    ASSERT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(LayoutBoleto::Vivos(), 0);
    // The generated discount sentence comes ahead of the title's own instruction.
    EXPECT_EQ(mensagem, (std::vector<std::string>{"Conceder desconto de R$ 2,00", "Não receber após 30 dias"}));

    std::string info = Saida("pdfinfo '" + arquivo + "'");
    EXPECT_TRUE(Contem(info, "Pages:           1")) << info;
    EXPECT_TRUE(Contem(info, "(A4)")) << info;
    // The final dash sends the text to standard output, where Saida can read it, instead of to a
    // file beside the PDF.
    std::string texto = Saida("pdftotext -raw '" + arquivo + "' -");
    auto barras = t->CodigoBarra();
    EXPECT_TRUE(Contem(texto, barras->LinhaDigitavel())) << texto;
    EXPECT_TRUE(Contem(texto, "Recibo do Pagador")) << texto;
    EXPECT_TRUE(Contem(texto, "Autenticação mecânica - Ficha de Compensação")) << texto;

    // The page as a picture, white all round, read by a bar-code scanner.
    auto layout = LayoutPreenchido(*t);
    std::string png;
    // The callback keeps the bytes of the last page delivered, which is enough for a slip of one
    // page.
    print::PngDevice dispositivo([&](int, const std::string& b) { png = b; }, 300);
    print::RenderReport(layout->Relatorio, dispositivo);
    fs::path figura = base_ / "pagina.png";
    // The unnamed stream is closed at the end of this statement, so the picture is complete on
    // disk before the scanner opens it.
    std::ofstream(figura, std::ios::binary) << png;
    // The option turns on Interleaved 2 of 5, and --raw drops the symbology name, leaving the
    // digits and a newline.
    std::string lido = Saida("zbarimg --raw -q -Si25.enable '" + figura.string() + "'");
    EXPECT_EQ(lido, barras->Codigo + "\n");
    // Interleaved 2 of 5 encodes digits in pairs, so the length has to be even.
    EXPECT_EQ(barras->Codigo.size(), 44u);
}

// Another session of the user reading the slip of the same title while it is made again reads a whole
// file: the old one, never a half-written new one.
TEST_F(SaidaBoleto, AnotherSessionReadingTheSameSlipReadsAWholeFile) {
    auto t = Boleto("237");
    // The clock stands still, so GerarPDF will arrive at this very name and meet the old file.
    const std::string nome = Pasta() + "Tit123456714122026173005.pdf";
    std::ofstream(nome, std::ios::binary) << "ANTIGO";
    // Opened before the new slip is made and read after it. If GerarPDF wrote into the existing
    // file, this stream would see the new bytes; putting a new file under the name leaves the open
    // one as it was.
    std::ifstream outraSessao(nome, std::ios::binary);
    std::vector<std::string> mensagem;
    ASSERT_EQ(GerarPDF(*t, "X", "A", mensagem), nome);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    std::string lido((std::istreambuf_iterator<char>(outraSessao)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(lido == "ANTIGO") << "the other session read " << lido.size() << " bytes of another file";
    std::ifstream novo(nome, std::ios::binary);
    std::string inicio(4, '\0');
    novo.read(inicio.data(), 4);
    EXPECT_EQ(inicio, "%PDF");
    // Any file with another extension would be a working file left behind.
    for (const auto& e : fs::directory_iterator(Pasta())) EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
}

TEST_F(SaidaBoleto, TheFontsAreLiberation) {
    auto t = Boleto("237");
    std::vector<std::string> mensagem;
    std::string arquivo = GerarPDF(*t, "X", "A", mensagem);
    std::string fontes = Saida("pdffonts '" + arquivo + "'");
    EXPECT_TRUE(Contem(fontes, "LiberationSans")) << fontes;
    EXPECT_FALSE(Contem(fontes, "DejaVu")) << fontes;
}

TEST_F(SaidaBoleto, RefusalsReturnNoNameAndFreeTheLayout) {
    auto t = Boleto("237");
    // A number made of zeros is refused just like a blank one, with the value quoted in the
    // message.
    t->NossoNumero = "000";
    std::vector<std::string> mensagem;
    try {
        GerarPDF(*t, "X", "A", mensagem);
        // Reached when nothing was thrown; without it a slip that was wrongly accepted would pass.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Nosso Número em branco ou Inválido (000)!");
    }
    EXPECT_EQ(LayoutBoleto::Vivos(), 0);
    // A letter is refused by another route than zeros, with ErroConversao instead of the message
    // above.
    t->NossoNumero = "12A";
    // The call throws before the assignment can happen, so the caller's variable must keep its old
    // value.
    std::string nome = "nenhum";
    EXPECT_THROW(nome = GerarPDF(*t, "V", "M", mensagem), shell::ErroConversao);
    EXPECT_EQ(nome, "nenhum");
    EXPECT_EQ(LayoutBoleto::Vivos(), 0);
    EXPECT_TRUE(fs::is_empty(Pasta()));
}

TEST_F(SaidaBoleto, OperationsPrintPreviewOrNeither) {
    auto t = Boleto("237");
    std::vector<std::string> mensagem;
    {
        // The inner block ends this agent before the second one is created further down.
        ui::ScriptedAgent agente;
        GerarPDF(*t, "X", "M", mensagem);
        EXPECT_TRUE(agente.shown().empty());
        EXPECT_TRUE(print::PrintJobLog::Instance().Jobs().empty());
    }
    GerarPDF(*t, "I", "M", mensagem);
    auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // "M" sends the job to Office PDF, while "A" below sends it to Laser, the name given second to
    // the catalog.
    EXPECT_EQ(jobs[0].printer, "Office PDF");
    EXPECT_EQ(jobs[0].title, " Cobrança - 4567  BRADESCO S.A. - Sacado: JOAO");
    EXPECT_EQ(jobs[0].pages, 1);
    print::PrintJobLog::Instance().Clear();
    GerarPDF(*t, "I", "A", mensagem);
    jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Laser");
    print::PrintJobLog::Instance().Clear();
    Imprimir(*t);
    ASSERT_EQ(print::PrintJobLog::Instance().Jobs().size(), 1u);

    int previas = 0;
    ui::ScriptedAgent agente;
    // The cast inside is unchecked and relies on the form name given here. Pressing B_Sair closes
    // the preview, so that GerarPDF can return.
    agente.expectForm("TF_Preview", [&](ui::Form& f) {
        auto& p = static_cast<shell::forms::TF_Preview&>(f);
        ++previas;
        EXPECT_EQ(p.ppViewer1->Report->title, " Cobrança - 4567  BRADESCO S.A. - Sacado: JOAO");
        ui::user::press(f, "B_Sair");
    });
    GerarPDF(*t, "V", "A", mensagem);
    // Checks that the expected form did appear; the counter below shows that the handler ran once.
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    EXPECT_EQ(previas, 1);
    EXPECT_EQ(LayoutBoleto::Vivos(), 0);
}

TEST_F(SaidaBoleto, VisualizarShowsThePreview) {
    auto t = Boleto("104");
    ui::ScriptedAgent agente;
    agente.expectForm("TF_Preview", [&](ui::Form& f) {
        EXPECT_EQ(static_cast<shell::forms::TF_Preview&>(f).ppViewer1->Report->name, "TBoleto104");
        ui::user::press(f, "B_Sair");
    });
    Visualizar(*t);
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    EXPECT_EQ(LayoutBoleto::Vivos(), 0);
}

TEST_F(SaidaBoleto, PicturesAreOneBitAndTheCompensationPart) {
    auto t = Boleto("104");
    std::string boleto = ImagemBoleto(*t);
    print::PngInfo b = print::ReadPngInfo(boleto);
    EXPECT_EQ(b.bitDepth, 1);
    EXPECT_EQ(b.width, 794);
    EXPECT_EQ(b.height, 1123);
    print::PngInfo f = print::ReadPngInfo(ImagemFichaCompensacao(*t));
    EXPECT_EQ(f.width, b.width);
    // The compensation part keeps the full width but loses 719 rows: 1123 - 719 leaves 404.
    EXPECT_EQ(f.height, b.height - 719);
    EXPECT_EQ(LayoutBoleto::Vivos(), 0);
}

TEST_F(SaidaBoleto, TheTemporaryFolderIsTheUsersOwn) {
    std::string pasta = Pasta();
    struct stat st {};
    ASSERT_EQ(::stat(pasta.c_str(), &st), 0);
    // The mask drops the file-type bits that stat returns with the permissions; 0700 leaves access
    // to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(pasta.c_str(), 0777);
    auto t = Boleto("237");
    std::vector<std::string> mensagem;
    // Once the folder is open to others, GerarPDF has to refuse it instead of writing there; the
    // folder must still be empty afterwards.
    EXPECT_THROW(GerarPDF(*t, "X", "A", mensagem), sys::TempFolderError);
    EXPECT_TRUE(fs::is_empty(pasta));
    EXPECT_EQ(LayoutBoleto::Vivos(), 0);
}

TEST_F(SaidaBoleto, ASlashInTheDocumentNoLongerBreaksTheName) {
    auto t = Boleto("237");
    t->NumeroDocumento = "12/3";
    std::vector<std::string> mensagem;
    std::string arquivo = GerarPDF(*t, "X", "A", mensagem);
    // The slash becomes a dash, so 12/3 appears as 12-3 after the leading 123 and does not name a
    // subfolder.
    EXPECT_EQ(arquivo, Pasta() + "Tit12312-314122026173005.pdf");
    EXPECT_TRUE(fs::exists(arquivo));
    // A second PDF of the same second replaces the first.
    EXPECT_EQ(GerarPDF(*t, "X", "A", mensagem), arquivo);
}

}  // namespace

// The payer's CPF/CNPJ and the write-off code stand in the right column, flush right like the due
// date above them, on every band of each of the four layouts.
TEST_F(SaidaBoleto, ThePayersDocumentAndTheWriteOffCodeEndAtTheRightColumnsEdge) {
    // Each word's right edge, by the word, from poppler's bounding boxes.
    auto bordas = [](const std::string& html, const std::string& palavra) {
        std::vector<double> x;
        // Including the closing bracket and the end tag matches whole words, not the tail of a
        // longer one.
        const std::string fim = ">" + palavra + "</word>";
        for (std::size_t p = html.find(fim); p != std::string::npos; p = html.find(fim, p + 1)) {
            const std::size_t inicio = html.rfind("<word", p);
            const std::size_t q = html.find("xMax=\"", inicio);
            // Skips the match when the attribute found lies beyond the word, since it would then
            // belong to a later element.
            if (q == std::string::npos || q > p) continue;
            // The six characters of xMax=" are skipped, and stod stops at the closing quote.
            x.push_back(std::stod(html.substr(q + 6)));
        }
        return x;
    };
    for (const char* banco : {"237", "399", "104", "021"}) {
        SCOPED_TRACE(banco);
        auto t = Boleto(banco);
        t->CobrancaRegistrada = 0;
        t->Sacado.TipoInscricao = TTipoInscricao::tiPessoaFisica;
        t->ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
        std::vector<std::string> mensagem;
        const std::string arquivo = GerarPDF(*t, "X", "A", mensagem);
        const std::string html = Saida("pdftotext -bbox '" + arquivo + "' -");
        const std::vector<double> vencimentos = bordas(html, "30/12/2026");
        // Has to stop the test, because taking the largest element of an empty list below would be
        // undefined.
        ASSERT_FALSE(vencimentos.empty()) << html;
        // The date may also stand further left on the page; the rightmost one marks the column's
        // edge.
        const double borda = *std::max_element(vencimentos.begin(), vencimentos.end());
        const std::vector<double> documentos = bordas(html, "123.456.789-09");
        EXPECT_EQ(documentos.size(), 3u);
        for (double x : documentos) EXPECT_NEAR(x, borda, 1.0);

        // The write-off code repeats the nosso número of its band, both flush right (an unregistered
        // HSBC slip leaves the code blank).
        auto l = Preenchido(*t);
        const std::string nosso = Texto(*l, "txtCodigoBaixa3");
        if (nosso.empty()) continue;
        // A blank would split the number into several words in the bounding-box output, and bordas
        // would find none.
        ASSERT_EQ(nosso.find(' '), std::string::npos) << nosso;
        int naBorda = 0;
        for (double x : bordas(html, nosso)) naBorda += std::abs(x - borda) <= 1.0;
        // Three bands with two numbers each, the nosso número and the write-off code. Copies
        // elsewhere on the page are not counted because they miss the edge.
        EXPECT_EQ(naBorda, 6);
    }
}
