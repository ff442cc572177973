#include "base/Failure.h"
#include "platform/portable/PortableLocale.h"
#include "tests/unit/LocaleCases.h"
#include "tests/unit/LocaleSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

namespace {

using locale_cases::kLocaleCases;
using locale_cases::LocaleCase;
using locale_cases::LocaleFunction;
using platform::portable::PortableLocale;

const char* Name(LocaleFunction function) {
    switch (function) {
    case LocaleFunction::kTextToDouble: return "TextToDouble";
    case LocaleFunction::kTextToCurrency: return "TextToCurrency";
    case LocaleFunction::kTextToDate: return "TextToDate";
    case LocaleFunction::kDoubleToText: return "DoubleToText";
    case LocaleFunction::kSingleToText: return "SingleToText";
    case LocaleFunction::kCurrencyToText: return "CurrencyToText";
    case LocaleFunction::kDateToText: return "DateToText";
    }
    return "?";
}

std::string Describe(const LocaleCase& c) {
    std::ostringstream out;
    out.precision(17);
    out << c.lcid << " " << Name(c.function) << "(";
    switch (c.function) {
    case LocaleFunction::kTextToDouble:
    case LocaleFunction::kTextToCurrency:
    case LocaleFunction::kTextToDate: out << '"' << c.text << '"'; break;
    case LocaleFunction::kCurrencyToText: out << c.scaled; break;
    default: out << c.number; break;
    }
    out << ")";
    return out.str();
}

// The error number the call threw, or 0.
std::int32_t FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const base::Failure& failure) {
        return failure.number;
    }
    return 0;
}

void Check(const LocaleCase& c) {
    SCOPED_TRACE(Describe(c));
    PortableLocale locale(c.lcid);
    double number = 0;
    std::int64_t scaled = 0;
    std::string text;
    const std::int32_t fails = FailureOf([&] {
        switch (c.function) {
        case LocaleFunction::kTextToDouble: number = locale.TextToDouble(c.text); break;
        case LocaleFunction::kTextToCurrency: scaled = locale.TextToCurrency(c.text); break;
        case LocaleFunction::kTextToDate: number = locale.TextToDate(c.text); break;
        case LocaleFunction::kDoubleToText: text = locale.DoubleToText(c.number); break;
        case LocaleFunction::kSingleToText: text = locale.SingleToText(static_cast<float>(c.number)); break;
        case LocaleFunction::kCurrencyToText: text = locale.CurrencyToText(c.scaled); break;
        case LocaleFunction::kDateToText: text = locale.DateToText(c.number); break;
        }
    });
    ASSERT_EQ(fails, c.fails);
    if (c.function == LocaleFunction::kTextToDouble) {
        EXPECT_EQ(locale.IsNumeric(c.text), c.fails == 0);
    }
    if (c.function == LocaleFunction::kTextToDate) {
        EXPECT_EQ(locale.IsDate(c.text), c.fails == 0);
    }
    if (fails) return;
    switch (c.function) {
    case LocaleFunction::kTextToDouble:
    case LocaleFunction::kTextToDate:
        // Bit for bit: oleaut32's rounding is part of the answer, and so is -0.
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(std::signbit(number), std::signbit(c.number));
        break;
    case LocaleFunction::kTextToCurrency: EXPECT_EQ(scaled, c.scaled); break;
    default: EXPECT_EQ(text, c.text); break;
    }
}

TEST(PortableLocaleTest, AnswersAsOleaut32UnderWine) {
    for (const LocaleCase& c : kLocaleCases) Check(c);
}

TEST(PortableLocaleTest, UnknownLcidBehavesAsEnglishUnitedStates) {
    PortableLocale locale(1030);
    EXPECT_EQ(locale.UserDefaultLcid(), 1030u);
    EXPECT_EQ(locale.TextToDouble("1,234.5"), 1234.5);
    EXPECT_EQ(locale.TextToDouble("$1"), 1.0);
    EXPECT_EQ(locale.DateToText(45000.5), "3/15/2023 12:00:00 PM");
    EXPECT_EQ(locale.TextToDate("2/1/2024"), 45323.0);
}

TEST(PortableLocaleTest, UserDefaultLcidIsTheConstructorsOne) {
    EXPECT_EQ(PortableLocale(1031).UserDefaultLcid(), 1031u);
    EXPECT_EQ(PortableLocale(1041).UserDefaultLcid(), 1041u);
}

// A day and a month alone fall in the current year: Wine takes it from the
// clock too, so the shared table cannot hold this.
TEST(PortableLocaleTest, DayAndMonthWithoutYearFallInTheCurrentYear) {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year year = std::chrono::year_month_day(today).year();
    const auto expected = std::chrono::sys_days(year / std::chrono::March / 15) -
                          std::chrono::sys_days(std::chrono::year(1899) / std::chrono::December / 30);
    EXPECT_EQ(PortableLocale(1033).TextToDate("3/15"), static_cast<double>(expected.count()));
    EXPECT_EQ(PortableLocale(1031).TextToDate("15.3"), static_cast<double>(expected.count()));
    EXPECT_EQ(PortableLocale(1033).TextToDate("Mar 15"), static_cast<double>(expected.count()));
}

