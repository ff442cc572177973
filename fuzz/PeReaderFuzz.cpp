// The bounded PE reader on any bytes: loading and every string look-up must
// stay inside the image, and a text comes back only within the buffer given.
#include "platform/portable/PeModules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::portable::PeModules modules;
    // The first two bytes choose the user's language, the rest is the file.
    if (size < 2) return 0;
    modules.SetUserLanguage(static_cast<std::uint16_t>(data[0] | data[1] << 8));
    const platform::Handle module = modules.LoadFromMemory(std::vector<std::uint8_t>(data + 2, data + size));
    if (module == 0) return 0;
    for (std::uint32_t id : {0u, 1u, 15u, 16u, 127u, 1004u, 1159u, 0xFFFFu}) {
        for (int buffer : {500, 2, 1, 0}) {
            std::u16string text;
            const int length = modules.LoadString(module, id, text, buffer);
            if (length < 0 || static_cast<std::size_t>(length) != text.size()) std::abort();
            if (buffer > 0 && length > buffer - 1) std::abort();
        }
    }
    if (!modules.Free(module)) std::abort();
    return 0;
}
