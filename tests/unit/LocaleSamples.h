// Seeded samples of every type the dialog converts, over their whole
// ranges and extremes, for the round-trip tests of the locale rules.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace locale_samples {

// The decimal text of a finite value has at most `digits` significant
// digits: then the general format of that many digits shows it exactly.
inline bool HasAtMostDigits(double value, int digits) {
    char buffer[1100];
    std::snprintf(buffer, sizeof buffer, "%.770e", value);  // exact: a double has at most 767 digits
    std::string mantissa(buffer, std::strchr(buffer, 'e'));
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    if (mantissa[0] == '-') mantissa.erase(0, 1);
    const std::size_t last = mantissa.find_last_not_of('0');
    return last == std::string::npos || static_cast<int>(last) + 1 <= digits;
}

inline std::vector<double> Doubles(std::mt19937_64& random, int count = 400) {
    std::vector<double> values = {0.0, 1.0, -1.0, 0.5, 0.1, 0.3, 1e15, 1e16, 1e21, 1e-5, 1.0000000000000002,
                                  0.30000000000000004, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN,
                                  std::nextafter(DBL_MIN, 0.0), 9007199254740993.0, 123456789012345.0};
    for (int i = 0; i < count; ++i) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);                  // 17 digits, any exponent
        const std::uint64_t subnormal = (bits >> 12) >> (bits % 52);
        std::memcpy(&value, &subnormal, sizeof value);
        values.push_back(bits % 2 ? value : -value);                        // subnormals
        values.push_back(static_cast<double>(static_cast<std::int64_t>(bits) >> (bits % 60)));  // whole values
        values.push_back(static_cast<double>(static_cast<std::int64_t>(bits % 2000000001) - 1000000000) /
                         std::pow(10.0, static_cast<double>(bits % 7)));    // few decimals
        values.push_back(std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 200) - 100));
    }
    return values;
}

inline std::vector<std::int64_t> Currencies(std::mt19937_64& random, int count = 400) {
    std::vector<std::int64_t> values = {0, 1, -1, 10000, INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1,
                                        1234567890123456789, 90071992547409993, -90071992547409993};
    for (int i = 0; i < count; ++i) {
        const std::uint64_t bits = random();
        values.push_back(static_cast<std::int64_t>(bits));                                      // mostly 19 digits
        values.push_back(static_cast<std::int64_t>(bits % 2000000000000000000) - 1000000000000000000);
        values.push_back(static_cast<std::int64_t>(bits % 200000001) - 100000000);
    }
    return values;
}

// Dates of whole seconds, made as oleaut32 makes them from their fields (the
// time taken away from a day before 30 Dec 1899), and any others in range.
struct DateSample {
    double value;
    bool wholeSeconds;
};

inline std::vector<DateSample> Dates(std::mt19937_64& random, int count = 400) {
    constexpr long kFirst = -657434, kLast = 2958465;  // 1 Jan 100, 31 Dec 9999
    std::vector<DateSample> values;
    auto whole = [&](long day, int hour, int minute, int second) {
        double value = static_cast<double>(day);
        if (day < 0) value = value - hour / 24.0 - minute / 1440.0 - second / 86400.0;
        else value = value + hour / 24.0 + minute / 1440.0 + second / 86400.0;
        values.push_back({value, true});
    };
    whole(kFirst, 0, 0, 0);
    whole(kLast, 23, 59, 59);
    whole(0, 0, 0, 0);
    whole(0, 12, 0, 0);
    whole(0, 0, 0, 1);
    whole(45351, 13, 5, 0);  // 29 Feb 2024
    whole(-1, 12, 0, 0);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t bits = random();
        const long day = kFirst + static_cast<long>(bits % (kLast - kFirst + 1));
        whole(day, 0, 0, 0);
        whole(day, static_cast<int>((bits >> 24) % 24), static_cast<int>((bits >> 32) % 60),
              static_cast<int>((bits >> 40) % 60));
        const double any = kFirst + static_cast<double>(bits >> 11) / 9007199254740992.0 * (kLast - kFirst);
        values.push_back({any, false});
    }
    return values;
}

}  // namespace locale_samples
