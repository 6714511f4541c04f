/*
 * Checks how data-bound controls exchange values with the current row of a table, in both
 * directions. Typing into a bound edit puts the dataset into Edit state but leaves the field
 * alone; the text reaches the field when the focus leaves the control or when the row is posted.
 * Check boxes, radio groups and combos add a mapping between what is shown and what is stored, and
 * the lookup combo takes its mapping from the rows of a second dataset. The tests work on the
 * fixture's form and table, so a step that writes is usually settled by Cancel or Post before the
 * next one starts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DataFixture.h"
#include <sstream>

#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/MaskEdit.h"

namespace {

using UiDataEdits = uitest::TitlesOnForm;

TEST_F(UiDataEdits, EveryDataEditWritesItsTextOnLeavingOrOnPost) {
    // One control to try: make builds it bound to field, typed is entered as a user would, and
    // shown is expected afterwards both from the field and from the control.
    struct Case {
        const char* field;
        std::function<ui::Edit*(UiDataEdits&)> make;
        const char* className;
        const char* typed;
        const char* shown;  // the field's display text once written
    };
    const Case cases[] = {
        {"NUMERO", [](UiDataEdits& t) { return t.bound<ui::DBEdit>("DBEdit1", "NUMERO"); }, "TDBEdit", "000999", "000999"},
        {"OBS", [](UiDataEdits& t) { return t.bound<ui::DBMemo>("DBMemo1", "OBS"); }, "TDBMemo", "linha 1\r\nlinha 2",
         "linha 1\r\nlinha 2"},
        {"SITUACAO",
         [](UiDataEdits& t) {
             auto* c = t.bound<ui::DBComboBox>("DBComboBox1", "SITUACAO");
             c->Items = {"S", "N"};
             return c;
         },
         "TDBComboBox", "N", "N"},
        {"VENCIMENTO", [](UiDataEdits& t) { return t.bound<ui::DBDateEdit>("DBDateEdit1", "VENCIMENTO"); }, "TDBDateEdit",
         "15/03/2024", "15/03/2024"},
    };
    form->Show();
    for (const Case& c : cases) {
        // The exit pass comes first and is cancelled, so the post pass starts from the same stored
        // value.
        for (bool byPost : {false, true}) {
            SCOPED_TRACE(std::string(c.className) + (byPost ? " by post" : " by exit"));
            table.First();
            const std::string before = field(c.field).AsString();
            ui::Edit* edit = c.make(*this);
            EXPECT_EQ(edit->ClassName(), c.className);
            edit->TypeText(c.typed);
            EXPECT_EQ(table.State(), data::DataSetState::Edit);
            EXPECT_EQ(field(c.field).AsString(), before);  // nothing written while typing
            // Both routes have to deliver the pending text. Post does it while the edit still has
            // the focus; clearing the active control does it without saving the row, which is why
            // that pass needs the Cancel below.
            if (byPost) table.Post();
            else form->SetActiveControl(nullptr);
            EXPECT_EQ(field(c.field).DisplayText(), c.shown);
            EXPECT_EQ(edit->Text(), c.shown);
            if (!byPost) table.Cancel();
            // The second pass builds a control with the same name on the same field, so the first
            // one has to be gone by then.
            edit->Free();
        }
    }
    auto* cx = bound<ui::DBDateEdit>("cxDBDateEdit1", "VENCIMENTO");
    // This changes the name the control reports and nothing about its C++ type, so the cast below
    // still sees a DBDateEdit.
    cx->SetClassName("TcxDBDateEdit");
    EXPECT_EQ(cx->ClassName(), "TcxDBDateEdit");
    EXPECT_EQ(dynamic_cast<ui::DBEdit*>(static_cast<ui::Control*>(cx)), nullptr);  // not one of the plain edits
}

TEST_F(UiDataEdits, MasksOfTheControlOrFieldShapeWhatIsShownAndStored) {
    // An empty controlMask lets the field's own mask apply. The part of a mask after the first
    // semicolon decides what is stored: with 0, "12-3456" is kept as 123456, with 1 the dash stays
    // in. The last part is the character shown for an unfilled place.
    struct Case {
        const char* controlMask;
        const char* fieldMask;
        const char* typed;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"99-9999;0;_", "", "12-3456", "123456", "12-3456"},      // literals left out of the value
        {"99-9999;0;_", "", "123456", "123456", "12-3456"},       // a bare value lines up with the places
        {"99-9999;1;_", "", "123456", "12-3456", "12-3456"},      // literals kept
        {"", "LLL 0A00", "ABC1D23", "ABC 1D23", "ABC 1D23"},      // the field's own mask
        {"00-0000;0;_", "", "", "", ""},                           // left blank: cleared
    };
    form->Show();
    auto* edit = bound<ui::DBEdit>("DBEdit10ChaveAcesso", "NUMERO");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both masks are set on each pass, even to empty, so that none is left over from the case
        // before.
        field("NUMERO").EditMask = c.fieldMask;
        edit->SetEditMask(c.controlMask);
        edit->TypeText(c.typed);
        // Leaving the edit is what writes the value; until then the field would still hold the old
        // number.
        form->SetActiveControl(nullptr);
        EXPECT_EQ(field("NUMERO").AsString(), c.stored);
        EXPECT_EQ(edit->Text(), c.shown);
        // Brings back the stored 000123, which the refused entry further down expects to find
        // untouched.
        table.Cancel();
    }
    // An incomplete text is refused on leaving: the focus stays and the field keeps its value.
    field("NUMERO").EditMask = "";
    // In an edit mask 0 is a digit that must be filled, while 9 may stay blank. "12-3" fills three
    // of the six required places, hence the three underscores and the refusal.
    edit->SetEditMask("00-0000;0;_");
    edit->TypeText("12-3");
    EXPECT_EQ(edit->Text(), "12-3___");
    EXPECT_THROW(form->SetActiveControl(nullptr), ui::Error);
    EXPECT_EQ(form->ActiveControl(), edit);
    EXPECT_EQ(field("NUMERO").AsString(), "000123");
    // Cancel has to come before the focus moves: it puts the complete stored number back into the
    // edit, so the next line can leave without the error raised above.
    table.Cancel();
    form->SetActiveControl(nullptr);

    // A display format of the control, used while it is not focused.
    auto* valor = bound<ui::DBEdit>("DBEdit3", "VALOR");
    // In the pattern the comma marks grouping and the point marks the decimals, whatever
    // separators are displayed; the texts below come out with a decimal comma.
    valor->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(valor->Text(), "100,50");
    table.Next();
    EXPECT_EQ(valor->Text(), "20,25");

    // A plain masked edit: Text is the value, EditText what is shown.
    auto* plain = ui::make<ui::MaskEdit>(form, "AdrockMaskEdit1", form);
    // The backslash makes the point after it a literal. The places are grouped 7, 2, 4, 1, 2 and
    // 4, twenty in total, which is exactly the number of digits typed below.
    plain->SetEditMask("9999999\\.99\\.9999\\.9\\.99\\.9999;0;_");
    plain->TypeText("12345671220240812345");
    EXPECT_EQ(plain->EditText(), "1234567.12.2024.0.81.2345");
    EXPECT_EQ(plain->Text(), "12345671220240812345");
    // Dropping the mask must not disturb the value, which was held without literals because of the
    // 0 in the mask.
    plain->SetEditMask("");
    EXPECT_EQ(plain->Text(), "12345671220240812345");
}

TEST_F(UiDataEdits, CheckBoxFollowsItsValuesAndWritesTheUsersClick) {
    auto* box = bound<ui::DBCheckBox>("cbIpi", "SITUACAO");
    // A semicolon separates the values that count as checked. A click stores the first of them, so
    // row 2 ends up with "S" and not with the whole list.
    box->ValueChecked = "S;s";
    box->ValueUnchecked = "N";
    // The field is set once more after the value lists, so that the box's state is taken with the
    // lists in place.
    box->SetDataField("SITUACAO");
    struct Row {
        int recNo;
        bool checked, grayed;
    };
    // Row 3 matches neither list, so the box is grayed and reports itself as not checked.
    for (Row r : {Row{1, true, false}, Row{2, false, false}, Row{3, false, true}}) {
        table.SetRecNo(r.recNo);
        EXPECT_EQ(box->Checked(), r.checked) << r.recNo;
        EXPECT_EQ(box->Grayed(), r.grayed) << r.recNo;
    }
    form->Show();
    int clicks = 0;
    std::string seenInClick;
    box->OnClick = [&](ui::Component*) {
        ++clicks;
        seenInClick = field("SITUACAO").AsString();
    };
    table.SetRecNo(2);
    // Row 2 holds N, so this click checks the box. The handler still reads N from the field
    // although the dataset is already in Edit state.
    box->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seenInClick, "N");  // the field gets the value when the box is left
    EXPECT_EQ(table.State(), data::DataSetState::Edit);
    form->SetActiveControl(nullptr);
    EXPECT_EQ(field("SITUACAO").AsString(), "S");
    table.Post();

    // Changed by code, the box writes nothing.
    table.SetRecNo(1);
    // A change by code leaves nothing pending, so the Edit and Post that follow have nothing to
    // flush: the field keeps S and the box returns to showing the row.
    box->SetChecked(false);
    table.Edit();
    table.Post();
    EXPECT_EQ(field("SITUACAO").AsString(), "S");
    EXPECT_TRUE(box->Checked());

    // Posting at once, as the grid library's boxes may.
    box->ImmediatePost = true;
    // The counter also ran for the earlier posts, so it is cleared to measure this one click.
    posts = 0;
    box->Click();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(table.State(), data::DataSetState::Browse);
    EXPECT_EQ(field("SITUACAO").AsString(), "N");

    // On a read-only field a click must not even open the row for editing, so the state stays
    // Browse although ImmediatePost is still on.
    field("SITUACAO").ReadOnly = true;
    box->Click();
    EXPECT_EQ(field("SITUACAO").AsString(), "N");
    EXPECT_EQ(table.State(), data::DataSetState::Browse);
}

TEST_F(UiDataEdits, RadioGroupStoresTheValueOfTheChosenEntry) {
    auto* group = bound<ui::DBRadioGroup>("cxDBRadioGroup2", "SITUACAO");
    // Items and Values are paired by position: entry 0 is shown as "Própria" and stored as S,
    // entry 1 as "Terceiros" and N. The ampersand marks the shortcut letter.
    group->Items = {"&Própria", "Terceiros"};
    group->Values = {"S", "N"};
    group->SetDataField("SITUACAO");
    auto* unit = bound<ui::DBRadioGroup>("RGUnidade", "CODIGO_UNIDADE");
    unit->Items = {"Kg", "Cx", "Pç"};
    unit->Values = {"1", "2", "3"};
    unit->SetDataField("CODIGO_UNIDADE");
    int clicks = 0;
    group->OnClick = [&](ui::Component*) { ++clicks; };
    // Each tuple is a row and the entry expected in either group. Row 3 has a SITUACAO that is not
    // among the Values, which gives -1, no entry chosen.
    for (auto [recNo, index, unitIndex] : {std::tuple{1, 0, 0}, {2, 1, 1}, {3, -1, 2}}) {
        table.SetRecNo(recNo);
        EXPECT_EQ(group->ItemIndex(), index) << recNo;
        EXPECT_EQ(unit->ItemIndex(), unitIndex) << recNo;
    }
    EXPECT_EQ(clicks, 0);  // following the rows is no click
    form->Show();
    // The entry is found by its text regardless of case. The table is still on row 3 after the
    // loop, so that is the row that receives N.
    group->TypeText("terceiros");
    EXPECT_EQ(clicks, 1);
    form->SetActiveControl(nullptr);
    EXPECT_EQ(field("SITUACAO").AsString(), "N");
    EXPECT_THROW(group->TypeText("Outra"), ui::Error);
    // Entry 0 stands for the value 1, replacing the 3 of this row. Post collects the choice while
    // the group has not been left.
    unit->Select(0);
    table.Post();
    EXPECT_EQ(field("CODIGO_UNIDADE").AsInteger(), 1);
}

// A combo given a value for each entry shows the entry of the field's value and stores the value of the
// entry a person types by its text, at the console as in code; a value no entry has shows as it is.
TEST_F(UiDataEdits, AComboOfEntriesAndValuesShowsTheEntryAndStoresItsValue) {
    auto* combo = bound<ui::DBComboBox>("DBComboSituacao", "SITUACAO");
    combo->Style = ui::csDropDownList;
    combo->SetChoices({"S - Própria", "N - Terceiros"}, {"S", "N"});
    EXPECT_EQ(combo->ItemValue(1), "N");
    for (auto [recNo, shown] : {std::pair{1, "S - Própria"}, {2, "N - Terceiros"}}) {
        table.SetRecNo(recNo);
        EXPECT_EQ(combo->Text(), shown) << recNo;
    }
    table.SetRecNo(1);
    form->SetCaption("Situação");
    // The script is read line by line once the form is up: choose the entry, print the screen,
    // close the form.
    std::istringstream in("type DBComboSituacao \"N - Terceiros\"\nshow\nclose\n");
    std::ostringstream out;
    EXPECT_EQ(ui::runConsole(in, out, [this] { form->ShowModal(); }), 0) << out.str();
    EXPECT_NE(out.str().find("opções: S - Própria | N - Terceiros"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("lista DBComboSituacao: \"N - Terceiros\""), std::string::npos) << out.str();
    // Closing the form does not save the row; the choice is still pending in the dataset until
    // this Post.
    table.Post();
    EXPECT_EQ(field("SITUACAO").AsString(), "N");
    table.Edit();
    field("SITUACAO").SetAsString("X");
    EXPECT_EQ(combo->Text(), "X");
    table.Cancel();
}

// Adds a list dataset of units and a combo that shows a unit's description while storing its
// CODIGO in the title's CODIGO_UNIDADE. units is declared before unitsDs because the source takes
// its address.
struct UiLookup : UiDataEdits {
    data::MemTable units{"Q_Unidade"};
    data::DataSource unitsDs{"DS_Unidade", &units};
    ui::DBLookupComboBox* combo = nullptr;
    UiLookup() {
        units.AddFieldDef("CODIGO", data::FieldType::Integer);
        units.AddFieldDef("SIGLA", data::FieldType::String, 3);
        units.AddFieldDef("DESCRICAO", data::FieldType::String, 30);
        units.CreateDataSet();
        const std::tuple<int, const char*, const char*> rows[] = {{1, "KG", "Quilograma"}, {2, "CX", "Caixa"}, {3, "PC", "Peça"}};
        for (auto& [c, s, d] : rows) {
            units.Append();
            units.FieldByName("CODIGO").SetAsInteger(c);
            units.FieldByName("SIGLA").SetAsString(s);
            units.FieldByName("DESCRICAO").SetAsString(d);
            units.Post();
        }
        // The inserts leave the cursor on the last unit, so it is moved back to the first.
        units.First();
        combo = bound<ui::DBLookupComboBox>("DBLookupComboBox1", "CODIGO_UNIDADE");
        combo->SetListSource(&unitsDs);
        combo->SetKeyField("CODIGO");
        // The index counts from 0 within the list fields named below, so 1 selects DESCRICAO and
        // the combo shows "Quilograma" rather than "KG".
        combo->ListFieldIndex = 1;
        combo->SetListField("SIGLA;DESCRICAO");
    }
};

TEST_F(UiLookup, ShowsTheListTextOfTheKeyAndWritesTheChosenKeyAtOnce) {
    EXPECT_EQ(combo->Text(), "Quilograma");
    EXPECT_EQ(combo->ListTexts(), (std::vector<std::string>{"Quilograma", "Caixa", "Peça"}));
    table.Next();
    EXPECT_EQ(combo->Text(), "Caixa");
    EXPECT_EQ(units.RecNo(), 2);  // the list follows the key
    std::vector<std::string> events;
    combo->OnClick = [&](ui::Component*) { events.push_back("click " + field("CODIGO_UNIDADE").AsString()); };
    combo->OnCloseUp = [&](ui::Component*) { events.push_back("closeup"); };
    combo->OnDropDown = [&](ui::Component*) { events.push_back("dropdown"); };
    form->Show();
    combo->TypeText("peça");
    // The key is in the field before OnClick runs, unlike with the check box, whose handler still
    // sees the old value.
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown", "click 3", "closeup"}));
    EXPECT_EQ(table.State(), data::DataSetState::Edit);
    EXPECT_EQ(combo->Text(), "Peça");
    EXPECT_EQ(units.FieldByName("SIGLA").AsString(), "PC");
    // A text that matches no row is refused, and the key chosen before it stays.
    EXPECT_THROW(combo->TypeText("Litro"), ui::Error);
    EXPECT_EQ(field("CODIGO_UNIDADE").AsInteger(), 3);
    table.Cancel();
    EXPECT_EQ(combo->Text(), "Caixa");
    // Without a data source the key lives in the control.
    auto* free = ui::make<ui::DBLookupComboBox>(form, "DBLookupEmpresa", form);
    free->SetListSource(&unitsDs);
    free->SetKeyField("CODIGO");
    free->SetListField("SIGLA");
    // Key 2 is looked up in the list and shown by SIGLA, the first list field, as no
    // ListFieldIndex is set here.
    free->SetKeyValue(data::Variant(2LL));
    EXPECT_EQ(free->Text(), "CX");
    free->Select(0);
    EXPECT_EQ(free->KeyValue().AsString(), "1");
    // Neither call on the unbound combo opened the titles table for editing.
    EXPECT_EQ(table.State(), data::DataSetState::Browse);
}

TEST_F(UiLookup, TheConsoleAgentDrivesTheDataControlsOfAScreen) {
    auto* box = bound<ui::DBCheckBox>("cbIpi", "SITUACAO");
    box->SetCaption("IPI (-)");
    box->ValueChecked = "S";
    box->ValueUnchecked = "N";
    box->SetDataField("SITUACAO");
    auto* ok = ui::make<ui::Button>(form, "B_OK", form);
    ok->SetCaption("&OK");
    ok->ModalResult = ui::mrOk;
    form->SetCaption("Item");
    // The first script makes its choices and leaves through the OK button's ModalResult. The
    // second types a unit that is not in the list, answers the error box and closes. The third
    // names a control that does not exist, which ends the run with code 2.
    struct Case {
        const char* script;
        int rc;
        const char* printed;  // a line the run must print
        bool wrote = false;   // the choices reached the row
    };
    const Case cases[] = {
        {"type DBLookupComboBox1 \"Peça\"\npress \"IPI (-)\"\nshow\npress OK\n", 0, "lista DBLookupComboBox1: \"Peça\"", true},
        {"type DBLookupComboBox1 Litro\nanswer OK\nclose\n", 0, "a lista DBLookupComboBox1 não tem a opção 'Litro'"},
        {"type DBEdit99 x\n", 2, "roteiro: "},
    };
    // Printing the list's choices reads its rows in place: the list dataset does not scroll.
    int scrolls = 0;
    units.AfterScroll = [&scrolls](data::DataSet&) { ++scrolls; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        table.First();
        std::istringstream in(c.script);
        std::ostringstream out;
        // Cleared after First, since moving the titles table can also move the list to the new
        // key.
        scrolls = 0;
        const int rc = ui::runConsole(in, out, [this] { form->ShowModal(); });
        EXPECT_EQ(rc, c.rc) << out.str();
        EXPECT_NE(out.str().find(c.printed), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("\n    opções: Quilograma | Caixa | Peça\n"), std::string::npos) << out.str();
        if (!c.wrote) {
            EXPECT_EQ(scrolls, 0) << "only a choice moves the list";
        }
        if (c.wrote) {
            // Nothing has been posted here; these are the pending values of row 1, whose S became
            // N through the press on the box.
            EXPECT_EQ(field("CODIGO_UNIDADE").AsInteger(), 3);
            EXPECT_EQ(field("SITUACAO").AsString(), "N");
            EXPECT_NE(out.str().find("caixa cbIpi \"IPI (-)\": [ ]"), std::string::npos) << out.str();
        }
        // Discards the unposted choices so that the next script starts from the stored row.
        table.Cancel();
        form->Hide();
    }
}

TEST_F(UiDataEdits, DataTextFollowsTheRow) {
    auto* text = bound<ui::DBText>("DBText3", "VALOR");
    // Here the format sits on the field, not on the control, and the text still follows it on each
    // row.
    field("VALOR").DisplayFormat = "###,##0.00";
    EXPECT_EQ(text->Text(), "100,50");
    table.Last();
    EXPECT_EQ(text->Text(), "3,00");
}

}  // namespace
