/*
 * Serves registry calls from hives held in memory and mirrors them to a JSON file when a path is
 * set. Loading runs the text through a SAX handler that fills the hives directly and throws at the
 * first fault. Open and create calls turn a root or handle plus a relative path into a numbered
 * handle, which the value calls look up again along with its access rights. A change is made on a
 * copy of all hives, saved, and only then moved into place, so a failed write leaves memory as it
 * was.
 */
#include "platform/portable/FileRegistry.h"

#include "base/Files.h"
#include "base/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace host {
using namespace platform;  // the registry constants
namespace {

constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidHandle = 6;
constexpr long kErrorWriteFault = 29;
constexpr long kErrorBadPathname = 161;
constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
// Contains both bits above (0xF003F & 0x0003 is 3), so a handle with this access passes the read
// check and the write check.
constexpr std::uint32_t kKeyAllAccess = 0xF003F;

struct RootName {
    std::uint32_t root;
    const char* name;
};
// The table decides which roots exist, how the file spells them and in which order Save writes
// them.
constexpr RootName kRoots[] = {{kHkeyCurrentUser, "HKEY_CURRENT_USER"}, {kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"}};

bool IsRoot(std::uint32_t root) {
    for (const auto& r : kRoots)
        if (r.root == root) return true;
    return false;
}

// Only A to Z change, whatever the C locale. Bytes of multi-byte UTF-8 characters pass through, so
// names differing in the case of an accented letter stay distinct.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Must fold exactly as SameName compares: the loader finds duplicates through sets of folded
// names, while look-ups use SameName.
std::string Folded(std::string name) {
    for (char& c : name) c = AsciiLower(c);
    return name;
}

bool SameName(const std::string& a, const std::string& b) {
    // Equal lengths are also what makes indexing b by a's positions valid below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// "a\b" is an ancestor of "A\B\c".
bool IsAncestor(const std::string& ancestor, const std::string& path) {
    // The empty path is the root itself, above every key.
    if (ancestor.empty()) return true;
    // The backslash test keeps "Soft" from counting as an ancestor of "Software\App": the
    // character at index 4 there is 'w'. The size test comes first so that the index is in range.
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           SameName(ancestor, path.substr(0, ancestor.size()));
}

// Win32 refuses empty components ("a\\b", a leading or trailing backslash).
bool WellFormedPath(const std::string& path) {
    // An empty path is accepted because it names the root or, joined to a handle, the handle's own
    // key.
    if (path.empty()) return true;
    if (path.front() == '\\' || path.back() == '\\') return false;
    return path.find("\\\\") == std::string::npos;
}

// Finds only keys with a record of their own. A key that exists merely as an ancestor gives null
// here although KeyExists reports it. The pointer is good until the hive next grows.
FileRegistry::Key* FindKey(FileRegistry::Hive& hive, const std::string& path) {
    for (auto& k : hive)
        if (SameName(k.path, path)) return &k;
    return nullptr;
}

bool KeyExists(const FileRegistry::Hive& hive, const std::string& path) {
    if (path.empty()) return true;
    for (const auto& k : hive)
        if (SameName(k.path, path) || IsAncestor(path, k.path)) return true;
    return false;
}

// A key that so far exists only as an ancestor takes the spelling it was
// first written with, inside its descendant's path.
FileRegistry::Key& MaterialiseKey(FileRegistry::Hive& hive, const std::string& path) {
    if (auto* k = FindKey(hive, path)) return *k;
    std::string spelling = path;
    for (const auto& k : hive)
        if (IsAncestor(path, k.path)) {
            // With "Software\App\Prefs" stored, writing to "software\app" makes a record spelled
            // "Software\App". Folding leaves lengths unchanged, so the first path.size()
            // characters are the same key.
            spelling = k.path.substr(0, path.size());
            break;
        }
    hive.push_back({spelling, {}});
    // The reference points into the vector and lasts only until another key is added.
    return hive.back();
}

FileRegistry::Value* FindValue(FileRegistry::Key& key, const std::string& name) {
    for (auto& v : key.values)
        if (SameName(v.name, name)) return &v;
    return nullptr;
}

// The text of REG_SZ data that a JSON string gives back exactly: one
// terminator at the end, no NUL before it, no lone surrogate.
std::optional<std::string> PlainString(const FileRegistry::Value& value) {
    const auto& d = value.data;
    // Data of zero bytes fails here and is saved as hex, whereas an empty string with its
    // terminator (two zero bytes) goes on and becomes "".
    if (value.type != kRegSz || d.size() < 2 || d.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    // The low byte comes first: 41 00 00 00 gives the units 0x0041 and 0, which is "A" and its
    // terminator.
    for (std::size_t i = 0; i < d.size(); i += 2) units.push_back(static_cast<char16_t>(d[i] | (d[i + 1] << 8)));
    if (units.back() != 0) return std::nullopt;
    units.pop_back();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == 0) return std::nullopt;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a low one right after it. The pair is then skipped as a
            // whole, so any low surrogate met by the loop itself is a lone one.
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return base::ToUtf8(units);
}

// Two lower-case digits a byte, high half first: 0x5A becomes "5a". The loader reads it back in
// the same order.
std::string ToHex(const std::vector<std::uint8_t>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Gives 0 to 15 in either case ('F' is 15), or -1 for any other character, which the caller must
// test before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Builds the hives straight from the parser's events, so that a misplaced
// value is reported at its place in the file.
class Loader : public nlohmann::json_sax<nlohmann::json> {
public:
    Loader(const std::string& file, const std::string& text, std::stringbuf& input, std::map<std::uint32_t, FileRegistry::Hive>& hives)
        : file_(file), text_(text), input_(input), hives_(hives) {}

    bool null() override { Unexpected("null"); }
    bool boolean(bool) override { Unexpected("a boolean"); }
    bool number_integer(number_integer_t) override { return Number(false); }
    bool number_unsigned(number_unsigned_t n) override { return Number(true, n); }
    bool number_float(number_float_t, const string_t&) override { return Number(false); }
    bool binary(binary_t&) override { Unexpected("a binary value"); }
    bool start_array(std::size_t) override { Unexpected("an array"); }
    bool end_array() override { return true; }

    bool string(string_t& s) override {
        if (depth_ == 3) {
            // At depth 3 member_ is the value's name, and a plain string is stored as REG_SZ.
            key_->values.push_back({member_, kRegSz, RegSzData(s)});
            return true;
        }
        if (depth_ == 4 && member_ == "hex") {
            if (s.size() % 2 != 0) Fail("\"hex\" needs an even number of digits");
            raw_.data.clear();
            for (std::size_t i = 0; i < s.size(); i += 2) {
                const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) Fail("\"hex\" holds a character that is not a hex digit");
                // "5a" gives 5 * 16 + 10 = 90, which is 0x5A.
                raw_.data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            }
            return true;
        }
        Unexpected("a string");
    }

    bool start_object(std::size_t) override {
        // The key is added as its object opens, so one written as {} still exists without values.
        // key_ points into the vector and is replaced whenever the next key is added, before the
        // old pointer could be used again.
        if (depth_ == 2) key_ = &hive_->emplace_back(FileRegistry::Key{member_, {}});
        if (depth_ == 3) {
            // The value's name is saved now because reading "type" and "hex" overwrites member_.
            raw_ = {member_, 0, {}};
            seenType_ = seenHex_ = false;
        }
        if (depth_ == 4) Unexpected("an object");
        // Depth 1 is inside the file's object, 2 inside a root, 3 inside a key and 4 inside a raw
        // value. The handlers tell from it what a name or value means, so it changes only after
        // the checks for the outer level.
        ++depth_;
        return true;
    }

    bool key(string_t& k) override {
        if (depth_ == 1) {
            hive_ = nullptr;
            for (const auto& r : kRoots)
                if (SameName(k, r.name)) hive_ = &hives_[r.root];
            if (!hive_) Fail("unknown root \"" + k + "\"");
            for (const auto* seen : rootsSeen_)
                if (seen == hive_) Fail("root \"" + k + "\" listed twice");
            rootsSeen_.push_back(hive_);
        } else if (depth_ == 2) {
            if (!WellFormedPath(k)) Fail("key path \"" + k + "\" has an empty component");
            // By sets, not by FindKey: a file of many keys loads in linear time.
            if (!keysSeen_[hive_].insert(Folded(k)).second) Fail("key \"" + k + "\" listed twice");
            // Value names need be unique only within one key, so the set starts afresh with each
            // path.
            valuesSeen_.clear();
        } else if (depth_ == 3) {
            if (!valuesSeen_.insert(Folded(k)).second) Fail("value \"" + k + "\" listed twice");
        } else if (depth_ == 4) {
            if (k != "type" && k != "hex") Fail("unknown member \"" + k + "\" (expected \"type\" and \"hex\")");
            bool& seen = k == "type" ? seenType_ : seenHex_;
            if (seen) Fail("\"" + k + "\" listed twice");
            seen = true;
        }
        member_ = k;
        return true;
    }

    bool end_object() override {
        if (depth_ == 4) {
            if (!seenType_ || !seenHex_)
                Fail("a raw value needs both \"type\" and \"hex\"");
            // Added only at the closing brace, because "type" and "hex" may come in either order.
            key_->values.push_back(raw_);
        }
        --depth_;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // The library's own text, without its position prefix.
        const std::string what = ex.what();
        // The library's message has its own position before the first ": " after "column". Cutting
        // there avoids giving two positions. If the pattern is missing, the whole message is kept.
        const auto colon = what.find(": ", what.find("column"));
        FailAt(position, colon == std::string::npos ? what : what.substr(colon + 2));
    }

private:
    bool Number(bool unsignedValue, number_unsigned_t n = 0) {
        if (depth_ == 4 && member_ == "type") {
            // Negative numbers and fractions arrive with unsignedValue false, so both are refused
            // along with anything above 32 bits.
            if (!unsignedValue || n > 0xFFFFFFFFu) Fail("\"type\" must be a whole number from 0 to 4294967295");
            raw_.type = static_cast<std::uint32_t>(n);
            return true;
        }
        // A number is known only once the character after it has been read.
        Unexpected("a number", Consumed() - 1);
    }

    [[noreturn]] void Unexpected(const std::string& what) { Unexpected(what, Consumed()); }
    [[noreturn]] void Unexpected(const std::string& what, std::size_t consumed) {
        switch (depth_) {
            case 0: FailAt(consumed, "the file must hold one object");
            case 1:
            case 2: FailAt(consumed, "expected an object, not " + what);
            case 3: FailAt(consumed, "a value must be a string or {\"type\": N, \"hex\": \"...\"}, not " + what);
            default:
                // key() lets through only "type" and "hex" at depth 4, so a member other than
                // "type" must be "hex".
                FailAt(consumed, member_ == "type" ? "\"type\" must be a number, not " + what
                                                   : "\"hex\" must be a string, not " + what);
        }
    }

    // A seek by 0 from the current place reports the position without moving it. The parser's
    // value events carry no position, which is why the loader holds the buffer being parsed.
    std::size_t Consumed() const {
        const auto pos = input_.pubseekoff(0, std::ios::cur, std::ios::in);
        return pos < 0 ? text_.size() : static_cast<std::size_t>(pos);
    }

    [[noreturn]] void Fail(const std::string& message) { FailAt(Consumed(), message); }

    // consumed: how many characters had been read when the fault showed.
    [[noreturn]] void FailAt(std::size_t consumed, const std::string& message) {
        const std::size_t at = std::min(consumed == 0 ? 0 : consumed - 1, text_.size());
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < at; ++i)
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        throw std::runtime_error("registry file " + file_ + ": line " + std::to_string(line) + ", column " +
                                 std::to_string(at - lineStart + 1) + ": " + message);
    }

    const std::string& file_;
    const std::string& text_;
    std::stringbuf& input_;
    std::map<std::uint32_t, FileRegistry::Hive>& hives_;
    int depth_ = 0;
    FileRegistry::Hive* hive_ = nullptr;
    FileRegistry::Key* key_ = nullptr;
    std::string member_;
    FileRegistry::Value raw_;
    bool seenType_ = false, seenHex_ = false;
    std::vector<const FileRegistry::Hive*> rootsSeen_;
    // Keyed by the hive's address, which stays fixed while the map of hives grows.
    std::map<const FileRegistry::Hive*, std::unordered_set<std::string>> keysSeen_;
    std::unordered_set<std::string> valuesSeen_;  // of the key being read
};

}  // namespace

FileRegistry::FileRegistry() = default;

// A missing file leaves the hives empty but keeps the path, so the first change creates it. Read
// errors are rethrown as std::runtime_error, the type the loader throws too.
FileRegistry::FileRegistry(std::string path) : path_(std::move(path)) {
    if (!base::PathExists(path_)) return;
    std::string text;
    try {
        text = base::ReadRegularFile(path_, kMaxFileBytes);
    } catch (const base::FileError& e) {
        throw std::runtime_error(std::string("registry file ") + e.what());
    }
    Load(text, path_);
}

FileRegistry FileRegistry::FromText(const std::string& text, const std::string& nameForMessages) {
    FileRegistry registry;
    registry.Load(text, nameForMessages);
    return registry;
}

void FileRegistry::Load(const std::string& text, const std::string& name) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;  // an empty file is an empty registry

    std::stringbuf input(text, std::ios::in);
    std::istream stream(&input);
    Loader loader(name, text, input, hives_);
    // The result needs no check: the handlers either return true or throw, and parse_error throws
    // as well. The loader holds references to the text, name and buffer, all of which outlive this
    // call.
    nlohmann::json::sax_parse(stream, &loader);
}

// Turns a parent and a relative path into a root and a full path, returning false for an unknown
// handle. It checks neither the form nor the existence of the path; the callers do.
bool FileRegistry::Resolve(std::uint32_t parent, const std::string& subKey, std::uint32_t& root, std::string& path) const {
    if (IsRoot(parent)) {
        root = parent;
        path = subKey;
        return true;
    }
    auto it = handles_.find(parent);
    if (it == handles_.end()) return false;
    root = it->second.root;
    // Joins with a backslash only when both parts are non-empty: a handle on "Software" with "App"
    // gives "Software\App", and with "" gives "Software". A stray separator would make the path
    // malformed.
    path = it->second.path.empty() ? subKey : subKey.empty() ? it->second.path : it->second.path + "\\" + subKey;
    return true;
}

std::optional<FileRegistry::OpenedKey> FileRegistry::Opened(Handle key) const {
    // A predefined root is open for everything, as under Win32.
    if (key <= 0xFFFFFFFFu && IsRoot(static_cast<std::uint32_t>(key)))
        return OpenedKey{static_cast<std::uint32_t>(key), "", kKeyAllAccess};
    auto it = handles_.find(key);
    if (it == handles_.end()) return std::nullopt;
    return it->second;
}

// Takes the lowest free number from 1, so numbers are reused: with 1, 2 and 3 open, closing 2
// makes the next handle 2. Zero is left to mean no key.
Handle FileRegistry::NewHandle(OpenedKey opened) {
    Handle h = 1;
    while (handles_.count(h)) ++h;
    handles_.emplace(h, std::move(opened));
    return h;
}

long FileRegistry::OpenKey(std::uint32_t parent, const std::string& subKey, std::uint32_t access, Handle& key) {
    key = 0;
    std::uint32_t root;
    std::string path;
    if (!Resolve(parent, subKey, root, path)) return kErrorInvalidHandle;
    // A malformed path is reported as not found here, while CreateKey reports it as a bad path
    // name.
    if (!WellFormedPath(path) || !KeyExists(hives_[root], path)) return kErrorFileNotFound;
    // The handle stores the path, not a pointer to the key, so it stays valid when a write
    // replaces the hives. Its access is what this call asked for, whatever the parent was opened
    // with.
    key = NewHandle({root, path, access});
    return kErrorSuccess;
}

long FileRegistry::CreateKey(std::uint32_t parent, const std::string& subKey, std::uint32_t access, Handle& key) {
    key = 0;
    std::uint32_t root;
    std::string path;
    if (!Resolve(parent, subKey, root, path)) return kErrorInvalidHandle;
    if (!WellFormedPath(path)) return kErrorBadPathname;
    // An existing key, even one that exists only as an ancestor, is just opened and nothing is
    // written.
    if (!KeyExists(hives_[root], path)) {
        auto next = hives_;
        next[root].push_back({path, {}});
        // Saving comes before the move: if it fails, the hives are unchanged and key stays 0.
        if (long rc = Save(next)) return rc;
        hives_ = std::move(next);
    }
    key = NewHandle({root, path, access});
    return kErrorSuccess;
}

// Calls QueryValue with an empty buffer, which sets type and byteSize before it finds the room too
// small. Data of zero bytes fits and succeeds directly.
long FileRegistry::QueryValueSize(Handle key, const std::string& valueName, std::uint32_t& type, std::uint32_t& byteSize) {
    std::vector<std::uint8_t> none;
    const long rc = QueryValue(key, valueName, type, none, byteSize);
    // No buffer asks for the size only, which is no shortage of room.
    return rc == kErrorMoreData ? kErrorSuccess : rc;
}

long FileRegistry::QueryValue(Handle key, const std::string& valueName, std::uint32_t& type, std::vector<std::uint8_t>& data,
                              std::uint32_t& byteSize) {
    const auto opened = Opened(key);
    if (!opened) return kErrorInvalidHandle;
    if (!(opened->access & kKeyQueryValue)) return kErrorAccessDenied;
    // Null for a root or an ancestor without a record of its own. Such a key can be opened but has
    // no values, so the query ends in not found.
    Key* stored = FindKey(hives_[opened->root], opened->path);
    const Value* value = stored ? FindValue(*stored, valueName) : nullptr;
    if (!value) return kErrorFileNotFound;
    type = value->type;
    // Set before the room is checked, so a caller with 4 bytes for a 6-byte value gets
    // kErrorMoreData and learns that 6 are needed.
    byteSize = static_cast<std::uint32_t>(value->data.size());
    if (data.size() < value->data.size()) return kErrorMoreData;
    // The buffer is not resized: bytes past byteSize keep what the caller had there.
    std::copy(value->data.begin(), value->data.end(), data.begin());
    return kErrorSuccess;
}

long FileRegistry::SetValue(Handle key, const std::string& valueName, std::uint32_t type, const std::vector<std::uint8_t>& data) {
    const auto opened = Opened(key);
    if (!opened) return kErrorInvalidHandle;
    if (!(opened->access & kKeySetValue)) return kErrorAccessDenied;
    auto next = hives_;
    Key& stored = MaterialiseKey(next[opened->root], opened->path);
    if (Value* value = FindValue(stored, valueName)) {
        // Only type and data change, so the value keeps its place and the spelling it was first
        // written with.
        value->type = type;
        value->data = data;
    } else {
        stored.values.push_back({valueName, type, data});
    }
    if (long rc = Save(next)) return rc;
    hives_ = std::move(next);
    return kErrorSuccess;
}

long FileRegistry::CloseKey(Handle key) {
    // Roots have no entry in the handle table, so closing one succeeds and releases nothing. Any
    // other handle closes once; a second close finds no entry.
    if (key <= 0xFFFFFFFFu && IsRoot(static_cast<std::uint32_t>(key))) return kErrorSuccess;
    return handles_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
}

// A member appended without the object's search for an equal name, which
// would make writing a large file quadratic: the names are unique already.
nlohmann::ordered_json& Append(nlohmann::ordered_json& object, const std::string& name, nlohmann::ordered_json value) {
    auto& members = static_cast<nlohmann::ordered_json::object_t::Container&>(
        object.get_ref<nlohmann::ordered_json::object_t&>());
    members.emplace_back(name, std::move(value));
    // The reference lasts until the next append to the same object. Save therefore finishes a
    // key's values before it appends the next key.
    return members.back().second;
}

// The whole file is written anew beside the old one and renamed over it, so
// a reader never sees half a registry.
long FileRegistry::Save(const std::map<std::uint32_t, Hive>& hives) {
    // Without a file to write, this still reports success, so that the caller goes on to commit
    // the change in memory.
    if (path_.empty() || !writesFile_) return kErrorSuccess;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& r : kRoots) {
        auto it = hives.find(r.root);
        // A root without keys is left out, but a key without values is written as {} and so exists
        // again after loading.
        if (it == hives.end() || it->second.empty()) continue;
        auto& root = Append(doc, r.name, nlohmann::ordered_json::object());
        for (const Key& k : it->second) {
            auto& values = Append(root, k.path, nlohmann::ordered_json::object());
            for (const Value& v : k.values) {
                if (auto text = PlainString(v))
                    Append(values, v.name, *text);
                else
                    Append(values, v.name, {{"type", v.type}, {"hex", ToHex(v.data)}});
            }
        }
    }
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        // Text from PlainString is converted from checked UTF-16, so only a key path or value name
        // can make dump throw. That happens before the file is touched.
        writeFailure_ = "registry file " + path_ + ": cannot be written (a key or value name is not UTF-8)";
        return kErrorWriteFault;
    }
    try {
        base::ReplaceFileContent(path_, text);
    } catch (const base::FileError& e) {
        writeFailure_ = std::string("registry file ") + e.what();
        return kErrorWriteFault;
    }
    return kErrorSuccess;
}

}  // namespace host
