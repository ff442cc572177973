// The registry kept in a JSON file, for native runs and tests.
//
//   {"HKEY_CURRENT_USER": {
//        "Software\\Tessaly\\Applications\\App\\PrefSets\\SymbolBehaviors":
//            {"Top": "1200", "Left": "-120"}},
//    "HKEY_LOCAL_MACHINE": {
//        "Software\\Tessaly\\Applications\\App\\Help\\HelpFile":
//            {"": "C:\\Help\\app.chm", "Empty": {"type": 1, "hex": ""}}}}
//
// - Each root maps full key paths to their values; "" names the default value.
// - A string value is REG_SZ (stored as UTF-16LE with its terminating NUL).
//   Any other data is {"type": N, "hex": "..."}: the value type and the raw
//   bytes in hex, e.g. a value with zero bytes of data.
// - Key paths and value names compare case-insensitively (ASCII) and keep
//   the spelling they were first written with. The ancestors of a stored key
//   exist too, as in the real registry.
// - A missing file is an empty registry, created when first written. Every
//   write replaces the whole file through a temporary file and a rename.
// - A malformed file throws std::runtime_error naming the file, line and
//   column; so does one that is not a regular file or exceeds kMaxFileBytes.
// - A key opened without KEY_QUERY_VALUE (1) cannot be read, nor one without
//   KEY_SET_VALUE (2) written: ERROR_ACCESS_DENIED, as under Win32.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

using platform::Handle;
using platform::RegistryApi;

class FileRegistry : public RegistryApi {
public:
    // In memory only: nothing is ever read or written.
    FileRegistry();
    explicit FileRegistry(std::string path);
    // In memory, from the text of a registry file (for the fuzzer and tests).
    static FileRegistry FromText(const std::string& text, const std::string& nameForMessages);

    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    long CreateKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    long QueryValueSize(Handle key, const std::string& valueName, std::uint32_t& type, std::uint32_t& byteSize) override;
    long QueryValue(Handle key, const std::string& valueName, std::uint32_t& type, std::vector<std::uint8_t>& data,
                    std::uint32_t& byteSize) override;
    long SetValue(Handle key, const std::string& valueName, std::uint32_t type, const std::vector<std::uint8_t>& data) override;
    long CloseKey(Handle key) override;

    // Writes change the registry in memory only; the file stays as read.
    void KeepWritesInMemory() { writesFile_ = false; }
    const std::string& Path() const { return path_; }
    // The last write that failed ("registry file PATH: cannot be written
    // (why)"): the caller saw only ERROR_WRITE_FAULT.
    const std::optional<std::string>& WriteFailure() const { return writeFailure_; }
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
    std::size_t OpenHandleCount() const { return handles_.size(); }

    struct Value {
        std::string name;
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };
    // Keys of one root, in the order they were first written.
    using Hive = std::vector<Key>;

private:
    struct OpenedKey {
        std::uint32_t root;
        std::string path;
        std::uint32_t access;
    };

    // A root, or a handle of ours as the parent of a relative path.
    bool Resolve(std::uint32_t parent, const std::string& subKey, std::uint32_t& root, std::string& path) const;
    void Load(const std::string& text, const std::string& name);
    std::optional<OpenedKey> Opened(Handle key) const;
    Handle NewHandle(OpenedKey opened);
    long Save(const std::map<std::uint32_t, Hive>& hives);

    std::string path_;
    std::map<std::uint32_t, Hive> hives_;
    std::map<Handle, OpenedKey> handles_;
    std::optional<std::string> writeFailure_;
    bool writesFile_ = true;
};

}  // namespace host
