#include "services/Registry.h"

#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "base/Failure.h"
#include "platform/Platform.h"
#include "base/Text.h"

#include <algorithm>
#include <vector>

namespace services {
namespace {

// KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | READ_CONTROL.
constexpr std::uint32_t kReadAccess = 0x20009;
constexpr std::uint32_t kAllAccess = 0xF003F;
constexpr const char* kApplicationsKey = "Software\\Tessaly\\Applications\\";


// Closes an opened key on every way out.
class OpenedKey {
public:
    explicit OpenedKey(platform::RegistryApi& registry) : registry_(registry) {}
    ~OpenedKey() {
        if (handle != 0) registry_.CloseKey(handle);
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    platform::Handle handle = 0;

private:
    platform::RegistryApi& registry_;
};

}  // namespace

std::string GetRegistryValueString(std::uint32_t root, const std::string& subKey, const std::string& valueName) {
    return command::GuardResult(command::procedure::MRegistry_GetRegistryValueString, std::string(), [&] {
        platform::RegistryApi& registry = platform::Registry();
        OpenedKey key(registry);
        // A key that does not open makes the size query below fail.
        registry.OpenKey(root, subKey, kReadAccess, key.handle);

        std::uint32_t type = 0, size = 0;
        long rc = registry.QueryValueSize(key.handle, valueName, type, size);
        if (rc != platform::kErrorSuccess && rc != platform::kErrorMoreData) return std::string();

        std::vector<std::uint8_t> data(size);
        rc = registry.QueryValue(key.handle, valueName, type, data, size);
        if (rc != platform::kErrorSuccess) return std::string();

        // The data's type is not looked at: it is read as UTF-16LE text with a
        // terminator. Data without even a terminator has length -1, an
        // invalid argument to take that many characters.
        const long length = static_cast<long>(std::min<std::size_t>(size, data.size()) / 2) - 1;
        if (length < 0) base::Raise(base::kInvalidProcedureCall);
        std::u16string text(static_cast<std::size_t>(length), u'\0');
        for (long i = 0; i < length; ++i)
            text[static_cast<std::size_t>(i)] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        return base::ToUtf8(text);
    });
}

std::string GetHelpFileNameFromRegistry(const std::string& keyName) {
    return command::GuardResult(command::procedure::MRegistry_GetHelpFileNameFromRegistry, std::string(), [&] {
        const std::string application = keyName.empty() ? "Planform.Application" : keyName;
        std::string file = GetRegistryValueString(platform::kHkeyLocalMachine,
                                                  kApplicationsKey + application + "\\Help\\HelpFile", "");
        // A point anywhere counts as an extension, even one in a folder name.
        if (file.find('.') == std::string::npos) file += ".chm";
        return file;
    });
}

bool WriteValueForKey(std::uint32_t root, const std::string& subKey, const std::string& value, const std::string& name) {
    try {
        platform::RegistryApi& registry = platform::Registry();
        OpenedKey key(registry);
        if (registry.CreateKey(root, subKey, kAllAccess, key.handle) != platform::kErrorSuccess) return false;
        return registry.SetValue(key.handle, name, platform::kRegSz, platform::RegSzData(value)) ==
               platform::kErrorSuccess;
    } catch (...) {
        return false;
    }
}

std::string PositionKey(const std::string& registryKeyName, bool forWriting) {
    const std::string base = forWriting ? "SOFTWARE\\Tessaly\\Applications\\" : kApplicationsKey;
    return base + registryKeyName + "\\PrefSets\\SymbolBehaviors";
}

}  // namespace services
