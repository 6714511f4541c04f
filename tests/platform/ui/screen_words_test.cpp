// How the console names and shows what is on a screen: captions from labels, pt-BR values, a typed
// value refused on its own field, line breaks of a box, the nearest control to a mistyped name, and
// grids drawn from what the rows hold without posting the row being edited.
#include <gtest/gtest.h>

#include <sstream>

#include "DataFixture.h"
#include "platform/data/Errors.h"
#include "platform/ui/Captions.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/ConsoleScreen.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A title's screen: the value named by its label, the number by a caption of its own, a note field
// with neither, and on a second tab an edit named by its label.
struct UiScreenWords : uitest::TitlesOnForm {
    bool formatted = (field("VALOR").DisplayFormat = "#,##0.00", true);
    ui::DBEdit* valor = bound<ui::DBEdit>("DBEdit13", "VALOR");
    ui::DBEdit* numero = bound<ui::DBEdit>("DBEdit2", "NUMERO");
    ui::DBEdit* situacao = bound<ui::DBEdit>("DBEdit3", "SITUACAO");
    ui::Label* lblValor = ui::make<ui::Label>(form, "Label13", form);
    ui::PageControl* pages = ui::make<ui::PageControl>(form, "PageControl1", form);
    ui::TabSheet* geral = ui::make<ui::TabSheet>(form, "TS_Geral", pages);
    ui::TabSheet* outros = ui::make<ui::TabSheet>(form, "TS_Outros", pages);
    ui::Edit* obs = ui::make<ui::Edit>(form, "E_Obs", outros);
    ui::Label* lblObs = ui::make<ui::Label>(form, "Label20", outros);
    ui::Button* grava = ui::make<ui::Button>(form, "B_Grava", form);
    UiScreenWords() {
        lblValor->SetCaption("Valor &Total:");
        lblValor->FocusControl = valor;
        numero->LabelCaption = "Número";
        lblObs->SetCaption("Observação");
        lblObs->FocusControl = obs;
        grava->SetCaption("&Grava");
    }
    // The screen run modally under a console reading `script`; what it printed.
    std::string run(const std::string& script, ui::ConsoleTerminal terminal = {}) {
        std::istringstream in(script);
        std::ostringstream out;
        ui::ConsoleAgent agent(in, out, terminal);
        try {
            form->ShowModal();
        } catch (const ui::AgentFailure& e) {
            out << "roteiro: " << e.what() << "\n";
        }
        return out.str();
    }
};

TEST_F(UiScreenWords, AFieldIsNamedByItsLabelOrItsOwnCaptionAndAnswersToEither) {
    auto& s = *this;
    EXPECT_EQ(ui::captionOf(*s.valor), "Valor Total");
    EXPECT_EQ(ui::captionOf(*s.numero), "Número");
    EXPECT_EQ(ui::captionOf(*s.obs), "Observação");
    // The one field nobody named; the edit on the tab not shown counts as named all the same.
    EXPECT_EQ(ui::uncaptionedControls(*s.form), std::vector<std::string>{"DBEdit3"});

    const std::string out = s.run("type \"Valor Total\" 2.941,20\ntype DBEdit2 000999\ntype DBEdit3 N\nclose\n");
    EXPECT_NE(out.find("campo Valor Total [DBEdit13]: \"100,5\" *"), std::string::npos) << out;
    EXPECT_NE(out.find("campo Número [DBEdit2]: \"000123\""), std::string::npos) << out;
    EXPECT_NE(out.find("campo DBEdit3: \"S\""), std::string::npos) << out;
    EXPECT_EQ(out.find("roteiro:"), std::string::npos) << out;
    // The typed pt-BR number went in whole; leaving the field showed it in the field's format.
    EXPECT_DOUBLE_EQ(s.field("VALOR").AsFloat(), 2941.2);
    EXPECT_EQ(s.valor->Text(), "2.941,20");
    EXPECT_EQ(s.field("NUMERO").AsString(), "000999");
}

