/*
 * Tests the controls that show or walk through a whole dataset: a navigator, a grid of repeated
 * panels and a grid with expandable detail rows. The navigator derives its enabled buttons from
 * the dataset's state and position, and runs each action between a before and an after event. The
 * panel grid keeps a small window of records around the current one, while the detail grid merges
 * master and detail records into a single list of view rows. Picking a row in either grid moves
 * the underlying datasets, so the tests check record numbers as well as texts.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBCtrlGrid.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/ScriptedAgent.h"

namespace {

using UiNavigator = uitest::TitlesOnForm;

// Joins the hints of the enabled buttons in enum order, separated by spaces. An empty string means
// that none of the ten is enabled.
std::string enabledButtons(const ui::DBNavigator& nav) {
    std::string out;
    for (int i = 0; i < 10; ++i)
        if (nav.ButtonEnabled(ui::NavigateBtn(i))) out += (out.empty() ? "" : " ") + ui::navigateBtnHint(ui::NavigateBtn(i));
    return out;
}

TEST_F(UiNavigator, ButtonsFollowTheDatasetState) {
    auto* nav = ui::make<ui::DBNavigator>(form, "DBNavigator1", form);
    EXPECT_EQ(enabledButtons(*nav), "");  // unbound
    nav->SetDataSource(&ds);
    struct Step {
        const char* what;
        std::function<void(data::DataSet&)> act;
        const char* enabled;
    };
    // The steps build on each other: "editing" starts on the last row reached just before, which
    // is why the next and last buttons stay off there. They cannot be reordered without changing
    // the expected lists.
    const Step steps[] = {
        {"first row", [](data::DataSet& d) { d.First(); }, "Próximo Último Inserir Excluir Editar Atualizar"},
        {"middle row", [](data::DataSet& d) { d.Next(); }, "Primeiro Anterior Próximo Último Inserir Excluir Editar Atualizar"},
        {"last row", [](data::DataSet& d) { d.Last(); }, "Primeiro Anterior Inserir Excluir Editar Atualizar"},
        {"editing", [](data::DataSet& d) { d.Edit(); }, "Primeiro Anterior Inserir Excluir Gravar Cancelar"},
        {"posted", [](data::DataSet& d) { d.Post(); },  // a post forgets the end, as the original's did
         "Primeiro Anterior Próximo Último Inserir Excluir Editar Atualizar"},
        {"emptied", [](data::DataSet& d) { while (!d.IsEmpty()) d.Delete(); }, "Inserir Editar Atualizar"},
        {"closed", [](data::DataSet& d) { d.Close(); }, ""},
    };
    for (const Step& s : steps) {
        s.act(table);
        EXPECT_EQ(enabledButtons(*nav), s.enabled) << s.what;
    }
    // The table is opened again so that the empty result below can come from the disabled
    // navigator alone, not from a closed dataset.
    table.Open();
    nav->SetEnabled(false);
    EXPECT_EQ(enabledButtons(*nav), "");
}

TEST_F(UiNavigator, ButtonsActOnTheDatasetAndDeleteAsksFirst) {
    auto* nav = ui::make<ui::DBNavigator>(form, "DBNavigator1", form);
    nav->SetDataSource(&ds);
    std::vector<std::string> seen;
    nav->BeforeAction = [&](ui::DBNavigator&, ui::NavigateBtn b) {
        seen.push_back("before " + ui::navigateBtnName(b));
        // Throwing here stops the action before it runs. The exception reaches the caller of
        // BtnClick and no "after nbRefresh" is recorded.
        if (b == ui::nbRefresh) throw ui::EAbort();
    };
    nav->OnNavClick = [&](ui::DBNavigator&, ui::NavigateBtn b) { seen.push_back("after " + ui::navigateBtnName(b)); };
    nav->BtnClick(ui::nbLast);
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_THROW(nav->BtnClick(ui::nbRefresh), ui::EAbort);
    EXPECT_EQ(seen, (std::vector<std::string>{"before nbLast", "after nbLast", "before nbRefresh"}));

    ui::ScriptedAgent agent;
    // The answers are used up in order: the first delete is cancelled and leaves 3 records, the
    // second is accepted and leaves 2.
    agent.expectMessage(ui::mtConfirmation, "Excluir registro?", {ui::mrOk, ui::mrCancel}, ui::mrCancel)
        .expectMessage(ui::mtConfirmation, "Excluir registro?", {ui::mrOk, ui::mrCancel}, ui::mrOk);
    nav->BtnClick(ui::nbDelete);
    EXPECT_EQ(table.RecordCount(), 3);
    nav->BtnClick(ui::nbDelete);
    EXPECT_EQ(table.RecordCount(), 2);
    // No further box is scripted, so a question at this point would make the agent fail.
    nav->ConfirmDelete = false;  // the filter builder's navigator deletes without asking
    nav->BtnClick(ui::nbDelete);
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_TRUE(agent.done());

    // Only some buttons shown; an agent presses one by its hint, not a disabled one.
    nav->SetVisibleButtons({ui::nbInsert, ui::nbDelete});
    EXPECT_FALSE(nav->Button(ui::nbPost).Visible());
    form->Show();
    ui::user::press(*form, "Inserir");
    EXPECT_EQ(table.State(), data::DataSetState::Insert);
    EXPECT_THROW(ui::user::press(*form, "Gravar"), ui::AgentFailure);  // hidden
}

using UiCtrlGrid = uitest::TitlesOnForm;

TEST_F(UiCtrlGrid, PanelsRepeatTheControlsOverAWindowThatFollowsTheCurrentRecord) {
    // Appends records 4 to 6 with the numbers 000130 to 000132, giving six records for a window of
    // two panels.
    for (int i = 0; i < 3; ++i) {
        table.Append();
        table.FieldByName("NUMERO").SetAsString("00013" + std::to_string(i));
        table.Post();
    }
    table.First();
    auto* grid = ui::make<ui::DBCtrlGrid>(form, "DBCtrlGrid1", form);
    grid->RowCount = 2;
    grid->SetDataSource(&ds);
    auto* numero = ui::make<ui::DBEdit>(form, "DBEdit1", grid);
    numero->SetDataSource(&ds);
    numero->SetDataField("NUMERO");
    // The label sits on the panel too but is bound to no data, so DataControls leaves it out.
    ui::make<ui::Label>(form, "Label1", grid)->SetCaption("Valor");
    EXPECT_EQ(grid->DataControls(), (std::vector<ui::Control*>{numero}));
    struct Step {
        int recNo;
        int top, index;
    };
    // The window slides just far enough to hold the current record. Going from 2 to 4 moves its
    // top from 1 to 3 and puts the record in panel 1; going back to 3 stays inside the window and
    // changes the index alone.
    for (Step s : {Step{1, 1, 0}, {2, 1, 1}, {4, 3, 1}, {3, 3, 0}, {6, 5, 1}, {1, 1, 0}}) {
        table.SetRecNo(s.recNo);
        EXPECT_EQ(grid->PanelRecNo(0), s.top) << s.recNo;
        EXPECT_EQ(grid->PanelIndex(), s.index) << s.recNo;
    }
    // Coming from record 1 the window becomes 4 and 5, so panel 1 shows record 5.
    table.SetRecNo(5);
    EXPECT_EQ(grid->PanelText(1, *numero), "000131");
    form->Show();
    numero->TypeText("000999");  // the live panel shows what is typed
    EXPECT_EQ(grid->VisibleRows(), (std::vector<std::vector<std::string>>{{"000130"}, {"000999"}}));
    EXPECT_EQ(grid->Headers(), (std::vector<std::string>{"DBEdit1"}));
    form->SetActiveControl(nullptr);
    // Visible rows are counted from 1 here, so this picks record 4. Moving away also saves the
    // 000999 written to record 5, as the return to it shows.
    grid->PickRow(1);
    EXPECT_EQ(table.RecNo(), 4);
    table.SetRecNo(5);
    EXPECT_EQ(field("NUMERO").AsString(), "000999");
    std::vector<int> painted;
    // Encodes panel and record in one number: 4 is panel 0 painted on record 4, 105 is panel 1 on
    // record 5. The dataset therefore stands on each panel's record while it is painted, and is
    // back on 5 at the end.
    grid->OnPaintPanel = [&](ui::DBCtrlGrid&, int p) { painted.push_back(int(p * 100 + table.RecNo())); };
    grid->Paint();
    EXPECT_EQ(painted, (std::vector<int>{4, 105}));
    EXPECT_EQ(table.RecNo(), 5);
    EXPECT_THROW(grid->SetPanelIndex(2), ui::Error);
}

// A grid over the titles with one detail level over parts, matched by title number.
struct UiGridLevels : uitest::TitlesOnForm {
    data::MemTable parts{"Q_Parcela"};
    data::DataSource partsDs{"DS_Parcela", &parts};
    ui::DBGrid* grid = ui::make<ui::DBGrid>(form, "grd_RecepcaoFisica", form);
    UiGridLevels() {
        parts.AddFieldDef("NUMERO_TITULO", data::FieldType::String, 20);
        parts.AddFieldDef("PARCELA", data::FieldType::Integer);
        parts.CreateDataSet();
        // The two parts of 000125 are kept apart on purpose of the match: they are records 1 and
        // 3, with another title's part between them. 000999 fits no title and so never appears in
        // the view.
        const std::pair<const char*, int> rows[] = {{"000125", 1}, {"000123", 1}, {"000125", 2}, {"000999", 1}};
        for (auto& [t, p] : rows) {
            parts.Append();
            parts.FieldByName("NUMERO_TITULO").SetAsString(t);
            parts.FieldByName("PARCELA").SetAsInteger(p);
            parts.Post();
        }
        parts.First();
        grid->SetDataSource(&ds);
        grid->Columns = {{"Número", "NUMERO"}, {"Valor", "VALOR"}};
        ui::GridLevel level;
        level.Name = "lvl_RecepcaoFisica2";
        level.DataSource = &partsDs;
        level.MasterKeyFields = "NUMERO";
        level.DetailKeyFields = "NUMERO_TITULO";
        level.Columns = {{"Parcela", "PARCELA"}};
        // The level is filled in completely before push_back stores a copy of it in the grid;
        // later changes go through Levels[0].
        grid->Levels.push_back(level);
    }
};

TEST_F(UiGridLevels, ExpandedMasterRowsShowTheirDetailRowsInTheView) {
    // Level numbers start at 1 for detail levels, with 0 being the master, so level 1 is
    // Levels[0]. Master row 3 is title 000125.
    EXPECT_EQ(grid->DetailRows(1, 3), (std::vector<int>{1, 3}));
    EXPECT_TRUE(grid->HasDetails(1));
    EXPECT_FALSE(grid->HasDetails(2));
    std::vector<int> collapsed;
    grid->OnCollapsed = [&](ui::DBGrid&, int row) { collapsed.push_back(row); };
    grid->FullExpand();
    EXPECT_TRUE(grid->Expanded(1));
    EXPECT_FALSE(grid->Expanded(2));
    // A view row holds the level, the record within that level and the master record it belongs
    // to: {1, 3, 3} is the third part under title 3. Row 2 has no details and is not expanded.
    EXPECT_EQ(grid->ViewRows(), (std::vector<ui::ViewRow>{{0, 1, 1}, {1, 2, 1}, {0, 2, 2}, {0, 3, 3}, {1, 1, 3}, {1, 3, 3}}));
    EXPECT_EQ(grid->ViewCellText({1, 3, 3}, 0), "2");
    ASSERT_EQ(grid->VisibleRows().size(), 6u);
    EXPECT_EQ(grid->VisibleRows()[4], (std::vector<std::string>{"  > 1"}));
    // Picking a detail row moves the master to its row and the detail to the chosen one.
    grid->PickRow(6);
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(parts.RecNo(), 3);
    grid->Levels[0].Visible = false;
    EXPECT_EQ(grid->ViewRows().size(), 3u);
    grid->Levels[0].Visible = true;
    grid->FullCollapse();
    // Hiding the level did not lose the expansion, as rows 1 and 3 still report their collapse;
    // row 2 was never open and stays silent.
    EXPECT_EQ(collapsed, (std::vector<int>{1, 3}));
    EXPECT_EQ(grid->ViewRows().size(), 3u);
    // Re-opening the master forgets what was expanded.
    grid->Expand(2);
    table.Close();
    table.Open();
    EXPECT_FALSE(grid->Expanded(2));
}

TEST_F(UiGridLevels, ALevelWithoutKeysBelongsToTheCurrentMasterRow) {
    // With both key lists empty there is nothing to match on, so the four parts go to master row
    // 2, the current one, and row 1 gets none.
    grid->Levels[0].MasterKeyFields = grid->Levels[0].DetailKeyFields = "";
    table.SetRecNo(2);
    EXPECT_EQ(grid->DetailRows(1, 2).size(), 4u);
    EXPECT_TRUE(grid->DetailRows(1, 1).empty());
    // Two detail keys now face an empty master list; key lists that cannot be paired are an error,
    // not an empty result.
    grid->Levels[0].DetailKeyFields = "NUMERO_TITULO;PARCELA";
    EXPECT_THROW(grid->DetailRows(1, 2), ui::Error);
}

}  // namespace
