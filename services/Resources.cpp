/*
 * Gives the dialog its localized texts and fonts. LoadResourceLibrary asks the host family's
 * locator for a path and keeps the loaded module in a per-thread handle, look-ups read strings
 * through that handle, and FreeResourceLibrary ends its use. The font routine needs no library: it
 * takes the face from the system and the character set from the user's locale.
 */
#include "services/Resources.h"

#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "ground/HostInterface.h"
#include "forms/Form.h"
#include "platform/Locale.h"
#include "base/Text.h"

namespace services {

thread_local platform::Handle resourceLibraryHandle = 0;

namespace {
constexpr int kStringBufferChars = 500;
constexpr const char* kLibraryPrefix = "tslGlyphwork_";

}  // namespace

std::string GetResourceString(platform::Handle module, std::int32_t id) {
    return command::GuardResult(command::procedure::MRegistry_GetResourceString, std::string(), [&] {
        std::string text;
        const int length = platform::Modules().LoadStringUtf8(module, static_cast<std::uint32_t>(id), text, kStringBufferChars);
        // No string and a failed load look the same to the caller: empty text.
        if (length <= 0) text.clear();
        return text;
    });
}

void LoadResourceLibrary(const std::string& procedure) {
    command::HostFamily* family = command::CurrentHostFamily();
    command::Ref<command::ResourceLocator> locator = family ? family->NewResourceLocator() : nullptr;
    // Without a host family or a locator nothing is reported and the handle stays as it was.
    if (!locator) return;
    // A locator that fails is a library that could not be loaded: reported,
    // and start-up goes on.
    command::Guard(procedure, [&] {
        locator->SetBaseFolder(platform::Modules().OwnFolder());
        locator->SetFilePrefix(kLibraryPrefix);
        const std::string path = locator->LibraryPath();
        resourceLibraryHandle = platform::Modules().LoadAsData(path);
        if (resourceLibraryHandle == 0)
            command::ReportOwnFailure(procedure, "Failed to Load tslGlyphwork_<>.dll Resource Lib");
    });
}

void FreeResourceLibrary() {
    auto* modules = platform::Current().modules;
    if (modules) modules->Free(resourceLibraryHandle);
    // Zeroed even when there is no module service, so no later look-up uses a freed handle.
    resourceLibraryHandle = 0;
}

LocaleFont FontForLocale(std::uint32_t lcid) {
    switch (lcid) {
        case 1028:
        case 3076:
        case 4100: return {136, 9};
        case 1041: return {128, 9};
        case 1042: return {129, 9};
        case 2052: return {134, 9};
        case 2066: return {130, 9};
        default: return {1, 0};
    }
}

void SetInternationalizeFont(forms::Form& target) {
    command::Guard(command::procedure::MI18NUtilities_SetInternationalizeFont, [&] {
        auto& services = platform::Current();
        // Raised inside the guard, so a missing service ends the routine before any font is
        // touched.
        if (!services.ui || !services.locale) base::Raise(base::kObjectNotSet);
        const std::string face = services.ui->StockGuiFontFace();
        target.SetFont(face, 8);
        const LocaleFont font = FontForLocale(services.locale->UserDefaultLcid());
        for (forms::Control* control : target.Controls()) {
            if (!control->HasFont()) continue;  // a line, a timer: nothing to set
            control->SetFontName(face);
            control->SetFontCharset(font.charset);
            // For 1041 the controls go to size 9 while the form was given 8; for an unlisted
            // locale such as 1033 they keep their own size.
            if (font.size > 0) control->SetFontSize(font.size);
        }
    });
}

}  // namespace services
