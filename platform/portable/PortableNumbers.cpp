// Numbers from and to text as oleaut32 converts them (VarParseNumFromStr with
// NUMPRS_STD, VarNumFromParseNum, VarBstrFromR8/R4/Cy). The arithmetic of a
// double is oleaut32's own, not a correctly rounded conversion: the digits
// are summed into a double and scaled by powers of ten, so "1e308" gives
// 9.9999999999999981e+307 there and here alike. A currency is read exactly
// from its digits, not through a double as oleaut32 reads it.
#include "platform/portable/LocaleData.h"

#include "base/Text.h"

#include <cfloat>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform::portable {
namespace {

constexpr int kMaxDigits = 1024;  // the digit buffer VarR8FromStr hands the parser

// The number as the parser leaves it: digits, a power of ten, or digits in
// base 16 or 8.
// The kept digits live in the number itself: a parse makes no allocation.
struct ParsedNumber {
    unsigned char digits[kMaxDigits];
    int kept = 0;   // digits held in `digits`
    int count = 0;  // digits seen, also those past kMaxDigits
    int power10 = 0;
    int baseShift = 0;  // 4 hexadecimal, 3 octal
    bool negative = false;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool StartsWith(const std::u16string& text, std::size_t at, const std::u16string& prefix) {
    return !prefix.empty() && text.compare(at, prefix.size(), prefix) == 0;
}

Parsed ParseNumber(const std::u16string& text, const LocaleData& locale, ParsedNumber& number) {
    const char16_t decimal = locale.decimal.empty() ? u'.' : locale.decimal[0];
    char16_t thousand = locale.thousand.empty() ? 0 : locale.thousand[0];
    if (thousand == decimal) thousand = 0;
    // A no-break space as separator lets ordinary spaces group digits too.
    const char16_t thousand2 = thousand == 0xA0 ? u' ' : 0;
    static const std::u16string kDollar = u"$";
    const std::u16string& currency = locale.currency.empty() ? kDollar : locale.currency;
    auto isThousand = [&](char16_t c) { return (thousand && c == thousand) || (thousand2 && c == thousand2); };

    bool leadingPlus = false, leadingMinus = false, hasCurrency = false, parens = false, hasDecimal = false;
    bool exponentSeen = false, inExponent = false, exponentStart = false, negativeExponent = false;
    bool leadingZero = false, hex = false, octal = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto at = [&](std::size_t k) -> char16_t { return k < n ? text[k] : 0; };

    // Leading signs, blanks, currency and parenthesis, in any order, each once.
    while (true) {
        const char16_t c = at(i);
        if (c == decimal) {
            hasDecimal = true;
            ++i;
            while (at(i) == u'0') {
                leadingZero = true;
                ++i;
                --number.power10;
            }
            break;
        }
        if (c && IsBlank(c)) {
            while (at(i) && IsBlank(at(i))) ++i;
        } else if (c && isThousand(c)) {
            return Parsed::kTypeMismatch;
        } else if (c == u'+' && !leadingPlus) {
            leadingPlus = true;
            ++i;
        } else if (c == u'-' && !leadingMinus) {
            leadingMinus = true;
            number.negative = true;
            ++i;
        } else if (!hasCurrency && StartsWith(text, i, currency)) {
            hasCurrency = true;
            i += currency.size();
        } else if (c == u'(' && !parens) {
            parens = true;
            ++i;
        } else {
            break;
        }
    }

    if (!hasCurrency && !hasDecimal && at(i) == u'&') {
        const char16_t kind = at(i + 1);
        if (kind == u'H' || kind == u'h') hex = true;
        if (kind == u'O' || kind == u'o') octal = true;
        if (hex || octal) i += 2;
    }
    const bool based = hex || octal;

    while (at(i) == u'0') {
        leadingZero = true;
        ++i;
    }

    auto addDigit = [&](unsigned char digit) {
        if (number.count < kMaxDigits) number.digits[number.kept++] = digit;
        ++number.count;
    };

    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            if (inExponent) {
                if (exponentStart)
                    while (at(i) == u'0') ++i;
                long exponent = 0;
                while (IsDigit(at(i))) {
                    if (exponent < 100000000) exponent = exponent * 10 + (at(i) - u'0');
                    ++i;
                }
                number.power10 += static_cast<int>(negativeExponent ? -exponent : exponent);
                inExponent = exponentStart = false;
                --i;  // the loop steps past the last exponent digit
            } else if (number.count >= kMaxDigits && !based) {
                // Not kept, but it still scales the number.
                number.power10 += hasDecimal ? -1 : 1;
                ++number.count;
            } else {
                if (octal && c >= u'8') break;
                if (hasDecimal) --number.power10;
                addDigit(static_cast<unsigned char>(c - u'0'));
            }
        } else if (!based && isThousand(c)) {
            // Grouping is accepted anywhere among the digits.
        } else if (c == decimal && !based && !hasDecimal && !exponentSeen) {
            hasDecimal = true;
            if (number.count == 0) {
                while (at(i + 1) == u'0') {
                    leadingZero = true;
                    ++i;
                    --number.power10;
                }
            }
        } else if (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            if (number.count >= kMaxDigits) return Parsed::kOverflow;
            addDigit(static_cast<unsigned char>(c >= u'a' ? c - u'a' + 10 : c - u'A' + 10));
        } else if ((c == u'e' || c == u'E') && !based && !hasCurrency && !exponentSeen) {
            exponentSeen = inExponent = exponentStart = true;
        } else if (inExponent && c == u'+') {
        } else if (inExponent && c == u'-') {
            negativeExponent = true;
        } else {
            break;
        }
    }

