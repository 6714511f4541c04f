// The item of a company abroad (country 5860), whose tax is included in the base: the stored base is
// already net of it, so opening the item again leaves it, and the item stays untouched.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrYes;

namespace {


}  // namespace

TEST(InvoicesItemIva, OpeningTheItemAgainLeavesItsNetBase) {
    AreaDoModulo area;
    CenarioCabecalho k;
    auto& s = empresaNoParaguai(k);
    // The material's IVA parameters fill the new item; they are gone when it is opened again.
    auto guardado = [&](const char* coluna) {
        return s.scalar(std::string("SELECT ") + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
                        " AND VALOR_MERCADORIA = 500").asDouble();
    };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        // Goods of 500 with IVA 10 % included, in the national currency (whole units): the base net of
        // the tax is 455, its tax 45 (455 x 10 % would round to 46).
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "2001");
            ui::user::key(d, "Tab");
            ui::user::type(d, "DBEdit13", "5");
            ui::user::type(d, "DBEdit3", "100");
            ui::user::key(d, "Tab");
            EXPECT_EQ(d.Find<ui::Control>("DBEditBaseIVA").Text(), "455,00");
            EXPECT_EQ(d.Find<ui::Control>("DBEditImpostoIVA").Text(), "45,00");
            ui::user::press(d, "B_Grava");
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_DOUBLE_EQ(guardado("BASE_CALCULO_ICMS"), 455);
        EXPECT_DOUBLE_EQ(guardado("VALOR_ICMS_NFE"), 45);
        s.execute("UPDATE KORVA_MAT.MATERIAL SET IVA_ALIQUOTA = NULL WHERE CODIGO_MATERIAL = 2001");
        for (int vez = 0; vez < 2; ++vez) {
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
                EXPECT_EQ(d.Find<ui::Control>("DBEditBaseIVA").Text(), "455,00");
                EXPECT_EQ(d.Find<ui::Control>("DBEditImpostoIVA").Text(), "45,00");
                // The material of an untouched item is not looked at again: no box for its missing IVA
                // parameters.
                entra(d, "DBEdit1");
                ui::user::key(d, "Tab");
                EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
                k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {mrYes, mrNo, ui::mrCancel}, mrYes);
                ui::user::press(d, "B_Sair");
            });
            // The new item comes after the invoice's own, whose keys are lower.
            ui::user::pick(f, "grdItens", f.grdItens->RowCount());
            ui::user::press(f, "b_modifica_item");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            EXPECT_DOUBLE_EQ(guardado("BASE_CALCULO_ICMS"), 455) << vez;
            EXPECT_DOUBLE_EQ(guardado("VALOR_ICMS_NFE"), 45) << vez;
        }
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// An invoice of a company abroad (country 5860) whose item's material has IVA parameters: they lock the
// IVA tab while the item is typed; the form lives on for the session, and the item opened again has the
// tab open, where the base the clerk types is taken net of its tax once.
TEST(InvoicesItemIvaSessao, TheLockEndsWithTheItemAndABaseTypedLaterIsNetOnce) {
    AreaDoModulo area;
    CenarioCabecalho k;
    auto& s = empresaNoParaguai(k);
    // The invoice holds items of its own: the new ones are told by their goods value.
    auto guardado = [&](const char* coluna, int mercadoria) {
        return s.scalar(std::string("SELECT ") + coluna +
                            " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND VALOR_MERCADORIA = :V",
                        {{"V", mercadoria}})
            .asDouble();
    };
    const char* const kIva[] = {"DBEditRubro", "B_Rubro", "DBEditInciso", "DBEditCasilla",
                                "DBEditBaseIVA", "DBEditAliquotaIVA", "DBEditImpostoIVA"};
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "2001");
            ui::user::key(d, "Tab");
            for (const char* nome : kIva) EXPECT_FALSE(d.Find<ui::Control>(nome).Enabled()) << nome;
            ui::user::type(d, "DBEdit13", "5");
            ui::user::type(d, "DBEdit3", "100");
            ui::user::key(d, "Tab");
            ui::user::press(d, "B_Grava");
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        ASSERT_DOUBLE_EQ(guardado("BASE_CALCULO_ICMS", 500), 455);

        // The same item opened again: its material is not looked at again, and the tab is open to the
        // clerk, who types the base with the tax included.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            for (const char* nome : kIva) EXPECT_TRUE(d.Find<ui::Control>(nome).Enabled()) << nome;
            // 660 with the tax included: 600 net, 60 of tax.
            digita(d, "DBEditBaseIVA", "660");
            EXPECT_EQ(d.Find<ui::Control>("DBEditBaseIVA").Text(), "600,00");
            EXPECT_EQ(d.Find<ui::Control>("DBEditImpostoIVA").Text(), "60,00");
            ui::user::press(d, "B_Grava");
            ui::user::press(d, "B_Sair");
        });
        // The new item comes after the invoice's own, whose keys are lower.
        ui::user::pick(f, "grdItens", f.grdItens->RowCount());
        ui::user::press(f, "b_modifica_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_DOUBLE_EQ(guardado("BASE_CALCULO_ICMS", 500), 600);
    EXPECT_DOUBLE_EQ(guardado("VALOR_ICMS_NFE", 500), 60);
    EXPECT_DOUBLE_EQ(guardado("TRIBUTACAO_ALTERADA_MANUAL", 500), 1);
}
