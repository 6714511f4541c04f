/*
 * Decides whether a masked text may be accepted by walking the mask and the shown text side by
 * side, one mask place per shown character. The throwing check and the yes/no check share that
 * walk.
 */
#include "platform/ui/MaskCheck.h"

#include "platform/data/EditMask.h"
#include "platform/ui/Types.h"

namespace ui {

namespace {
// The mask characters of input places, in order, with literals marked as 0.
std::string places(const std::string& mask) {
    std::string out;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        // These characters take no place in the shown text, so adding an entry would shift every
        // later comparison.
        if (c == '>' || c == '<' || c == '!') continue;
        if (c == '\\') {
            // The escaped character is one literal place, even when it is itself a mask character
            // such as 0.
            ++i;
            out += '\0';
            continue;
        }
        const bool input = c == '0' || c == '9' || c == '#' || c == 'L' || c == 'l' || c == 'A' || c == 'a' ||
                           c == 'C' || c == 'c';
        out += input ? c : '\0';
    }
    return out;
}
}  // namespace

bool maskTextComplete(const std::string& editMask, const std::string& shownText) {
    const data::EditMaskParts parts = data::ParseEditMask(editMask);
    const std::string p = places(parts.mask);
    auto blank = [&](char c) { return c == parts.blank || c == ' '; };
    bool anyTyped = false, missing = false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i]) continue;
        // A text shorter than the mask counts as blank in the places it lacks.
        const bool empty = i >= shownText.size() || blank(shownText[i]);
        if (!empty) anyTyped = true;
        if (empty && (p[i] == '0' || p[i] == 'L' || p[i] == 'A' || p[i] == 'C')) missing = true;
    }
    // With mask 00/00 and blank _, "12/__" fails, while "__/__" passes because nothing was typed.
    return !anyTyped || !missing;
}

void checkMaskText(const std::string& editMask, const std::string& shownText) {
    if (!maskTextComplete(editMask, shownText))
        throw Error("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações");
}

std::string maskTyped(const std::string& editMask, const std::string& typed) {
    return data::FormatMaskText(editMask, data::MaskedTextToValue(editMask, typed));
}

}  // namespace ui
