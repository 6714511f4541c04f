// A new item of a company abroad (country 5860) whose clerk changes the material: a material without IVA
// parameters is told, and its tab is open to the clerk, whatever an earlier material of the item locked;
// the box comes back at every exit of the material, and the clerk still leaves with Esc, storing nothing.
#include <gtest/gtest.h>

#include "../CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {


const std::string kSemIva =
    "ATENÇÃO! \rO Produto informado 2002 - FILME PLASTICO STRETCH\r não possui Parametros IVA cadastrado para o mesmo! "
    "Por favor, verifique!";

}  // namespace

TEST(InvoicesItemIvaMaterial, AMaterialWithoutParametersOpensTheTabAnEarlierOneLockedAndEscLeaves) {
    CenarioCabecalho k;
    auto& s = empresaNoParaguai(k);
    const double itens = s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
    const char* const kIva[] = {"DBEdit18",      "b_cfop",        "DBEditRubro",       "B_Rubro",         "DBEditInciso",
                                "DBEditCasilla", "DBEditBaseIVA", "DBEditAliquotaIVA", "DBEditImpostoIVA"};
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "2001");
            ui::user::key(d, "Tab");
            for (const char* nome : kIva) EXPECT_FALSE(d.Find<ui::Control>(nome).Enabled()) << nome;
            // The clerk changes his mind: the second material has no IVA parameters.
            entra(d, "DBEdit1");
            k.c.agente.expectMessage(ui::mtError, kSemIva, {ui::mrOk}, ui::mrOk);
            ui::user::type(d, "DBEdit1", "2002");
            ui::user::key(d, "Tab");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            for (const char* nome : kIva) EXPECT_TRUE(d.Find<ui::Control>(nome).Enabled()) << nome;
            EXPECT_TRUE(focado(d, "DBEdit1"));
            // Every exit of the material tells it again and keeps the clerk there.
            k.c.agente.expectMessage(ui::mtError, kSemIva, {ui::mrOk}, ui::mrOk);
            ui::user::key(d, "Tab");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            EXPECT_TRUE(focado(d, "DBEdit1"));
            // Esc leaves the form from the material edit without its exit: the close asks, No stores
            // nothing.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::key(d, "Esc");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_DOUBLE_EQ(
        s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(), itens);
}
