// The locale conversions of oleaut32 with LOCALE_USER_DEFAULT, followed for
// a table of locales with the locale data that Wine ships. An unknown LCID
// behaves as en-US (1033); the runners refuse one.
#pragma once

#include "platform/Locale.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::portable {

// The LCIDs the portable rules know, en-US first.
const std::vector<std::uint32_t>& KnownLocales();
bool IsKnownLocale(std::uint32_t lcid);

struct LocaleData;

class PortableLocale : public LocaleApi {
public:
    explicit PortableLocale(std::uint32_t lcid);

    std::uint32_t UserDefaultLcid() override;
    bool IsNumeric(const std::string& text) override;
    double TextToDouble(const std::string& text) override;
    double TextToDate(const std::string& text) override;
    std::int64_t TextToCurrency(const std::string& text) override;
    bool IsDate(const std::string& text) override;
    std::string DoubleToText(double value) override;
    std::string SingleToText(float value) override;
    std::string DateToText(double date) override;
    std::string CurrencyToText(std::int64_t scaled) override;

private:
    const std::u16string& Wide(const std::string& text);

    std::uint32_t lcid_;
    const LocaleData& data_;
    std::u16string wide_;
};

}  // namespace platform::portable
