#pragma once
// The number formatter of fields, controls and prints, compatible with the original's FormatFloat:
// up to three sections "positive;negative;zero", placeholders 0 and #, "." for the decimal separator,
// "," anywhere in the integer part for grouping, E+ / E- exponents, quoted or plain literal text.
// Values are taken to 15 significant digits and rounded half away from zero on those decimal digits.
#include <string>
#include <string_view>

#include "platform/data/FormatSettings.h"

namespace data {

std::string FormatFloat(std::string_view format, double value, const FormatSettings& fs = AppFormatSettings());

}  // namespace data
