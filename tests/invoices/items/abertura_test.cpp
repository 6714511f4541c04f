// Opening the item form: read-only states by invoice status, the foreign-tax layout, the height by the
// lower tabs, the place on the screen, and closing a closed invoice's item without a question.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Screen.h"

using namespace itens_teste;

TEST(ItensAbertura, StatusDecidesReadOnlyAndTheBatchTab) {
    struct Caso {
        const char* situacao;
        bool leitura;
        bool lote;
    };
    for (const Caso& k : {Caso{"A", false, true}, Caso{"F", true, true}, Caso{"O", true, false}, Caso{"R", false, false}}) {
        CenarioItem c;
        c.nota({{"SITUACAO", k.situacao}});
        const double chave = c.itemGravado({{"UTILIZA_LOTE_VALIDADE", "S"}});
        c.abreItem(chave);
        auto& f = c.tela();
        EXPECT_EQ(f.B_Novo->Enabled(), !k.leitura) << k.situacao;
        EXPECT_EQ(f.B_Grava->Enabled(), !k.leitura) << k.situacao;
        EXPECT_EQ(f.Grava1->Enabled, !k.leitura) << k.situacao;
        EXPECT_EQ(f.DBEdit13->ReadOnly, k.leitura) << k.situacao;
        EXPECT_EQ(f.DBEdit4->ReadOnly, k.leitura) << k.situacao;
        EXPECT_EQ(f.TabLoteValidade->TabVisible, k.lote) << k.situacao;
        f.Hide();
    }
}

