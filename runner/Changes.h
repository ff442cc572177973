// What a session changes in a symbol document: the document as read against
// the document as the session would save it, member by member, each change
// a line for a person and a `change` event for the log.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Change {
    enum class Kind { Added, Removed, Changed, Order };
    Kind kind = Kind::Changed;
    // The member, as a JSON Pointer into the document in which an attribute
    // stands by its name instead of its index: "attributes/Width",
    // "symbolDefinition/helpFile", "symbolDefinition/attributeSets/SymbolAttr/Finish".
    std::string path;
    int occurrence = 1;     // the Nth attribute of that name (a set may hold a name twice)
    bool attribute = false; // old and new are {"type": T, "value": V}
    // As the document stores them; absent for what was not there (added)
    // or is no longer (removed). For Order, the names in their old and new order.
    std::optional<nlohmann::ordered_json> old, now;
};

// Both texts as SerializeDocument writes them; nothing for equal documents.
std::vector<Change> DocumentChanges(const std::string& before, const std::string& after);

// "attributes/Width changed: 12 -> 14", "attributes/Finish added: \"Matt\" (type 8)",
// "attributes order: \"B\", \"A\"", "symbolDefinition/helpFile changed: \"\" -> \"door.chm\"".
std::string ChangeLine(const Change& change);

// {"event": "change", "kind": ..., "path": ..., ["occurrence"], ["old"], ["new"]}
nlohmann::ordered_json ChangeEvent(const Change& change);

// "3 changes; nothing written", or for a batch "3 changes in 2 of 5 documents; nothing written".
std::string DryRunCount(std::size_t changes, std::size_t documentsChanged, std::optional<std::size_t> documents);

}  // namespace host
