/*
 * Encodes text as registry string data, reads module strings as UTF-8 and hands out the services.
 * Each accessor looks its pointer up again on every call, so a replaced service takes effect at
 * once.
 */
#include "platform/Platform.h"

#include "base/Failure.h"
#include "base/Text.h"
#include "base/ThreadOwn.h"

namespace platform {

std::vector<std::uint8_t> RegSzData(const std::string& text) {
    std::vector<std::uint8_t> data;
    // Low byte first: "A" becomes 41 00, then the NUL 00 00; empty text still gives two bytes.
    for (char16_t unit : base::ToUtf16(text)) {
        data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

int ModuleApi::LoadStringUtf8(Handle module, std::uint32_t id, std::string& text, int bufferChars) {
    std::u16string units;
    const int length = LoadString(module, id, units, bufferChars);
    // A count of zero or less empties text, so the caller's earlier string does not survive a
    // failed load.
    text = length > 0 ? base::ToUtf8(units) : std::string();
    return length;
}

Services& Current() { return base::PerThread<Services>::Get(); }

namespace {
template <class Api>
Api& Required(Api* service) {
    if (!service) base::Raise(base::kObjectNotSet);
    return *service;
}
}  // namespace

RegistryApi& Registry() { return Required(Current().registry); }
ModuleApi& Modules() { return Required(Current().modules); }
LocaleApi& Locale() { return Required(Current().locale); }
ScreenApi& Screen() { return Required(Current().screen); }
UiApi& Ui() { return Required(Current().ui); }
ClipboardApi& Clipboard() { return Required(Current().clipboard); }

}  // namespace platform
