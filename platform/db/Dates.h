#pragma once
// Date-time serials: days since 1899-12-30, the fraction being the time of day.
#include <cstdint>
#include <string>

namespace db::dates {

struct Civil {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

double toSerial(const Civil& c);
Civil fromSerial(double serial);  // rounded to the second
bool validDate(int y, int m, int d);
int daysInMonth(int y, int m);
std::int64_t daysFromCivil(int y, int m, int d);  // serial day number
// The local clock of this machine as a serial.
double localNow();
// "DD/MM/YYYY", with " HH:MM:SS" when the serial has a time of day.
std::string defaultText(double serial);

}  // namespace db::dates
