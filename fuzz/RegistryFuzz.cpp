// The registry file on any text: it loads or refuses with a message, and
// what loads can be read through the registry calls without harm.
#include "platform/portable/FileRegistry.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        host::FileRegistry registry = host::FileRegistry::FromText(text, "fuzz.json");
        const char* keys[] = {"Software\\Tessaly\\Applications\\Planform.Application\\PrefSets\\SymbolBehaviors",
                              "Software\\Tessaly\\Applications\\Planform.Application\\Help\\HelpFile", "K", ""};
        for (std::uint32_t root : {platform::kHkeyCurrentUser, platform::kHkeyLocalMachine}) {
            for (const char* path : keys) {
                platform::Handle key = 0;
                // A path that does not open is skipped before any value is asked for, so CloseKey
                // below only gets a handle that OpenKey reported as a success.
                if (registry.OpenKey(root, path, 1, key) != platform::kErrorSuccess) continue;
                for (const char* name : {"Top", "Left", "", "X"}) {
                    std::uint32_t type = 0, bytes = 0;
                    // This moves on to the next name, not the next path, so the key stays open for
                    // the remaining names and is still closed after them.
                    if (registry.QueryValueSize(key, name, type, bytes) != platform::kErrorSuccess) continue;
                    // The buffer holds exactly the size just reported, so a QueryValue that writes
                    // more runs past its end; a size of 0 gives an empty buffer.
                    std::vector<std::uint8_t> buffer(bytes);
                    registry.QueryValue(key, name, type, buffer, bytes);
                }
                registry.CloseKey(key);
            }
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
