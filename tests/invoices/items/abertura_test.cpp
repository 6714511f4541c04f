// Opening the item form: read-only states by invoice status, the foreign-tax layout, the height by the
// lower tabs, the place on the screen, and closing a closed invoice's item without a question.
#include <gtest/gtest.h>

#include "ValoresReais.h"
#include "platform/ui/Screen.h"

using namespace valores_reais;

// Read-only and the batch tab are separate outcomes: F and O both lock the form but only F keeps
// the tab, while A and R both leave it editable but only A shows the tab. Material and item are
// batch-kept in all four cases, so the status alone makes the difference.
TEST(ItensAbertura, StatusDecidesReadOnlyAndTheBatchTab) {
    struct Caso {
        const char* situacao;
        bool leitura;
        bool lote;
    };
    for (const Caso& c : {Caso{"A", false, true}, Caso{"F", true, true}, Caso{"O", true, false}, Caso{"R", false, false}}) {
        SCOPED_TRACE(c.situacao);
        CenarioItensReais k;
        notaDeItens(k);
        materialComLote(k);
        nota(k, {{"SITUACAO", c.situacao}});
        item(k, 901, {{"UTILIZA_LOTE_VALIDADE", "S"}});
        // The expectations sit in a callback, so a form that never opened would check nothing; the
        // flag turns that into a failure.
        bool abriu = false;
        noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            abriu = true;
            EXPECT_EQ(d.B_Novo->Enabled(), !c.leitura);
            // saiSemGravar reads this same button when the turn ends: while it is disabled no save
            // question is queued, so a question on leaving a read-only item would be unexpected.
            EXPECT_EQ(d.B_Grava->Enabled(), !c.leitura);
            EXPECT_EQ(d.Grava1->Enabled, !c.leitura);
            EXPECT_EQ(d.DBEdit13->ReadOnly, c.leitura);
            EXPECT_EQ(d.DBEdit4->ReadOnly, c.leitura);
            EXPECT_EQ(d.TabLoteValidade->TabVisible, c.lote);
        });
        EXPECT_TRUE(abriu);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    }
}

TEST(ItensAbertura, ClosedInvoiceLeavesWithoutAsking) {
    CenarioItensReais k;
    notaDeItens(k);
    nota(k, {{"SITUACAO", "F"}});
    item(k, 901, {{"QUANTIDADE_CONVERSAO", 10}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        escolhe(f, 901);
        ui::Form* item = nullptr;
        // Queued on the agent directly instead of through noItem, so that the press of "Sair" and
        // the count around it belong to this test. It must be queued before "b_modifica_item" is
        // pressed, as the form is worked during that press.
        k.c.agente.expectForm(kFormItem, [&](ui::Form& d) {
            item = &d;
            // Counted just before leaving, so messages shown while the invoice and the item opened
            // do not matter; only a new one during "Sair" changes the size.
            const std::size_t mostrados = k.c.agente.shown().size();
            ui::user::press(d, "B_Sair");
            EXPECT_EQ(k.c.agente.shown().size(), mostrados) << "no question";
        });
        ui::user::press(f, "b_modifica_item");
        // Without this stop a form that never showed would be a null dereference on the next line.
        // Reading Visible() here also relies on the closed form being hidden and not yet
        // destroyed.
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->Visible());
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    // The quantity stored by the setup is unchanged, so leaving the form wrote nothing.
    EXPECT_EQ(k.valorItem(901, "QUANTIDADE_CONVERSAO"), 10);
}

TEST(ItensAbertura, ForeignTaxLayoutShowsOnlyIva) {
    for (int pais : {1058, 5860}) {
        SCOPED_TRACE(pais);
        CenarioItensReais k;
        notaDeItens(k);
        // The layout follows the company's own country in the configuration. notaDeItens gives the
        // same country setup in both rounds, so this value is the only difference: 5860 must give
        // the IVA layout and 1058 the other one.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = :P", {{"P", pais}});
        noNovo(k, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            const bool iva = pais == 5860;
            for (ui::TabSheet* t : {d.TS_ICMS, d.TS_ICMSST, d.TS_IPI, d.TS_PISCOFINS, d.TS_ISS}) EXPECT_EQ(t->TabVisible, !iva);
            EXPECT_EQ(d.TS_IVA->TabVisible, iva);
            // Hiding the other tabs is not enough: the page control must also stand on the IVA
            // tab.
            if (iva) {
                EXPECT_EQ(d.PageControl2->ActivePage(), d.TS_IVA);
            }
            // The casts give the braced list a single element type, which the loop needs when the
            // controls are of different classes.
            for (ui::Control* b : {static_cast<ui::Control*>(d.cbIcms), static_cast<ui::Control*>(d.cbIpi),
                                   static_cast<ui::Control*>(d.cbPis), static_cast<ui::Control*>(d.cbCofins),
                                   static_cast<ui::Control*>(d.CBICMSST), static_cast<ui::Control*>(d.cbxDifAliquota)})
                EXPECT_EQ(b->Visible(), !iva) << b->Name();
            EXPECT_EQ(d.gbEstoque->Height, iva ? 45 : 89);
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    }
}

TEST(ItensAbertura, HeightFollowsTheLowerTabs) {
    struct Caso {
        const char* coluna;
        db::Value valor;
        int altura;
    };
    // The first row is the baseline: it changes only a text column, which brings no lower tab, so
    // the form stays at 515. Each other row sets a single flag in a fresh scenario, showing that
    // one flag alone is enough for 742.
    const Caso casos[] = {{"DESCRICAO", "COMPRA", 515},
                          {"OBJETO_CUSTO_ITEM_NOTA_ENTRADA", 1, 742},
                          {"IMPORTACAO", 1, 742},
                          {"CONTROLE_PATRIMONIAL", 1, 742}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        CenarioItensReais k;
        notaDeItens(k);
        // A column name cannot be a bind parameter, so it is joined into the statement from the
        // fixed table above; the value is still bound.
        k.s().execute(std::string("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ") + c.coluna +
                          " = :V WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"V", c.valor}});
        noNovo(k, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) { EXPECT_EQ(d.Height, c.altura); });
    }
    // The batch tab is the remaining reason for the tall form. It depends on the material and the
    // stored item, not on a category flag, so it is tried with "Modifica" on item 901 instead of
    // on a new item.
    CenarioItensReais k;
    notaDeItens(k);
    materialComLote(k);
    item(k, 901, {{"UTILIZA_LOTE_VALIDADE", "S"}});
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) { EXPECT_EQ(d.Height, 742); });
}

