/*
 * Passes values through the mask on the way in and out, and without a mask acts on the stored text
 * directly.
 */
#include "platform/ui/MaskEdit.h"

#include "platform/data/EditMask.h"
#include "platform/ui/MaskCheck.h"

namespace ui {

std::string MaskEdit::Text() const {
    if (mask_.empty()) return text_;
    return data::MaskedTextToValue(mask_, text_);
}

void MaskEdit::SetEditMask(const std::string& mask) {
    // Read before mask_ changes, since Text decodes by the current mask.
    const std::string value = Text();
    mask_ = mask;
    text_.clear();
    SetText(value);
}

void MaskEdit::SetText(const std::string& value) {
    Edit::SetText(mask_.empty() ? value : maskTyped(mask_, value));
}

void MaskEdit::TypeText(const std::string& text) { Edit::TypeText(text); }

void MaskEdit::DoExit() {
    // Throwing here skips the inherited exit.
    if (!mask_.empty() && Modified) checkMaskText(mask_, text_);
    Edit::DoExit();
}

}  // namespace ui
