/*
 * Turns currency and date text into the numbers a document holds, and back. Currency is a 64-bit
 * integer in ten-thousandths; a date is a day number with the time as its fraction. Date parsing
 * and printing go through a pair of inverse calendar routines that count days from 1970, and one
 * constant shifts that count to the OLE epoch. Both parsers check the whole text first and write
 * their result only on success, so a refused text leaves the caller's value as it was.
 */
#include "host/DocumentValues.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace host {
namespace {

constexpr long long kOleEpoch = 25569;  // days from 1899-12-30 to 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
long long DaysFromCivil(long long y, int m, int d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counting year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    // Days since 1 March: March gives 0, April (153 + 2) / 5 = 31.
    const long long dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days; 719468 moves the zero from 0000-03-01 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long long z, long long& y, int& m, int& d) {
    z += 719468;
    // Division truncates toward zero, so a negative count is lowered first to get the floor.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes
    // 145999 and gives year 399, not 400.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    d = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yearOfEra + era * 400 + (m <= 2);
}

// Does no length check: the caller must know that at + count lies within the text. On failure
// value holds the digits read so far.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool ParseCurrency(const std::string& text, std::int64_t& scaled) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::string digits;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') digits += text[i++];
    if (digits.empty()) return false;
    std::string decimals;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') decimals += text[i++];
        if (decimals.empty() || decimals.size() > 4) return false;
    }
    if (i != text.size()) return false;
    decimals.resize(4, '0');
    // The magnitude may reach 2^63 only when negative.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (char c : digits + decimals) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the unsigned magnitude cannot wrap past the limit
        // unnoticed.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    scaled = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

std::string CurrencyText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // Negated as unsigned, since the magnitude of the lowest int64 does not fit in an int64.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
    if (const std::uint64_t fraction = magnitude % 10000) {
        char buffer[8];
        // The padding keeps the place value: 10500 leaves 500, which becomes "0500", then "05",
        // and the text is "1.05".
        std::snprintf(buffer, sizeof buffer, "%04u", static_cast<unsigned>(fraction));
        std::string decimals = buffer;
        while (decimals.back() == '0') decimals.pop_back();
        text += "." + decimals;
    }
    return text;
}

bool ParseDate(const std::string& text, double& oleDate) {
    // The length comes first because the reads below use fixed positions.
    if (text.size() != 10 && text.size() != 19) return false;
    int y, m, d, hh = 0, mm = 0, ss = 0;
    if (!Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, m) || text[7] != '-' || !Digits(text, 8, 2, d))
        return false;
    if (text.size() == 19 &&
        (text[10] != 'T' || !Digits(text, 11, 2, hh) || text[13] != ':' || !Digits(text, 14, 2, mm) ||
         text[16] != ':' || !Digits(text, 17, 2, ss)))
        return false;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be in range before it indexes kMonthDays.
    if (y < 100 || m < 1 || m > 12 || d < 1) return false;
    if (d > kMonthDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0)) return false;
    if (hh > 23 || mm > 59 || ss > 59) return false;
    const double day = static_cast<double>(DaysFromCivil(y, m, d) + kOleEpoch);
    const double time = (hh * 3600 + mm * 60 + ss) / 86400.0;
    // Before the epoch the time still counts away from zero: -1.25 is 1899-12-29 06:00.
    oleDate = day >= 0 ? day + time : day - time;
    return true;
}

std::string DateText(double oleDate) {
    // Infinity and NaN have no day number to convert to; they print as day 0, 1899-12-30.
    if (!std::isfinite(oleDate)) oleDate = 0;
    long long day = static_cast<long long>(std::trunc(oleDate));
    long long seconds = std::llround(std::fabs(oleDate - static_cast<double>(day)) * 86400.0);
    // Rounding can fill the day: 0.999999 gives 86400 seconds, which is midnight of day 1, not
    // 24:00:00.
    if (seconds >= 86400) {
        ++day;
        seconds = 0;
    }
    long long y;
    int m, d;
    CivilFromDays(day - kOleEpoch, y, m, d);
    char buffer[48];
    if (seconds == 0)
        std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", y, m, d);
    else
        std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02lld:%02lld:%02lld", y, m, d, seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    return buffer;
}

}  // namespace host
