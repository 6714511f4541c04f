/*
 * Checks how an edit and a grid read and write a three-row memory table. The edit keeps typed text
 * to itself until it loses the focus, then writes the field and fires its exit handler, while a
 * tick in the grid is written and posted at once. Tests call the controls directly or go through
 * the ui::user actions, which report a refusal as AgentFailure.
 */
#include <gtest/gtest.h>

#include "platform/data/MemTable.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConsoleGrid.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"

namespace {

struct UiData : ::testing::Test {
    data::MemTable table{"Q_Titulos"};
    data::DataSource ds{"DS_Titulos", &table};
    ui::Form* form = ui::createForm<ui::Form>(&ui::application(), "TF_Titulos");
    int posts = 0;
    UiData() {
        table.AddFieldDef("DOCUMENTO", data::FieldType::String, 20);
        table.AddFieldDef("VALOR", data::FieldType::Float);
        table.AddFieldDef("SEL", data::FieldType::String, 1);
        table.CreateDataSet();
        table.AfterPost = [this](data::DataSet&) { ++posts; };
        const std::pair<const char*, double> rows[] = {{"NF 10", 100.5}, {"NF 11", 20.25}, {"NF 12", 3}};
        for (auto& [doc, v] : rows) {
            table.Append();
            table.FieldByName("DOCUMENTO").SetAsString(doc);
            table.FieldByName("VALOR").SetAsFloat(v);
            table.FieldByName("SEL").SetAsString("0");
            table.Post();
        }
        // Forgets the posts made while filling the table, so that a test counts only those it
        // causes.
        posts = 0;
        table.First();
    }
    // Frees the form while ds and table still exist, as members are destroyed only after this
    // body.
    ~UiData() override { form->Free(); }
};

TEST_F(UiData, ClearingTheActiveControlWritesTheEditTextAndFiresOnExitOnce) {
    auto* edit = ui::make<ui::DBEdit>(form, "DBEdit18", form);
    auto* other = ui::make<ui::Edit>(form, "Edit1", form);
    edit->SetDataSource(&ds);
    edit->SetDataField("DOCUMENTO");
    EXPECT_EQ(edit->Text(), "NF 10");
    int exits = 0;
    std::string seenInExit;
    // Records the field's value from inside the handler, which proves that the text is written
    // before OnExit runs and not after it.
    edit->OnExit = [&](ui::Component*) {
        ++exits;
        seenInExit = table.FieldByName("DOCUMENTO").AsString();
    };
    form->Show();
    edit->TypeText("NF 99");
    EXPECT_EQ(table.State(), data::DataSetState::Edit);
    EXPECT_EQ(table.FieldByName("DOCUMENTO").AsString(), "NF 10");  // not yet written
    form->SetActiveControl(nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(seenInExit, "NF 99");
    EXPECT_EQ(table.FieldByName("DOCUMENTO").AsString(), "NF 99");
    // No control is active any more, so clearing again must not fire a second exit.
    form->SetActiveControl(nullptr);
    EXPECT_EQ(exits, 1);
    // A raising exit handler keeps the focus, and the text is already in the field.
    edit->SetFocus();
    edit->TypeText("NF 98");
    // The write comes before the handler, so its exception stops the focus from moving but does
    // not undo the new text: the field holds "NF 98" while the edit stays active.
    edit->OnExit = [](ui::Component*) { throw std::runtime_error("Documento inválido"); };
    EXPECT_THROW(other->SetFocus(), std::runtime_error);
    EXPECT_EQ(form->ActiveControl(), edit);
    EXPECT_EQ(table.FieldByName("DOCUMENTO").AsString(), "NF 98");
    // Moving the dataset shows the new row.
    edit->OnExit = nullptr;
    form->SetActiveControl(other);
    table.Post();
    table.Next();
    EXPECT_EQ(edit->Text(), "NF 11");
}

TEST_F(UiData, AReadOnlyFieldOrControlRefusesTyping) {
    auto* edit = ui::make<ui::DBEdit>(form, "DBEdit1", form);
    edit->SetDataSource(&ds);
    edit->SetDataField("DOCUMENTO");
    form->Show();
    // Set after the edit was bound, so the flag has to be looked at when typing happens. The text
    // is dropped without an exception, and the table does not even enter the Edit state.
    table.FieldByName("DOCUMENTO").ReadOnly = true;
    edit->TypeText("X");
    EXPECT_EQ(edit->Text(), "NF 10");
    EXPECT_EQ(table.State(), data::DataSetState::Browse);
}

// Adds a grid whose column 2 is a tick box and whose column 3 is hidden and repeats the first
// column's field. Rows are numbered from 1 and columns from 0 in the grid's calls, and footers go
// by their place in the Footer list.
struct UiGrid : UiData {
    ui::DBGrid* grid = ui::make<ui::DBGrid>(form, "cxGrid1", form);
    UiGrid() {
        grid->SetDataSource(&ds);
        grid->Columns = {{"Documento", "DOCUMENTO"}, {"Valor", "VALOR"}, {"Sel", "SEL"}, {"Oculta", "DOCUMENTO"}};
        grid->Columns[2].CheckBox = true;
        grid->Columns[3].Visible = false;
        grid->Footer = {{"VALOR", ui::SummaryKind::Sum, "0.00"}, {"DOCUMENTO", ui::SummaryKind::Count, "0"}};
    }
};

TEST_F(UiGrid, CustomDrawIsAskedPerVisibleCellAndItsStyleIsReadable) {
    std::vector<std::pair<int, int>> asked;
    // Takes the value from the table and not from the cell, so it holds only if the grid moves the
    // dataset to each row it draws. Only row 3, with 3, lies below 10 and turns red and bold.
    grid->OnCustomDrawCell = [&](ui::DBGrid&, ui::CellDraw& cell) {
        asked.emplace_back(cell.Row, cell.Column);
        if (cell.Column == 1 && table.FieldByName("VALOR").AsFloat() < 10) {
            cell.Font.color = ui::clRed;
            cell.Font.bold = true;
        }
        if (cell.Selected) cell.Background = ui::RGB(10, 36, 106);
    };
    // Makes row 2 the current one, so its cells arrive as selected and get the background; it is
    // also the position that painting has to restore.
    table.SetRecNo(2);
    grid->Paint();
    EXPECT_EQ(asked.size(), 9u);  // three rows by three visible columns
    EXPECT_EQ(grid->CellStyle(3, 1).Font.color, ui::clRed);
    EXPECT_TRUE(grid->CellStyle(3, 1).Font.bold);
    EXPECT_FALSE(grid->CellStyle(1, 1).Font.bold);
    EXPECT_EQ(grid->CellStyle(2, 0).Background, ui::RGB(10, 36, 106));
    EXPECT_TRUE(grid->CellStyle(2, 0).Selected);
    EXPECT_EQ(table.RecNo(), 2);  // painting leaves the current row alone
}

TEST_F(UiGrid, CheckColumnsPostAtOnceAndFootersSumWithTheirFormat) {
    // Row 2 starts with "0", so the first toggle gives "1" and the second "0" again. The table is
    // back in Browse after it, with one post counted.
    grid->ToggleCheck(2, 2);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(table.State(), data::DataSetState::Browse);
    EXPECT_EQ(table.FieldByName("SEL").AsString(), "1");
    grid->ToggleCheck(2, 2);
    EXPECT_EQ(table.FieldByName("SEL").AsString(), "0");
    // Column 0 is a plain column, so there is nothing to toggle and the grid throws.
    EXPECT_THROW(grid->ToggleCheck(1, 0), ui::Error);
    // 100.5 + 20.25 + 3 = 123.75, shown with a decimal comma; entry 1 counts the three documents.
    EXPECT_EQ(grid->FooterText(0), "123,75");
    EXPECT_EQ(grid->FooterText(1), "3");
    EXPECT_EQ(grid->CellText(1, 1), "100,5");
    EXPECT_EQ(table.RecNo(), 2);  // reading a cell leaves the current row alone
}

TEST_F(UiGrid, SelectionTitleClickAndRowsForTheConsole) {
    grid->MultiSelect = true;
    grid->SelectRow(1);
    grid->SelectRow(3);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{1, 3}));
    std::string clicked;
    grid->OnTitleClick = [&](ui::DBGrid&, const ui::GridColumn& c) { clicked = c.FieldName; };
    grid->TitleClick(1);
    EXPECT_EQ(clicked, "VALOR");
    grid->PickRow(3);
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(grid->Headers(), (std::vector<std::string>{"Documento", "Valor", "Sel"}));
    ASSERT_EQ(grid->VisibleRows().size(), 3u);
    // The returned vector counts from 0, so its first entry is the row that the other calls name
    // 1.
    EXPECT_EQ(grid->VisibleRows()[0][0], "NF 10");
    grid->ApplyBestFit();
}

