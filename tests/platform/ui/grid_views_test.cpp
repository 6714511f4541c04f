/*
 * Checks what a grid shows against what its dataset holds: group rows, the grid's own filter,
 * footers and detail levels, and finally date edits that carry a time. Grouping and filtering
 * change VisibleRows while the table keeps its records, and group rows take up numbers in the
 * view, so a row number depends on what is collapsed above it. The detail tests link a second
 * table to the grid by CODIGO. The date test has no grid and follows a typed text into its field
 * and back.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "DataFixture.h"
#include "GridFixture.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/ExtControls.h"

namespace {

using UiGridGroups = uitest::GridOnForm;
using Rows = std::vector<std::vector<std::string>>;

TEST_F(UiGridGroups, FullExpandOpensEveryCollapsedGroup) {
    grid->Columns[kUF].GroupIndex = 0;
    // Collapsed from the bottom up because the numbers count visible rows. Collapsing MG at row 1
    // first would hide B-2 and move SP from row 5 to row 4.
    grid->CollapseGroup(5);
    grid->CollapseGroup(1);
    grid->FullExpand();
    // A group row comes back as one text and a data row as one text per column, with UF still
    // among them. Groups are ordered by value, so MG comes first although the table starts with an
    // SP row.
    EXPECT_EQ(grid->VisibleRows(), (Rows{{"- UF: MG (1)"}, {"B-2", "MG", "300"},
                                         {"- UF: RJ (1)"}, {"A-2", "RJ", "20,5"},
                                         {"- UF: SP (2)"}, {"A-1", "SP", "150"}, {"B-1", "SP", "99,99"}}));
}

TEST_F(UiGridGroups, GroupRowsPerStateWithTheirCountsAndCollapsing) {
    grid->Columns[kUF].GroupIndex = 0;
    std::vector<std::string> events;
    // The last element of the path names the group itself, giving entries such as -SP.
    grid->OnGroupRowCollapsed = [&](ui::DBGrid&, const ui::ViewRow& g) { events.push_back("-" + g.GroupPath.back()); };
    grid->OnGroupRowExpanded = [&](ui::DBGrid&, const ui::ViewRow& g) { events.push_back("+" + g.GroupPath.back()); };
    EXPECT_EQ(grid->VisibleRows(), (Rows{{"- UF: MG (1)"}, {"B-2", "MG", "300"},
                                         {"- UF: RJ (1)"}, {"A-2", "RJ", "20,5"},
                                         {"- UF: SP (2)"}, {"A-1", "SP", "150"}, {"B-1", "SP", "99,99"}}));
    grid->CollapseGroup(5);
    grid->CollapseGroup(5);  // already collapsed: nothing more
    EXPECT_EQ(grid->VisibleRows(), (Rows{{"- UF: MG (1)"}, {"B-2", "MG", "300"},
                                         {"- UF: RJ (1)"}, {"A-2", "RJ", "20,5"}, {"+ UF: SP (2)"}}));
    EXPECT_THROW(grid->CollapseGroup(2), ui::Error) << "a data row is no group";
    // Rows of the view count group rows: the agent's row 4 is the "RJ" item.
    form->Show();
    ui::user::cell(*form, "grid", 4, "Valor", "21");
    EXPECT_DOUBLE_EQ(at(2, "VALOR").AsFloat(), 21);
    EXPECT_THROW(ui::user::cell(*form, "grid", 3, "Valor", "1"), ui::AgentFailure) << "a group row has no cells";
    ui::user::expand(*form, "grid", 5, true);
    // A single -SP, although the group was collapsed twice: the second call changed nothing and
    // raised no event.
    EXPECT_EQ(events, (std::vector<std::string>{"-SP", "+SP"}));
    EXPECT_EQ(table.RecordCount(), 4);

    // Two levels: a collapsed state hides its inner groups too; the console prints group rows.
    table.Append();
    table.FieldByName("CODIGO").SetAsString("A-1");
    table.FieldByName("UF").SetAsString("SP");
    table.Post();
    grid->Columns[kCodigo].GroupIndex = 1;
    EXPECT_EQ(grid->VisibleRows(), (Rows{{"- UF: MG (1)"}, {"  - Código: B-2 (1)"}, {"B-2", "MG", "300"},
                                         {"- UF: RJ (1)"}, {"  - Código: A-2 (1)"}, {"A-2", "RJ", "21"},
                                         {"- UF: SP (3)"}, {"  - Código: A-1 (2)"}, {"A-1", "SP", "150"},
                                         {"A-1", "SP", ""}, {"  - Código: B-1 (1)"}, {"B-1", "SP", "99,99"}}));
    form->Hide();
    // The inner group at row 8 is collapsed before its state at row 7, which would otherwise hide
    // it.
    std::istringstream script("collapse grid 8\ncollapse grid 7\nshow\nclose\n");
    std::ostringstream out;
    ASSERT_EQ(ui::runConsole(script, out, [&] { form->ShowModal(); }), 0) << out.str();
    // The two fragments come from different moments: the collapsed A-1 is printed before SP closes
    // over it, and the SP line follows row 6 directly after that.
    EXPECT_NE(out.str().find("6.  | A-2    | RJ | 21    |\n    7.  + UF: SP (3)\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("8.    + Código: A-1 (2)\n"), std::string::npos) << out.str();
    EXPECT_EQ(events.back(), "-SP");
}

TEST_F(UiGridGroups, TheGridsFilterShowsOnlyItsRowsAndReadsBackAsSet) {
    grid->Footer = {{"VALOR", ui::SummaryKind::Sum, "0.00"}, {"VALOR", ui::SummaryKind::Count, "0"}};
    grid->Filter.SetText(*grid, "Valor > 100");
    EXPECT_TRUE(grid->Filter.Active);
    EXPECT_EQ(grid->Filter.Text(*grid), "Valor > 100");
    EXPECT_EQ(grid->VisibleRows(), (Rows{{"A-1", "SP", "150"}, {"B-2", "MG", "300"}}));
    // The footer adds up only the rows that pass the filter: 150 + 300.
    EXPECT_EQ(grid->FooterText(0), "450,00");
    EXPECT_EQ(table.RecordCount(), 4) << "the dataset keeps its rows";
    EXPECT_FALSE(table.Filtered());
    grid->Filter.Clear();
    EXPECT_EQ(grid->VisibleRows().size(), 4u);
    EXPECT_EQ(grid->FooterText(1), "4");

    const struct {
        const char* text;
        // The text is rebuilt from the parsed filter, so columns take their captions and `and`
        // becomes AND. Quoted values stay as typed, including a doubled quote and an "and" inside
        // them.
        const char* readBack;
        // Expected codes in ascending order. `LIKE 'b%'` finds B-1 and B-2, so it ignores case,
        // and `<= 20,5` includes A-2, whose value is exactly that.
        std::vector<std::string> codes;
    } filters[] = {
        {"uf = 'SP' and VALOR >= 100", "UF = 'SP' AND Valor >= 100", {"A-1"}},
        {"Código LIKE 'b%'", "Código LIKE 'b%'", {"B-1", "B-2"}},
        {"Valor <= 20,5 AND UF <> 'SP'", "Valor <= 20,5 AND UF <> 'SP'", {"A-2"}},
        {"UF IS NOT NULL", "UF IS NOT NULL", {"A-1", "A-2", "B-1", "B-2"}},
        {"Valor IS NULL", "Valor IS NULL", {}},
        {"Código = 'd''Ávila and co'", "Código = 'd''Ávila and co'", {}},
        {"  ", "", {"A-1", "A-2", "B-1", "B-2"}},
    };
    for (auto& f : filters) {
        grid->Filter.SetText(*grid, f.text);
        EXPECT_EQ(grid->Filter.Text(*grid), f.readBack) << f.text;
        std::vector<std::string> codes;
        for (auto& r : grid->VisibleRows()) codes.push_back(r[0]);
        // Only the set of rows is compared here, not their order in the view.
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, f.codes) << f.text;
    }
    // A text it cannot read is refused and the filter in force stays.
    grid->Filter.SetText(*grid, "Valor > 100");
    // In turn: an unknown column, an unknown operator, a value that is no number, an unclosed
    // quote and an AND with nothing after it.
    for (const char* bad : {"Preço > 1", "Valor >> 1", "Valor > dez", "UF = 'SP", "Valor IS NULL AND"}) {
        EXPECT_THROW(grid->Filter.SetText(*grid, bad), ui::Error) << bad;
        EXPECT_EQ(grid->Filter.Text(*grid), "Valor > 100") << bad;
    }
    // Set on the columns by a person, then grouped: both apply.
    grid->Filter.Clear();
    grid->Filter.Add(kUF, ui::FilterOperator::Equal, "SP");
    grid->Columns[kUF].GroupIndex = 0;
    EXPECT_EQ(grid->Filter.Text(*grid), "UF = 'SP'");
    EXPECT_EQ(grid->VisibleRows(), (Rows{{"- UF: SP (2)"}, {"A-1", "SP", "150"}, {"B-1", "SP", "99,99"}}));
}

// Adds quantities below the grid's rows: A-1 has 2, 12.5 and 0.5, A-2 has 5, and the B codes have
// none.
struct UiGridDetail : uitest::GridOnForm {
    data::MemTable items{"Q_Itens"};
    data::DataSource itemsDs{"DS_Itens_Detalhe", &items};
    UiGridDetail() {
        items.AddFieldDef("CODIGO", data::FieldType::String, 20);
        items.AddFieldDef("QTDE", data::FieldType::Float);
        items.CreateDataSet();
        // The A-2 row lies between those of A-1, so a level cannot count on a master's rows being
        // adjacent.
        const std::pair<const char*, double> rows[] = {{"A-1", 2}, {"A-2", 5}, {"A-1", 12.5}, {"A-1", 0.5}};
        for (auto& [c, q] : rows) {
            items.Append();
            items.FieldByName("CODIGO").SetAsString(c);
            items.FieldByName("QTDE").SetAsFloat(q);
            items.Post();
        }
        ui::GridLevel level{"Itens", &itemsDs, "CODIGO", "CODIGO", {{"Qtde", "QTDE"}}};
        level.Footer = {{"QTDE", ui::SummaryKind::Sum, "0.0"}};
        // Receives the raw sum in `v` and replaces the formatted text altogether, so the "0.0"
        // format does not appear in the result.
        level.Footer[0].OnGetText = [](const ui::FooterSummary&, double v, std::string& text) {
            text = "Total: " + data::FloatToStr(v) + (v > 10 ? " (acima do limite)" : "");
        };
        // cell.Level counts from 1 and Levels from 0. The colour is decided from the detail's
        // current record, so painting must place that dataset on the row being drawn.
        level.OnCustomDrawCell = [](ui::DBGrid& g, ui::CellDraw& cell) {
            const auto& lv = g.Levels[size_t(cell.Level - 1)];
            if (lv.DataSource->GetDataSet()->FieldByName("QTDE").AsFloat() > 10) cell.Background = ui::clRed;
        };
        // Assigned last because the list takes a copy of `level`; handlers set on the local
        // afterwards would not reach the grid.
        grid->Levels = {level};
    }
};

TEST_F(UiGridDetail, ADetailLevelsFooterSumsItsRowsAndItsCustomDrawColoursACell) {
    // The arguments are the level, the master's row and the footer's index. Row 1 gives 2 + 12.5 +
    // 0.5 = 15, which is above 10, and row 3 has no details and gives 0.
    EXPECT_EQ(grid->LevelFooterText(1, 1, 0), "Total: 15 (acima do limite)");
    EXPECT_EQ(grid->LevelFooterText(1, 2, 0), "Total: 5");
    EXPECT_EQ(grid->LevelFooterText(1, 3, 0), "Total: 0");
    grid->Expand(1);
    grid->Paint();
    // The second argument is now the record's number in the whole detail table, not its place
    // below the master: record 3 is A-1's 12.5 and record 2 is A-2's 5.
    EXPECT_EQ(grid->LevelCellStyle(1, 3, 0).Background, ui::clRed);
    EXPECT_EQ(grid->LevelCellStyle(1, 3, 0).Text, "12,5");
    EXPECT_NE(grid->LevelCellStyle(1, 1, 0).Background, ui::clRed);
    EXPECT_THROW(grid->LevelCellStyle(1, 2, 0), ui::Error) << "row 2 belongs to a collapsed master";
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(items.RecNo(), 4) << "painting leaves the detail on its row";
    // The master's footer follows the master's rows only.
    grid->Footer = {{"VALOR", ui::SummaryKind::Max, "0"}};
    grid->Footer[0].OnGetText = [](const ui::FooterSummary& s, double v, std::string& text) {
        // Extends the text already formatted as 300; the number only decides whether the mark is
        // added.
        text = s.FieldName + " máx. " + text + (v > 200 ? "!" : "");
    };
    EXPECT_EQ(grid->FooterText(0), "VALOR máx. 300!");
}

using UiDateTimeEdit = uitest::TitlesOnForm;

TEST_F(UiDateTimeEdit, TheDateAndTimeKindShowsAndPostsBothParts) {
    const double moment = data::EncodeDateTime(2026, 12, 15, 14, 35, 0).serial;
    const struct {
        ui::DateEditKind kind;
        // Empty leaves the layout to the kind; a given format replaces it, as the seconds show.
        const char* format;
        const char* shown;
    } kinds[] = {{ui::ckDate, "", "15/12/2026"}, {ui::ckDateTime, "", "15/12/2026 14:35"},
                 {ui::ckDateTime, "dd/mm/yy hh:nn:ss", "15/12/26 14:35:00"}};
    for (auto& k : kinds) {
        ui::DateEdit edit;
        edit.DateKind = k.kind;
        edit.DisplayFormat = k.format;
        edit.SetDate(moment);
        EXPECT_EQ(edit.Text(), k.shown);
    }
    auto* edit = bound<ui::DBDateEdit>("edt_Data", "VENCIMENTO");
    auto* other = bound<ui::DBEdit>("DBEdit1", "NUMERO");
    edit->DateKind = ui::ckDateTime;
    form->Show();
    edit->TypeText("15/12/2026 14:35");
    // Moving the focus away is what writes the typed text into the field, which is why a second
    // edit is bound.
    other->SetFocus();
    EXPECT_DOUBLE_EQ(field("VENCIMENTO").AsDateTime().serial, moment);
    EXPECT_EQ(edit->Text(), "15/12/2026 14:35");
    table.Post();
    table.Next();
    table.Prior();
    EXPECT_EQ(edit->Text(), "15/12/2026 14:35") << "shown again from the field";
    // Hour 25 is refused during the typing itself, with no change of focus.
    EXPECT_THROW(edit->TypeText("15/12/2026 25:00"), ui::Error);
}

}  // namespace