// The clerk drags the form about a small screen (the window's move is the screen's own event): it stays
// inside; opened again with no lower tab it is short and keeps clear of the task bar.
TEST(ItensAbertura, TheFormKeepsInsideTheScreen) {
    CenarioItensReais k;
    notaDeItens(k);
    // The screen is shared by the whole test program, so it is copied here and put back at the
    // end; otherwise later tests would run on the small one. The small size must be set before the
    // forms open.
    ui::Screen antes = ui::screen();
    ui::screen() = ui::Screen{1024, 768};
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        adiciona(k, f, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            // Left 900 leaves only 124 pixels up to the right edge, so a wider form has to be
            // pushed back until its right side is at 1024.
            d.MoveTo(900, 10);
            EXPECT_EQ(d.Left + d.Width, 1024);
            d.MoveTo(-20, -5);
            EXPECT_EQ(d.Left, 0);
            EXPECT_EQ(d.Top, 0);
            // At a height of 515 the bottom would reach 1115, so Top is pulled back to 253, flush
            // with the screen's lower edge.
            d.MoveTo(0, 600);
            EXPECT_EQ(d.Top + d.Height, 768);
        });
        adiciona(k, f, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            EXPECT_EQ(d.Height, 515);
            // Opening keeps 30 pixels free at the bottom, which dragging does not: the lower edge
            // stands at 738, so Top is 223.
            EXPECT_EQ(d.Top + d.Height, 768 - 30);
        });
    });
    ui::screen() = antes;
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The relief rate, the rate difference's value and the asset's depreciation and aggregate fields are
// named on the form as the users know them.
TEST(ItensAbertura, TheTaxAndAssetFieldsCarryTheirCaptions) {
    CenarioItensReais k;
    notaDeItens(k);
    item(k, 901);
    noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo& f) {
        const std::pair<ui::Control*, const char*> campos[] = {
            {f.edtAliquotaDesoneracao, "Alíq. Desoneração"}, {f.edtValorDiferencialAliquota, "Valor Dif. Alíquota"},
            {f.DBEdit31, "Taxa Anual"},                      {f.DBEdit32, "Vida Útil"},
            {f.DBEdit35, "Bem a ser Agregado"},
            {f.DBEditBASEDIFERENCIAL, "Base Cálculo"},       {f.DBEdit45, "Diferencial Aliquota"},
            {f.DBEdit37, "Aliq. ICMS Interno"},              {f.Edt_AliquotaEstadoOrigem, "Alíquota Origem"},
            {f.edtDifaBaseCalcUFTermino, "Base Calc. UF Término"}, {f.edtDifaAliquotaUFDestino, "Alíquota UF Término"},
            {f.edtDifaPercentualPartilha, "Percentual Partilha"}, {f.edtAliquotaReducaoUfDest, "Alíq. Redução UF Término"},
            {f.edtDifaAliquotaInterEstadual, "Alíquota InterEstadual"}, {f.edtDifaValorICMSInicio, "Valor ICMS Início"},
            {f.edtDifaValorICMSDestino, "Valor ICMS Término"}, {f.edtDifaPercentualPobreza, "% Combate Pobreza"},
            {f.edtDifaValorCombatePobreza, "Valor Combate Pobreza"},
        };
        std::vector<ui::Component*> todos;
        ui::user::allComponents(f, todos);
        for (auto [campo, caption] : campos) {
            ASSERT_NE(campo, nullptr) << caption;
            const ui::Label* rotulo = nullptr;
            // The label is found by the control it focuses, not by its own name, so the check also
            // proves that the link is set. If several labels point to one control, the last one
            // found decides.
            for (ui::Component* c : todos)
                if (auto* l = dynamic_cast<ui::Label*>(c); l && l->FocusControl == campo) rotulo = l;
            // A failed ASSERT leaves only this callback; the item form is still closed by
            // saiSemGravar.
            ASSERT_NE(rotulo, nullptr) << caption;
            EXPECT_EQ(rotulo->Caption(), caption);
        }
        // The item's own rate difference sits in its group on the ICMS tab, its base release box hinted.
        for (ui::Control* c : std::initializer_list<ui::Control*>{f.DBEditBASEDIFERENCIAL, f.DBEdit45, f.DBEdit37,
                                                                  f.Edt_AliquotaEstadoOrigem, f.edtValorDiferencialAliquota,
                                                                  f.CKLIBERABASEDIF}) {
            ASSERT_NE(c->Parent(), nullptr) << c->Name();
            EXPECT_EQ(c->Parent()->Caption(), "Diferencial de Alíquota") << c->Name();
        }
        EXPECT_EQ(f.CKLIBERABASEDIF->Hint, "Alterar o valor da base de cálculo diferencial aliquota");
    });
}