// A person selects rows as on the screen: a click selects its row alone, Ctrl+click adds or takes out
// one, Shift+click the rows from the one last clicked; the selection follows its rows through a sort,
// and the console marks the selected rows.
TEST_F(UiGrid, APersonSelectsSeveralRowsWithCtrlAndShiftClicks) {
    form->Show();
    // MultiSelect is still off here, so a Ctrl+click is refused.
    EXPECT_THROW(ui::user::select(*form, "cxGrid1", 2, ui::ssCtrl), ui::AgentFailure);  // one row only
    grid->MultiSelect = true;
    // Turns the selected row numbers into documents, so the checks name the records and still hold
    // their meaning after a sort.
    const auto documentos = [this] {
        std::vector<std::string> d;
        for (int r : grid->SelectedRows()) d.push_back(grid->CellText(r, 0));
        return d;
    };
    // Shift+click starts from the last row clicked without Shift. After step 3 that is row 1: step
    // 4 adds rows 1 to 2 to NF 12, and step 5 still reaches from 1 to 3. The Ctrl+click of step 6
    // takes out row 2 but moves the start there, so step 7 replaces the selection with rows 2 to
    // 3.
    struct Step {
        int row;
        unsigned shift;
        std::vector<std::string> selected;
    } steps[] = {
        {1, ui::ssNone, {"NF 10"}},
        {3, ui::ssCtrl, {"NF 10", "NF 12"}},
        {1, ui::ssCtrl, {"NF 12"}},
        {2, ui::ssCtrl | ui::ssShift, {"NF 10", "NF 11", "NF 12"}},
        {3, ui::ssShift, {"NF 10", "NF 11", "NF 12"}},
        {2, ui::ssCtrl, {"NF 10", "NF 12"}},
        {3, ui::ssShift, {"NF 11", "NF 12"}},
        {1, ui::ssNone, {"NF 10"}},
    };
    for (const Step& s : steps) {
        if (s.shift == ui::ssNone) ui::user::pick(*form, "cxGrid1", s.row);
        else ui::user::select(*form, "cxGrid1", s.row, s.shift);
        EXPECT_EQ(documentos(), s.selected) << "linha " << s.row << " com " << s.shift;
        // The current row follows each click, even one that takes its row out of the selection.
        EXPECT_EQ(table.RecNo(), s.row);
    }
    ui::user::select(*form, "cxGrid1", 2, ui::ssCtrl);
    const std::vector<std::string> lines = ui::console::gridLines(*grid, 0, 0);
    // One header line, three rows, the footer and the legend make six; the assertion stops the
    // test before a shorter list is indexed.
    ASSERT_GE(lines.size(), 6u);
    // After the number and its dot come two marks, the first for the current row and the second
    // for a selected one.
    EXPECT_EQ(lines[1].substr(0, 4), "1. +") << lines[1];
    EXPECT_EQ(lines[2].substr(0, 4), "2.*+") << lines[2];
    EXPECT_EQ(lines[3].substr(0, 4), "3.  ") << lines[3];
    EXPECT_EQ(lines[4], "Σ    | 3         | 123,75 |     |");  // the grid's footer
    EXPECT_EQ(lines[5], "legenda: * linha atual; + linha selecionada; Σ rodapé");
    // Sorted by value, NF 10 and NF 11 are the last two rows, and still the selected ones.
    table.SortOnFields("VALOR");
    // The ascending order is 3, 20.25, 100.5, so the selected NF 10 and NF 11 move from rows 1 and
    // 2 to rows 3 and 2.
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(documentos(), (std::vector<std::string>{"NF 11", "NF 10"}));
}

