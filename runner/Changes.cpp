// The changes between two texts of one symbol document, found on their JSON
// so that every value is shown as the file stores it. Objects are walked
// member by member; an attribute list is matched by name (the Nth attribute
// of a name with the Nth of that name in the other list), because the dialog
// rewrites a list by removing and adding, so indices say nothing; any other
// member that differs is one change with its whole old and new value.
#include "runner/Changes.h"

#include "runner/Batch.h"

#include <map>
#include <utility>

namespace host {
namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A member name as a JSON Pointer token.
std::string Token(const std::string& name) {
    std::string token;
    for (const char c : name) {
        if (c == '~') token += "~0";
        else if (c == '/') token += "~1";
        else token += c;
    }
    return token;
}

std::string Join(const std::string& path, const std::string& name) {
    return path.empty() ? Token(name) : path + "/" + Token(name);
}

// The document's own attributes and every attribute set of its definition.
bool IsAttributeList(const std::string& path) {
    static const std::string kSets = "symbolDefinition/attributeSets/";
    return path == "attributes" ||
           (path.size() > kSets.size() && path.compare(0, kSets.size(), kSets) == 0 &&
            path.find('/', kSets.size()) == std::string::npos);
}

std::string NameOf(const Json& item) {
    if (item.is_object() && item.contains("name")) {
        const Json& name = item["name"];
        return name.is_string() ? name.get<std::string>() : Dump(name);
    }
    return Dump(item);
}

// What an attribute holds besides its name.
Json Stored(const Json& item) {
    Json stored = Json::object();
    if (!item.is_object()) return stored;
    for (const auto& [key, value] : item.items())
        if (key != "name") stored[key] = value;
    return stored;
}

// Behaviour attributes ("_" names) are rewritten at the end of every Apply:
// only the custom attributes' order means something.
bool IsCustom(const std::string& name) { return name.empty() || name[0] != '_'; }

struct Entry {
    std::string name;
    int occurrence;
    const Json* item;
};

std::vector<Entry> Entries(const Json& list) {
    std::vector<Entry> entries;
    std::map<std::string, int> seen;
    for (const Json& item : list) {
        const std::string name = NameOf(item);
        entries.push_back({name, ++seen[name], &item});
    }
    return entries;
}

void AttributeChanges(const Json& before, const Json& after, const std::string& path, std::vector<Change>& changes) {
    const std::vector<Entry> old = Entries(before), now = Entries(after);
    std::map<std::pair<std::string, int>, const Entry*> oldByName, nowByName;
    for (const Entry& e : old) oldByName[{e.name, e.occurrence}] = &e;
    for (const Entry& e : now) nowByName[{e.name, e.occurrence}] = &e;
    auto change = [&](Change::Kind kind, const Entry& e) -> Change& {
        Change& c = changes.emplace_back();
        c.kind = kind;
        c.path = Join(path, e.name);
        c.occurrence = e.occurrence;
        c.attribute = true;
        return c;
    };
    for (const Entry& e : old)
        if (!nowByName.count({e.name, e.occurrence})) change(Change::Kind::Removed, e).old = Stored(*e.item);
    for (const Entry& e : now) {
        const auto place = oldByName.find({e.name, e.occurrence});
        if (place == oldByName.end()) {
            change(Change::Kind::Added, e).now = Stored(*e.item);
        } else if (Stored(*place->second->item) != Stored(*e.item)) {
            Change& c = change(Change::Kind::Changed, e);
            c.old = Stored(*place->second->item);
            c.now = Stored(*e.item);
        }
    }
    // The custom attributes both lists hold, in each list's order: a
    // difference is a new order, whatever was added or removed around them.
    std::vector<std::pair<std::string, int>> keptBefore, keptAfter;
    Json namesBefore = Json::array(), namesAfter = Json::array();
    for (const Entry& e : old) {
        if (!IsCustom(e.name)) continue;
        namesBefore.push_back(e.name);
        if (nowByName.count({e.name, e.occurrence})) keptBefore.emplace_back(e.name, e.occurrence);
    }
    for (const Entry& e : now) {
        if (!IsCustom(e.name)) continue;
        namesAfter.push_back(e.name);
        if (oldByName.count({e.name, e.occurrence})) keptAfter.emplace_back(e.name, e.occurrence);
    }
    if (keptBefore != keptAfter) {
        Change& c = changes.emplace_back();
        c.kind = Change::Kind::Order;
        c.path = path;
        c.old = namesBefore;
        c.now = namesAfter;
    }
}

void Walk(const Json* before, const Json* after, const std::string& path, std::vector<Change>& changes) {
    if (before && after && *before == *after) return;
    if (before && after && before->is_array() && after->is_array() && IsAttributeList(path))
        return AttributeChanges(*before, *after, path, changes);
    if (before && after && before->is_object() && after->is_object()) {
        for (const auto& [key, value] : before->items())
            Walk(&value, after->contains(key) ? &(*after)[key] : nullptr, Join(path, key), changes);
        for (const auto& [key, value] : after->items())
            if (!before->contains(key)) Walk(nullptr, &value, Join(path, key), changes);
        return;
    }
    Change& c = changes.emplace_back();
    c.kind = !before ? Change::Kind::Added : !after ? Change::Kind::Removed : Change::Kind::Changed;
    c.path = path;
    if (before) c.old = *before;
    if (after) c.now = *after;
}

std::string AttributeText(const Json& stored, bool withType) {
    std::string text = Dump(stored.contains("value") ? stored["value"] : Json());
    if (withType) text += " (type " + Dump(stored.contains("type") ? stored["type"] : Json()) + ")";
    return text;
}

const char* KindName(Change::Kind kind) {
    switch (kind) {
        case Change::Kind::Added: return "added";
        case Change::Kind::Removed: return "removed";
        case Change::Kind::Order: return "order";
        case Change::Kind::Changed: break;
    }
    return "changed";
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<Change> DocumentChanges(const std::string& before, const std::string& after) {
    std::vector<Change> changes;
    if (before == after) return changes;
    const Json old = Json::parse(before), now = Json::parse(after);
    Walk(&old, &now, "", changes);
    return changes;
}

std::string ChangeLine(const Change& c) {
    std::string line = c.path;
    if (c.occurrence > 1) line += "#" + std::to_string(c.occurrence);
    line += std::string(" ") + KindName(c.kind) + ": ";
    if (c.kind == Change::Kind::Order) {
        std::string names;
        for (const Json& name : *c.now) names += (names.empty() ? "" : ", ") + Dump(name);
        line += names.empty() ? "(none)" : names;
    } else if (c.attribute) {
        if (c.kind == Change::Kind::Added) line += AttributeText(*c.now, true);
        else if (c.kind == Change::Kind::Removed) line += AttributeText(*c.old, true);
        else {
            // The type only where it changed: most changes are of the value.
            const bool typed = c.old->value("type", Json()) != c.now->value("type", Json());
            line += AttributeText(*c.old, typed) + " -> " + AttributeText(*c.now, typed);
        }
    } else if (c.kind == Change::Kind::Added) {
        line += Dump(*c.now);
    } else if (c.kind == Change::Kind::Removed) {
        line += Dump(*c.old);
    } else {
        line += Dump(*c.old) + " -> " + Dump(*c.now);
    }
    // One change, one line, whatever a name holds.
    return EscapeControls(line);
}

nlohmann::ordered_json ChangeEvent(const Change& c) {
    Json event = Json::object();
    event["event"] = "change";
    event["kind"] = KindName(c.kind);
    event["path"] = c.path;
    if (c.occurrence > 1) event["occurrence"] = c.occurrence;
    if (c.old) event["old"] = *c.old;
    if (c.now) event["new"] = *c.now;
    return event;
}

std::string DryRunCount(std::size_t changes, std::size_t documentsChanged, std::optional<std::size_t> documents) {
    std::string text = Count(changes, "change", "changes");
    if (documents) text += " in " + std::to_string(documentsChanged) + " of " + Count(*documents, "document", "documents");
    return text + "; nothing written";
}

}  // namespace host
