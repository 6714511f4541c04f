/*
 * Turns numbers and day serials into display text. A number is split by its pattern into literal
 * prefix, digit rules and suffix, scaled to a whole number of its last decimal place, then cut
 * into integer and decimal digits that are trimmed or padded separately. A serial is reduced to
 * whole seconds, then to a calendar date and time, from which the date pattern is filled token by
 * token.
 */
#include "platform/print/Format.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

namespace print {

std::string FormatFloat(const std::string& pattern, double value) {
    std::string pat = pattern;
    // Only the section before the first ";" counts; negative values use it too, with a minus in
    // front.
    if (auto semi = pat.find(';'); semi != std::string::npos) pat = pat.substr(0, semi);
    size_t first = pat.find_first_of("0#"), last = pat.find_last_of("0#");
    // Without a digit placeholder the pattern comes back as it is and the value is not shown.
    if (first == std::string::npos) return pat;
    std::string prefix = pat.substr(0, first), suffix = pat.substr(last + 1);
    std::string body = pat.substr(first, last - first + 1);
    size_t point = body.find('.');
    std::string intPart = body.substr(0, point);
    std::string decPart = point == std::string::npos ? "" : body.substr(point + 1);
    bool group = intPart.find(',') != std::string::npos;
    int intPlaces = 0, minInt = 0;
    for (char c : intPart) if (c == '0' || c == '#') ++intPlaces;
    // From the first "0" on, every placeholder forces a digit: "00#" gives minInt 3, "##0" gives
    // 1.
    if (auto z = intPart.find('0'); z != std::string::npos)
        for (size_t i = z; i < intPart.size(); ++i) if (intPart[i] == '0' || intPart[i] == '#') ++minInt;
    // The last "0" sets minDec: "0.0#" gives minDec 1 and maxDec 2.
    int maxDec = 0, minDec = 0;
    for (size_t i = 0; i < decPart.size(); ++i)
        if (decPart[i] == '0' || decPart[i] == '#') { ++maxDec; if (decPart[i] == '0') minDec = maxDec; }
    (void)intPlaces;

    long double scaled = std::fabs(static_cast<long double>(value)) * std::pow(10.0L, maxDec);
    long double rounded = std::floor(scaled + 0.5L + 1e-9L * std::max(1.0L, scaled));
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0Lf", rounded);
    std::string all = digits;
    while (static_cast<int>(all.size()) <= maxDec) all.insert(all.begin(), '0');
    // The padding to maxDec + 1 digits keeps this split in range: 0.05 with two decimals is "5",
    // padded to "005", cut into "0" and "05".
    std::string ip = all.substr(0, all.size() - maxDec), dp = all.substr(all.size() - maxDec);
    while (static_cast<int>(dp.size()) > minDec && dp.back() == '0') dp.pop_back();
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "" : ip.substr(nz);
    while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
    if (group) {
        std::string g;
        for (size_t i = 0; i < ip.size(); ++i) {
            // 1234567 gets a separator where 6 and 3 digits remain: 1.234.567.
            if (i > 0 && (ip.size() - i) % 3 == 0) g += '.';
            g += ip[i];
        }
        ip = g;
    }
    // A value that rounds to zero loses its sign: -0.001 with "0.00" prints 0,00.
    bool zero = rounded == 0;
    std::string out = (value < 0 && !zero ? "-" : "") + prefix + ip;
    if (!dp.empty()) out += "," + dp;
    if (ip.empty() && dp.empty()) out += "0";
    return out + suffix;
}

std::string FormatGeneral(double value) {
    char buf[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 prints 0,3.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    for (auto& c : s) if (c == '.') c = ',';
    return s;
}

// Days from 1970-01-01 to a civil date and back (the proleptic Gregorian algorithms of H. Hinnant).
static long long DaysFromCivil(int y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls last and the month formula needs no
    // leap-year case.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

static void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp 0 is March; 10 and 11 are January and February, which belong to the next calendar year,
    // hence the year correction below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

static constexpr long long kSerialEpoch = -25569;  // 1899-12-30 in days from 1970-01-01

CivilDateTime SerialToCivil(double serial) {
    // Rounding before the split lets a carry reach the date: 23:59:59.7 becomes midnight of the
    // next day.
    long long totalSeconds = std::llround(serial * 86400.0);
    long long days = totalSeconds / 86400, secs = totalSeconds % 86400;
    // Division truncates toward zero, so a negative remainder borrows a day: -0.25 gives day -1
    // and 64800 seconds, 1899-12-29 18:00.
    if (secs < 0) { secs += 86400; --days; }
    CivilDateTime c{};
    CivilFromDays(days + kSerialEpoch, c.year, c.month, c.day);
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    return c;
}

double CivilToSerial(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(DaysFromCivil(year, month, day) - kSerialEpoch) +
           (hour * 3600 + minute * 60 + second) / 86400.0;
}

std::string FormatDateTime(const std::string& pattern, double serial) {
    CivilDateTime c = SerialToCivil(serial);
    std::string out;
    bool afterHour = false;
    auto two = [](int v) { char b[8]; std::snprintf(b, sizeof b, "%02d", v); return std::string(b); };
    for (size_t i = 0; i < pattern.size();) {
        auto at = [&](const char* tok) { return pattern.compare(i, std::char_traits<char>::length(tok), tok) == 0; };
        // Longer tokens are tested first, or "yyyy" would be read as two "yy".
        if (at("yyyy")) { char b[8]; std::snprintf(b, sizeof b, "%04d", c.year); out += b; i += 4; }
        else if (at("yy")) { out += two(c.year % 100); i += 2; }
        else if (at("dd")) { out += two(c.day); i += 2; }
        else if (at("d")) { out += std::to_string(c.day); i += 1; }
        else if (at("mm")) { out += afterHour ? two(c.minute) : two(c.month); afterHour = false; i += 2; }
        else if (at("m")) { out += std::to_string(c.month); i += 1; }
        else if (at("hh")) { out += two(c.hour); afterHour = true; i += 2; }
        else if (at("nn")) { out += two(c.minute); afterHour = false; i += 2; }
        else if (at("ss")) { out += two(c.second); i += 2; }
        else { out += pattern[i]; ++i; }
    }
    return out;
}

}  // namespace print