    if (number.count == 0 && leadingZero) {
        number.digits[0] = 0;
        number.kept = 1;
        number.count = 1;
    }
    if (inExponent) return Parsed::kTypeMismatch;

    if (based) {
        number.baseShift = hex ? 4 : 3;
        number.power10 = 0;
    } else {
        while (number.count > 1 && number.count <= kMaxDigits && number.digits[number.kept - 1] == 0) {
            --number.kept;
            --number.count;
            ++number.power10;
        }
    }
    if (number.count > kMaxDigits) number.count = kMaxDigits;

    // Trailing blanks, signs, parenthesis, currency.
    while (true) {
        const char16_t c = at(i);
        if (c && isThousand(c)) {
            if (based) break;
            ++i;
        } else if (c && IsBlank(c)) {
            while (at(i) && IsBlank(at(i))) ++i;
        } else if (c == u'+' && !leadingPlus) {
            ++i;
        } else if (c == u'-' && !leadingMinus) {
            number.negative = true;
            ++i;
        } else if (c == u')' && parens) {
            number.negative = true;
            ++i;
        } else if (!based && StartsWith(text, i, currency)) {
            i += currency.size();
        } else {
            break;
        }
    }

    // An opening parenthesis needs its close, unless a sign already made the number negative.
    if (parens && !number.negative) return Parsed::kTypeMismatch;
    if (i < n) return Parsed::kTypeMismatch;
    if (number.count == 0) return Parsed::kTypeMismatch;
    return Parsed::kOk;
}

// A hexadecimal or octal number as a double: 32 bits, taken as signed.
Parsed BasedToDouble(const ParsedNumber& number, double& value) {
    std::uint64_t bits = 0;
    for (int k = 0; k < number.kept; ++k) {
        const unsigned char digit = number.digits[k];
        if (bits > ((UINT64_MAX >> number.baseShift) - digit)) return Parsed::kOverflow;
        bits = (bits << number.baseShift) + digit;
    }
    // Only values that fit in 32 bits, read as a signed 32-bit number.
    if (bits <= 0x7FFFFFFFu) {
        value = static_cast<double>(bits);
        return Parsed::kOk;
    }
    const std::int64_t negated = static_cast<std::int64_t>(0 - bits);
    if (negated >= INT32_MIN && negated < 0) {
        value = static_cast<double>(negated);
        return Parsed::kOk;
    }
    return Parsed::kOverflow;
}

