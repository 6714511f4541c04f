#pragma once
// The standard controls: labels, edits, memos, buttons, check boxes, radio buttons and groups, combo
// boxes. Programmatic changes fire the events the original fired for them (an edit's OnChange, a
// check box's and a radio group's OnClick); a combo box tells OnChange only of the user's choices.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Types.h"

namespace ui {

class Label : public Control {
public:
    explicit Label(Component* owner = nullptr) : Control(owner) {}
    std::string ClassName() const override { return "TLabel"; }
    std::string Kind() const override { return "rótulo"; }
    bool Windowed() const override { return false; }
    Control* FocusControl = nullptr;
};

enum class CharCase { ecNormal, ecUpperCase, ecLowerCase };
using enum CharCase;

class Edit : public Control {
public:
    explicit Edit(Component* owner = nullptr);
    std::string ClassName() const override { return "TEdit"; }
    std::string Kind() const override { return "campo"; }
    bool Editable() const override { return true; }
    std::string ValueText() const override;
    void TypeText(const std::string& text) override;
    void KeyPressDefault(char& key) override;
    void SelectAll() {}

    CharCase CharCase_ = ecNormal;
    int MaxLength = 0;
    char PasswordChar = 0;
    bool Modified = false;

protected:
    // The text as typing would leave it (case and length applied).
    std::string typed(const std::string& text) const;
    // Hook for data-aware edits: the user is about to change the text.
    virtual bool BeginUserEdit() { return !ReadOnly; }
};

class Memo : public Edit {
public:
    using Edit::Edit;
    std::string ClassName() const override { return "TMemo"; }
    std::string Kind() const override { return "memo"; }
    // Lines are kept in the text, separated by CR LF as the original's Lines.Text.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void AddLine(const std::string& line);
    void Clear() { SetText(""); }
    void KeyPressDefault(char& key) override;
    bool WantReturns = true;
    Alignment Alignment_ = taLeftJustify;
};

class Button : public Control {
public:
    explicit Button(Component* owner = nullptr);
    std::string ClassName() const override { return "TButton"; }
    std::string Kind() const override { return "botão"; }
    // Sets the form's modal result (when it has one) before OnClick, as the original's buttons did.
    void Click() override;
    void KeyPressDefault(char& key) override;
    int ModalResult = mrNone;
    bool Default = false;
    bool Cancel = false;
};

// A speed or tool-bar button: clickable, never focused.
class SpeedButton : public Button {
public:
    using Button::Button;
    std::string ClassName() const override { return "TSpeedButton"; }
    bool Windowed() const override { return false; }
    int GroupIndex = 0;
    bool Down = false;
};

class CheckBox : public Control {
public:
    explicit CheckBox(Component* owner = nullptr);
    std::string ClassName() const override { return "TCheckBox"; }
    std::string Kind() const override { return "caixa"; }
    std::string ValueText() const override { return checked_ ? "[x]" : "[ ]"; }
    bool Checked() const { return checked_; }
    // A change fires OnClick.
    virtual void SetChecked(bool v);
    // The user's click toggles.
    void Click() override;
    void KeyPressDefault(char& key) override;

protected:
    bool checked_ = false;
};

class RadioButton : public CheckBox {
public:
    using CheckBox::CheckBox;
    std::string ClassName() const override { return "TRadioButton"; }
    std::string Kind() const override { return "opção"; }
    std::string ValueText() const override { return checked_ ? "(o)" : "( )"; }
    // Checking one unchecks its siblings.
    void SetChecked(bool v) override;
    void Click() override;
};

class RadioGroup : public Control {
public:
    explicit RadioGroup(Component* owner = nullptr);
    std::string ClassName() const override { return "TRadioGroup"; }
    std::string Kind() const override { return "grupo de opções"; }
    std::string ValueText() const override;
    int ItemIndex() const { return index_; }
    // A change fires OnClick.
    void SetItemIndex(int i);
    std::vector<std::string> Items;
    int Columns = 1;
    // Single choices can be disabled: a user cannot pick a disabled choice (the code still can).
    bool ItemEnabled(int i) const;
    void SetItemEnabled(int i, bool enabled);
    // A person picks a choice by typing its caption (without "&", any case); OnClick runs.
    bool Editable() const override { return true; }
    void TypeText(const std::string& text) override;

private:
    int index_ = -1;
    std::vector<bool> itemEnabled_;
};

// csOwnerDrawFixed: a fixed list whose items the program draws (OnDrawItem), e.g. greyed choices.
enum class ComboStyle { csDropDown, csDropDownList, csOwnerDrawFixed };
using enum ComboStyle;

class ComboBox : public Edit {
public:
    explicit ComboBox(Component* owner = nullptr) : Edit(owner) {}
    std::string ClassName() const override { return "TComboBox"; }
    std::string Kind() const override { return "lista"; }
    int ItemIndex() const { return index_; }
    // Programmatic: the text follows, no event.
    void SetItemIndex(int i);
    // The user picks an entry: text, OnChange, OnClick. Raises ui::Error for an index out of range.
    void Select(int i);
    // Typing into a drop-down list picks the entry with that text.
    void TypeText(const std::string& text) override;
    // The entry a person means by `text`: the one with that text, else the only one that reads so once
    // the blanks and tabs some entries end in (unseen on the screen) are left off; -1 when none.
    int IndexOfText(const std::string& text) const;
    std::vector<std::string> Items;
    ComboStyle Style = csDropDown;

    // -- owner-drawn items --
    // How one item is drawn: text colour and background (the text itself is drawn transparently).
    struct ItemDrawing {
        Color font = clBlack;
        Color background = clWhite;
    };
    // csOwnerDrawFixed: the program's drawing of item i (selected: the highlighted entry).
    std::function<ItemDrawing(int index, bool selected)> OnDrawItem;
    // The drawing of an item: OnDrawItem for an owner-drawn list, else the system's colours.
    ItemDrawing DrawItem(int index, bool selected) const;
    // A whole number attached to each item (the item's object); 0 when none was set.
    int ItemMarker(int index) const;
    void SetItemMarker(int index, int value);
    // The list closes after a pick (after OnChange).
    NotifyEvent OnCloseUp;

private:
    int index_ = -1;
    std::vector<int> markers_;
};

}  // namespace ui
