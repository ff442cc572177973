// What the portable conversions know of a locale, and the conversions
// themselves over UTF-16 text, as oleaut32 works on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform::portable {

struct LocaleData {
    std::uint32_t lcid;
    std::u16string decimal;
    std::u16string thousand;
    std::u16string currency;
    std::u16string shortDate;   // GetDateFormat picture, e.g. M/d/yyyy
    std::u16string timeFormat;  // GetTimeFormat picture, e.g. h:mm:ss tt
    std::u16string dateSeparator;
    int dateOrder;              // LOCALE_IDATE: 0 month-day-year, 1 day-month-year, 2 year-month-day
    std::u16string am;
    std::u16string pm;
    std::array<std::u16string, 12> months;
    std::array<std::u16string, 12> abbrevMonths;
    std::array<std::u16string, 7> days;  // Monday first
    std::array<std::u16string, 7> abbrevDays;
};

// The locale of the table for lcid, or en-US.
const LocaleData& FindLocale(std::uint32_t lcid);

bool IsBlank(char16_t c);
bool IsLetter(char16_t c);
char16_t LowerLetter(char16_t c);

enum class Parsed { kOk, kTypeMismatch, kOverflow };

Parsed ParseDouble(const std::u16string& text, const LocaleData& locale, double& value);
Parsed ParseCurrency(const std::u16string& text, const LocaleData& locale, std::int64_t& scaled);
// The number digits[0..count) * 10^power10 in ten-thousandths, exactly, the
// rest rounded half to even; kOverflow outside the 64-bit range.
Parsed ScaleCurrency(const unsigned char* digits, int count, int power10, bool negative, std::int64_t& scaled);
bool ParseDate(const std::u16string& text, const LocaleData& locale, double& date);

// printf's %.<digits>G with the locale's decimal separator.
std::string FormatGeneralNumber(double value, int significantDigits, const LocaleData& locale);
std::string FormatCurrency(std::int64_t scaled, const LocaleData& locale);
// False when the date is outside 1 Jan 100 .. 31 Dec 9999.
bool FormatDate(double date, const LocaleData& locale, std::string& text);

}  // namespace platform::portable
