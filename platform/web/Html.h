#pragma once
// Pieces of HTML and CSS built from the screens' values. Every text that comes from a screen or its
// data goes through `escaped`; colours and fonts become CSS only through the functions here, so that
// nothing a user typed can end up as markup or style.
#include <string>

#include "platform/ui/Color.h"

namespace web {

// The text with & < > " ' as character references: safe in element content and in quoted attributes.
std::string escaped(const std::string& text);

// A colour as CSS ("#rrggbb", the system colours as the classic Windows scheme showed them);
// empty for clNone and clDefault (the element keeps what it inherits).
std::string cssColor(ui::Color c);

// The font as CSS declarations (family, size in points, weight, style, decoration, colour). Font names
// keep only letters, digits, blanks and hyphens.
std::string cssFont(const ui::Font& font);

// ` name="value"` with the value escaped.
std::string attr(const std::string& name, const std::string& value);

}  // namespace web