TEST_F(UiScreenWords, AValueThatDoesNotFitIsRefusedAtOnceOnItsFieldAndTheNextCommandRuns) {
    auto& s = *this;
    const std::string out = s.run("type \"Valor Total\" abc\nanswer OK\ntype Número 000777\ntype DBEdit3 N\nclose\n");
    EXPECT_EQ(count(out, "não é um valor numérico válido"), 1u) << out;
    EXPECT_NE(out.find("'abc' não é um valor numérico válido para o campo 'Valor Total'"), std::string::npos) << out;
    EXPECT_EQ(out.find("roteiro:"), std::string::npos) << out;
    EXPECT_DOUBLE_EQ(s.field("VALOR").AsFloat(), 100.5);
    EXPECT_EQ(s.field("NUMERO").AsString(), "000777");
    EXPECT_EQ(s.valor->Text(), "100,50");
}

TEST_F(UiScreenWords, ABoxPrintsEachLineBreakOfItsTextAsANewLine) {
    std::istringstream in("answer OK\n");
    std::ostringstream out;
    ui::ConsoleAgent agent(in, out, {});
    ui::MessageDlg("Quantidade de estoque deve ser maior que ZERO!\rVerifique.\r\nItem 1.\nItem 2.", ui::mtWarning,
                   {ui::mbOK});
    EXPECT_NE(out.str().find("\nQuantidade de estoque deve ser maior que ZERO!\nVerifique.\nItem 1.\nItem 2.\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find('\r'), std::string::npos);
}

TEST_F(UiScreenWords, AMistypedNameSuggestsTheNearestControlOfThisScreenOnly) {
    auto& s = *this;
    // A screen the title's screen owns, closed, with a button of a nearer name.
    auto* child = ui::createForm<ui::Form>(s.form, "TF_Outra");
    auto* gravar = ui::make<ui::Button>(child, "B_Gravar", child);
    gravar->SetCaption("Gravar");
    const std::string out = s.run("press B_Gravr\ntype Valr 5\nclose\n", {true, 0});
    EXPECT_NE(out.find("quis dizer Grava [B_Grava]?"), std::string::npos) << out;
    EXPECT_NE(out.find("quis dizer Valor Total [DBEdit13]?"), std::string::npos) << out;
    EXPECT_EQ(out.find("B_Gravar"), std::string::npos) << out;
    const auto offered = out.find("  campos:");
    ASSERT_NE(offered, std::string::npos) << out;
    const std::string line = out.substr(offered, out.find('\n', offered) - offered);
    EXPECT_EQ(count(line, "[DBEdit13]"), 1u) << line;
}

TEST_F(UiScreenWords, DrawingAGridReadsTheOtherRowsWithoutPostingTheRowBeingEdited) {
    auto& s = *this;
    auto* grid = ui::make<ui::DBGrid>(s.form, "grdTitulos", s.geral);
    grid->SetDataSource(&s.ds);
    grid->Columns = {{"Número", "NUMERO"}, {"Valor", "VALOR"}};
    int checks = 0;
    s.table.BeforePost = [&](data::DataSet&) {
        ++checks;
        throw data::DataError("Informe o Fornecedor!");
    };
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "insert");
        s.table.Cancel();
        s.table.SetRecNo(2);
        append ? s.table.Append() : s.table.Insert();
        s.field("NUMERO").SetAsString("000200");
        const std::string printed = ui::console::screenText(ui::console::screenOf(*s.form, 0));
        const auto rows = grid->VisibleRows();
        ASSERT_EQ(rows.size(), 4u) << printed;
        const std::size_t at = append ? 3 : 1;
        EXPECT_EQ(rows[at][0], "000200");
        EXPECT_EQ(rows[append ? 1 : 2][0], "000124");
        EXPECT_EQ(rows[append ? 2 : 3][0], "000125");
        EXPECT_NE(printed.find("000200"), std::string::npos) << printed;
        grid->Paint();
        EXPECT_EQ(s.table.State(), data::DataSetState::Insert);
        EXPECT_EQ(s.field("NUMERO").AsString(), "000200");
    }
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(s.posts, 0);
    s.table.Cancel();
}

}  // namespace
