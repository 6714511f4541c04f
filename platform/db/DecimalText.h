#pragma once
// Decimal rounding worked out digit by digit on the value's 15-digit decimal text: what
// fmt::roundDecimal means, and what its quicker paths must give to the bit.
namespace db::fmt {

double roundOnDecimalText(double v, int places);

}  // namespace db::fmt
