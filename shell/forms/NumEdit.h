#pragma once
// The module's numeric edit: the value as typed while focused, formatted with thousands separators
// and fixed decimals when not, keys filtered, "-" toggling the sign, and an optional range checked
// when the focus leaves.
#include <cstdint>
#include <string>

#include "platform/ui/StdControls.h"

namespace shell::forms {

class TNumEdit : public ui::Edit {
public:
    explicit TNumEdit(ui::Component* owner = nullptr);
    std::string ClassName() const override { return "TNumEdit"; }

    double Value() const;
    void SetValue(double v);
    std::uint8_t Decimals() const { return decimals_; }
    void SetDecimals(std::uint8_t d);
    ui::Alignment Alignment() const { return alignment_; }
    void SetAlignment(ui::Alignment a);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool s) { showSeparator_ = s; }
    double MinValue = 0, MaxValue = 0;
    ui::NotifyEvent OnOutOfRange;

    // What the control paints: the text as typed while focused, else the formatted value.
    std::string DisplayText() const;
    std::string ValueText() const override { return DisplayText(); }

    // The caret and the selection, as the key filter sees them.
    int SelStart = 0;
    int SelLength = 0;
    void SelectAll();
    bool AllSelected() const;

    void KeyPressDefault(char& key) override;
    void TypeText(const std::string& text) override;
    void DoEnter() override;
    void DoExit() override;
    void Click() override;
    void SetText(const std::string& text) override;

    // Refused keys and out-of-range exits without a handler beep; counted for whoever listens.
    int Beeps = 0;

private:
    std::string fixo(double v) const;
    void beep() { ++Beeps; }
    std::uint8_t decimals_ = 2;
    ui::Alignment alignment_ = ui::taRightJustify;
    bool showSeparator_ = true;
};

}  // namespace shell::forms
