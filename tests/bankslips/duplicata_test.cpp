// The routines the duplicate report reads from SQL, and the report itself: rows, pages, preview.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "CenarioTela.h"
#include "platform/data/Field.h"
#include "platform/print/Extenso.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/U_Preview.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioTela;
namespace fs = std::filesystem;

namespace {

// Collects the command's standard output until it ends. If the command cannot be started the
// result is empty, so the searches made on it fail the test.
std::string Saida(const std::string& comando) {
    std::string out;
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The search resumes one character after each hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
int Ocorrencias(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// The database function and the print component must spell an amount identically, cents and round
// millions included, as the report takes the text from SQL. A null amount stays null.
TEST(RotinasDoRelatorio, ExtensoComoOComponenteDeImpressao) {
    CenarioTela c;
    for (double v : {0.01, 1234.56, 1000000.00}) {
        print::TExtenso e;
        e.Value = v;
        EXPECT_EQ(c.s().scalar("SELECT KORVA.EXTENSO(:V) FROM DUAL", {{"V", v}}).asString(), e.Text()) << v;
    }
    EXPECT_TRUE(c.s().scalar("SELECT KORVA.EXTENSO(NULL) FROM DUAL").isNull());
}

// The expected text comes from the module's own routine, so the two are held equal for values
// already formatted, one digit too long, one too short, or just 0.
TEST(RotinasDoRelatorio, FormataCnpjComoARotinaDoModulo) {
    CenarioTela c;
    for (const char* cnpj : {"11222333000181", "11.222.333/0001-81", "012345678000195", "1234567000190", "0"}) {
        EXPECT_EQ(c.s().scalar("SELECT KORVA.FORMATA_CNPJ(:C) FROM DUAL", {{"C", std::string(cnpj)}}).asString(),
                  shell::FormataCNPJ(cnpj))
            << cnpj;
    }
    // What the module's routine refuses is shown as stored.
    EXPECT_EQ(c.s().scalar("SELECT KORVA.FORMATA_CNPJ('ISENTO') FROM DUAL").asString(), "ISENTO");
}

// Both notes are staged under key 8, the one the duplicate's query reads, and the session's user
// is allowed company 1; without that permission the query returns no rows.
class Duplicata : public testing::Test {
protected:
    void SetUp() override {
        c.fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", c.s().user()}, {"CODIGO_EMPRESA", 1}});
        // Note 501 reaches its title only through its order: the title stands for the whole note.
        c.fx.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 900}, {"NUMERO_PEDIDO", 77}, {"CODIGO_EMPRESA", 1}});
        c.boleto.nota(501, 1235, 1, 40, {{"SEQUENCIAL_PEDIDO", 900}, {"VALOR_TOTAL", 2000.0}});
        // Title 102 is related to no note (0) but to order 900. Its own value, 999, differs on
        // purpose from the note's 2000, so a test can tell which of the two is shown.
        c.boleto.titulo(102, {{"NUMERO_TITULO", "1235/1"}, {"VALOR", 999.0}}).relaciona(102, 0, 900);
        c.Estagia(8, 500);
        c.Estagia(8, 501);
    }
    CenarioTela c;
};

TEST_F(Duplicata, UmaLinhaPorTituloComOValorPorExtenso) {
    auto& q = c.Tela().Q_Duplicata;
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NUMERO_FATURA").AsFloat(), 1234);
    EXPECT_EQ(q.FieldByName("VALOR_DUPLICATA").AsFloat(), 1500);
    print::TExtenso e;
    e.Value = 1500;
    EXPECT_EQ(q.FieldByName("VALOR_EXTENSO").AsString(), "**" + e.Text() + "**");
    EXPECT_EQ(q.FieldByName("CNPJ").AsString(), "12.345.678/0001-95");
    EXPECT_EQ(q.FieldByName("MENSAGEM").AsString(),
              "Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à "
              "FRIGORIFICO MODELO LTDA., ou à sua ordem na praça e vencimento acima indicados.");
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NUMERO_FATURA").AsFloat(), 1235);
    // The note's total, not the title's 999, because this title was reached through the order.
    EXPECT_EQ(q.FieldByName("VALOR_DUPLICATA").AsFloat(), 2000);
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// With the user's company rows gone, the staged notes alone must not bring anything up.
TEST_F(Duplicata, SoAsEmpresasPermitidas) {
    c.Atualiza("DELETE FROM KORVA.EMPRESA_USUARIO");
    auto& q = c.Tela().Q_Duplicata;
    q.Open();
    EXPECT_TRUE(q.Eof());
}

TEST_F(Duplicata, UmaPaginaPorTituloComAsDuasVias) {
    // The process id in the name keeps test processes running at the same time off each other's
    // file.
    const fs::path pdf = fs::temp_directory_path() / ("zv_duplicata_" + std::to_string(::getpid()) + ".pdf");
    {
        // The device lives only in this inner block, so it is destroyed before pdfinfo and
        // pdftotext read the file.
        print::PdfDevice dispositivo(pdf.string());
        print::RenderReport(c.Tela().ppRpDuplicata(), dispositivo);
    }
    EXPECT_NE(Saida("pdfinfo '" + pdf.string() + "'").find("Pages:           2"), std::string::npos);
    for (int pagina : {1, 2}) {
        SCOPED_TRACE(pagina);
        const std::string n = std::to_string(pagina);
        const std::string texto = Saida("pdftotext -f " + n + " -l " + n + " -raw '" + pdf.string() + "' -");
        // Each page carries both copies of one title, so the headings, CNPJ and due date appear
        // twice, the copy marks once each, and the amount four times.
        EXPECT_EQ(Ocorrencias(texto, "D U P L I C A T A"), 2) << texto;
        EXPECT_EQ(Ocorrencias(texto, "F A T U R A"), 2);
        EXPECT_EQ(Ocorrencias(texto, "1ª Via"), 1);
        EXPECT_EQ(Ocorrencias(texto, "2ª Via"), 1);
        EXPECT_EQ(Ocorrencias(texto, "12.345.678/0001-95"), 2);
        EXPECT_EQ(Ocorrencias(texto, pagina == 1 ? "1.500,00" : "2.000,00"), 4);
        EXPECT_EQ(Ocorrencias(texto, "10/05/2024"), 2);
    }
    fs::remove(pdf);
}

TEST_F(Duplicata, VisualizadaNaPrevia) {
    int paginas = 0;
    // The handler is registered before the preview is asked for and runs while it is open. The
    // page count is taken there, and pressing B_Sair closes the form; a handler that never ran
    // would leave the count at 0.
    c.agente.expectForm("TF_Preview", [&](ui::Form& f) {
        auto& p = static_cast<shell::forms::TF_Preview&>(f);
        EXPECT_EQ(p.ppViewer1->Report->name, "ppRpDuplicata");
        paginas = p.ppViewer1->PageCount();
        ui::user::press(f, "B_Sair");
    });
    c.Tela().VisualizaDuplicata();
    EXPECT_EQ(paginas, 2);
    EXPECT_TRUE(c.agente.done());
}

}  // namespace
