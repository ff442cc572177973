// The text conversions on any text: UTF-8 and UTF-16 round trips, the
// document's currency and date forms, and the locale's conversions, which
// either give a value or fail with the classic failure.
#include "base/Failure.h"
#include "base/Text.h"
#include "host/DocumentValues.h"
#include "platform/portable/PortableLocale.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Any UTF-16 survives UTF-8 and back, lone surrogates included.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i]) | static_cast<unsigned char>(text[i + 1]) << 8));
    if (base::ToUtf16(base::ToUtf8(units)) != units) std::abort();
    base::ToUtf16(text);
    base::CharCount(text);
    base::CharSlice(text, data[0] % 8, data[0] / 8);
    base::ToLower(text);

    std::int64_t scaled = 0;
    if (host::ParseCurrency(text, scaled)) {
        std::int64_t again = 0;
        if (!host::ParseCurrency(host::CurrencyText(scaled), again) || again != scaled) std::abort();
    }
    double date = 0;
    if (host::ParseDate(text, date)) {
        double again = 0;
        if (!host::ParseDate(host::DateText(date), again) || again != date) std::abort();
    }

    // The first byte picks a locale of the table.
    static const std::uint32_t kLocales[] = {1033, 1031, 1036, 1041, 2057, 1028, 1042, 2052};
    platform::portable::PortableLocale locale(kLocales[data[0] % 8]);
    try {
        if (locale.IsNumeric(text)) {
            const double value = locale.TextToDouble(text);
            if (std::isfinite(value)) locale.DoubleToText(value);
        }
    } catch (const base::Failure&) {
    }
    try {
        locale.TextToCurrency(text);
    } catch (const base::Failure&) {
    }
    try {
        if (locale.IsDate(text)) locale.DateToText(locale.TextToDate(text));
    } catch (const base::Failure&) {
    }
    return 0;
}
