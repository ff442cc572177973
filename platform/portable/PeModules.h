// Modules loaded as data, for native runs and tests: the PE file is read
// into memory and its string table parsed here, bounded against every
// malformed input. A file that is missing, truncated or not a PE image loads
// as handle 0; a damaged resource tree makes the look-ups find nothing.
//
// - PE32 and PE32+ images; only the headers, the section table and the
//   resource tree are read.
// - Strings live in RT_STRING blocks of 16: block (id >> 4) + 1, slot id & 15.
//   Where a block exists in several languages, the user's language is taken
//   (exact, then same primary language), else the block's first language.
// - The user's language is the one set with SetUserLanguage, else that of
//   the process-wide locale service, else none (the first entry).
// - A file loaded again while unchanged (same file, size and times) is not
//   read and parsed again: the process keeps the last few it loaded.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

namespace platform::portable {

class PeModules : public ModuleApi {
public:
    // The largest file loaded.
    static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

    Handle LoadAsData(const std::string& path) override;
    int LoadString(Handle module, std::uint32_t id, std::u16string& text, int bufferChars) override;
    int LoadStringUtf8(Handle module, std::uint32_t id, std::string& text, int bufferChars) override;
    bool Free(Handle module) override;
    std::string OwnFolder() override;

    // LoadAsData of a file's bytes already in memory.
    Handle LoadFromMemory(std::vector<std::uint8_t> bytes);

    void SetOwnFolder(std::string folder) { ownFolder_ = std::move(folder); }
    // A Win32 LANGID (the low word of an LCID); nullopt for the default.
    void SetUserLanguage(std::optional<std::uint16_t> language) { userLanguage_ = language; }
    std::size_t LoadedCount() const { return images_.size(); }

    // The parsed parts of one image; public for the parser's helpers.
    struct Section {
        std::uint32_t virtualAddress = 0;
        std::uint32_t virtualSize = 0;
        std::uint32_t rawOffset = 0;
        std::uint32_t rawSize = 0;
    };
    struct Image {
        std::vector<std::uint8_t> bytes;
        std::vector<Section> sections;
        std::uint32_t resourceRva = 0;  // 0: no resources
        std::uint32_t resourceSize = 0;
        struct BlockData {
            std::size_t offset = 0;  // in bytes; size 0: no block
            std::uint32_t size = 0;
        };
    };
    // One file's image and what was found in it: shared by every handle to
    // the same unchanged file, across threads (a batch runs a session a
    // thread, each loading the same library), so the finds are guarded.
    struct Loaded;

private:
    std::optional<std::uint16_t> UserLanguage() const;

    Handle Register(std::shared_ptr<Loaded> loaded);

    std::map<Handle, std::shared_ptr<Loaded>> images_;
    Handle lastHandle_ = 0;
    std::optional<std::string> ownFolder_;
    std::optional<std::uint16_t> userLanguage_;
};

}  // namespace platform::portable
