// What the page shows of a form: boxes where the form puts them, every text of the data as text, a
// grid's colours, bands and footers, and the dialogs.
#include <gtest/gtest.h>

#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/web/PageRender.h"
#include "tests/platform/web/HtmlDoc.h"

namespace {

using webtest::HtmlDoc;

// Used as a caption, hint, list item, log line, grid value and message text. Tests compare the
// parsed text with it exactly, so both live markup and text escaped twice would fail.
const char* const kScript = "<script>alert(1)</script>";

// Googletest builds a new fixture for each test, so every test starts with an empty form of its
// own. Tests hang their controls on that form and leave the clean-up to its Free().
struct BrowserRender : ::testing::Test {
    // Set by the member initialiser, before any derived fixture's members. BrowserGrid relies on
    // this: it passes form to the initialiser of its own grid.
    ui::Form* form = ui::createForm<ui::Form>(&ui::application(), "TF_Tela");
    BrowserRender() {
        form->SetName("F_Tela");
        form->SetCaption("Tela de teste");
    }
    ~BrowserRender() override { form->Free(); }
    // Renders the form as it stands at the call. A test that changes a control afterwards must
    // call this again and parse the new page, because an earlier HtmlDoc keeps the old state.
    std::string html() { return web::formHtml(*form, true); }
};

// Reads the style the page carries in data-css for the element with this name. The name goes into
// the XPath between single quotes, so it must not contain an apostrophe.
std::string cssOf(const HtmlDoc& d, const std::string& name) {
    return d.attribute("//*[@data-nome='" + name + "']", "data-css");
}

// A control is placed only if it has a full box that no earlier sibling occupies. The others keep
// whatever size they have and flow. The bar's padding comes from its placed buttons: 80 + 70 =
// 150px to the right edge of B_Dois, and 4 + 26 = 30px to the bottom.
TEST_F(BrowserRender, ControlsWithABoxLieAtTheirLeftAndTopAndTheOthersFlowAfterThem) {
    auto* bar = ui::make<ui::Panel>(form, "Barra", form);
    auto* first = ui::make<ui::Button>(form, "B_Um", bar);
    first->Left = 10, first->Top = 4, first->Width = 70, first->Height = 26;
    auto* second = ui::make<ui::Button>(form, "B_Dois", bar);
    // Starts at 80, exactly where the first button ends (10 + 70). Boxes that only touch don't
    // count as overlapping, so this one keeps its place.
    second->Left = 80, second->Top = 4, second->Width = 70, second->Height = 26;
    // Only a size, never a place: its box is the first one's.
    auto* sizedOnly = ui::make<ui::Button>(form, "B_Tres", bar);
    sizedOnly->Left = 10, sizedOnly->Top = 4, sizedOnly->Width = 70, sizedOnly->Height = 26;
    auto* widthOnly = ui::make<ui::Edit>(form, "E_Largo", bar);
    // Only the width is set, so the expected style has neither a position nor a height.
    widthOnly->Width = 280;
    ui::make<ui::Label>(form, "L_Solto", bar)->SetCaption("Solto");

    const HtmlDoc d(html());
    struct Case {
        const char* name;
        const char* css;
        bool placed;
    } cases[] = {
        {"B_Um", "position:absolute;left:10px;top:4px;width:70px;height:26px;", true},
        {"B_Dois", "position:absolute;left:80px;top:4px;width:70px;height:26px;", true},
        {"B_Tres", "width:70px;flex:0 0 auto;height:26px;", false},
        {"E_Largo", "width:280px;flex:0 0 auto;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // rfind with position 0 matches only at the start, so this is a "starts with" test: the
        // style may go on with other declarations, such as fonts, after the box.
        EXPECT_EQ(cssOf(d, c.name).rfind(c.css, 0), 0u) << cssOf(d, c.name);
        const auto node = d.one(std::string("//*[@data-nome='") + c.name + "']");
        // data-left marks a placed control. A flowing one must not carry it, even when its Left
        // was set, as with B_Tres.
        EXPECT_EQ(HtmlDoc::has(node, "data-left"), c.placed);
    }
    // The data attributes hold bare numbers, while the style has the same values with px.
    EXPECT_EQ(d.attribute("//*[@data-nome='B_Dois']", "data-left"), "80");
    EXPECT_EQ(d.attribute("//*[@data-nome='B_Dois']", "data-top"), "4");
    // A label with no size, colour or font of its own gets no data-css attribute at all, rather
    // than an empty one.
    EXPECT_FALSE(HtmlDoc::has(d.one("//*[@data-nome='L_Solto']"), "data-css"));
    // The bar keeps room for its placed buttons, so the flow starts beside them.
    EXPECT_NE(cssOf(d, "Barra").find("padding-left:150px;min-height:30px;"), std::string::npos);
}

// A hidden control is left out of the page altogether, while the disabled, read-only and focused
// states become attributes on the control's own element.
TEST_F(BrowserRender, HiddenControlsAreNotShownAndDisabledReadOnlyAndFocusedOnesSaySo) {
    auto* shown = ui::make<ui::Edit>(form, "E_Nome", form);
    shown->SetText("Ana");
    auto* locked = ui::make<ui::Edit>(form, "E_Codigo", form);
    locked->ReadOnly = true;
    auto* off = ui::make<ui::Button>(form, "B_Grava", form);
    off->SetCaption("&Grava");
    off->SetEnabled(false);
    ui::make<ui::Edit>(form, "E_Oculto", form)->SetVisible(false);
    // This is the only test here that shows its form. The others render it without Show(), so
    // html() must not depend on the form being visible.
    form->Show();
    shown->SetFocus();

    const HtmlDoc d(html());
    EXPECT_EQ(d.count("//*[@data-nome='E_Oculto']"), 0u);
    EXPECT_EQ(d.attribute("//input[@data-nome='E_Nome']", "value"), "Ana");
    EXPECT_TRUE(HtmlDoc::has(d.one("//input[@data-nome='E_Nome']"), "data-foco"));
    EXPECT_TRUE(HtmlDoc::has(d.one("//input[@data-nome='E_Codigo']"), "readonly"));
    EXPECT_FALSE(HtmlDoc::has(d.one("//input[@data-nome='E_Codigo']"), "data-foco"));
    EXPECT_TRUE(HtmlDoc::has(d.one("//button[@data-nome='B_Grava']"), "disabled"));
    // The ampersand in "&Grava" marks the shortcut letter and must not reach the page.
    EXPECT_EQ(d.text("//button[@data-nome='B_Grava']"), "Grava");
    EXPECT_EQ(d.attribute("//button[@data-nome='B_Grava']", "data-acao"), "press");
    form->Hide();
}

// None of the inner controls is disabled itself, so the attribute can only come from the panel.
// edtObservacao lies outside the panel and shows that the state does not spread to the rest of the
// form.
TEST_F(BrowserRender, WhatADisabledPanelHoldsIsDisabledWithIt) {
    auto* panel = ui::make<ui::Panel>(form, "pnlTransporte", form);
    ui::make<ui::Edit>(form, "edtCidadeOrigem", panel);
    ui::make<ui::Button>(form, "btnCidadeOrigem", panel)->SetCaption("...");
    auto* choice = ui::make<ui::RadioGroup>(form, "rgFrete", panel);
    choice->Items = {"Emitente", "Destinatário"};
    ui::make<ui::Edit>(form, "edtObservacao", form);
    // Disabled after its children were made, so the page has to work out their state from the
    // parent when it renders.
    panel->SetEnabled(false);

    const HtmlDoc d(html());
    EXPECT_TRUE(HtmlDoc::has(d.one("//input[@data-nome='edtCidadeOrigem']"), "disabled"));
    EXPECT_TRUE(HtmlDoc::has(d.one("//button[@data-nome='btnCidadeOrigem']"), "disabled"));
    // XPath counts from 1, so label[2] is "Destinatário". The attribute is checked on the radio
    // input itself, not on the fieldset around it.
    EXPECT_TRUE(HtmlDoc::has(d.one("//fieldset[@data-nome='rgFrete']/label[2]/input"), "disabled"));
    EXPECT_FALSE(HtmlDoc::has(d.one("//input[@data-nome='edtObservacao']"), "disabled"));
}

// A field gets its caption either from a label whose FocusControl points to it or from its own
// LabelCaption. The shortcut ampersand and the closing colon are dropped, so "&Quantidade:" gives
// "Quantidade". The title is the Hint if there is one, otherwise the caption.
TEST_F(BrowserRender, AFieldCarriesTheCaptionTheConsoleNamesItBy) {
    auto* quantidade = ui::make<ui::Edit>(form, "DBEdit13", form);
    auto* label = ui::make<ui::Label>(form, "Label13", form);
    label->SetCaption("&Quantidade:");
    label->FocusControl = quantidade;
    auto* total = ui::make<ui::Edit>(form, "DBEdit14", form);
    total->LabelCaption = "Valor Total";
    total->Hint = "Soma dos itens";
    const HtmlDoc d(html());
    EXPECT_EQ(d.attribute("//input[@data-nome='DBEdit13']", "aria-label"), "Quantidade");
    EXPECT_EQ(d.attribute("//input[@data-nome='DBEdit13']", "title"), "Quantidade");
    EXPECT_EQ(d.attribute("//input[@data-nome='DBEdit14']", "aria-label"), "Valor Total");
    EXPECT_EQ(d.attribute("//input[@data-nome='DBEdit14']", "title"), "Soma dos itens");
}

// The names of the elements in the flow of a parent, in the page's order, each pair of a label and its
// field as "[label field ...]".
std::string flowOf(const HtmlDoc& d, const std::string& parent) {
    std::string out;
    // Walks the direct children only, and goes one level deeper just for a pair. Anything nested
    // further down does not appear in the result.
    for (xmlNodePtr n = d.one("//*[@data-nome='" + parent + "']")->children; n; n = n->next) {
        // Text nodes between the elements would otherwise add empty names.
        if (n->type != XML_ELEMENT_NODE) continue;
        // "par" is the class of the wrapper that keeps a label and its field together.
        if (HtmlDoc::attribute(n, "class") == "par") {
            out += "[";
            for (xmlNodePtr k = n->children; k; k = k->next)
                if (k->type == XML_ELEMENT_NODE) {
                    const std::string name = HtmlDoc::attribute(k, "data-nome");
                    // The space is left out right after the opening bracket. An element without a
                    // name is written as its text in parentheses, which is how the caption made
                    // from a LabelCaption appears: "(Valor)".
                    out += (out.back() == '[' ? "" : " ") + (name.empty() ? "(" + HtmlDoc::text(k) + ")" : name);
                }
            out += "] ";
        } else {
            out += HtmlDoc::attribute(n, "data-nome") + " ";
        }
    }
    // Each entry ends with one space, so only the last has to go. The check is needed because
    // pop_back on an empty string is undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

// The order on the page follows the fields, not the order in which the labels were made. The
// labels added at the end of the row must move up to their fields.
TEST_F(BrowserRender, EachLabelComesJustBeforeTheFieldItNamesWithItsLookUp) {
    auto* row = ui::make<ui::Panel>(form, "Linha", form);
    // Fields first, their labels made at the end of the row (as a screen that names its fields late).
    auto* codigo = ui::make<ui::Edit>(form, "E_Codigo", row);
    // Made straight after E_Codigo, so it is expected inside that field's pair, after the field.
    ui::make<ui::SpeedButton>(form, "B_Lupa", row);
    auto* nome = ui::make<ui::Edit>(form, "E_Nome", row);
    auto* oculto = ui::make<ui::Edit>(form, "E_Oculto", row);
    // The label made for this field below must vanish with it, or a caption would stand alone in
    // the row.
    oculto->SetVisible(false);
    auto* semRotulo = ui::make<ui::Edit>(form, "E_Valor", row);
    // No label control exists for this field; the page makes a span from the caption, and that
    // span has no data-nome.
    semRotulo->LabelCaption = "Valor";
    // A label that names nothing, right before a field no label names.
    ui::make<ui::Label>(form, "L_Banco", row)->SetCaption("Banco");
    ui::make<ui::Edit>(form, "E_Banco", row);
    auto* botao = ui::make<ui::Button>(form, "B_Grava", row);
    botao->SetCaption("Grava");
    // Makes a label at the end of the row and ties it to a field through FocusControl, so the
    // field must already exist.
    const auto rotulo = [&](const char* name, const char* caption, ui::Control* field) {
        auto* l = ui::make<ui::Label>(form, name, row);
        l->SetCaption(caption);
        l->FocusControl = field;
    };
    rotulo("L_Codigo", "Código", codigo);
    rotulo("L_Nome", "Nome", nome);
    rotulo("L_Oculto", "Oculto", oculto);
    // A label placed by the screen keeps its place.
    auto* placedField = ui::make<ui::Edit>(form, "E_Lugar", row);
    // A full box that overlaps no other, so the field is placed. It and its label are therefore
    // expected outside any pair, in the order they were made.
    placedField->Left = 400, placedField->Top = 2, placedField->Width = 80, placedField->Height = 21;
    rotulo("L_Lugar", "Lugar", placedField);

    const HtmlDoc d(html());
    // Reads in page order: three pairs whose label was matched or generated, the loose label
    // paired with the field after it, then the button and the placed field with its label.
    // E_Oculto and L_Oculto are missing because the field is hidden.
    EXPECT_EQ(flowOf(d, "Linha"), "[L_Codigo E_Codigo B_Lupa] [L_Nome E_Nome] [(Valor) E_Valor] [L_Banco E_Banco] B_Grava E_Lugar L_Lugar");
    EXPECT_EQ(d.attribute("//*[@data-nome='L_Codigo']", "data-para"), "E_Codigo");
    // Found by its text because the generated span has no name to search by.
    EXPECT_EQ(d.attribute("//span[text()='Valor']", "data-para"), "E_Valor");
    EXPECT_EQ(d.attribute("//*[@data-nome='L_Banco']", "data-para"), "E_Banco");
    // A button without a caption shows as one, never as an empty box.
    EXPECT_EQ(d.text("//button[@data-nome='B_Lupa']"), "…");
    EXPECT_EQ(d.count("//*[@data-nome='L_Oculto']"), 0u);
}

TEST_F(BrowserRender, AWordLaidOverAFieldIsItsPlaceholderAndALongValueShowsWhole) {
    auto* row = ui::make<ui::Panel>(form, "Linha", form);
    auto* codigo = ui::make<ui::Edit>(form, "E_Codigo", row);
    auto* marca = ui::make<ui::Edit>(form, "E_Marca", row);
    marca->SetText("Código");
    // From here E_Marca is no longer a box of its own: its text becomes the placeholder of
    // E_Codigo, and the label that names it is not shown either.
    ui::layOver(*marca, *codigo);
    auto* l = ui::make<ui::Label>(form, "L_Marca", row);
    l->SetCaption("Código Fornecedor");
    l->FocusControl = marca;
    auto* chave = ui::make<ui::Edit>(form, "E_Chave", row);
    // The key has 44 characters and the width expected below is 47ch plus 8px, so the whole value
    // fits. The max() keeps 120px as the least width.
    chave->SetText("41261202345678000190550010000500031000500035");

    HtmlDoc d(html());
    EXPECT_EQ(d.attribute("//input[@data-nome='E_Codigo']", "placeholder"), "Código");
    // The word must stay out of the value, or it would be taken for something typed into the
    // field.
    EXPECT_EQ(d.attribute("//input[@data-nome='E_Codigo']", "value"), "");
    // One count over three paths: neither the overlaid field nor its label may appear, and no
    // input may hold the word as its value.
    EXPECT_EQ(d.count("//*[@data-nome='E_Marca'] | //*[@data-nome='L_Marca'] | //input[@value='Código']"), 0u);
    EXPECT_NE(cssOf(d, "E_Chave").find("width:max(120px, calc(47ch + 8px));"), std::string::npos) << cssOf(d, "E_Chave");

    // The screen hides the word once the field holds a value: the field shows it, nothing else.
    marca->SetVisible(false);
    codigo->SetText("102");
    const HtmlDoc after(html());
    EXPECT_FALSE(HtmlDoc::has(after.one("//input[@data-nome='E_Codigo']"), "placeholder"));
    EXPECT_EQ(after.count("//*[@data-nome='L_Marca']"), 0u);
    // Gone with the field it lay over, the word is a box of its own again.
    codigo->Free();
    marca->SetVisible(true);
    // Freeing the field underneath must also clear the link, so that the overlaid control is not
    // left pointing at a destroyed one.
    EXPECT_EQ(ui::laidOn(*marca), nullptr);
    EXPECT_EQ(HtmlDoc(html()).attribute("//input[@data-nome='E_Marca']", "value"), "Código");
}

// Each enabled choice carries the action, the group's name and its own caption, so a click is sent
// back by caption and not by position.
TEST_F(BrowserRender, AGroupAPersonPicksFromOffersItsEnabledChoicesAsTheirCaptions) {
    auto* layout = ui::make<ui::RadioGroup>(form, "rgLayout", form);
    layout->Items = {"Código de Barras", "Linha Digitável", "Tributos"};
    layout->SetItemIndex(0);
    // Item indexes start at 0 but the choice() helper below counts from 1: item 2 here is
    // choice(3), and the item picked with index 0 is choice(1).
    layout->SetItemEnabled(2, false);
    auto* shown = ui::make<ui::RadioGroup>(form, "rgOrigem", form);
    shown->Items = {"Notas de Entradas"};
    shown->SetEnabled(false);
    auto* locked = ui::make<ui::RadioGroup>(form, "rgTipo", form);
    locked->Items = {"Fornecedores"};
    locked->ReadOnly = true;

    const HtmlDoc d(html());
    const auto choice = [&](int i) { return d.one("//fieldset[@data-nome='rgLayout']/label[" + std::to_string(i) + "]/input"); };
    EXPECT_EQ(HtmlDoc::attribute(choice(2), "data-acao"), "choose");
    EXPECT_EQ(HtmlDoc::attribute(choice(2), "data-alvo"), "rgLayout");
    EXPECT_EQ(HtmlDoc::attribute(choice(2), "data-opcao"), "Linha Digitável");
    EXPECT_FALSE(HtmlDoc::has(choice(2), "disabled"));
    EXPECT_TRUE(HtmlDoc::has(choice(1), "checked"));
    EXPECT_TRUE(HtmlDoc::has(choice(3), "disabled"));
    // A disabled or read-only group takes no click.
    EXPECT_TRUE(HtmlDoc::has(d.one("//fieldset[@data-nome='rgOrigem']/label/input"), "disabled"));
    EXPECT_TRUE(HtmlDoc::has(d.one("//fieldset[@data-nome='rgTipo']/label/input"), "disabled"));
    // Besides being disabled, a read-only group's input carries no action at all.
    EXPECT_FALSE(HtmlDoc::has(d.one("//fieldset[@data-nome='rgTipo']/label/input"), "data-acao"));
}

TEST_F(BrowserRender, AListShowsItsTextWhenItIsNoneOfItsChoicesAsTheConsoleDoes) {
    auto* forma = ui::make<ui::ComboBox>(form, "C_Forma", form);
    forma->Style = ui::csDropDownList;
    forma->Items = {"Crédito em Conta Corrente\t", "DOC/TED\t"};
    // Differs from the first item by the missing "em", so it matches neither choice and the page
    // has to add an option for it.
    forma->SetText("Crédito Conta Corrente");
    const HtmlDoc d(html());
    const auto first = d.one("//select[@data-nome='C_Forma']/option[1]");
    EXPECT_EQ(HtmlDoc::text(first), "Crédito Conta Corrente");
    EXPECT_TRUE(HtmlDoc::has(first, "selected"));
    // Not a choice to send back: the screen has no such item.
    EXPECT_TRUE(HtmlDoc::has(first, "disabled"));
    // The two items plus the one added for the text.
    EXPECT_EQ(d.count("//select[@data-nome='C_Forma']/option"), 3u);
}

// Covers each way a text reaches the page: element content, attribute values, list options, log
// lines and the form's title.
TEST_F(BrowserRender, TextsFromTheDataAreTextNeverMarkup) {
    auto* label = ui::make<ui::Label>(form, "L_Fornecedor", form);
    label->SetCaption(kScript);
    auto* edit = ui::make<ui::Edit>(form, "E_Fornecedor", form);
    // Opens with a quote and a closing bracket, which would end the value attribute and the tag if
    // they were written unescaped.
    edit->SetText(std::string("\"><img src=x onerror=alert(1)>"));
    edit->Hint = kScript;
    auto* combo = ui::make<ui::ComboBox>(form, "C_Lista", form);
    combo->Style = ui::csDropDownList;
    combo->Items = {kScript, "B&B"};
    auto* log = ui::make<ui::RichLog>(form, "R_Log", form);
    log->AddLine(kScript, ui::clRed, true);
    form->SetCaption(kScript);

    const std::string out = html();
    // The raw page is searched as well as the parsed one: first no tag may be written out, then
    // the parsed texts must equal the originals, which shows that nothing was lost or escaped
    // twice.
    EXPECT_EQ(out.find("<script"), std::string::npos);
    EXPECT_EQ(out.find("<img"), std::string::npos);
    const HtmlDoc d(out);
    EXPECT_EQ(d.count("//script | //img"), 0u);
    EXPECT_EQ(d.text("//*[@data-nome='L_Fornecedor']"), kScript);
    EXPECT_EQ(d.attribute("//input[@data-nome='E_Fornecedor']", "value"), "\"><img src=x onerror=alert(1)>");
    EXPECT_EQ(d.attribute("//input[@data-nome='E_Fornecedor']", "title"), kScript);
    // The items start at option 2 because the combo's text was never set to one of them, so the
    // first option stands for that text.
    EXPECT_EQ(d.text("//select[@data-nome='C_Lista']/option[2]"), kScript);
    EXPECT_EQ(d.text("//select[@data-nome='C_Lista']/option[3]"), "B&B");
    EXPECT_EQ(d.text("//*[@class='titulo']"), kScript);
    EXPECT_EQ(d.text("//*[@data-nome='R_Log']/div"), kScript);
    EXPECT_EQ(d.attribute("//*[@data-nome='R_Log']/div", "data-css"), "color:#ff0000;font-weight:bold;");
}

// A tab hidden by TabVisible gets no tab at all, and the contents of an inactive page are not in
// the document, rather than being there but hidden.
TEST_F(BrowserRender, APageControlShowsItsTabsAndOnlyTheActivePage) {
    auto* pages = ui::make<ui::PageControl>(form, "pg", form);
    auto* a = ui::make<ui::TabSheet>(form, "tsA", pages);
    a->SetCaption("&Notas");
    auto* b = ui::make<ui::TabSheet>(form, "tsB", pages);
    b->SetCaption("Importação");
    auto* hidden = ui::make<ui::TabSheet>(form, "tsC", pages);
    hidden->TabVisible = false;
    ui::make<ui::Edit>(form, "E_A", a);
    ui::make<ui::Edit>(form, "E_B", b);
    pages->SetActivePage(b);

    const HtmlDoc d(html());
    const auto tabs = d.all("//*[@role='tab']");
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(HtmlDoc::text(tabs[0]), "Notas");
    EXPECT_EQ(HtmlDoc::attribute(tabs[1], "aria-selected"), "true");
    EXPECT_EQ(HtmlDoc::attribute(tabs[1], "data-acao"), "tab");
    // The action names the sheet, not its position, so hidden tabs can't shift the target.
    EXPECT_EQ(HtmlDoc::attribute(tabs[1], "data-alvo"), "tsB");
    EXPECT_EQ(d.count("//*[@data-nome='E_A']"), 0u);
    EXPECT_EQ(d.count("//*[@data-nome='E_B']"), 1u);
}

// A control that sets no font or colour writes no style and inherits from its parent. Once any
// part of the font is changed the whole font is written: family and size appear for L_Marcado
// although only bold, strike-out and colour were set.
TEST_F(BrowserRender, FontsAndColoursOfControlsAreTheirOwnOrInherited) {
    auto* panel = ui::make<ui::Panel>(form, "P", form);
    panel->Color_ = ui::clWhite;
    auto* plain = ui::make<ui::Label>(form, "L_Simples", panel);
    plain->SetCaption("simples");
    auto* marked = ui::make<ui::Label>(form, "L_Marcado", panel);
    marked->SetCaption("marcado");
    marked->Font_.bold = true;
    marked->Font_.strikeOut = true;
    // Red comes first in RGB(), so the three parts read in the same order in "#123456".
    marked->Font_.color = ui::RGB(0x12, 0x34, 0x56);
    const HtmlDoc d(html());
    EXPECT_EQ(cssOf(d, "P"), "background-color:#ffffff;");
    EXPECT_FALSE(HtmlDoc::has(d.one("//*[@data-nome='L_Simples']"), "data-css"));
    EXPECT_EQ(cssOf(d, "L_Marcado"),
              "font-family:'MS Sans Serif',sans-serif;font-size:8pt;font-weight:bold;text-decoration:line-through;"
              "color:#123456;");
}

// A grid of invoices whose drawing handler colours rows by their state, as the list's does.
struct BrowserGrid : BrowserRender {
    // Declared before ds, which takes its address; members are built in the order of declaration.
    data::MemTable table{"Q_Notas"};
    data::DataSource ds{"DS_Notas", &table};
    ui::DBGrid* grid = ui::make<ui::DBGrid>(form, "grd", form);
    BrowserGrid() {
        table.AddFieldDef("MARCA", data::FieldType::String, 1);
        table.AddFieldDef("FORNECEDOR", data::FieldType::String, 60);
        table.AddFieldDef("SITUACAO", data::FieldType::String, 1);
        table.AddFieldDef("VALOR", data::FieldType::Float);
        // Comes after the field definitions, since it creates the data set from them.
        table.CreateDataSet();
        const struct {
            const char* marca;
            const char* fornecedor;
            const char* situacao;
            double valor;
        } rows[] = {{"0", "Boa Carne Ltda", "A", 100.5}, {"1", kScript, "C", 20}, {"0", "Boa Vista S/A", "F", 1000}};
        // One row for each state the tests tell apart: A is plain, C is drawn red and struck out
        // and has no ellipsis button, F is yellow. The C row also has the script as its supplier.
        for (auto& r : rows) {
            table.Append();
            table.FieldByName("MARCA").SetAsString(r.marca);
            table.FieldByName("FORNECEDOR").SetAsString(r.fornecedor);
            table.FieldByName("SITUACAO").SetAsString(r.situacao);
            table.FieldByName("VALOR").SetAsFloat(r.valor);
            table.Post();
        }
        // Appending leaves the last row current. Going back makes row 1 the highlighted one, as
        // the colour test expects.
        table.First();
        // Read only, as the list's grids are (check-box cells still tick).
        grid->ReadOnly = true;
        grid->Bands = {"", "Documento"};
        ui::GridColumn mark{"", "MARCA"};
        mark.CheckBox = true;
        mark.BandIndex = 0;
        ui::GridColumn supplier{"Fornecedor", "FORNECEDOR"};
        supplier.BandIndex = 1;
        supplier.Width = 200;
        supplier.EditButton = true;
        supplier.ButtonHint = "Histórico";
        // Answers from the record the data set stands on, so the page must have moved the set to
        // the row it is drawing when it asks.
        supplier.ButtonShown = [](data::DataSet& r) { return r.FieldByName("SITUACAO").AsString() != "C"; };
        ui::GridColumn state{"Situação", "SITUACAO"};
        state.BandIndex = 1;
        ui::GridColumn value{"Valor", "VALOR"};
        value.BandIndex = 1;
        value.Align = ui::taRightJustify;
        value.Properties.Kind = ui::CellEditorKind::Number;
        value.Properties.DisplayFormat = "#,##0.00";
        // Column order matters: tests reach the mark as Columns[0] and the supplier as Columns[1].
        // The last column is not visible, and the table has no field of that name, so it must be
        // skipped in cells, headers and band widths.
        grid->Columns = {mark, supplier, state, value, {"", "OCULTA", false}};
        // Expected results: 100.5 + 20 + 1000 gives "1.120,50", and three suppliers give "3
        // notas", where the 0 of the format is replaced by the count.
        grid->Footer = {{"VALOR", ui::SummaryKind::Sum, "#,##0.00"}, {"FORNECEDOR", ui::SummaryKind::Count, "0 notas"}};
        grid->SetDataSource(&ds);
        // The handler reads the state from the grid's data set and not from the cell, so colours
        // fall on the right row only if that row is the current record during drawing.
        grid->OnCustomDrawCell = [](ui::DBGrid& g, ui::CellDraw& cell) {
            data::DataSet& d = *g.DataSet();
            const std::string s = d.FieldByName("SITUACAO").AsString();
            if (s == "C") {
                cell.Font.color = ui::clRed;
                cell.Font.strikeOut = true;
            }
            // Without the Selected check the yellow would cover the highlight when an F row is the
            // current one.
            if (s == "F" && !cell.Selected) cell.Background = ui::clYellow;
        };
    }
    // Runs before the table member is destroyed and before the base fixture frees the form.
    ~BrowserGrid() override { table.Close(); }
};

TEST_F(BrowserGrid, RowsCarryTheColoursAndFontsTheDrawingHandlerGaveThem) {
    const HtmlDoc d(html());
    const auto rows = d.all("//tbody/tr");
    ASSERT_EQ(rows.size(), 3u);
    // The first row is current: the grid's highlight.
    EXPECT_EQ(HtmlDoc::attribute(rows[0], "class"), "linha atual");
    // The handler changes nothing for state A, so this background can only be the grid's own.
    EXPECT_NE(d.attribute("//tbody/tr[1]/td[@data-campo='FORNECEDOR']", "data-css").find("background-color:#3399ff;"),
              std::string::npos);
    const std::string cancelled = d.attribute("//tbody/tr[2]/td[@data-campo='FORNECEDOR']", "data-css");
    EXPECT_NE(cancelled.find("text-decoration:line-through;color:#ff0000;"), std::string::npos) << cancelled;
    EXPECT_NE(d.attribute("//tbody/tr[3]/td[@data-campo='SITUACAO']", "data-css").find("background-color:#ffff00;"),
              std::string::npos);
    // Hidden columns take no cell; the value keeps its display format and alignment.
    EXPECT_EQ(d.count("//tbody/tr[1]/td"), 4u);
    // The format's comma and point stand for the thousands and decimal separators, which are
    // written the Brazilian way: 1000 becomes "1.000,00".
    EXPECT_EQ(d.text("//tbody/tr[3]/td[@data-campo='VALOR']"), "1.000,00");
    EXPECT_NE(d.attribute("//tbody/tr[3]/td[@data-campo='VALOR']", "data-css").find("text-align:right;"), std::string::npos);
    // The supplier of the second row is text.
    EXPECT_EQ(d.text("//tbody/tr[2]/td[@data-campo='FORNECEDOR']"), kScript);
    EXPECT_EQ(d.count("//script"), 0u);
}

TEST_F(BrowserGrid, BandsHeadersFootersChecksAndEllipsisButtons) {
    // Rows count from 1 here, as in data-linha: 2 makes the second of the three rows current.
    grid->SetFocusedRow(2);
    const HtmlDoc d(html());
    const auto bands = d.all("//thead/tr[@class='bandas']/th");
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(HtmlDoc::attribute(bands[0], "colspan"), "1");
    EXPECT_EQ(HtmlDoc::text(bands[1]), "Documento");
    // Three visible columns belong to band 1; the hidden one must not widen it.
    EXPECT_EQ(HtmlDoc::attribute(bands[1], "colspan"), "3");
    EXPECT_EQ(d.text("//thead/tr[2]/th[@data-campo='SITUACAO']"), "Situação");
    EXPECT_EQ(d.attribute("//colgroup/col[2]", "data-css"), "width:200px;");
    // Footers under their own columns: the sum of the values, the count of suppliers.
    EXPECT_EQ(d.text("//tfoot/tr/td[@data-campo='VALOR']"), "1.120,50");
    EXPECT_EQ(d.text("//tfoot/tr/td[@data-campo='FORNECEDOR']"), "3 notas");
    // A column without a summary still gets its footer cell, empty, so the other footers stay
    // under their columns.
    EXPECT_EQ(d.text("//tfoot/tr/td[@data-campo='SITUACAO']"), "");
    // Check-box cells by the field's value; each names its row and column for the action.
    const auto checks = d.all("//tbody/tr/td/input[@type='checkbox']");
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_FALSE(HtmlDoc::has(checks[0], "checked"));
    EXPECT_TRUE(HtmlDoc::has(checks[1], "checked"));
    EXPECT_EQ(HtmlDoc::attribute(checks[1], "data-acao"), "check");
    EXPECT_EQ(HtmlDoc::attribute(checks[1], "data-linha"), "2");
    EXPECT_EQ(HtmlDoc::attribute(checks[1], "data-coluna"), "MARCA");
    // The ellipsis only where the column's rule shows it (not on the cancelled row).
    const auto buttons = d.all("//tbody/tr/td/button[@data-acao='button']");
    // Rows 1 and 3 are in states A and F; row 2 is in state C, which ButtonShown refuses.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(HtmlDoc::attribute(buttons[0], "data-linha"), "1");
    EXPECT_EQ(HtmlDoc::attribute(buttons[1], "data-linha"), "3");
    EXPECT_EQ(HtmlDoc::attribute(buttons[1], "title"), "Histórico");
    // The current row moved to the second.
    EXPECT_EQ(d.attribute("//tbody/tr[2]", "class"), "linha atual");
    EXPECT_EQ(d.attribute("//tbody/tr[2]", "data-acao"), "pick");
}

TEST_F(BrowserGrid, CellsEditedInPlaceAreFieldsAndHyperlinksAreLinks) {
    grid->ReadOnly = false;
    // Leaves SITUACAO as the one column that can be edited, so an input in any other column would
    // show that the column's own ReadOnly was ignored.
    for (auto& c : grid->Columns) c.ReadOnly = c.FieldName != "SITUACAO";
    grid->Columns[1].Properties.Kind = ui::CellEditorKind::HyperLink;
    const HtmlDoc d(html());
    const auto cells = d.all("//tbody/tr[1]/td[@data-campo='SITUACAO']/input[@data-acao='cell']");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(HtmlDoc::attribute(cells[0], "value"), "A");
    EXPECT_EQ(HtmlDoc::attribute(cells[0], "data-coluna"), "SITUACAO");
    EXPECT_EQ(d.count("//td[@data-campo='VALOR']/input"), 0u);
    // The link is a button with the click action rather than an anchor, and it shows the cell's
    // text.
    EXPECT_EQ(d.text("//tbody/tr[3]/td[@data-campo='FORNECEDOR']/button[@data-acao='click']"), "Boa Vista S/A");
}

// The grid and its first column are made editable first, so the disabled panel is the only thing
// left that can stop typing and ticking.
TEST_F(BrowserGrid, AGridInADisabledPanelTakesNoTypingNorTicks) {
    grid->ReadOnly = false;
    grid->Columns[0].ReadOnly = false;
    auto* panel = ui::make<ui::Panel>(form, "pnlItens", form);
    // Moves the grid from the form into the panel, so that it takes the panel's disabled state.
    grid->SetParent(panel);
    panel->SetEnabled(false);
    const HtmlDoc d(html());
    EXPECT_EQ(d.count("//td/input[@data-acao='cell']"), 0u);
    // The value stays readable as plain text in the cell where an input would otherwise be.
    EXPECT_EQ(d.text("//tbody/tr[1]/td[@data-campo='SITUACAO']"), "A");
    const auto checks = d.all("//tbody/tr/td/input[@type='checkbox']");
    ASSERT_EQ(checks.size(), 3u);
    // The check boxes are still drawn, since they show the field's value, but none of them can be
    // ticked.
    for (const auto& c : checks) EXPECT_TRUE(HtmlDoc::has(c, "disabled"));
}

// The buttons are given as result codes and come out with their captions. data-valor holds the
// caption too, so the answer comes back as "Sim" or "Não" and not as a number.
TEST(BrowserDialog, AMessageBoxOffersItsButtonsAndItsTextAsText) {
    ui::MessageRequest r{ui::mtConfirmation, "", std::string("Excluir ") + kScript + "?", {ui::mrYes, ui::mrNo}};
    const HtmlDoc d(web::messageHtml(r));
    EXPECT_EQ(d.attribute("//dialog", "data-dialogo"), "mensagem");
    EXPECT_EQ(d.text("//dialog//*[@class='titulo']"), ui::kindName(ui::mtConfirmation));
    EXPECT_EQ(d.text("//dialog/*[@class='texto']"), std::string("Excluir ") + kScript + "?");
    const auto buttons = d.all("//dialog//button");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(HtmlDoc::text(buttons[0]), "Sim");
    EXPECT_EQ(HtmlDoc::attribute(buttons[0], "data-valor"), "Sim");
    EXPECT_EQ(HtmlDoc::attribute(buttons[1], "data-valor"), "Não");
    EXPECT_EQ(d.count("//script"), 0u);
    EXPECT_EQ(d.count("//button[@autofocus]"), 0u);  // no default: the page's own focus rule

    // The same request is rendered again with only this changed, so the autofocus can come from
    // nothing else.
    r.defaultButton = ui::mrNo;  // Enter presses No
    const HtmlDoc comPadrao(web::messageHtml(r));
    EXPECT_EQ(comPadrao.count("//button[@autofocus]"), 1u);
    EXPECT_EQ(comPadrao.attribute("//button[@autofocus]", "data-valor"), "Não");
}

// The text mixes a lone CR, a CR LF and a lone LF. The pair must count as one break, or a blank
// line would appear after "Verifique."
TEST(BrowserDialog, EachLineBreakOfABoxTextIsANewLine) {
    const HtmlDoc d(web::messageHtml({ui::mtWarning, "", "Quantidade zero!\rVerifique.\r\nItem 1.\nItem 2.", {ui::mrOk}}));
    EXPECT_EQ(d.text("//dialog/*[@class='texto']"), "Quantidade zero!\nVerifique.\nItem 1.\nItem 2.");
}

// The last value of the request makes the input a password. Its default must not be written into
// the page, where the source would reveal it, while a plain input is filled with its default.
TEST(BrowserDialog, APasswordInputNeverShowsItsDefault) {
    const HtmlDoc secret(web::inputHtml({"Senha", "Senha do papel", "segredo", true}));
    EXPECT_EQ(secret.attribute("//input[@class='resposta']", "type"), "password");
    EXPECT_EQ(secret.attribute("//input[@class='resposta']", "value"), "");
    const HtmlDoc plain(web::inputHtml({"Nome", "Nome do arquivo", "notas.xlsx", false}));
    EXPECT_EQ(plain.attribute("//input[@class='resposta']", "value"), "notas.xlsx");
    EXPECT_EQ(plain.count("//button[@data-acao='cancel']"), 1u);
}

}  // namespace