// VarNumFromParseNum for a double: sum the digits, then scale by at most
// 10^10 a step, checking against the double's range before each step.
Parsed DecimalToDouble(const ParsedNumber& number, double& value) {
    static const double kPowers[11] = {1.0,    10.0,    100.0,    1000.0,    10000.0,   100000.0,
                                       1.0e6,  1.0e7,   1.0e8,    1.0e9,     1.0e10};
    int multiplier = 0, divisor = 0;
    if (number.power10 > 0) multiplier = number.power10;
    if (number.power10 < 0) divisor = -number.power10;

    double whole = 0.0;
    for (int k = 0; k < number.count; ++k) whole = whole * 10.0 + number.digits[k];

    while (multiplier > 10) {
        if (whole > DBL_MAX / kPowers[10]) return Parsed::kOverflow;
        whole *= kPowers[10];
        multiplier -= 10;
    }
    if (multiplier) {
        if (whole > DBL_MAX / kPowers[multiplier]) return Parsed::kOverflow;
        whole *= kPowers[multiplier];
    }
    // Underflow is no error: the number becomes 0. The bound is the
    // smallest subnormal, scaled: those read back.
    constexpr double kSmallest = DBL_TRUE_MIN;
    while (divisor > 10) {
        if (whole < kSmallest * kPowers[10] && whole != 0) {
            whole = 0;
            divisor = 0;
            break;
        }
        whole /= kPowers[10];
        divisor -= 10;
    }
    if (divisor) {
        if (whole < kSmallest * kPowers[divisor] && whole != 0)
            whole = 0;
        else
            whole /= kPowers[divisor];
    }
    value = number.negative ? -whole : whole;
    return Parsed::kOk;
}

// The locale's decimal separator, in the exponent form too: oleaut32 keeps
// a point there (it localises through GetNumberFormat, which refuses that
// form), which then reads back as a group separator or not at all. The Win32
// locale mends its answer the same way.
std::string WithDecimal(std::string text, const LocaleData& locale) {
    if (locale.decimal == u".") return text;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    return text.replace(point, 1, base::ToUtf8(locale.decimal));
}

}  // namespace

Parsed ParseDouble(const std::u16string& text, const LocaleData& locale, double& value) {
    ParsedNumber number;
    const Parsed parsed = ParseNumber(text, locale, number);
    if (parsed != Parsed::kOk) return parsed;
    return number.baseShift ? BasedToDouble(number, value) : DecimalToDouble(number, value);
}

Parsed ParseCurrency(const std::u16string& text, const LocaleData& locale, std::int64_t& scaled) {
    ParsedNumber number;
    const Parsed parsed = ParseNumber(text, locale, number);
    if (parsed != Parsed::kOk) return parsed;
    // oleaut32 offers hexadecimal and octal numbers no currency type.
    if (number.baseShift) return Parsed::kOverflow;
    return ScaleCurrency(number.digits, number.count, number.power10, number.negative, scaled);
}

