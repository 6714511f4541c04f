#pragma once
// A dot-matrix job as a PDF in a monospaced font: each text at its cell, in its pitch, so that the
// file looks like the printed form would.
#include <string>
#include <vector>

#include "platform/print/TextPage.h"

namespace print {

void WriteDotMatrixPdf(const std::vector<TextPage>& pages, const std::string& path, int linesPerInch);

}  // namespace print
