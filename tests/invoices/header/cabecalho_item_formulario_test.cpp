// The item form on the real header, as the clerk types a new item: what the typed codes name, the
// values as money, and a refusal at a field's exit that lets the clerk correct or leave.
#include <gtest/gtest.h>

#include <string>

#include "tests/invoices/CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

std::string texto(ui::Form& d, const char* nome) { return d.Find<ui::Control>(nome).Text(); }

}  // namespace

// The descriptions beside the CFOP and the CSTs fill as their codes are typed, and the ICMS base the
// item works out shows as money.
TEST(InvoicesCabecalhoItemFormulario, TypedCodesShowWhatTheyNameAndTheBaseShowsAsMoney) {
    AreaDoModulo area;
    CenarioCabecalho k;
    auto& s = k.s();
    // The road's material, CFOPs and tax codes.
    database::loadDemoRoad(s);
    const std::string cfop = s.scalar("SELECT NOME FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = 2556").asString();
    const std::string cst = s.scalar("SELECT DESCRICAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'").asString();
    ASSERT_FALSE(cfop.empty());
    ASSERT_FALSE(cst.empty());
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "2001");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit13", "60");
            ui::user::type(d, "DBEdit3", "25");
            ui::user::type(d, "DBEdit18", "2556");
            ui::user::key(d, "Tab");
            EXPECT_EQ(texto(d, "edtDescricaoCfop"), cfop);
            ui::user::type(d, "DBEdit20", "000");
            ui::user::key(d, "Tab");
            EXPECT_EQ(texto(d, "edtDescricaoCst"), cst);
            ui::user::type(d, "DBEdit4", "12");
            ui::user::key(d, "Tab");
            ui::user::key(d, "Tab");
            EXPECT_EQ(texto(d, "DBEdit43"), "1.500,00");
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// A negative quantity makes the item's gross negative, so even no discount counts as above it: the
// refusal comes once, the focus lands on the discount, and the clerk corrects the quantity and goes on.
TEST(InvoicesCabecalhoItemFormulario, TheDiscountRefusalComesOnceAndTheClerkCorrectsTheQuantity) {
    AreaDoModulo area;
    CenarioCabecalho k;
    database::loadDemoRoad(k.s());
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "2001");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit13", "-5");
            ui::user::type(d, "DBEdit3", "10");
            k.c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                                     {mrOk}, mrOk);
            ui::user::key(d, "Tab");
            ASSERT_TRUE(d.ActiveControl());
            EXPECT_EQ(d.ActiveControl()->Name(), "DBEdit17") << "the refusal's focus";
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            ui::user::type(d, "DBEdit13", "5");
            ui::user::type(d, "DBEdit3", "10");
            ui::user::key(d, "Tab");
            EXPECT_EQ(texto(d, "DBEdit14"), "50,00");
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The same refusal when the clerk clicks straight back into the quantity: one box, and the corrected
// quantity goes on.
TEST(InvoicesCabecalhoItemFormulario, ClickingBackToTheQuantityAfterTheRefusalShowsItOnce) {
    AreaDoModulo area;
    CenarioCabecalho k;
    database::loadDemoRoad(k.s());
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "2001");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit13", "-5");
            ui::user::type(d, "DBEdit3", "10");
            k.c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                                     {mrOk}, mrOk);
            ui::user::type(d, "DBEdit13", "5");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            ui::user::type(d, "DBEdit3", "10");
            ui::user::key(d, "Tab");
            EXPECT_EQ(texto(d, "DBEdit14"), "50,00");
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// Adding an item saves the header first: a negative products total is refused there, so the item form
// does not open and no half-made total is stored.
TEST(InvoicesCabecalhoItemFormulario, ANegativeProductsTotalIsRefusedBeforeTheItemOpens) {
    AreaDoModulo area;
    CenarioCabecalho k;
    auto& s = k.s();
    database::loadDemoRoad(s);
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f, "1500");
        ui::user::type(f, "edtTotalProdutos", "-100");
        ui::user::key(f, "Tab");
        k.c.agente.expectMessage(ui::mtWarning,
                                 "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos "
                                 "Produtos ou dos Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!",
                                 {mrOk}, mrOk);
        ui::user::press(f, "b_add_item");
        EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8809").asInt(), 0);
    });
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8809").asInt(), 0);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}
