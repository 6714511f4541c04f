// Owner-drawn combo boxes: the program's drawing per item, a marker value per item, and the close-up
// after a pick.
#include <gtest/gtest.h>

#include "TestForm.h"
#include "platform/ui/ConsoleScreen.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace {

TEST(UiComboOwnerDraw, ItemsAreDrawnByTheHookAndCarryTheirMarkers) {
    ui::ComboBox cb;
    cb.Items = {"Normal", "FS-DA", "EPEC"};
    // Without the owner-drawn style the system draws: highlight for the selected entry.
    EXPECT_EQ(cb.DrawItem(0, true).background, ui::clHighlight);
    EXPECT_EQ(cb.DrawItem(0, false).font, ui::clBlack);
    cb.Style = ui::csOwnerDrawFixed;
    cb.OnDrawItem = [](int i, bool selected) {
        ui::ComboBox::ItemDrawing d;
        d.font = i == 1 ? ui::clGray : selected ? ui::clWhite : ui::clBlack;
        return d;
    };
    EXPECT_EQ(cb.DrawItem(1, true).font, ui::clGray);
    EXPECT_EQ(cb.DrawItem(2, true).font, ui::clWhite);
    EXPECT_EQ(cb.ItemMarker(1), 0);
    cb.SetItemMarker(1, 1);
    EXPECT_EQ(cb.ItemMarker(1), 1);
    EXPECT_EQ(cb.ItemMarker(7), 0);
    EXPECT_THROW(cb.SetItemMarker(3, 1), ui::Error);
    // A fixed list: a text that is no item is refused, and no index shows no text.
    EXPECT_THROW(cb.TypeText("SCAN"), ui::Error);
    cb.SetItemIndex(2);
    cb.SetItemIndex(-1);
    EXPECT_EQ(cb.Text(), "");
}

// Entries that end in blanks or a tab are picked by the text a person sees; the exact text still picks
// its own entry, and a text two entries share once trimmed is no entry.
TEST(UiComboOwnerDraw, AnEntryEndingInATabIsPickedByTheTextThatShows) {
    ui::ComboBox cb;
    cb.Style = ui::csDropDownList;
    cb.Items = {"Cadastro de favorecidos \t", "DOC/TED\t", "Pix QR-CODE", "Dup\t", "Dup "};
    EXPECT_EQ(cb.IndexOfText("Cadastro de favorecidos"), 0);
    EXPECT_EQ(cb.IndexOfText("DOC/TED"), 1);
    EXPECT_EQ(cb.IndexOfText("DOC/TED\t"), 1);
    EXPECT_EQ(cb.IndexOfText("Pix QR-CODE"), 2);
    EXPECT_EQ(cb.IndexOfText("Dup"), -1);
    EXPECT_EQ(cb.IndexOfText("Dup "), 4);
    EXPECT_EQ(cb.IndexOfText(""), -1);
    cb.TypeText("DOC/TED");
    EXPECT_EQ(cb.ItemIndex(), 1);
    EXPECT_EQ(cb.Text(), "DOC/TED\t");
    EXPECT_THROW(cb.TypeText("Dup"), ui::Error);
}

TEST(UiComboOwnerDraw, TheListClosesAfterTheChange) {
    ui::ComboBox cb;
    cb.Items = {"a", "b"};
    std::string ordem;
    cb.OnChange = [&](ui::Component*) { ordem += "change "; };
    cb.OnClick = [&](ui::Component*) { ordem += "click "; };
    cb.OnCloseUp = [&](ui::Component*) { ordem += "closeup"; };
    cb.Select(1);
    EXPECT_EQ(ordem, "change click closeup");
}

TEST(UiComboOwnerDraw, TheConsoleMarksTheItemsDrawnInGrey) {
    ui::Freed<uitest::TestForm> form(ui::createForm<uitest::TestForm>(nullptr));
    auto* cb = ui::make<ui::ComboBox>(form.get(), "comboModo", form->panel);
    cb->Items = {"Normal", "FS-DA", "EPEC"};
    cb->Style = ui::csOwnerDrawFixed;
    cb->OnDrawItem = [](int i, bool) {
        ui::ComboBox::ItemDrawing d;
        if (i == 1) d.font = ui::clGray;
        return d;
    };
    const std::string tela = ui::console::screenText(ui::console::screenOf(*form, 120));
    EXPECT_NE(tela.find("FS-DA (cinza)"), std::string::npos) << tela;
    EXPECT_EQ(tela.find("Normal (cinza)"), std::string::npos) << tela;
}

}  // namespace
