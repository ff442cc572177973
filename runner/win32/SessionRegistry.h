// The registry file of a session (the JSON of the portable file registry)
// carried into the real registry before the session and back after it, so
// that the same scripted cases compare under both runners.
#pragma once

#include <string>

namespace host::win32 {

// The keys of the host's vendor under both roots, Software\Tessaly.
inline constexpr wchar_t kVendorKey[] = L"Software\\Tessaly";

// Removes Software\Tessaly under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE,
// then writes every key and value of the file (a missing file writes
// nothing). Throws std::runtime_error naming the file for a malformed one
// or a key that cannot be written.
void ImportRegistryFile(const std::string& path);

// Writes the keys below Software\Tessaly of both roots into the file: each
// key that holds values, or holds no subkey, with all its values. A file
// that did not exist is made only when there is a key to write.
void ExportRegistryFile(const std::string& path);

// Software\Tessaly of both roots as it is now, and put back so (a dry run
// with no registry file leaves the real registry as it found it).
std::string SaveVendorKeys();
void RestoreVendorKeys(const std::string& saved);

}  // namespace host::win32
