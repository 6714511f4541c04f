// The invoice total the header's save checks is the one the form works out from its values, not a
// figure the clerk typed over it: the total edit and the value edits recompute it on the way to the
// save, so only a total that really adds up below zero is refused.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/invoices/CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

const char* const kNegativo =
    "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
    "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!";

}  // namespace

TEST(InvoicesCabecalhoTotalNegativo, TheSaveChecksTheTotalTheValuesAddUpTo) {
    const struct {
        const char* caso;
        std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> digita;
        std::optional<double> gravado;  // none: refused, nothing stored
    } casos[] = {
        // Saving from the total edit gives it the focus back, and entering it works the total out again.
        {"total typed over, saved from the total edit",
         [](TF_Nota_Entrada_Detalhe_Novo& f) { ui::user::type(f, "edtValorTotal", "-100"); }, 100},
        // Leaving the products value works the total out again.
        {"total typed before the products",
         [](TF_Nota_Entrada_Detalhe_Novo& f) {
             ui::user::type(f, "edtValorTotal", "-100");
             ui::user::type(f, "edtTotalProdutos", "100");
             ui::user::type(f, "edtNotaEntrada", "8809");
         },
         100},
        // Moved on to a field that leaves the total alone: the typed figure is what the save sees.
        {"total typed, then another field",
         [](TF_Nota_Entrada_Detalhe_Novo& f) {
             ui::user::type(f, "edtValorTotal", "-100");
             ui::user::type(f, "edtNotaEntrada", "8809");
         },
         std::nullopt},
        {"discount above the products",
         [](TF_Nota_Entrada_Detalhe_Novo& f) {
             ui::user::type(f, "DBEdit8", "200");
             ui::user::type(f, "edtNotaEntrada", "8809");
         },
         std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        CenarioCabecalho k;
        auto& s = k.s();
        database::loadDemoRoad(s);
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            cabecalhoNovo(f, "100");
            c.digita(f);
            if (!c.gravado) k.c.agente.expectMessage(ui::mtWarning, kNegativo, {ui::mrOk}, ui::mrOk);
            ui::user::press(f, "B_Grava");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        });
        const auto r = s.query("SELECT VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8809");
        if (c.gravado) {
            ASSERT_EQ(r.rows.size(), 1u);
            EXPECT_DOUBLE_EQ(r.rows[0][0].asDouble(), *c.gravado);
        } else {
            EXPECT_TRUE(r.rows.empty());
        }
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    }
}
