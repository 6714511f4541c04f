#pragma once
// Bar codes as runs of bars and spaces. The bank-slip layouts compute their own Interleaved 2 of 5
// pattern and hand it over as narrow/wide elements; document keys are Code 128 through libzint.
#include <string>
#include <vector>

namespace print {

// "n"/"0" narrow, "w"/"1" wide (either case), bars and spaces alternating from a bar; blanks are
// ignored. Throws on any other character.
std::vector<double> BarsFromNarrowWide(const std::string& pattern, double narrow, double wide);

// Run lengths, in modules, of the Code 128 symbol of the data (bar first, no quiet zone).
std::vector<int> Code128Runs(const std::string& data);

std::vector<double> ScaleRuns(const std::vector<int>& runs, double moduleWidth);
double TotalWidth(const std::vector<double>& widths);

}  // namespace print
