// The localized resource library: loading, string look-up, captions, fonts.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <string>

namespace forms {
class Form;
}

namespace services {

// The library handle of the session on this thread, 0 while none is loaded.
extern thread_local platform::Handle resourceLibraryHandle;

// The text of string id in module, "" when there is none; texts longer than
// 499 characters are cut to 499.
std::string GetResourceString(platform::Handle module, std::int32_t id);
// A string of the session's library.
inline std::string Res(std::int32_t id) { return GetResourceString(resourceLibraryHandle, id); }

// Locates and loads the library as data; a failure is reported under the
// given procedure's identifying text and the caller goes on.
void LoadResourceLibrary(const std::string& procedure);
// Frees the library; a zero handle fails quietly.
void FreeResourceLibrary();

// The stock user-interface font on the form and its controls, with the
// character set (and in East-Asian locales the size) of the user's locale.
void SetInternationalizeFont(forms::Form& target);

struct LocaleFont {
    int charset;
    double size;  // 0 keeps the control's size
};
LocaleFont FontForLocale(std::uint32_t lcid);

}  // namespace services