// The rotation step as the dialog shows it (degrees, from radians) and reads
// it back: in a locale with a decimal comma the exponent form must read back
// to the value it was written for, as it does in 1033, not take its
// separator for a group mark.
TEST(PortableLocaleTest, AngleTextReadsBackToItsValueInEveryLocale) {
    constexpr double kPi = 3.14159265358979;
    const double radians[] = {1e-7, 0.5, 45 * (kPi / 180), 1e15};
    for (const std::uint32_t lcid : {1033u, 1031u, 1036u}) {
        PortableLocale locale(lcid);
        PortableLocale english(1033);
        for (const double stored : radians) {
            SCOPED_TRACE(std::to_string(lcid) + " " + std::to_string(stored));
            const std::string shown = locale.DoubleToText(stored * (180 / kPi));
            const double back = locale.TextToDouble(shown) * (kPi / 180);
            // The same value the English text gives, bit for bit...
            EXPECT_EQ(back, english.TextToDouble(english.DoubleToText(stored * (180 / kPi))) * (kPi / 180)) << shown;
            // ...which is the stored one to the fifteen digits shown.
            EXPECT_NEAR(back, stored, std::abs(stored) * 1e-14) << shown;
        }
    }
    EXPECT_EQ(PortableLocale(1031).DoubleToText(1e-7 * (180 / kPi)), "5,72957795130824E-06");
}

// Exactly halfway between two numbers of that many digits (the whole
// decimal expansion, when the first digits after it say it may be).
bool IsExactTie(double value, int digits) {
    auto tieIn = [&](int precision) {
        static char buffer[1100];
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, std::fabs(value));
        std::string mantissa(buffer, std::strchr(buffer, 'e'));
        mantissa.erase(1, 1);
        return mantissa[static_cast<std::size_t>(digits)] == '5' &&
               mantissa.find_first_not_of('0', static_cast<std::size_t>(digits) + 1) == std::string::npos;
    };
    return value != 0 && std::isfinite(value) && tieIn(digits + 20) && tieIn(770);
}

// The general number format takes its digits from to_chars: they must be
// printf's "%.*G" byte for byte (negative zero as "0", the locale's
// separator in place of the point), over the edges and a wide spread of
// doubles and floats; but a tie goes away from zero, as oleaut32's printf
// rounds it (glibc's rounds it to even).
TEST(PortableLocaleTest, GeneralNumbersAreThoseOfPrintf) {
    const auto printed = [](double value, int digits, std::uint32_t lcid) {
        char buffer[64];
        if (IsExactTie(value, digits)) value = std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL);
        std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
        std::string text = buffer;
        if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text = "0";
        const std::size_t point = text.find('.');
        if (lcid != 1033 && point != std::string::npos) text.replace(point, 1, ",");
        return text;
    };
    std::vector<double> values = {0.0, -0.0, 1e15, -1e15, 1e16, 999999999999999.0, 1e-7, 1e-5, 1e-4, 0.0001,
                                  0.1, 0.3, 2.5, 0.25, 1.0 / 3, 2.0 / 3, 123456789012345.0, 1234567890123456.0,
                                  0.1 + 0.2, 9.99999999999999e22, 9.999999999999995e22, 0.000123456789012345,
                                  12345678901234567.0, 1.7976931348623157e308, DBL_MIN, 4.9e-324, -4.9e-324,
                                  1e308, 1e-308, 1e100, 1e-100, 5e-5, 9.9999999999999995e-5, 0.5, 1.5, 1e21,
                                  16777216.0, 16777217.0, 3.4028234663852886e38, 1.17549435e-38, -7.0,
                                  std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 1e15 - 0.5, 1e15 + 0.5};
    // Each power of ten and its neighbours, where the digits carry into
    // another exponent, and subnormals, whose digits are fewer.
    for (int exponent = -323; exponent <= 308; ++exponent) {
        const double power = std::pow(10.0, exponent);
        values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e308), 5 * power});
    }
    values.insert(values.end(), {7.3713030335399493e-311, -7.9205483007699099e-310, 2.2250738585072009e-308,
                                 1234567890123445.0, -1234567890123445.0, 4803026.5, 3018.3125, 12345678901234.25});
    std::mt19937_64 random(20240115);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
        values.push_back(std::ldexp(static_cast<double>(bits >> 11), -static_cast<int>(bits % 80)));
        values.push_back(static_cast<double>(static_cast<std::int64_t>(bits) % 100000000) / 100.0);
    }
    for (const std::uint32_t lcid : {1033u, 1031u, 1036u}) {
        PortableLocale locale(lcid);
        for (const double value : values) {
            ASSERT_EQ(locale.DoubleToText(value), printed(value, 15, lcid)) << lcid << " " << value;
            const float single = static_cast<float>(value);
            if (std::isfinite(single)) {
                ASSERT_EQ(locale.SingleToText(single), printed(single, 7, lcid)) << lcid << " " << single;
            }
        }
    }
}



