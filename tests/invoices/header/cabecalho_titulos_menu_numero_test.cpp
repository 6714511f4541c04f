// The payable titles on the header's "Fin&anceiro" tab: the titles grid's own menu, and the number a
// new title of the invoice is given.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioFinanceiro.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

// A right click on the titles grid opens its own menu; choosing "Modifica" opens the current title in
// the payables forms.
TEST(InvoicesCabecalhoTitulosMenu, TheTitlesGridOpensItsOwnMenu) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    const double t = tituloDaNota(k);
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::pick(f, "grdTitulos", 1);
        ui::user::popup(f, "grdTitulos");
        ui::PopupMenu* menu = ui::user::popupMenuAt(f, f.grdTitulos);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Name(), "PopupMenu3");
        std::vector<std::string> entradas;
        for (const ui::MenuItem* m : menu->Items().Items())
            if (m->Visible) entradas.push_back(m->Name() + " " + m->PlainCaption() + "|" + ui::ShortCutToText(m->ShortCut_));
        EXPECT_EQ(entradas, (std::vector<std::string>{"Adiciona2 Adiciona|Ins", "Modifica2 Modifica|Enter", "Exclui2 Exclui|Ctrl+Del"}));
        // The payables' detail form opens on the current title.
        int aberto = 0;
        tituloNaTela(
            k,
            [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query& q) {
                ++aberto;
                EXPECT_EQ(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), t);
            },
            FimTitulo::Fecha);
        ui::user::press(f, "Modifica2");
        EXPECT_EQ(aberto, 1);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

// Titles /1 to /3 of the invoice, some of them removed since: the new title takes a number no title
// of the invoice carries.
TEST(InvoicesCabecalhoTitulosNumero, ANewTitleNeverTakesANumberInUse) {
    struct Caso {
        const char* nome;
        std::vector<int> guardados;  // instalments still stored
        int proposto;
    };
    for (const Caso& c : {Caso{"nenhum removido", {1, 2, 3}, 4}, Caso{"primeiro removido", {2, 3}, 4},
                          Caso{"segundo removido", {1, 3}, 4}, Caso{"ultimo removido", {1, 2}, 3}}) {
        SCOPED_TRACE(c.nome);
        CenarioFinanceiro k;
        FormulariosPagar formularios;
        const std::string nota =
            k.s().scalar("SELECT TO_CHAR(NOTA_ENTRADA) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                         {{"N", CenarioFinanceiro::kNota}})
                .asString();
        for (int parcela : c.guardados) tituloDaNota(k, {{"NUMERO_TITULO", nota + "/" + std::to_string(parcela)}});
        std::string numero;
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            tituloNaTela(k, [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query& q) { numero = q.FieldByName("NUMERO_TITULO").AsString(); });
            ui::user::press(f, "b_add_vencimento");
        });
        EXPECT_EQ(numero, nota + "/" + std::to_string(c.proposto));
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
    }
}