// Exact, where oleaut32 goes through a double (and so loses the last digits
// of large amounts, and overflows at both limits): the digits times a power
// of ten as ten-thousandths, the rest rounded half to even.
Parsed ScaleCurrency(const unsigned char* digits, int count, int power10, bool negative, std::int64_t& scaled) {
    // The magnitude of INT64_MIN; a larger one overflows before it can wrap.
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(INT64_MAX) + 1;
    const long shift = static_cast<long>(power10) + 4;  // the digits times 10^shift ten-thousandths
    const long whole = shift >= 0 ? count : count + shift;  // digits before the ten-thousandths' point
    std::uint64_t magnitude = 0;
    auto times10plus = [&](unsigned digit) {
        if (magnitude > (kLimit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (long k = 0; k < whole; ++k)
        if (!times10plus(digits[k])) return Parsed::kOverflow;
    for (long k = 0; k < shift && magnitude != 0; ++k)
        if (!times10plus(0)) return Parsed::kOverflow;
    // The first digit past the point decides, the others break a tie.
    if (whole >= 0 && whole < count) {
        const unsigned first = digits[whole];
        bool rest = false;
        for (long k = whole + 1; k < count && !rest; ++k) rest = digits[k] != 0;
        if (first > 5 || (first == 5 && (rest || magnitude % 2 == 1))) {
            if (magnitude == kLimit) return Parsed::kOverflow;
            ++magnitude;
        }
    }
    if (magnitude > kLimit || (magnitude == kLimit && !negative)) return Parsed::kOverflow;
    scaled = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return Parsed::kOk;
}

namespace {

// printf's "%.<digits>G" of a value with at most four decimals: when the
// value times 10^k (k up to 4) is a whole number m of fewer digits, the value
// lies so close to m / 10^k (half a unit of the product's last place) that
// rounding it to that many digits gives m / 10^k, which prints as m with a
// point k digits from the right, less trailing zeros. False for any other
// value, which to_chars then formats.
bool GeneralOfFewDecimals(double value, int significantDigits, std::string& text) {
    static const double kPowers[] = {1, 10, 100, 1000, 10000};
    static const double kLimits[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (significantDigits < 1 || significantDigits > 15 || value == 0) return false;
    const double limit = kLimits[significantDigits];
    for (int k = 0; k < 5; ++k) {
        const double scaled = value * kPowers[k];
        if (!(std::fabs(scaled) < limit)) return false;
        if (scaled != std::trunc(scaled)) continue;
        const std::int64_t whole = static_cast<std::int64_t>(scaled);
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, whole < 0 ? -whole : whole).ptr;
        // The product of a rounded power may end in zeros: printf drops them.
        int decimals = k;
        while (decimals > 0 && end[-1] == '0') --end, --decimals;
        const int count = static_cast<int>(end - digits);
        text.clear();
        if (whole < 0) text += '-';
        if (count <= decimals) {
            text += "0.";
            text.append(static_cast<std::size_t>(decimals - count), '0');
            text.append(digits, end);
        } else {
            text.append(digits, end - decimals);
            if (decimals > 0) {
                text += '.';
                text.append(end - decimals, end);
            }
        }
        return true;
    }
    return false;
}

// Whether the value lies exactly halfway between two numbers of
// `significantDigits` digits. oleaut32's printf rounds such a tie away from
// zero, where to_chars (as glibc's printf) rounds it to even.
bool IsTie(double value, int significantDigits) {
    const double magnitude = std::fabs(value);
    if (magnitude == std::trunc(magnitude)) {
        // A whole number of more digits than that ends in zeros past a 5;
        // one beyond 2^64 has more digits than a tie of 15 could.
        if (magnitude >= 18446744073709551616.0) return false;
        std::uint64_t whole = static_cast<std::uint64_t>(magnitude);
        if (whole == 0) return false;
        while (whole % 10 == 0) whole /= 10;
        if (whole % 10 != 5) return false;
        int digits = 0;
        for (; whole; whole /= 10) ++digits;
        return digits == significantDigits + 1;
    }
    // m / 2^j with m odd has exactly j decimals, the last a 5: a tie when
    // that 5 is the digit just past the ones kept.
    int exponent2 = 0;
    const double fraction = std::frexp(magnitude, &exponent2);
    std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int decimals = 53 - exponent2;
    while (mantissa % 2 == 0) mantissa /= 2, --decimals;
    // The decimal exponent is this estimate or one more: most values are
    // no tie by far, without formatting them.
    const int estimate = static_cast<int>(std::floor((exponent2 - 1) * 0.30102999566398120));
    if (decimals != significantDigits - estimate && decimals != significantDigits - estimate - 1) return false;
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                      significantDigits);
    const char* e = std::find(buffer, result.ptr, 'e');
    int exponent10 = 0;
    std::from_chars(e + 1 + (e[1] == '+'), result.ptr, exponent10);
    return decimals == significantDigits - exponent10;
}

}  // namespace

std::string FormatGeneralNumber(double value, int significantDigits, const LocaleData& locale) {
    char buffer[64];
    std::string text;
    if (!std::isfinite(value)) {
        std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
        text = buffer;
    } else if (!GeneralOfFewDecimals(value, significantDigits, text)) {
        // The digits of printf's "%.*G" (to_chars is specified as it), without
        // its locale and its arbitrary-precision cost; only the exponent's
        // letter differs.
        // A tie goes away from zero: the next value out rounds the same way.
        const double shown = IsTie(value, significantDigits)
                                 ? std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL)
                                 : value;
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, shown, std::chars_format::general, significantDigits);
        for (char* c = buffer; c != result.ptr; ++c)
            if (*c == 'e') *c = 'E';
        text.assign(buffer, result.ptr);
    }
    // No negative zero.
    if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text = "0";
    return WithDecimal(std::move(text), locale);
}

std::string FormatCurrency(std::int64_t scaled, const LocaleData& locale) {
    const bool negative = scaled < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string text = std::to_string(magnitude / 10000);
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    if (negative) text.insert(0, "-");
    return WithDecimal(text, locale);
}

}  // namespace platform::portable