namespace property {

using platform::portable::KnownLocales;
using namespace locale_samples;

// Beyond the largest double, as the largest double's own fifteen digits are:
// oleaut32 reads such a text as an overflow, and so do the portable rules.
bool BeyondTheLargestDouble(const std::string& text) {
    std::string point = text;
    for (char& c : point)
        if (c == ',') c = '.';
    return std::isinf(std::strtod(point.c_str(), nullptr));
}

// Whatever the portable rules show reads back, in every locale and for each
// type; a text that shows its value exactly gives that value back, and any
// other reads back to a value that shows as the same text.
TEST(PortableLocalePropertyTest, WhatIsShownReadsBack) {
    std::mt19937_64 random(20260117);
    const std::vector<double> doubles = Doubles(random);
    const std::vector<std::int64_t> currencies = Currencies(random);
    const std::vector<DateSample> dates = Dates(random);
    std::vector<bool> doubleExact, singleExact;
    for (const double value : doubles) {
        doubleExact.push_back(HasAtMostDigits(value, 15));
        const float single = static_cast<float>(value);
        singleExact.push_back(std::isfinite(single) && HasAtMostDigits(single, 7));
    }
    ASSERT_GE(KnownLocales().size(), 19u);
    for (const std::uint32_t lcid : KnownLocales()) {
        SCOPED_TRACE(lcid);
        PortableLocale locale(lcid);
        for (std::size_t i = 0; i < doubles.size(); ++i) {
            const std::string shown = locale.DoubleToText(doubles[i]);
            if (BeyondTheLargestDouble(shown)) {
                EXPECT_EQ(FailureOf([&] { locale.TextToDouble(shown); }), base::kOverflow) << shown;
                continue;
            }
            ASSERT_TRUE(locale.IsNumeric(shown)) << shown;
            const double back = locale.TextToDouble(shown);
            if (doubleExact[i]) {
                ASSERT_EQ(back, doubles[i]) << shown;
            }
            ASSERT_EQ(locale.DoubleToText(back), shown) << doubles[i];

            const float single = static_cast<float>(doubles[i]);
            if (!std::isfinite(single)) continue;
            const std::string singleShown = locale.SingleToText(single);
            const float singleBack = static_cast<float>(locale.TextToDouble(singleShown));
            if (singleExact[i]) {
                ASSERT_EQ(singleBack, single) << singleShown;
            }
            ASSERT_EQ(locale.SingleToText(singleBack), singleShown) << single;
        }
        for (const std::int64_t value : currencies) {
            const std::string shown = locale.CurrencyToText(value);
            ASSERT_EQ(locale.TextToCurrency(shown), value) << shown;
        }
        for (const DateSample& date : dates) {
            const std::string shown = locale.DateToText(date.value);
            ASSERT_TRUE(locale.IsDate(shown)) << shown;
            const double back = locale.TextToDate(shown);
            if (date.wholeSeconds) {
                ASSERT_EQ(back, date.value) << shown;
            }
            ASSERT_EQ(locale.DateToText(back), shown) << date.value;
        }
    }
}

// One beyond either limit of a currency overflows; the limits and every
// digit of a 19-digit amount read exactly.
TEST(PortableLocalePropertyTest, CurrencyReadsExactlyToItsLimits) {
    PortableLocale english(1033), german(1031);
    EXPECT_EQ(english.TextToCurrency("123456789012345.6789"), 1234567890123456789);
    EXPECT_EQ(english.TextToCurrency("9007199254740.9993"), 90071992547409993);
    EXPECT_EQ(german.TextToCurrency("922337203685477,5807"), INT64_MAX);
    EXPECT_EQ(german.TextToCurrency("-922337203685477,5808"), INT64_MIN);
    EXPECT_EQ(english.TextToCurrency("(922337203685477.5808)"), INT64_MIN);
    EXPECT_EQ(FailureOf([&] { english.TextToCurrency("922337203685477.5808"); }), base::kOverflow);
    EXPECT_EQ(FailureOf([&] { english.TextToCurrency("-922337203685477.5809"); }), base::kOverflow);
    EXPECT_EQ(FailureOf([&] { english.TextToCurrency("922337203685477.58075"); }), base::kOverflow);
    EXPECT_EQ(english.TextToCurrency("922337203685477.58065"), INT64_MAX - 1);  // a half to the even neighbour
    EXPECT_EQ(english.TextToCurrency("1e-4"), 1);
    EXPECT_EQ(english.TextToCurrency("1.5e14"), 1500000000000000000);
    EXPECT_EQ(FailureOf([&] { english.TextToCurrency("1e20"); }), base::kOverflow);
    EXPECT_EQ(english.TextToCurrency("0.00000000000000000000000001"), 0);
}

}  // namespace property
}  // namespace
