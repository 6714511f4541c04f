/*
 * Checks the helpers that arrange, focus, lock and unlock controls, on forms built in code. Most
 * tests place controls with em, call one helper and read back ReadOnly, Enabled, TabStop, colour
 * or position. Two families of locking are told apart: one works on a single control by its exact
 * class name, the other walks an area with the controls nested in it. The last test adds a
 * database and a data-bound field, since there the helper also changes the stored value.
 */
#include <gtest/gtest.h>

#include "BancoTeste.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/ErroConversao.h"
#include "shell/U_KORVA.h"

namespace shell {
namespace {

// Editors of the original's component packs, as the screens will declare them.
struct CxDbMemo : ui::Memo {
    using ui::Memo::Memo;
    // The name decides the treatment, not the C++ base: as a TcxDBMemo this control ends up
    // without the tab stop that a plain ui::Memo gets.
    std::string ClassName() const override { return "TcxDBMemo"; }
};
struct CxDbRadioGroup : ui::Control {
    using ui::Control::Control;
    std::string ClassName() const override { return "TcxDBRadioGroup"; }
};
struct NumEdit : ui::Edit {
    using ui::Edit::Edit;
    // Derives from Edit but reports another name, so the locking by class must pass it over.
    std::string ClassName() const override { return "TNumEdit"; }
};

// The form goes to the constructor while the parent is set apart, so a control can sit in a nested
// panel and still belong to the form. No test deletes what this returns.
template <class T>
T& em(ui::Form& f, ui::Control& pai) {
    auto* c = new T(&f);
    c->SetParent(&pai);
    return *c;
}

TEST(ShellControles, OrdenaBotoesToolBar) {
    ui::Form f;
    ui::Panel& barra = em<ui::Panel>(f, f);
    const int tags[] = {2, 0, 1, -1, 7};
    std::vector<ui::Button*> b;
    for (int t : tags) {
        b.push_back(&em<ui::Button>(f, barra));
        b.back()->Tag = t;
        b.back()->Width = 70;
        // 999 is a place the arrangement would not give, so a button still there was not moved.
        b.back()->Left = 999;
    }
    // Buttons are placed from the left in the order of their tags, each starting where the one
    // before ends: with a width of 70, tags 0, 1 and 2 land at 0, 70 and 140.
    OrdenaBotoesToolBar(barra);
    EXPECT_EQ(b[0]->Left, 140);
    EXPECT_EQ(b[1]->Left, 0);
    EXPECT_EQ(b[2]->Left, 70);
    EXPECT_EQ(b[3]->Left, 999) << "negative tag is not moved";
    EXPECT_EQ(b[4]->Left, 999) << "tag beyond the count is not moved";

    // A hidden button takes no room, so tags 1 and 2 move up to 0 and 70.
    b[1]->SetVisible(false);
    OrdenaBotoesToolBar(barra);
    EXPECT_EQ(b[2]->Left, 0);
    EXPECT_EQ(b[0]->Left, 70);
}

TEST(ShellControles, FocaCampoActivatesTheHiddenTab) {
    ui::Form f;
    f.Show();
    auto& paginas = em<ui::PageControl>(f, f);
    auto& geral = em<ui::TabSheet>(f, paginas);
    auto& itens = em<ui::TabSheet>(f, paginas);
    // The panel puts one more level between the field and its tab, so the helper has to climb past
    // the direct parent to find the sheet.
    auto& painel = em<ui::Panel>(f, itens);
    auto& outro = em<ui::Edit>(f, geral);
    auto& edit = em<ui::DBEdit>(f, painel);
    paginas.SetActivePage(&geral);
    outro.SetFocus();
    // Without this the test would prove nothing: the field must be out of reach until its tab is
    // shown.
    ASSERT_FALSE(edit.CanFocus());
    FocaCampo(edit);
    EXPECT_EQ(paginas.ActivePage(), &itens);
    EXPECT_TRUE(edit.Focused());
}

TEST(ShellControles, BloqueiaControlesByExactClass) {
    ui::Form f;
    // Expected state after locking. Rows with somenteLeitura false are classes the helper passes
    // over, and they keep the colour set in the loop.
    const struct {
        const char* caso;
        ui::Control* c;
        bool somenteLeitura, tabStop;
        ui::Color cor;
    } casos[] = {
        {"edit", new ui::Edit(&f), true, false, ui::clMenu},
        {"dbedit", new ui::DBEdit(&f), true, false, ui::clMenu},
        {"memo fica tab stop", new ui::Memo(&f), true, true, ui::clMenu},
        {"memo de dados do pacote", new CxDbMemo(&f), true, false, ui::clMenu},
        {"descendente nao conta", new NumEdit(&f), false, false, ui::clBtnFace},
        {"combo simples nao conta", new ui::ComboBox(&f), false, false, ui::clBtnFace},
    };
    for (const auto& c : casos) {
        // These starting values make the effects visible: the plain memo has to gain its tab stop,
        // and no control may come out enabled.
        c.c->TabStop = false;
        c.c->Color_ = ui::clBtnFace;
        c.c->SetEnabled(false);
        // Mode 0 locks.
        BloqueiaControles(*c.c, 0);
        EXPECT_EQ(c.c->ReadOnly, c.somenteLeitura) << c.caso;
        EXPECT_EQ(c.c->TabStop, c.tabStop) << c.caso;
        EXPECT_EQ(c.c->Color_, c.cor) << c.caso;
        EXPECT_FALSE(c.c->Enabled()) << c.caso << ": locking leaves enabled alone";
    }
    for (const auto& c : casos) {
        // Here true unlocks. It runs on the controls left locked by the loop above, so the order
        // of the two loops matters.
        BloqueiaCampo(*c.c, true);
        if (!c.somenteLeitura) continue;
        EXPECT_FALSE(c.c->ReadOnly) << c.caso;
        EXPECT_EQ(c.c->Color_, ui::clWhite) << c.caso;
    }
    // The plain edit was disabled before locking, so unlocking has switched both properties on
    // again.
    EXPECT_TRUE(casos[0].c->Enabled());
    EXPECT_TRUE(casos[0].c->TabStop);
    EXPECT_FALSE(casos[3].c->Enabled()) << "the pack's memo keeps its enabled state";
}

TEST(ShellControles, HabilitaControlesWalksTheArea) {
    ui::Form f;
    auto& area = em<ui::Panel>(f, f);
    auto& edit = em<ui::Edit>(f, area);
    auto& memo = em<ui::Memo>(f, area);
    auto& botao = em<ui::Button>(f, area);
    auto& caixa = em<ui::CheckBox>(f, area);
    auto& opcao = em<ui::RadioButton>(f, area);
    auto& combo = em<ui::ComboBox>(f, area);
    auto& grupo = em<ui::GroupBox>(f, area);
    auto& interno = em<ui::DBEdit>(f, grupo);
    // Edits turn read-only and stay enabled, while memos, buttons and check boxes are disabled
    // instead.
    HabilitaControles(area, false);
    EXPECT_TRUE(edit.ReadOnly);
    EXPECT_TRUE(edit.Enabled());
    EXPECT_TRUE(interno.ReadOnly) << "nested areas are walked";
    EXPECT_FALSE(memo.Enabled());
    EXPECT_FALSE(memo.ReadOnly);
    EXPECT_FALSE(botao.Enabled());
    EXPECT_FALSE(caixa.Enabled());
    EXPECT_TRUE(opcao.Enabled()) << "radio buttons are not in the list";
    EXPECT_TRUE(combo.Enabled());
    EXPECT_TRUE(grupo.Enabled());
    // Reverses each kind by the property that had locked it.
    HabilitaControles(area, true);
    EXPECT_FALSE(edit.ReadOnly);
    EXPECT_TRUE(botao.Enabled());
    EXPECT_TRUE(memo.Enabled());
}

TEST(ShellControles, HabilitaControlesModoSkipsSingleChildContainers) {
    ui::Form f;
    auto& area = em<ui::Panel>(f, f);
    auto& edit = em<ui::Edit>(f, area);
    auto& botao = em<ui::Button>(f, area);
    auto& radios = em<CxDbRadioGroup>(f, area);
    // The single child decides here: the same kind of edit inside dupla, which holds two controls,
    // is locked.
    auto& sozinho = em<ui::Panel>(f, area);
    auto& isolado = em<ui::Edit>(f, sozinho);
    auto& dupla = em<ui::Panel>(f, area);
    auto& a = em<ui::Edit>(f, dupla);
    auto& b = em<ui::Memo>(f, dupla);
    // Mode 0 locks and mode 1 unlocks. Unlike in HabilitaControles, a memo here becomes read-only
    // and keeps its tab stop.
    HabilitaControlesModo(area, 0);
    EXPECT_TRUE(edit.ReadOnly);
    EXPECT_EQ(edit.Color_, ui::clMenu);
    EXPECT_FALSE(botao.Enabled());
    EXPECT_TRUE(radios.ReadOnly);
    EXPECT_FALSE(isolado.ReadOnly) << "a container with one child is left alone";
    EXPECT_TRUE(a.ReadOnly);
    EXPECT_TRUE(b.ReadOnly);
    EXPECT_TRUE(b.TabStop);
    EXPECT_TRUE(sozinho.Enabled());
    HabilitaControlesModo(area, 1);
    EXPECT_FALSE(edit.ReadOnly);
    EXPECT_TRUE(botao.Enabled());
    EXPECT_FALSE(radios.ReadOnly);
}

TEST(ShellControles, HabilitaCampoDiferimento) {
    teste::BancoTeste banco;
    banco->execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('051', 1)");
    banco->execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('000', 0)");
    data::MemTable item("item");
    item.AddFieldDef("ICMS_DIFERIDO", data::FieldType::Float);
    item.Open();
    item.Append();
    // A value other than zero, to tell the code that keeps the field from the one that clears it.
    // The row is not posted, so the helper can still write to it.
    item.FieldByName("ICMS_DIFERIDO").SetAsFloat(33.33);
    data::DataSource ds("DS_Item", &item);
    ui::Form f;
    // Declared last, so it is destroyed first, before the form, the data source and the table it
    // refers to.
    ui::DBEdit edit(&f);
    edit.SetParent(&f);
    edit.SetDataSource(&ds);
    edit.SetDataField("ICMS_DIFERIDO");

    // With -1 the flag is read from SITUACAO_TRIBUTARIA: 051 has deferral, so the field opens and
    // its value stays.
    HabilitaCampoDiferimento("051", edit, -1);
    EXPECT_TRUE(edit.Enabled());
    EXPECT_EQ(edit.Color_, ui::clWhite);
    EXPECT_DOUBLE_EQ(item.FieldByName("ICMS_DIFERIDO").AsFloat(), 33.33);

    // Code 000 has no deferral: besides being closed, the field is set to 0 so that no old
    // percentage remains.
    HabilitaCampoDiferimento("000", edit, -1);
    EXPECT_FALSE(edit.Enabled());
    EXPECT_EQ(edit.Color_, ui::clMenu);
    EXPECT_DOUBLE_EQ(item.FieldByName("ICMS_DIFERIDO").AsFloat(), 0);

    HabilitaCampoDiferimento("", edit, 1);
    EXPECT_TRUE(edit.Enabled());
    HabilitaCampoDiferimento("999", edit, 1);
    EXPECT_TRUE(edit.Enabled()) << "a known flag is not read again";
    // With -1 the code has to be looked up, and one without a row raises the conversion error.
    EXPECT_THROW(HabilitaCampoDiferimento("999", edit, -1), ErroConversao);
}

}  // namespace
}  // namespace shell
