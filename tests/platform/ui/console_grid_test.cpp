// The console agent on a screen with a grid: how the grid is printed, the row numbers a line may
// carry, and a person at a terminal who mistypes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"

namespace {

// Puts a grid with a tick column, two columns under a common band and a long memo column over the
// titles table, and plays console lines against it. Tests look at the exit code run() gives as
// well as at the text it collected.
struct UiConsoleGrid : uitest::TitlesOnForm {
    ui::DBGrid* grid = ui::make<ui::DBGrid>(form, "grdTitulos", form);
    UiConsoleGrid() {
        grid->SetDataSource(&ds);
        form->SetCaption("Títulos");
        grid->Bands = {"", "Título"};
        grid->Columns = {{"", "SITUACAO"}, {"Número", "NUMERO"}, {"Valor", "VALOR"}, {"Observação longa", "OBS"}};
        grid->Columns[0].CheckBox = true;
        grid->Columns[0].ValueChecked = "S";
        grid->Columns[0].ValueUnchecked = "N";
        // Number and value share band 1, so its title is printed once above both, and a line may
        // also name the column as "Título/Número".
        grid->Columns[1].BandIndex = 1;
        grid->Columns[2].BandIndex = 1;
        // Reads the grid's dataset, not the cell, so it depends on the dataset standing on the row
        // being drawn. Only "N" turns red, which is row 2.
        grid->OnCustomDrawCell = [](ui::DBGrid& g, ui::CellDraw& cell) {
            if (g.DataSet()->FieldByName("SITUACAO").AsString() == "N") cell.Font.color = ui::clRed;
        };
        table.First();
        // Gives each row a text wider than a narrow terminal. The posts leave the inherited
        // counter at 3, and the First() after the loop brings back row 1, which the tests expect
        // as the current row.
        while (!table.Eof()) {
            table.Edit();
            field("OBS").SetAsString("uma observação comprida que não cabe em nenhuma tela estreita");
            table.Post();
            table.Next();
        }
        table.First();
        auto* ok = ui::make<ui::Button>(form, "B_OK", form);
        ok->SetCaption("&OK");
        ok->ModalResult = ui::mrOk;
    }
    // Runs the form modally under a console agent talking to `terminal`; the agent's exit code.
    int run(const std::string& lines, std::string& printed, ui::ConsoleTerminal terminal = {}) {
        std::istringstream in(lines);
        std::ostringstream out;
        int rc = 0;
        {
            // The agent lives only inside this block, so it is gone before the text is taken and
            // the form hidden; the streams it refers to outlive it.
            ui::ConsoleAgent agent(in, out, terminal);
            try {
                form->ShowModal();
            } catch (const ui::AgentFailure& e) {
                // Only a refusal by the agent becomes exit code 2, with its message added to the
                // printed text; another exception goes through to the test.
                out << "roteiro: " << e.what() << "\n";
                rc = 2;
            }
        }
        printed = out.str();
        // Also needed after a refused line, since tests call run() several times on the same form.
        form->Hide();
        return rc;
    }
};

// Width of the widest line, 0 for an empty text. It uses the console's own column count because
// size() would count bytes, and an accented letter takes two of them in UTF-8.
std::size_t widest(const std::string& text) {
    std::size_t w = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) w = std::max(w, ui::console::columnsOf(l));
    return w;
}

// Row 1 holds "S", the checked value, and is current, hence the tick and the star. Row 2 holds "N"
// and gets the A for red. Row 3 was never given a SITUACAO, so it shows unticked and without a
// colour mark.
TEST_F(UiConsoleGrid, TheGridShowsBandsTickColumnsTheCurrentRowAndColourMarks) {
    std::string out;
    ASSERT_EQ(run("press OK\n", out), 0) << out;
    EXPECT_NE(out.find("          |          | Título         |      "), std::string::npos) << out;
    EXPECT_NE(out.find("\n          | SITUACAO | Número | Valor | Observação longa    "), std::string::npos) << out;
    EXPECT_NE(out.find("\n    1.*   | [x]      | 000123 | 100,5 | uma observação"), std::string::npos) << out;
    EXPECT_NE(out.find("\n    2.  A | [ ]      | 000124 | 20,25 |"), std::string::npos) << out;
    EXPECT_NE(out.find("\n    3.    | [ ]      | 000125 | 3     |"), std::string::npos) << out;
    EXPECT_NE(out.find("legenda: * linha atual; A texto vermelho"), std::string::npos) << out;
}

TEST_F(UiConsoleGrid, TheGridsFooterTotalsShowUnderTheirColumns) {
    // The totals are listed value first, yet each is printed under its own column, so the count 3
    // comes before the sum 123,75.
    grid->Footer = {{"VALOR", ui::SummaryKind::Sum, ",0.00"}, {"NUMERO", ui::SummaryKind::Count, "0"}};
    std::string out;
    ASSERT_EQ(run("press OK\n", out), 0) << out;
    // 100,5 + 20,25 + 3 under "Valor", the count of titles under "Número".
    EXPECT_NE(out.find("\n    Σ     |          | 3      | 123,75 |"), std::string::npos) << out;
    EXPECT_NE(out.find("legenda: * linha atual; Σ rodapé; A texto vermelho"), std::string::npos) << out;
    // A grid without a footer prints no such line.
    grid->Footer.clear();
    // run() replaces the text in out, so the search below sees this second run only.
    ASSERT_EQ(run("press OK\n", out), 0) << out;
    EXPECT_EQ(out.find("Σ"), std::string::npos) << out;
}