// A value-only invoice (no stock, no delivered order, no occurrence bulletin) closes the item's
// quantities and unit price; its discounts follow the note's discount edit alone: open while that edit
// is closed (another item carries a discount) or the note's discount is 0.
TEST(ItensAbertura, OnAValueOnlyInvoiceTheDiscountsFollowTheNotesDiscountEdit) {
    struct Caso {
        bool estoque, descontoNotaAberto;
        double descontos;
        bool abertos;
    };
    // The third and fourth cases differ only in stock and both expect closed discounts, so stock
    // does not decide them. The first and third differ only in the note's discount edit: with 50
    // on the note, the item's discounts are open while that edit is closed and closed while it is
    // open.
    for (const Caso& c : {Caso{false, false, 50, true}, Caso{false, true, 0, true}, Caso{false, true, 50, false},
                          Caso{true, true, 50, false}, Caso{true, false, 0, true}}) {
        // Names the failing case; the third one reads "0 1 50.000000".
        const std::string caso = std::to_string(c.estoque) + " " + std::to_string(c.descontoNotaAberto) + " " +
                                 std::to_string(c.descontos);
        SCOPED_TRACE(caso);
        CenarioItensReais k;
        notaDeItens(k);
        // Must follow notaDeItens, which sets the stock flag to 1 and would otherwise overwrite
        // the case's value.
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = :E WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"E", c.estoque ? 1 : 0}});
        nota(k, {{"DESCONTOS", c.descontos}, {"TOTAL_PRODUTOS", 300}});
        item(k, 901, {{"VALOR_MERCADORIA", 300}, {"QUANTIDADE_CONVERSAO", 3}, {"QUANTIDADE_UND", 3},
                              {"VALOR_UNITARIO_ITEM", 100}});
        // The second item's discount of 5 is what closes the discount edit in the header; item 901
        // itself carries none.
        if (!c.descontoNotaAberto) item(k, 902, {{"VALOR_MERCADORIA", 95}, {"VALOR_DESCONTO_ITEM", 5}});
        noItem(k, 901, [&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_Entrada_Detalhe_Item_Novo& d) {
            // Checks the header's state first: if the edit were not as the case needs, the
            // expectations below would be testing a different case.
            ASSERT_EQ(f.Find<ui::Control>("DBEdit8").Enabled(), c.descontoNotaAberto);
            // Quantity and unit price follow the stock flag alone, whatever the discounts do.
            EXPECT_EQ(ui::user::reachable(d.DBEdit13), c.estoque);
            EXPECT_EQ(ui::user::reachable(d.DBEdit3), c.estoque);
            EXPECT_EQ(ui::user::reachable(d.DBEdit12), c.abertos);
            EXPECT_EQ(ui::user::reachable(d.DBEdit17), c.abertos);
        });
    }
}