TEST_F(UiGrid, CellButtonsShowRowByRowAndTheUserReachesThemByCaption) {
    form->Show();
    grid->Columns[0].EditButton = true;
    // Decides per row from the record it is given: 100.5 and 20.25 show a button, 3 does not.
    grid->Columns[0].ButtonShown = [](data::DataSet& row) { return row.FieldByName("VALOR").AsFloat() > 10; };
    std::vector<std::string> clicked;
    // Reads the table's current record, so "NF 11" below also shows that the grid went to row 2
    // before it called the handler.
    grid->Columns[0].OnButtonClick = [&](ui::DBGrid&, const ui::GridColumn&) {
        clicked.push_back(table.FieldByName("DOCUMENTO").AsString());
    };
    EXPECT_TRUE(grid->CellHasButton(1, 0));
    EXPECT_FALSE(grid->CellHasButton(3, 0));
    EXPECT_FALSE(grid->CellHasButton(1, 1));
    ui::user::cellButton(*form, "cxGrid1", 2, "Documento");
    EXPECT_EQ(clicked, std::vector<std::string>{"NF 11"});
    // The same missing button is reported as AgentFailure through the user action and as ui::Error
    // by the grid itself.
    EXPECT_THROW(ui::user::cellButton(*form, "cxGrid1", 3, "Documento"), ui::AgentFailure);
    EXPECT_THROW(grid->ClickCellButton(3, 0), ui::Error);
    // Ticking a check cell by the column's field name; a plain column or a hidden one is refused.
    ui::user::check(*form, "cxGrid1", 3, "sel");
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(table.FieldByName("SEL").AsString(), "1");
    // Only the tick has posted; the button click before it left the count at 0.
    EXPECT_EQ(posts, 1);
    EXPECT_THROW(ui::user::check(*form, "cxGrid1", 1, "Valor"), ui::AgentFailure);
    EXPECT_THROW(ui::user::check(*form, "cxGrid1", 1, "Oculta"), ui::AgentFailure);
    // The table has three rows, so 4 is refused although the column can be ticked.
    EXPECT_THROW(ui::user::check(*form, "cxGrid1", 4, "Sel"), ui::AgentFailure);
}

}  // namespace