TEST_F(UiConsoleGrid, AtANarrowTerminalLinesAreCutAndShowPrintsTheGridWhole) {
    std::string out;
    ASSERT_EQ(run("show grdTitulos\npress OK\n", out, {false, 40}), 0) << out;
    // The echoed command splits the text: before it stands the screen cut to 40 columns, from it
    // on the answer to show, with the long text whole.
    const std::string first = out.substr(0, out.find("> show grdTitulos"));
    const std::string whole = out.substr(out.find("> show grdTitulos"));
    EXPECT_LE(widest(first), 40u) << first;
    EXPECT_NE(first.find("…"), std::string::npos) << first;
    EXPECT_NE(first.find("(+1 colunas à direita"), std::string::npos) << first;
    EXPECT_NE(whole.find("uma observação comprida que não cabe em nenhuma tela estreita"), std::string::npos) << whole;
}

// 4294967299 is 2^32 + 3, so a value cut to 32 bits would land on the existing row 3; it must be
// refused instead. Zero, a sign or trailing letters get the same message, while 4 is a proper
// number that the three-row grid does not have.
TEST_F(UiConsoleGrid, ARowIsAPlainNumberInRangeOrTheLineDoesNotFit) {
    struct Case {
        const char* row;
        const char* error;
    } cases[] = {
        {"4294967299", "'4294967299' não é um número de linha"},
        {"1xyz", "'1xyz' não é um número de linha"},
        {"-1", "'-1' não é um número de linha"},
        {"+2", "'+2' não é um número de linha"},
        {"0", "'0' não é um número de linha"},
        {"4", "a grade 'grdTitulos' não tem a linha 4"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"check grdTitulos %s SITUACAO", "pick grdTitulos %s"}) {
            char line[128];
            // Each command holds exactly one %s, and the longest line made here stays far below
            // the 128 bytes.
            std::snprintf(line, sizeof line, command, c.row);
            SCOPED_TRACE(line);
            std::string out;
            EXPECT_EQ(run(std::string(line) + "\n", out), 2) << out;
            EXPECT_NE(out.find(std::string("roteiro: linha 1: ") + c.error), std::string::npos) << out;
        }
    }
    EXPECT_EQ(field("SITUACAO").AsString(), "S") << "no row was ticked";
    std::string out;
    // Row 2 starts as "N", the unchecked value, so one check turns it into "S".
    ASSERT_EQ(run("check grdTitulos 2 SITUACAO\npress OK\n", out), 0) << out;
    table.SetRecNo(2);
    EXPECT_EQ(field("SITUACAO").AsString(), "S");
}

TEST_F(UiConsoleGrid, APersonWhoMistypesIsToldWhatFitsAndGoesOn) {
    std::string out;
    // With the terminal flag set, the three lines that do not fit are answered with a "?" message
    // and reading goes on, so the final press still ends the run with 0. A script would stop at
    // the first of them.
    const int rc = run("pres OK\ncheck grdTitulos 1 Pago\ntype grdTitulos x\nhelp\npress OK\n", out, {true, 0});
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("TF_Titulo> ? comando desconhecido 'pres' na tela TF_Titulo\ncomandos da tela TF_Titulo:\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("? a grade 'grdTitulos' não tem a coluna 'Pago'\n  colunas de grdTitulos: SITUACAO, Número"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("? não se digita em 'grdTitulos'"), std::string::npos) << out;
    EXPECT_EQ(out.find("> pres"), std::string::npos) << "a terminal shows the typed line itself";
    // Each line is answered after the prompt; the help lists only what this screen has.
    EXPECT_NE(out.find("  check <grade> <linha> <coluna>\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("  tab <aba>\n"), std::string::npos) << out;
}

// A column's title is clicked by caption or field; a grid whose titles do nothing says so and the run
// goes on, and `help` offers the command.
TEST_F(UiConsoleGrid, AClickOnAColumnsTitleReachesTheGridsHandler) {
    std::string out;
    EXPECT_EQ(run("title grdTitulos Valor\nhelp\npress OK\n", out), 0) << out;
    EXPECT_NE(out.find("> title grdTitulos Valor\n  (os títulos da grade grdTitulos não fazem nada)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  title <grade> <coluna>\n"), std::string::npos) << out;
    std::vector<std::string> clicked;
    grid->OnTitleClick = [&](ui::DBGrid&, const ui::GridColumn& c) { clicked.push_back(c.FieldName); };
    // The first line names its column by band and caption, the second by field name; the handler
    // receives the column itself either way.
    EXPECT_EQ(run("title grdTitulos Título/Número\ntitle grdTitulos OBS\npress OK\n", out), 0) << out;
    EXPECT_EQ(clicked, (std::vector<std::string>{"NUMERO", "OBS"}));
    EXPECT_EQ(run("title grdTitulos Pago\n", out), 2);
    EXPECT_NE(out.find("a grade 'grdTitulos' não tem a coluna 'Pago'"), std::string::npos) << out;
}

// A person who empties a number cell leaves it empty, at the console as through the scripted agent;
// posted, it stays empty.
TEST_F(UiConsoleGrid, AnEmptiedNumberCellIsEmptyAtTheConsoleAndThroughTheScriptedAgent) {
    grid->Columns[2].Properties.Kind = ui::CellEditorKind::Number;
    std::string out;
    // The quoted empty text is an argument of its own, which is how a line asks for an emptied
    // cell.
    ASSERT_EQ(run("edit grdTitulos 1 Valor \"\"\npress OK\n", out), 0) << out;
    table.First();
    EXPECT_TRUE(field("VALOR").IsNull()) << field("VALOR").AsString();

    form->Show();
    ui::user::editCell(*form, "grdTitulos", 2, "Valor", "");
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_TRUE(field("VALOR").IsNull()) << field("VALOR").AsString();
    // The field is null before the post already; posting must not turn it into 0.
    table.Post();
    EXPECT_TRUE(field("VALOR").IsNull());
}

}  // namespace
