#pragma once
// Fonts come from the DejaVu files by path, never from the system's font matching, so that a
// report renders and measures the same on every machine.
#include <cairo.h>

#include <string>
#include <vector>

#include "platform/print/Page.h"

namespace print {

// The face for a font (cached, owned by the cache for the life of the process).
cairo_font_face_t* FaceFor(const Font& font);
std::string FontFileFor(const Font& font);

// Text measurement in layout units, independent of any device.
double TextWidth(const Font& font, const std::string& text);
double LineHeight(const Font& font);
double Ascent(const Font& font);
// Lines of a memo at a width: breaks at '\n' and between words; a word longer than the width
// stands alone on its line.
std::vector<std::string> WrapText(const Font& font, const std::string& text, double width);

// Sets face, size and the metrics options shared by every device on a cairo context whose user
// space is layout units.
void ApplyFont(cairo_t* cr, const Font& font);

}  // namespace print
