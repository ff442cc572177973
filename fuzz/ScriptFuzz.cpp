// The script parser on any text: actions or a ScriptError, nothing else.
#include "session/Script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const session::Action& action : session::ParseScript(text, "fuzz.script"))
            if (action.line < 1 || action.verb.empty()) std::abort();
    } catch (const session::ScriptError&) {
    }
    return 0;
}
