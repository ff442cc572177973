// Without <windows.h>: its LoadString macro would rename the module reader's member.
#include "host/win32/ToolbarName.h"

#include "platform/portable/PeModules.h"
#include "base/Text.h"

#include <cstdio>
#include <filesystem>

namespace host::win32 {

std::string ToolbarName(const std::string& folder, std::uint32_t lcid) {
    platform::portable::PeModules modules;
    char hex[8];
    // The mask drops the sort bits above the language identifier, so 0x10407 gives "0407", and
    // holds the text to four digits, which fit hex with the terminator.
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(lcid & 0xFFFFu));
    std::string path = folder + "\\tslGlyphwork_" + hex + ".dll";
    std::error_code ec;
    // The path's bytes are taken as UTF-8; with ec, a check that fails counts as absent instead of
    // throwing.
    if (!std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())), ec))
        path = folder + "\\tslGlyphwork_0409.dll";
    const platform::Handle module = modules.LoadAsData(path);
    std::u16string text;
    const int length = modules.LoadString(module, 1004, text, 500);
    // text owns its characters, so the module can go before they are converted.
    modules.Free(module);
    return length > 0 ? base::ToUtf8(text.substr(0, static_cast<std::size_t>(length))) : std::string();
}

}  // namespace host::win32
