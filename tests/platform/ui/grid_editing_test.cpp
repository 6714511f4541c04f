/*
 * Drives a grid bound to an in-memory table through its editing paths: direct calls such as
 * TypeCell, simulated keys and clicks, agents that answer windows, and console scripts. The tests
 * compare the places a value can be in at a given moment, namely the open editor's text, the
 * cell's shown text and the field, and use the dataset's state to tell a pending row from a posted
 * one. View rows count from 1 and column indexes from 0. Agents are set up before ShowModal,
 * because their steps run while the form is modal and have to close it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "GridFixture.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/MemTable.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/ui/StdControls.h"

namespace {

using UiGridEditing = uitest::GridOnForm;
using data::DataSetState;

// Shows the form modally with the script as console input, then replaces `out` with everything
// printed. The form is shown from the callback, so the commands act while ShowModal is running,
// and a script meant to succeed ends with `close`. The callers expect 0 for such a script and 2
// when one of its lines is refused.
int runScript(ui::Form& form, const std::string& script, std::string& out) {
    std::istringstream in(script);
    std::ostringstream printed;
    const int rc = ui::runConsole(in, printed, [&] { form.ShowModal(); });
    out = printed.str();
    return rc;
}

TEST_F(UiGridEditing, TheConsoleCellCommandPostsTheTypedTextToThatRowsField) {
    std::string out;
    ASSERT_EQ(runScript(*form, "cell grid 2 Valor \"12,5\"\nclose\n", out), 0) << out;
    EXPECT_DOUBLE_EQ(at(2, "VALOR").AsFloat(), 12.5);
    // Row 1 still holding 150 shows that the command wrote to the row it was given.
    EXPECT_DOUBLE_EQ(at(1, "VALOR").AsFloat(), 150);
    // The match includes the column padding, so a change in the printed column widths breaks it as
    // well as a change of value.
    EXPECT_NE(out.find("2.* | A-2    | RJ | 12,5  |"), std::string::npos) << out;

    // Row numbers are written as a person counts them, and nothing else.
    const struct {
        // Kept as text because some entries only begin like a number. A lenient conversion would
        // read `02x` as 2 and write to a real row, and 99999999999 does not fit a 32-bit int.
        const char* row;
        // Tells two failures apart: text that is no row number, and 9, which is well formed but
        // beyond the grid's four rows.
        const char* failure;
    } bad[] = {{"02x", "'02x' não é um número de linha"}, {"0", "'0' não é um número de linha"},
               {"+2", "'+2' não é um número de linha"}, {"-1", "'-1' não é um número de linha"},
               {"99999999999", "'99999999999' não é um número de linha"}, {"9", "a grade 'grid' não tem a linha 9"}};
    for (auto& b : bad) {
        ASSERT_EQ(runScript(*form, std::string("cell grid ") + b.row + " Valor 1\n", out), 2) << b.row;
        EXPECT_NE(out.find("roteiro: linha 1: "), std::string::npos) << out;
        EXPECT_NE(out.find(b.failure), std::string::npos) << b.row << ": " << out;
    }
    // The text argument is missing, which gives the usage line instead of a message about the row
    // or the column.
    ASSERT_EQ(runScript(*form, "cell grid 1 Valor\n", out), 2);
    EXPECT_NE(out.find("uso: cell <grade> <linha> <coluna> <texto>"), std::string::npos) << out;
    EXPECT_DOUBLE_EQ(at(2, "VALOR").AsFloat(), 12.5) << "no failed line wrote anything";
}

TEST_F(UiGridEditing, ARefusedValueKeepsTheEditorOpenWithItsTextAndTheRowUnchanged) {
    std::vector<std::string> validated;
    grid->Columns[kValor].Properties.Kind = ui::CellEditorKind::Number;
    // DisplayValue is the text as typed, not a number, so the sign is found by looking at its
    // first character. Recording every call lets the end of the test count the validations.
    grid->Columns[kValor].Properties.OnValidate = [&](ui::DBGrid&, const ui::GridColumn& c, ui::CellValidation& v) {
        validated.push_back(c.FieldName + "=" + v.DisplayValue);
        if (!v.DisplayValue.empty() && v.DisplayValue[0] == '-') {
            v.Error = true;
            v.ErrorText = "O valor não pode ser negativo.";
        }
    };
    // The expectations are met in the order in which windows take control: the form, the error box
    // raised by -3, then the form again once the box is answered. They are only queued here and
    // run during ShowModal.
    ui::ScriptedAgent agent;
    agent.expectForm("TF_Itens", [](ui::Form& f) { ui::user::cell(f, "grid", 2, "Valor", "-3"); })
        .expectMessage(ui::mtError, "O valor não pode ser negativo.", {ui::mrOk}, ui::mrOk)
        .expectForm("TF_Itens", [&](ui::Form& f) {
            // The refusal comes before the dataset enters Edit: the editor and the cell show -3
            // while the field still reads 20.5.
            EXPECT_TRUE(grid->IsEditing());
            EXPECT_EQ(grid->Editor().Text, "-3");
            EXPECT_EQ(grid->CellText(2, kValor), "-3");
            EXPECT_EQ(table.State(), DataSetState::Browse) << "nothing was written to the row";
            EXPECT_DOUBLE_EQ(table.FieldByName("VALOR").AsFloat(), 20.5);
            // Leaving the cell some other way is refused the same way; a valid text then goes in.
            EXPECT_THROW(grid->SetFocusedColumn(kCodigo), ui::Error);
            EXPECT_EQ(grid->FocusedColumn(), kValor);
            ui::user::cell(f, "grid", 2, "Valor", "7,25");
            f.Close();
        });
    form->ShowModal();
    EXPECT_TRUE(agent.done()) << ::testing::PrintToString(agent.failures());
    EXPECT_DOUBLE_EQ(at(2, "VALOR").AsFloat(), 7.25);
    // Two typed texts give three validations: -3 when it is typed, -3 again when the focus tries
    // to leave the cell, and 7,25 once.
    EXPECT_EQ(validated, (std::vector<std::string>{"VALOR=-3", "VALOR=-3", "VALOR=7,25"}));
}

TEST_F(UiGridEditing, WhoMayEditACell) {
    // "Código" is read-only on the first row only, as a screen decides row by row.
    grid->OnInitEdit = [](ui::DBGrid& g, const ui::GridColumn& c, ui::CellEditor& e) {
        if (c.FieldName == "CODIGO" && e.Row == 1) e.ReadOnly = true;
        if (c.FieldName == "UF" && g.DataSet()->FieldByName("CODIGO").AsString() == "B-2") ui::Abort();
    };
    const struct {
        const char* what;
        // Empty for the cases that OnInitEdit decides alone, hence the test before it is called.
        std::function<void(ui::DBGrid&)> setUp;
        int row, column;
        // The result expected from TypeCell, which also selects the expected cell text: ZZ if the
        // edit is allowed, otherwise the text from before.
        bool edits;
    } cases[] = {
        {"OnInitEdit makes it read-only", {}, 1, kCodigo, false},
        {"the same column on another row", {}, 2, kCodigo, true},
        {"another column of that row", {}, 1, kUF, true},
        {"OnInitEdit aborts", {}, 4, kUF, false},
        {"read-only column", [](ui::DBGrid& g) { g.Columns[kUF].ReadOnly = true; }, 2, kUF, false},
        {"column not edited", [](ui::DBGrid& g) { g.Columns[kUF].Options.Editing = false; }, 2, kUF, false},
        {"read-only editor", [](ui::DBGrid& g) { g.Columns[kUF].Properties.ReadOnly = true; }, 2, kUF, false},
        {"grid not edited", [](ui::DBGrid& g) { g.Options.Editing = false; }, 2, kUF, false},
        {"read-only grid", [](ui::DBGrid& g) { g.ReadOnly = true; }, 2, kUF, false},
        {"read-only field", [](ui::DBGrid& g) { g.DataSet()->FieldByName("UF").ReadOnly = true; }, 2, kUF, false},
        {"no automatic edit", [](ui::DBGrid& g) { g.DataSource()->AutoEdit = false; }, 2, kUF, false},
    };
    for (auto& c : cases) {
        // Read before setUp changes any setting, so a refused case is compared with the untouched
        // cell.
        const std::string before = grid->CellText(c.row, c.column);
        if (c.setUp) c.setUp(*grid);
        EXPECT_EQ(grid->TypeCell(c.row, c.column, "ZZ"), c.edits) << c.what;
        EXPECT_EQ(grid->CellText(c.row, c.column), c.edits ? "ZZ" : before) << c.what;
        EXPECT_FALSE(grid->IsEditing()) << c.what;
        // An accepted ZZ is still pending in the row; cancelling it gives the next case the
        // original data. The lines below undo whatever setUp may have changed, since the cases
        // share one grid.
        table.Cancel();
        grid->ReadOnly = false;
        grid->Options.Editing = true;
        // Replacing the whole column resets its ReadOnly, Options and Properties in one step.
        grid->Columns[kUF] = {"UF", "UF"};
        table.FieldByName("UF").ReadOnly = false;
        ds.AutoEdit = true;
    }
    // A grid not edited in place fails a script that types into it; a refusing cell only keeps its text.
    form->Show();
    grid->Options.Editing = false;
    EXPECT_THROW(ui::user::cell(*form, "grid", 2, "UF", "PR"), ui::AgentFailure);
    grid->Options.Editing = true;
    // OnInitEdit still refuses this cell, and the helper returns quietly with A-1 in place. An
    // unknown column such as "Preço" is a mistake in the script and does throw.
    ui::user::cell(*form, "grid", 1, "Código", "X");
    EXPECT_EQ(grid->CellText(1, kCodigo), "A-1");
    EXPECT_THROW(ui::user::cell(*form, "grid", 1, "Preço", "X"), ui::AgentFailure);
}

TEST_F(UiGridEditing, F3InAnOpenCellRunsTheKeyHandlerThatOpensALookUp) {
    std::vector<int> keys;
    grid->OnEditKeyDown = [&](ui::DBGrid& g, const ui::GridColumn& c, int& key, unsigned) {
        keys.push_back(key);
        // Function-key codes are consecutive, so VK_F1 + 2 is F3. Other keys return with `key`
        // unchanged, which is why Enter still closes the editor afterwards.
        if (key != ui::VK_F1 + 2 || c.FieldName != "CODIGO") return;
        key = 0;
        // The column's look-up, as its button would open it.
        ui::Freed<ui::Form> lookup(ui::createForm<ui::Form>(g.Owner(), "TF_Consulta_Material"));
        // The chosen code goes into the open editor and not into the field, so it is written by
        // the same path as typed text.
        if (lookup->ShowModal() == ui::mrOk) g.SetEditText("M-900");
    };
    ui::ScriptedAgent agent;
    // The look-up opens from inside the F3 press of the first step, so the second step runs while
    // the first has not yet returned. The third runs when the items form asks for its next step.
    agent
        .expectForm("TF_Itens",
                    [](ui::Form& f) {
                        ui::user::cellClick(f, "grid", 3, "Código");
                        ui::user::key(f, "F3");  // no editor open: not the editor's key
                        ui::user::key(f, "F2");
                        ui::user::key(f, "F3");
                    })
        .expectForm("TF_Consulta_Material", [](ui::Form& f) { f.SetModalResult(ui::mrOk); })
        .expectForm("TF_Itens", [](ui::Form& f) {
            ui::user::key(f, "Enter");  // closes the editor: its text goes into the field
            f.Close();
        });
    form->ShowModal();
    EXPECT_TRUE(agent.done()) << ::testing::PrintToString(agent.pending()) << ::testing::PrintToString(agent.failures());
    // Only keys pressed while the editor is open are recorded: the second F3 and the closing
    // Enter. F2 opens the editor and is not reported to it.
    EXPECT_EQ(keys, (std::vector<int>{ui::VK_F1 + 2, ui::VK_RETURN}));
    EXPECT_EQ(at(3, "CODIGO").AsString(), "M-900");
}

TEST_F(UiGridEditing, EnterAndTabWalkTheEditableCellsAndAppendOnlyWhenTheGridAllowsIt) {
    // Leaves two stops in each row, Código (column 0) and Valor (column 2).
    grid->Columns[kUF].ReadOnly = true;
    grid->Options.GoToNextCellOnEnter = true;
    grid->Options.FocusCellOnTab = true;
    std::vector<std::pair<int, int>> moves;
    // Reports columns only, so moving from the end of row 1 to the start of row 2 is recorded as
    // {2, 0}.
    grid->OnFocusedItemChanged = [&](ui::DBGrid&, int from, int to) { moves.push_back({from, to}); };
    form->Show();
    grid->SetFocus();
    // The order matters: the appending turn comes last because it leaves a new fifth row focused,
    // and the steps after the loop go on from there.
    for (bool appending : {false, true}) {
        SCOPED_TRACE(appending ? "appending" : "not appending");
        grid->Options.Appending = appending;
        grid->ClickCell(1, kCodigo);
        // Cleared after the click, so that only the moves made by the keys are compared.
        moves.clear();
        ui::user::key(*form, "Tab");  // over the read-only "UF"
        EXPECT_EQ(grid->FocusedColumn(), kValor);
        ui::user::key(*form, "Enter");  // past the last column: the next row
        EXPECT_EQ(grid->FocusedRow(), 2);
        EXPECT_EQ(grid->FocusedColumn(), kCodigo);
        ui::user::key(*form, "Shift+Tab");  // back to the row before
        EXPECT_EQ(grid->FocusedRow(), 1);
        EXPECT_EQ(grid->FocusedColumn(), kValor);
        EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{kCodigo, kValor}, {kValor, kCodigo}, {kCodigo, kValor}}));
        grid->ClickCell(4, kValor);
        ui::user::key(*form, "Enter");
        // Enter on the last cell of the last row stays there when Appending is off. When it is on,
        // the dataset goes into Insert and the view already counts the unposted row as row 5.
        EXPECT_EQ(table.State(), appending ? DataSetState::Insert : DataSetState::Browse);
        EXPECT_EQ(grid->RowCount(), appending ? 5 : 4);
        EXPECT_EQ(grid->FocusedRow(), appending ? 5 : 4);
        EXPECT_EQ(grid->FocusedColumn(), appending ? kCodigo : kValor);
    }
    // The new row takes typing like any other, and an untouched new row is not followed by another.
    ui::user::key(*form, "Enter");
    EXPECT_EQ(grid->RowCount(), 5);
    ui::user::cell(*form, "grid", 5, "Código", "C-1");
    EXPECT_EQ(grid->CellText(5, kCodigo), "C-1");
    ui::user::key(*form, "Tab");
    // Tab has gone from Código to Valor, so this Enter leaves the row. C-1 is posted as the fifth
    // record and a sixth row opens, which RowCount includes and RecordCount does not.
    ui::user::key(*form, "Enter");
    EXPECT_EQ(table.RecordCount(), 5) << "the typed row was posted";
    EXPECT_EQ(grid->RowCount(), 6);
    // With a default button on the form and nothing in edit, Enter goes to the button as before.
    table.Cancel();
    grid->Options.GoToNextCellOnEnter = false;
    auto* ok = ui::make<ui::Button>(form, "B_OK", form);
    ok->Default = true;
    int clicked = 0;
    ok->OnClick = [&](ui::Component*) { ++clicked; };
    grid->SetFocus();
    ui::user::key(*form, "Enter");
    EXPECT_EQ(clicked, 1);
}

TEST_F(UiGridEditing, EscDropsTheCellsTextFirstAndThenCancelsTheRow) {
    int changes = 0;
    grid->Columns[kValor].Properties.OnEditValueChanged = [&](ui::DBGrid&, const ui::GridColumn&) { ++changes; };
    form->Show();
    grid->SetFocus();
    grid->ClickCell(2, kValor);
    // The first key opens the editor with its own character in place of 20,5 and the second adds
    // to it, so the text is 50 after two change events.
    for (const char* k : {"5", "0"}) ui::user::key(*form, k);
    EXPECT_EQ(grid->Editor().Text, "50");
    EXPECT_EQ(changes, 2);
    ui::user::key(*form, "Esc");
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->CellText(2, kValor), "20,5");
    EXPECT_EQ(table.State(), DataSetState::Browse);

    // Two cells of one row share a single pending edit, so the next Esc has to restore both Valor
    // and UF.
    ui::user::cell(*form, "grid", 2, "Valor", "77");
    ui::user::cell(*form, "grid", 2, "UF", "PR");
    EXPECT_EQ(table.State(), DataSetState::Edit);
    ui::user::key(*form, "Esc");  // no editor open: the row goes back
    EXPECT_EQ(table.State(), DataSetState::Browse);
    EXPECT_EQ(grid->CellText(2, kValor), "20,5");
    EXPECT_EQ(grid->CellText(2, kUF), "RJ");
}

TEST_F(UiGridEditing, EachEditorKindShowsAndWritesItsField) {
    // Backs the look-up cases: the cell shows NOME while the field keeps SIGLA.
    data::MemTable states{"Q_UF"};
    states.AddFieldDef("SIGLA", data::FieldType::String, 2);
    states.AddFieldDef("NOME", data::FieldType::String, 40);
    states.CreateDataSet();
    for (auto [s, n] : {std::pair{"SP", "São Paulo"}, {"PR", "Paraná"}}) {
        states.Append();
        states.FieldByName("SIGLA").SetAsString(s);
        states.FieldByName("NOME").SetAsString(n);
        states.Post();
    }
    data::DataSource statesDs{"DS_UF", &states};
    table.Close();
    table.AddFieldDef("OBS", data::FieldType::Memo);
    table.AddFieldDef("ENTRADA", data::FieldType::DateTime);
    table.AddFieldDef("CEP", data::FieldType::String, 8);
    // Starts the table empty with its wider layout, so the row appended next is row 1, the one the
    // cases type into.
    table.CreateDataSet();
    table.Append();
    table.FieldByName("VALOR").SetAsFloat(1);
    table.Post();

    using K = ui::CellEditorKind;
    const struct {
        const char* what;
        const char* field;
        // Filled by position: kind, display format, edit mask, list items, whether only listed
        // items are accepted, then the look-up's source, key field and shown field.
        ui::CellEditorProperties props;
        const char* typed;
        const char* stored;  // the field's AsString afterwards
        // May differ from both the typed and the stored text: 1.234,5 is stored as 1234,5 and
        // shown as 1.234,50, a memo shows its first line only, and the mask shows a hyphen that
        // the field does not hold.
        const char* shown;
    } cases[] = {
        {"number with its format", "VALOR", {K::Number, "#,##0.00"}, "1.234,5", "1234,5", "1.234,50"},
        {"date and time", "ENTRADA", {K::DateTime}, "15/12/2026 14:35", "15/12/2026 14:35:00", "15/12/2026 14:35"},
        {"date", "ENTRADA", {K::Date, "dd/mm/yy"}, "02/01/2027", "02/01/2027", "02/01/27"},
        {"combo", "UF", {K::Combo, "", "", {"SP", "RJ"}, true}, "RJ", "RJ", "RJ"},
        {"look-up by the shown text", "UF", {K::LookupCombo, "", "", {}, false, &statesDs, "SIGLA", "NOME"},
         "paraná", "PR", "Paraná"},
        {"memo", "OBS", {K::Memo}, "primeira\r\nsegunda", "primeira\r\nsegunda", "primeira"},
        {"edit mask", "CEP", {K::Text, "", "00000\\-000;0;_"}, "01310100", "01310100", "01310-100"},
        {"cleared", "VALOR", {K::Number}, "", "", ""},
    };
    for (auto& c : cases) {
        // The single column is rebuilt on every turn, so index 0 is the field under test and no
        // property carries over from the case before.
        grid->Columns = {{"Campo", c.field}};
        grid->Columns[0].Properties = c.props;
        ASSERT_TRUE(grid->TypeCell(1, 0, c.typed)) << c.what;
        EXPECT_EQ(table.FieldByName(c.field).AsString(), c.stored) << c.what;
        EXPECT_EQ(grid->CellText(1, 0), c.shown) << c.what;
        // Later cases on the same field start from what is posted here. UF ends as PR and VALOR as
        // null or empty text, which the checks further down build on.
        table.Post();
    }
    // Entries a list does not offer and texts that are no value are refused with the editor open.
    const struct {
        const char* what;
        const char* field;
        ui::CellEditorProperties props;
        const char* typed;
    } refused[] = {
        {"not in the drop-down list", "UF", {K::Combo, "", "", {"SP"}, true}, "MG"},
        {"not in the look-up", "UF", {K::LookupCombo, "", "", {}, false, &statesDs, "SIGLA", "NOME"}, "Bahia"},
        {"no number", "VALOR", {K::Number}, "doze"},
        {"no date", "ENTRADA", {K::DateTime}, "31/02/2026 10:00"},
    };
    for (auto& r : refused) {
        grid->Columns = {{"Campo", r.field}};
        grid->Columns[0].Properties = r.props;
        const std::string before = table.FieldByName(r.field).AsString();
        // Any exception type will do, since either the editor's list or the field's conversion may
        // refuse the text.
        EXPECT_ANY_THROW(grid->TypeCell(1, 0, r.typed)) << r.what;
        EXPECT_EQ(table.FieldByName(r.field).AsString(), before) << r.what;
        // Closes the editor without writing its text; left open, it would carry the refused text
        // into the next case.
        grid->HideEditor(false);
    }
    table.Cancel();  // a text the field refused left the row in edit, unchanged
    // A check-box cell takes its two values only, and tells its change before the row posts.
    std::vector<std::string> seen;
    grid->Columns = {{"Sel", "UF"}};
    grid->Columns[0].CheckBox = true;
    grid->Columns[0].ValueChecked = "S";
    grid->Columns[0].ValueUnchecked = "N";
    grid->Columns[0].Properties.OnEditValueChanged = [&](ui::DBGrid& g, const ui::GridColumn&) {
        const bool editing = g.DataSet()->State() == DataSetState::Edit;
        seen.push_back(g.DataSet()->FieldByName("UF").AsString() + (editing ? " em edição" : ""));
    };
    EXPECT_TRUE(grid->TypeCell(1, 0, "S"));
    EXPECT_EQ(table.FieldByName("UF").AsString(), "S");
    EXPECT_THROW(grid->TypeCell(1, 0, "x"), ui::Error);
    grid->HideEditor(false);
    // Posts the S, so that the tick below starts from a row that is not in edit.
    table.Post();
    grid->ToggleCheck(1, 0);
    EXPECT_EQ(table.FieldByName("UF").AsString(), "N");
    // Typing tells the change before the text goes in; a tick, with the new value before the post.
    EXPECT_EQ(seen, (std::vector<std::string>{"PR", "N em edição"}));
}

TEST_F(UiGridEditing, ACellClickTellsItsRowAndColumnAndAHyperlinkOpensItsFile) {
    table.Close();
    table.AddFieldDef("ARQUIVO", data::FieldType::String, 200);
    table.CreateDataSet();
    // Gives one row with a file and one without, so a link can be clicked both filled and empty.
    for (const char* file : {"/srv/xml/35261200000000000000550010000012341000012345.xml", ""}) {
        table.Append();
        table.FieldByName("CODIGO").SetAsString("X");
        if (*file) table.FieldByName("ARQUIVO").SetAsString(file);
        table.Post();
    }
    grid->Columns.push_back({"Arquivo", "ARQUIVO"});
    grid->Columns[3].Properties.Kind = ui::CellEditorKind::HyperLink;
    std::vector<std::string> clicks;
    // Records the focus beside the event's own arguments: 2:UF:2/1 means that the click on row 2
    // had already moved the focus to row 2, column 1, when the event ran.
    grid->OnCellClick = [&](ui::DBGrid& g, int row, int column) {
        clicks.push_back(std::to_string(row) + ":" + g.Columns[size_t(column)].Caption + ":" +
                         std::to_string(g.FocusedRow()) + "/" + std::to_string(g.FocusedColumn()));
    };
    // Stands in for the real shell and keeps the requests. setShell is given its address, so it is
    // set back to null before `shell` goes out of scope.
    sys::RecordingShell shell;
    sys::setShell(&shell);
    form->Show();
    ui::user::cellClick(*form, "grid", 2, "UF");
    ui::user::cellClick(*form, "grid", 1, "Arquivo");
    ui::user::cellClick(*form, "grid", 2, "ARQUIVO");  // an empty link opens nothing
    sys::setShell(nullptr);
    // The last click named the column by its field, ARQUIVO, and the event still reports the
    // column captioned Arquivo.
    EXPECT_EQ(clicks, (std::vector<std::string>{"2:UF:2/1", "1:Arquivo:1/3", "2:Arquivo:2/3"}));
    // Three clicks make one request, since UF is no link and row 2 has no file.
    ASSERT_EQ(shell.requests().size(), 1u);
    EXPECT_EQ(shell.requests()[0].verb, "open");
    EXPECT_EQ(shell.requests()[0].file, "/srv/xml/35261200000000000000550010000012341000012345.xml");

    // A link with its own click runs it, on its row, and hands nothing to the shell.
    std::vector<int> proprios;
    grid->Columns[3].Properties.OnLinkClick = [&](ui::DBGrid& g, const ui::GridColumn& c) {
        EXPECT_EQ(c.FieldName, "ARQUIVO");
        proprios.push_back(g.FocusedRow());
    };
    sys::setShell(&shell);
    ui::user::cellClick(*form, "grid", 1, "Arquivo");
    ui::user::cellClick(*form, "grid", 2, "Arquivo");
    sys::setShell(nullptr);
    // The empty link on row 2 does not run the handler either. The shell's single request is the
    // one from before.
    EXPECT_EQ(proprios, (std::vector<int>{1}));
    EXPECT_EQ(shell.requests().size(), 1u);

    // Hidden first because runScript shows the form again, this time modally.
    form->Hide();
    std::string out;
    ASSERT_EQ(runScript(*form, "click grid 1 Código\nclose\n", out), 0) << out;
    EXPECT_EQ(clicks.back(), "1:Código:1/0");
}

}  // namespace
