#pragma once
// The byte stream a dot-matrix printer takes (Epson ESC/P): page length in lines, line spacing,
// the grid's default pitch, absolute horizontal positions for every text, attributes switched on
// and off around each text, code page 850 for the accented letters, a form feed after each page.
#include <string>
#include <vector>

#include "platform/print/TextPage.h"

namespace print {

struct EscPSettings {
    int linesPerPage = 66;
    int linesPerInch = 6;  // 6 or 8
    double defaultCpi = 10;
};

std::string EscPStream(const std::vector<TextPage>& pages, const EscPSettings& settings);

// UTF-8 to code page 850; characters it lacks become "?".
std::string ToCodePage850(const std::string& utf8);

}  // namespace print