TEST(ItensAbertura, ClosedInvoiceLeavesWithoutAsking) {
    CenarioItem c;
    c.nota({{"SITUACAO", "F"}});
    const double chave = c.itemGravado({});
    c.cabecalho.itens.Locate("SEQUENCIAL_ITEM_ENTRADA", data::Variant(chave));
    bool fechou = false;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form&) {
        c.campo("QUANTIDADE_CONVERSAO").SetAsFloat(99);
        ui::user::press(c.tela(), "B_Sair");
        fechou = true;
    });
    c.formulario->AlteraRegistro(c.cabecalho.itens);
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.agente.shown().size(), 1u);  // the form only, no question
    EXPECT_FALSE(c.tela().Visible());
    EXPECT_EQ(c.s().scalar("SELECT QUANTIDADE_CONVERSAO FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 10);
}

TEST(ItensAbertura, ForeignTaxLayoutShowsOnlyIva) {
    for (int pais : {1058, 5860}) {
        CenarioItem c;
        c.fixture.config({{"CODIGO_PAIS_EMPRESA", pais}});
        c.abreNovo();
        auto& f = c.tela();
        const bool iva = pais == 5860;
        for (ui::TabSheet* t : {f.TS_ICMS, f.TS_ICMSST, f.TS_IPI, f.TS_PISCOFINS, f.TS_ISS})
            EXPECT_EQ(t->TabVisible, !iva) << pais;
        EXPECT_EQ(f.TS_IVA->TabVisible, iva);
        if (iva) {
            EXPECT_EQ(f.PageControl2->ActivePage(), f.TS_IVA);
        }
        for (ui::Control* b : {f.cbIcms, f.cbIpi, f.cbPis, f.cbCofins, f.CBICMSST, f.cbxDifAliquota})
            EXPECT_EQ(b->Visible(), !iva) << b->Name();
        EXPECT_EQ(f.gbEstoque->Height, iva ? 45 : 89);
        f.Hide();
        c.cabecalho.itens.Cancel();
    }
}

TEST(ItensAbertura, HeightFollowsTheLowerTabs) {
    struct Caso {
        const char* coluna;
        db::Value valor;
        int altura;
    };
    const Caso casos[] = {{"DESCRICAO", "COMPRA", 515},
                          {"OBJETO_CUSTO_ITEM_NOTA_ENTRADA", 1, 742},
                          {"IMPORTACAO", 1, 742},
                          {"CONTROLE_PATRIMONIAL", 1, 742}};
    for (const Caso& k : casos) {
        CenarioItem c;
        c.s().execute(std::string("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ") + k.coluna + " = :V", {{"V", k.valor}});
        c.abreNovo();
        EXPECT_EQ(c.tela().Height, k.altura) << k.coluna;
        c.tela().Hide();
        c.cabecalho.itens.Cancel();
    }
    CenarioItem c;
    const double chave = c.itemGravado({{"UTILIZA_LOTE_VALIDADE", "S"}});
    c.abreItem(chave);
    EXPECT_EQ(c.tela().Height, 742);
}

TEST(ItensAbertura, TheFormKeepsInsideTheScreen) {
    CenarioItem c;
    ui::Screen antes = ui::screen();
    ui::screen() = ui::Screen{1024, 768};
    auto& f = c.tela();
    f.Width = 800;
    f.Height = 515;
    f.MoveTo(900, 10);
    EXPECT_EQ(f.Left + f.Width, 1024);
    f.MoveTo(-20, -5);
    EXPECT_EQ(f.Left, 0);
    EXPECT_EQ(f.Top, 0);
    f.MoveTo(0, 600);
    EXPECT_EQ(f.Top + f.Height, 768);
    for (ui::TabSheet* t : {f.TabSheet2, f.TabLoteValidade, f.TS_Patrimonio, f.TS_Importacao}) t->TabVisible = false;
    f.Top = 500;
    f.AjustaForm();
    EXPECT_EQ(f.Height, 515);
    EXPECT_EQ(f.Top + f.Height, 768 - 30);
    ui::screen() = antes;
}

// The relief rate, the rate difference's value and the asset's depreciation and aggregate fields are
// named on the form as the users know them.
TEST(ItensAbertura, TheTaxAndAssetFieldsCarryTheirCaptions) {
    CenarioItem c;
    c.abreItem(c.itemGravado({}));
    auto& f = c.tela();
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
        for (ui::Component* k : todos)
            if (auto* l = dynamic_cast<ui::Label*>(k); l && l->FocusControl == campo) rotulo = l;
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
    f.Hide();
}

// A value-only invoice (no stock, no delivered order, no occurrence bulletin) closes the item's
// quantities and unit price; its discounts follow the note's discount edit alone: open while that edit
// is closed or holds 0.
TEST(ItensAbertura, OnAValueOnlyInvoiceTheDiscountsFollowTheNotesDiscountEdit) {
    struct Caso {
        bool estoque, descontoNotaAberto;
        double descontos;
        bool abertos;
    };
    for (const Caso& k : {Caso{false, false, 50, true}, Caso{false, true, 0, true}, Caso{false, true, 50, false},
                          Caso{true, true, 50, false}, Caso{true, false, 0, true}}) {
        CenarioItem c;
        c.cabecalho.estoque = k.estoque ? 1 : 0;
        c.cabecalho.DBEdit8->SetEnabled(k.descontoNotaAberto);
        c.nota({{"DESCONTOS", k.descontos}, {"TOTAL_PRODUTOS", 300}});
        const double chave = c.itemGravado({{"VALOR_MERCADORIA", 300}, {"QUANTIDADE_CONVERSAO", 3}, {"VALOR_UNITARIO_ITEM", 100}});
        c.abreItem(chave);
        auto& f = c.tela();
        const std::string caso = std::to_string(k.estoque) + " " + std::to_string(k.descontoNotaAberto) + " " +
                                 std::to_string(k.descontos);
        EXPECT_EQ(ui::user::reachable(f.DBEdit13), k.estoque) << caso;
        EXPECT_EQ(ui::user::reachable(f.DBEdit3), k.estoque) << caso;
        EXPECT_EQ(ui::user::reachable(f.DBEdit12), k.abertos) << caso;
        EXPECT_EQ(ui::user::reachable(f.DBEdit17), k.abertos) << caso;
        f.Hide();
    }
}
