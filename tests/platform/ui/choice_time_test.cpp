// Single choices of radio groups that can be disabled, and the time-of-day edit.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/ExtControls.h"

namespace {

using UiChoices = uitest::TitlesOnForm;

TEST_F(UiChoices, ADisabledChoiceCannotBePickedAndTheFieldKeepsItsValue) {
    auto* rg = bound<ui::DBRadioGroup>("rgSituacao", "SITUACAO");
    rg->Items = {"Sim", "Não", "Talvez"};
    rg->Values = {"S", "N", "T"};
    form->Show();
    rg->SetItemEnabled(1, false);
    EXPECT_TRUE(rg->ItemEnabled(0));
    EXPECT_FALSE(rg->ItemEnabled(1));
    EXPECT_TRUE(rg->ItemEnabled(2));  // choices never named stay enabled
    // The agent is refused; the row keeps "S".
    EXPECT_THROW(ui::user::type(*form, "rgSituacao", "Não"), ui::AgentFailure);
    rg->Select(1);
    rg->UpdateRecord();
    EXPECT_EQ(table.FieldByName("SITUACAO").AsString(), "S");
    // An enabled choice is taken as before, and the code may still show a disabled one.
    ui::user::type(*form, "rgSituacao", "Talvez");
    rg->UpdateRecord();
    EXPECT_EQ(table.FieldByName("SITUACAO").AsString(), "T");
    rg->SetItemEnabled(1, true);
    ui::user::type(*form, "rgSituacao", "N");
    rg->UpdateRecord();
    EXPECT_EQ(table.FieldByName("SITUACAO").AsString(), "N");

    ui::RadioGroup plain;
    plain.Items = {"a", "b"};
    plain.SetItemEnabled(0, false);
    plain.SetItemIndex(0);
    EXPECT_EQ(plain.ItemIndex(), 0);
    EXPECT_FALSE(plain.ItemEnabled(0));
}

TEST_F(UiChoices, ATimeEditShowsAndReadsBackTheTimeOfDay) {
    auto* h = bound<ui::DBDateEdit>("edHora", "VENCIMENTO");
    h->DateKind = ui::ckTime;
    form->Show();
    ui::user::type(*form, "edHora", "14:30");
    h->UpdateRecord();
    const double v = table.FieldByName("VENCIMENTO").AsDateTime().serial;
    EXPECT_NEAR(v, (14 * 60 + 30) / 1440.0, 1e-9);
    table.Post();
    table.Next();
    table.Prior();
    EXPECT_EQ(h->Text(), "14:30");
    EXPECT_NEAR(*h->Date(), (14 * 60 + 30) / 1440.0, 1e-9);
    // A text that is no time is refused and the field keeps its value.
    try {
        h->TypeText("25:10");
        ADD_FAILURE();
    } catch (const ui::Error& e) {
        EXPECT_STREQ(e.what(), "'25:10' não é uma hora válida");
    }
    EXPECT_NEAR(table.FieldByName("VENCIMENTO").AsDateTime().serial, (14 * 60 + 30) / 1440.0, 1e-9);
    EXPECT_FALSE(ui::TimeOfDay("14h30"));
    EXPECT_NEAR(*ui::TimeOfDay("00:00:30"), 30 / 86400.0, 1e-12);
}

}  // namespace
