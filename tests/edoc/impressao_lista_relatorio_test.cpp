// The lists' report command: the options form of the single-invoice report (destination company
// checks, Enter moving on) and the report itself (only items with material and storeroom, the masks
// and the average cost).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "edoc/invoiceprint/U_Rel_Nota_Entrada_Unica.h"
#include "impressao_lista_cenario.h"
#include "invoices/list/ServicosVizinhos.h"
#include "platform/print/PageDevice.h"
#include "platform/print/ReportRenderer.h"
#include "shell/forms/U_Preview.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Actions.h"

using namespace impressao_lista;
using edoc::invoiceprint::TF_Rel_Nota_Entrada_Unica;

namespace {

struct TextoPaginas : print::PageDevice {
    void AddPage(const print::Page& p) override { texto += print::PageText(p) + "\n"; }
    std::string texto;
};

class Relatorio : public ::testing::Test {
protected:
    void SetUp() override {
        lista = std::make_unique<ListaDeNotas>(c, false);
        lista->localiza("4321");
    }
    void TearDown() override { lista.reset(); }
    // The list's "Relatório" on the picked invoice.
    void relatorio() { ui::user::press(*lista->f, "b_relatorio_nota"); }
    // The options form, `turn` typing the destination, then the preview button.
    void opcoes(const std::string& destino, std::function<void(TF_Rel_Nota_Entrada_Unica&)> depois = {}) {
        c.agente.expectForm("TF_Rel_Nota_Entrada_Unica", [destino, depois](ui::Form& f) {
            auto& o = dynamic_cast<TF_Rel_Nota_Entrada_Unica&>(f);
            EXPECT_EQ(o.NotaEntradaID->Text(), "4321");
            EXPECT_EQ(o.EmpresaOrigemID->Text(), "1");
            EXPECT_EQ(o.EmpresaOrigemRazaoSocial->Text(), "FRIGORIFICO MODELO LTDA");
            ui::user::type(o, "EmpresaDestinoID", destino);
            ui::user::press(o, "B_Visualiza");
            if (depois) depois(o);
            o.Close();
        });
    }
    Cenario c;
    std::unique_ptr<ListaDeNotas> lista;
};

}  // namespace

TEST_F(Relatorio, TheDestinationMustBeGivenAndExist) {
    opcoes("");
    c.agente.expectMessage(ui::mtError, "A empresa destino deve ser informada!", {ui::mrOk}, ui::mrOk);
    relatorio();
    opcoes("99");
    c.agente.expectMessage(ui::mtWarning, "A empresa 99 não existe.", {ui::mrOk}, ui::mrOk);
    relatorio();
    EXPECT_TRUE(c.agente.done());
}

TEST_F(Relatorio, TheReportListsTheStockedMaterialsWithTheirAverageCost) {
    std::string paginas;
    c.agente.expectForm("TF_Rel_Nota_Entrada_Unica", [&](ui::Form& f) {
        auto& o = dynamic_cast<TF_Rel_Nota_Entrada_Unica&>(f);
        ui::user::type(o, "EmpresaDestinoID", "1");
        ui::user::key(o, "Tab");
        EXPECT_EQ(o.EmpresaDestinoRazaoSocial->Text(), "FRIGORIFICO MODELO LTDA");
        ui::user::press(o, "B_Visualiza");
        o.Close();
    });
    c.agente.expectForm("TF_Preview", [&](ui::Form& f) {
        auto& p = dynamic_cast<shell::forms::TF_Preview&>(f);
        TextoPaginas d;
        print::RenderReport(*p.ppViewer1->Report, d);
        paginas = d.texto;
        f.Close();
    });
    relatorio();
    EXPECT_TRUE(c.agente.done());
    EXPECT_NE(paginas.find("M A T E R I A I S"), std::string::npos) << paginas;
    // The invoice's data, then the heading and its column heads, then the materials.
    EXPECT_LT(paginas.find("Total da Nota"), paginas.find("M A T E R I A I S")) << paginas;
    EXPECT_LT(paginas.find("M A T E R I A I S"), paginas.find("C.Médio (R$)")) << paginas;
    EXPECT_LT(paginas.find("C.Médio (R$)"), paginas.find("00077")) << paginas;
    EXPECT_NE(paginas.find("C.Médio (R$)"), std::string::npos);
    EXPECT_NE(paginas.find("00077"), std::string::npos);
    EXPECT_NE(paginas.find("003"), std::string::npos);
    EXPECT_NE(paginas.find("150,00"), std::string::npos);
    // The material's name as its register holds it; item 2 has no storeroom: one line of material only.
    ASSERT_NE(paginas.find("CARNE BOVINA"), std::string::npos) << paginas;
    EXPECT_EQ(paginas.find("CARNE BOVINA"), paginas.rfind("CARNE BOVINA"));
    EXPECT_NE(paginas.find("4321"), std::string::npos);
}

// The preview hands its pages to the person: a PDF of the report, which the desktop is asked to open
// (the terminal names it, the page links it), with the pages the viewer shows.
TEST_F(Relatorio, ThePreviewOpensThePagesAsAPdfFile) {
    sys::shellRecorder().clear();
    std::string status, arquivo;
    c.agente.expectForm("TF_Rel_Nota_Entrada_Unica", [&](ui::Form& f) {
        ui::user::type(f, "EmpresaDestinoID", "1");
        ui::user::press(f, "B_Visualiza");
        f.Close();
    });
    c.agente.expectForm("TF_Preview", [&](ui::Form& f) {
        auto& p = dynamic_cast<shell::forms::TF_Preview&>(f);
        status = p.L_Status->Caption();
        arquivo = p.ppViewer1->Arquivo;
        f.Close();
    });
    relatorio();
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(status, "1 página(s)");
    const auto& pedidos = sys::shellRecorder().requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].verb, "open");
    EXPECT_EQ(pedidos[0].file, arquivo);
    std::ifstream in(arquivo, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
}
