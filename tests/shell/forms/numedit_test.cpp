// The numeric edit control: parsing, key filter, sign toggle, decimals, range on exit, display.
#include <gtest/gtest.h>

#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"
#include "shell/forms/NumEdit.h"

using shell::forms::TNumEdit;

namespace {

struct Tela {
    ui::Form* form = ui::createForm<ui::Form>(nullptr);
    TNumEdit* num = ui::make<TNumEdit>(form, "NumEdit1", form);
    ui::Edit* outro = ui::make<ui::Edit>(form, "Outro", form);
    Tela() {
        outro->TabStop = true;
        form->Show();
    }
    ~Tela() { form->Free(); }
    void digita(const std::string& teclas) {
        for (char c : teclas) {
            char k = c;
            num->KeyPressDefault(k);
        }
    }
};

}  // namespace

TEST(FormsNumEdit, ParsesTextIgnoringSeparatorsAndInnerMinus) {
    struct Caso {
        const char* texto;
        double valor;
    };
    for (const Caso& c : {Caso{"1.234,56", 1234.56}, Caso{"-12,50", -12.5}, Caso{"12-3,4", 123.4}, Caso{"", 0},
                          Caso{"1,2,3", 1.23}, Caso{"abc", 0}, Caso{"NumEdit1", 0}, Caso{"-0", 0}}) {
        Tela t;
        t.num->SetText(c.texto);
        EXPECT_DOUBLE_EQ(t.num->Value(), c.valor) << c.texto;
    }
}

TEST(FormsNumEdit, MinusTogglesTheSignAndKeepsTheCaret) {
    Tela t;
    t.num->SetFocus();
    t.num->SetText("12,50");
    t.num->SelStart = 2;
    t.num->SelLength = 0;
    t.digita("-");
    EXPECT_EQ(t.num->Text(), "-12,50");
    EXPECT_EQ(t.num->SelStart, 3);
    t.digita("-");
    EXPECT_EQ(t.num->Text(), "12,50");
    EXPECT_EQ(t.num->SelStart, 2);
    // Nothing is typed in front of the minus sign.
    t.digita("-");
    t.num->SelStart = 0;
    t.digita("9");
    EXPECT_EQ(t.num->Text(), "-12,50");
    EXPECT_EQ(t.num->Beeps, 1);
}

TEST(FormsNumEdit, KeyFilterAndDecimalPlaces) {
    struct Caso {
        int decimais;
        const char* inicial;
        int caret;
        const char* teclas;
        const char* final_;
        int beeps;
    };
    const Caso casos[] = {
        {2, "", 0, "1a2.5", "12,5", 1},      // letters refused, "." is the separator
        {0, "", 0, "12,", "12", 1},          // no separator without decimals
        {2, "12,34", 5, "5", "12,34", 1},    // a third decimal at the end beeps
        {2, "12,34", 4, "5", "12,35", 0},    // before the end it replaces the last digit
        {2, "12,34", 1, ",", "12,34", 0},    // a second separator jumps behind the first
        {2, "12345", 1, ",9", "1,92", 0},    // the separator leaves two digits; the third replaces the last
        {2, "12,34", 5, "\b", "12,3", 0},
    };
    for (const Caso& c : casos) {
        Tela t;
        t.num->SetFocus();
        t.num->SetDecimals(std::uint8_t(c.decimais));
        t.num->SetText(c.inicial);
        t.num->SelStart = c.caret;
        t.num->SelLength = 0;
        t.digita(c.teclas);
        EXPECT_EQ(t.num->Text(), c.final_) << c.inicial << " + " << c.teclas;
        EXPECT_EQ(t.num->Beeps, c.beeps) << c.inicial << " + " << c.teclas;
    }
}

TEST(FormsNumEdit, DisplayFocusAndRange) {
    Tela t;
    t.form->SetActiveControl(t.outro);
    t.num->SetValue(1234.56);
    EXPECT_EQ(t.num->Text(), "1234,56");
    EXPECT_EQ(t.num->DisplayText(), "1.234,56");
    t.num->SetShowSeparator(false);
    EXPECT_EQ(t.num->DisplayText(), "1234,56");
    t.num->SetFocus();
    EXPECT_TRUE(t.num->AllSelected());
    t.num->TypeText("15");  // typing replaces the selection
    EXPECT_EQ(t.num->Text(), "15");
    t.num->MinValue = 1;
    t.num->MaxValue = 10;
    int fora = 0;
    t.num->OnOutOfRange = [&](ui::Component*) { ++fora; };
    EXPECT_THROW(t.form->SetActiveControl(t.outro), ui::EAbort);
    EXPECT_EQ(fora, 1);
    EXPECT_EQ(t.form->ActiveControl(), t.num);
    t.num->SetValue(7);
    t.form->SetActiveControl(t.outro);
    EXPECT_EQ(t.form->ActiveControl(), t.outro);
    EXPECT_EQ(t.num->DisplayText(), "7,00");
}
