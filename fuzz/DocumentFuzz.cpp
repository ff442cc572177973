// The document loader on any text: it loads or refuses with a LoadError,
// and whatever loads saves to a text that loads to the same document, in
// the form documents have always been saved in.
#include "host/Document.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::DocumentData document;
    try {
        document = host::ParseDocument(text, "fuzz.sym");
    } catch (const host::LoadError&) {
        return 0;
    }
    const std::string saved = host::SerializeDocument(document);
    std::string again;
    try {
        again = host::SerializeDocument(host::ParseDocument(saved, "fuzz.sym"));
    } catch (const host::LoadError&) {
        std::abort();  // what we wrote must load
    }
    if (again != saved) std::abort();
    if (nlohmann::ordered_json::parse(saved).dump(2) + "\n" != saved) std::abort();
    return 0;
}
