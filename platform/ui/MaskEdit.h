#pragma once
// A plain edit with an edit mask: it shows the mask's literals and blanks, and its Text is the value
// the mask keeps (without the literals when the mask's second section is 0). An incomplete text is
// refused when the edit loses the focus. An empty mask makes it a plain edit.
#include <string>

#include "platform/ui/StdControls.h"

namespace ui {

class MaskEdit : public Edit {
public:
    explicit MaskEdit(Component* owner = nullptr) : Edit(owner) {}
    std::string ClassName() const override { return "TMaskEdit"; }

    const std::string& EditMask() const { return mask_; }
    // Keeps the value, shown through the new mask.
    void SetEditMask(const std::string& mask);
    // The text as shown, literals and blanks included.
    std::string EditText() const { return text_; }
    std::string Text() const override;
    // A value (with or without the literals) shown through the mask.
    void SetText(const std::string& value) override;
    void TypeText(const std::string& text) override;
    void DoExit() override;

private:
    std::string mask_;
};

}  // namespace ui
