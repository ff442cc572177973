// MRegistry: the registry helpers and the keys of the dialog position and
// the help file.
#pragma once

#include <cstdint>
#include <string>

namespace services {

// A value's text, "" for a missing key or value. Reported under
// "MRegistry::GetRegistryValueString()" on failure.
std::string GetRegistryValueString(std::uint32_t root, const std::string& subKey, const std::string& valueName);

// The help file the host's set-up recorded, ".chm" appended when it has no point.
std::string GetHelpFileNameFromRegistry(const std::string& keyName);

// Creates the key path if needed; never reports, False on any failure.
bool WriteValueForKey(std::uint32_t root, const std::string& subKey, const std::string& value, const std::string& name);

// "Software\Tessaly\Applications\<key name>\PrefSets\SymbolBehaviors"; the
// writers spell the root part in capitals, as they always have.
std::string PositionKey(const std::string& registryKeyName, bool forWriting);

}  // namespace services
