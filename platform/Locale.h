// The user's locale and the conversions between texts and values that the
// dialog makes. Under Win32 these are oleaut32's own conversions with
// LOCALE_USER_DEFAULT; the portable ones follow them for a table of locales.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class LocaleApi {
public:
    virtual ~LocaleApi() = default;
    virtual std::uint32_t UserDefaultLcid() = 0;

    // IsNumeric of a text: VarR8FromStr would succeed.
    virtual bool IsNumeric(const std::string& text) = 0;
    // VarR8FromStr; throws Failure kTypeMismatch, or kOverflow.
    virtual double TextToDouble(const std::string& text) = 0;
    // VarDateFromStr: days since 1899-12-30, time as fraction; throws kTypeMismatch.
    virtual double TextToDate(const std::string& text) = 0;
    // VarCyFromStr: the amount scaled by 10 000; throws kTypeMismatch or kOverflow.
    virtual std::int64_t TextToCurrency(const std::string& text) = 0;
    virtual bool IsDate(const std::string& text) = 0;

    // VarBstrFromR8: general number, up to 15 significant digits.
    virtual std::string DoubleToText(double value) = 0;
    // VarBstrFromR4: up to 7 significant digits.
    virtual std::string SingleToText(float value) = 0;
    // VarBstrFromDate: short date, and the time when there is one.
    virtual std::string DateToText(double date) = 0;
    // VarBstrFromCy.
    virtual std::string CurrencyToText(std::int64_t scaled) = 0;
};

// Rounds to the nearest whole number, halves to the even neighbour. Throws
// Failure kOverflow when the result does not fit in 32 bits.
std::int32_t RoundToInt32(double value);
std::int16_t RoundToInt16(double value);

}  // namespace platform
