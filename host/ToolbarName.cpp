// Without <windows.h>: its LoadString macro would rename the module reader's member.
#include "host/ToolbarName.h"

#include "base/Text.h"
#include "platform/portable/PeModules.h"
#include "resources/StringIds.h"

#include <cstdio>
#include <filesystem>

namespace host {

// Only the low 16 bits of lcid choose the library, as four uppercase hex digits: 0x00010407 gives
// tslGlyphwork_0407.dll. A zero or negative length from LoadString comes back as an empty string.
std::string ToolbarName(const std::string& folder, char separator, std::uint32_t lcid) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(lcid & 0xFFFFu));
    const std::string prefix = folder + separator + "tslGlyphwork_";
    std::string path = prefix + hex + ".dll";
    std::error_code ec;
    // Going through u8string makes the path read as UTF-8, not in the ANSI code page. With ec
    // passed, a failed lookup counts as absent instead of throwing.
    if (!std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())), ec))
        path = prefix + "0409.dll";
    platform::portable::PeModules modules;
    const platform::Handle module = modules.LoadAsData(path);
    std::u16string text;
    const int length = modules.LoadString(module, IDS_TOOLBAR_NAME, text, 500);
    modules.Free(module);
    return length > 0 ? base::ToUtf8(text.substr(0, static_cast<std::size_t>(length))) : std::string();
}

}  // namespace host
