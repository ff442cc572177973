/*
 * Carries the vendor keys between the real registry and JSON. Both directions share one shape: a
 * root's name, below it full key paths, below each the values, a value being a plain string or an
 * object of type and hex. Reading goes through VendorKeys, which finds each root's spelled path
 * with VendorPath and lets ExportKey walk the tree. Writing goes through WriteVendorKeys, and
 * RemoveVendorKeys must run before it, since writing only adds or overwrites. The session in
 * main.cpp calls the four public functions while it holds its session lock.
 */
#include "runner/win32/SessionRegistry.h"

#include "platform/portable/FileRegistry.h"
#include "base/Files.h"
#include "base/Text.h"
#include "platform/win32/Com.h"

#include <nlohmann/json.hpp>

#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace host::win32 {
namespace {

using platform::win32::Narrow;
using platform::win32::unique_hkey;
using platform::win32::Wide;

struct Root {
    HKEY key;
    const char* name;
};
const Root kRoots[] = {{HKEY_CURRENT_USER, "HKEY_CURRENT_USER"}, {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"}};

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

std::vector<BYTE> StringData(const std::string& text) {
    // The terminator belongs to REG_SZ data, hence size() + 1: "ab" becomes 6 bytes, the last two
    // zero.
    const std::wstring wide = Wide(text);
    const auto* bytes = reinterpret_cast<const BYTE*>(wide.c_str());
    return std::vector<BYTE>(bytes, bytes + (wide.size() + 1) * sizeof(wchar_t));
}

std::vector<BYTE> HexData(const std::string& hex) {
    std::vector<BYTE> data;
    // Two digits a byte, so "0aff" gives 0x0A, 0xFF. std::stoul throws when a pair does not start
    // as a number.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) data.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return data;
}

// REG_SZ data that a JSON string gives back exactly: one terminator at the
// end, no NUL before it, no lone surrogate.
bool PlainString(DWORD type, const std::vector<BYTE>& data, std::string& text) {
    if (type != REG_SZ || data.size() < 2 || data.size() % 2 != 0) return false;
    std::u16string units;
    // Registry strings are little-endian UTF-16: the bytes 41 00 make the unit 0x0041.
    for (std::size_t i = 0; i < data.size(); i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    // Data stored without its terminator is refused here and goes out as hex, because StringData
    // would add two bytes on the way back.
    if (units.back() != 0) return false;
    units.pop_back();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == 0) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            // Steps over the low half of a valid pair, which the branch below would otherwise take
            // for a lone surrogate.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    text = base::ToUtf8(units);
    return true;
}

std::string Hex(const std::vector<BYTE>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : data) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// One key and everything below it, depth first: keys with values or without
// subkeys, as the file registry lists the keys that were written.
void ExportKey(HKEY parent, const std::wstring& path, nlohmann::ordered_json& root) {
    unique_hkey key;
    // A key that cannot be opened is left out together with everything below it; the export goes
    // on with its siblings.
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
    DWORD subkeys = 0, values = 0, longestName = 0, longestValueName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, &longestName, nullptr, &values, &longestValueName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    // The key's own spelling, as the registry keeps it.
    if (values > 0 || subkeys == 0) {
        // Made before any value is read, so a leaf key without values is still listed, as {}. The
        // reference holds only within this block: ordered_json keeps its members in a vector, and
        // the inserts of the recursion below may move them.
        auto& entry = root[Narrow(path)] = nlohmann::ordered_json::object();
        for (DWORD i = 0; i < values; ++i) {
            // The longest lengths exclude the terminator, while RegEnumValueW needs room for it.
            std::wstring name(longestValueName + 1, L'\0');
            // Both lengths are in-out, capacity before the call and actual length after it, so
            // they are set afresh for each value.
            DWORD nameLength = longestValueName + 1, type = 0, size = longestData;
            // The extra byte gives the call a real buffer even when longestData is 0.
            std::vector<BYTE> data(longestData + 1);
            if (RegEnumValueW(key.get(), i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) continue;
            name.resize(nameLength);
            data.resize(size);
            std::string text;
            // Whatever a JSON string cannot carry keeps its type and raw bytes: a REG_DWORD of 1
            // becomes type 4, hex "01000000".
            if (PlainString(type, data, text))
                entry[Narrow(name)] = text;
            else
                entry[Narrow(name)] = {{"type", type}, {"hex", Hex(data)}};
        }
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0; i < subkeys; ++i) {
        std::wstring name(longestName + 1, L'\0');
        DWORD length = longestName + 1;
        if (RegEnumKeyExW(key.get(), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
        name.resize(length);
        children.push_back(name);
    }
    // parent stays the root and the path grows, so the members of root are full paths that
    // WriteVendorKeys can create directly.
    for (const auto& child : children) ExportKey(parent, path + L"\\" + child, root);
}

// "Software\Tessaly" as the registry spells it: the key the path names.
std::wstring VendorPath(HKEY root) {
    // Walks kVendorKey one part at a time and swaps each part for the subkey name that equals it
    // but for case: where the registry holds SOFTWARE, the result starts with SOFTWARE. An empty
    // result means that a part could not be opened, which VendorKeys takes as nothing to list.
    std::wstring path;
    std::wstring rest = kVendorKey;
    HKEY parent = root;
    unique_hkey opened;
    while (!rest.empty()) {
        const auto slash = rest.find(L'\\');
        const std::wstring part = rest.substr(0, slash);
        rest = slash == std::wstring::npos ? L"" : rest.substr(slash + 1);
        // Without a match the part keeps its own spelling, and the open below decides.
        std::wstring spelled = part;
        DWORD subkeys = 0, longest = 0;
        if (RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr) == ERROR_SUCCESS)
            for (DWORD i = 0; i < subkeys; ++i) {
                std::wstring name(longest + 1, L'\0');
                DWORD length = longest + 1;
                if (RegEnumKeyExW(parent, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
                name.resize(length);
                if (_wcsicmp(name.c_str(), part.c_str()) == 0) spelled = name;
            }
        path += (path.empty() ? L"" : L"\\") + spelled;
        unique_hkey next;
        if (RegOpenKeyExW(parent, spelled.c_str(), 0, KEY_READ, next.put()) != ERROR_SUCCESS) return {};
        // parent only borrows the handle that opened owns, so opened is replaced after the open
        // through parent is done.
        opened = std::move(next);
        parent = opened.get();
    }
    return path;
}

void RemoveVendorKeys() {
    for (const auto& root : kRoots) {
        const LSTATUS status = SHDeleteKeyW(root.key, kVendorKey);
        // A key that is not there already is in the wanted state, so only other failures count.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            throw std::runtime_error(std::string("registry: ") + root.name + "\\Software\\Tessaly cannot be removed");
    }
}

// Every key and value of a registry file's JSON, path naming it in messages.
void WriteVendorKeys(const nlohmann::json& file, const std::string& path) {
    for (const auto& root : kRoots) {
        for (const auto& [name, keys] : file.items()) {
            // Root names match without regard to case; members that name neither root are passed
            // over.
            if (_stricmp(name.c_str(), root.name) != 0) continue;
            for (const auto& [keyPath, values] : keys.items()) {
                unique_hkey key;
                // Creates missing parent keys and opens a key that exists, so the order of the
                // paths in the file does not matter.
                if (RegCreateKeyExW(root.key, Wide(keyPath).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr) !=
                    ERROR_SUCCESS)
                    throw std::runtime_error("registry file " + path + ": key " + keyPath + " cannot be written");
                for (const auto& [valueName, value] : values.items()) {
                    DWORD type = REG_SZ;
                    std::vector<BYTE> data;
                    if (value.is_string()) {
                        data = StringData(value.get<std::string>());
                    } else {
                        // at() throws when a member is missing, so a half-described value ends the
                        // writing instead of being stored.
                        type = value.at("type").get<DWORD>();
                        data = HexData(value.at("hex").get<std::string>());
                    }
                    if (RegSetValueExW(key.get(), Wide(valueName).c_str(), 0, type, data.empty() ? nullptr : data.data(),
                                       static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
                        throw std::runtime_error("registry file " + path + ": value " + valueName + " cannot be written");
                }
            }
        }
    }
}

// The keys below Software\Tessaly of both roots, as a registry file holds them.
nlohmann::ordered_json VendorKeys() {
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    for (const auto& root : kRoots) {
        const std::wstring vendor = VendorPath(root.key);
        if (vendor.empty()) continue;
        nlohmann::ordered_json keys = nlohmann::ordered_json::object();
        ExportKey(root.key, vendor, keys);
        // Software\Tessaly itself exists only because it was removed and made anew.
        if (keys.size() == 1 && keys.begin().value().empty() && keys.begin().key() == Narrow(vendor)) continue;
        // A root with nothing to list gets no member, so an empty result tells ExportRegistryFile
        // that neither root has keys.
        if (!keys.empty()) file[root.name] = keys;
    }
    return file;
}

}  // namespace

void ImportRegistryFile(const std::string& path) {
    // Comes before the check for the file, so that a session whose file is missing starts without
    // vendor keys too.
    RemoveVendorKeys();
    std::error_code ec;
    if (!std::filesystem::exists(PathOf(path), ec)) return;
    // The file registry's own reader checks the file and names the fault.
    host::FileRegistry check(path);
    const std::string text = base::ReadRegularFile(path, host::FileRegistry::kMaxFileBytes);
    // A blank file counts as no keys; json::parse would throw on it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    WriteVendorKeys(nlohmann::json::parse(text), path);
}

std::string SaveVendorKeys() { return VendorKeys().dump(); }

void RestoreVendorKeys(const std::string& saved) {
    // Clearing first also takes away keys the session added, which the saved text does not
    // mention.
    RemoveVendorKeys();
    // The second argument only fills the place of a file's path in error messages.
    WriteVendorKeys(nlohmann::json::parse(saved), "(the registry as it was)");
}

void ExportRegistryFile(const std::string& path) {
    const nlohmann::ordered_json file = VendorKeys();
    std::error_code ec;
    // An existing file is rewritten even when no keys are left, as {}, so that it does not keep
    // keys the session deleted.
    if (file.empty() && !std::filesystem::exists(PathOf(path), ec)) return;
    try {
        base::ReplaceFileContent(path, file.dump(2) + "\n");
    } catch (const base::FileError& e) {
        throw std::runtime_error(std::string("registry file ") + e.what());
    }
}

}  // namespace host::win32
