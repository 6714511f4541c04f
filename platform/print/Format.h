#pragma once
// Number and date display formats of the report layouts, in the Brazilian convention the system
// runs with: "." groups thousands and "," separates decimals.
#include <string>

namespace print {

// Patterns of "0" (forced digit), "#" (optional digit), "," (thousands grouping), "." (decimal
// point) and literal text: "###,###,##0.00", "00#.###", "#0.0", "000000". Halves round away from zero.
std::string FormatFloat(const std::string& pattern, double value);

// A value with no pattern: up to 15 significant digits, decimal comma, no grouping.
std::string FormatGeneral(double value);

// Day serial (days since 1899-12-30) with "dd", "d", "mm", "m", "yyyy", "yy", "hh", "nn", "ss";
// "mm" right after "hh" means minutes. Other characters are copied.
std::string FormatDateTime(const std::string& pattern, double serial);

struct CivilDateTime { int year, month, day, hour, minute, second; };
CivilDateTime SerialToCivil(double serial);
double CivilToSerial(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace print
