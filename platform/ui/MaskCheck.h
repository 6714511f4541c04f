#pragma once
// The check a masked edit makes when the user leaves it: every required place of the mask (0, L, A,
// C) must hold a character. A text left entirely blank passes: it clears the value.
#include <string>

namespace ui {

bool maskTextComplete(const std::string& editMask, const std::string& shownText);
// Raises ui::Error with the original's message when the text is incomplete.
void checkMaskText(const std::string& editMask, const std::string& shownText);
// What typing leaves in a masked edit: the typed characters put in the mask's places.
std::string maskTyped(const std::string& editMask, const std::string& typed);

}  // namespace ui
