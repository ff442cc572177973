// The script parser on any text: actions or a ScriptError, nothing else;
// and the same actions, or the same refusal, with CR line ends.
#include "session/Script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Turns a refusal into an empty optional plus its message. On success error is left alone, so a
// caller that passes an empty string can compare messages in both cases.
std::optional<std::vector<session::Action>> Parse(const std::string& text, std::string* error) {
    try {
        return session::ParseScript(text, "fuzz.script");
    } catch (const session::ScriptError& e) {
        *error = e.what();
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto actions = Parse(text, &error);
    if (actions)
        for (const session::Action& action : *actions)
            if (action.line < 1 || action.verb.empty()) std::abort();
    // Only text without CR is compared: "a\r\nb" would become "a\r\rb", which is no longer one
    // line end swapped for another.
    if (text.find('\r') != std::string::npos) return 0;
    std::string cr = text;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    std::string crError;
    const auto crActions = Parse(cr, &crError);
    // Both runs must agree on the outcome and on the exact message; two successes compare two
    // empty messages.
    if (actions.has_value() != crActions.has_value() || error != crError) std::abort();
    if (!actions) return 0;
    // Equal sizes are settled first because the loop indexes both lists with one counter.
    if (actions->size() != crActions->size()) std::abort();
    for (std::size_t i = 0; i < actions->size(); ++i) {
        const session::Action &a = (*actions)[i], &b = (*crActions)[i];
        if (a.line != b.line || a.verb != b.verb || a.args != b.args || a.text != b.text) std::abort();
    }
    return 0;
}
