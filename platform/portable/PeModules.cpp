#include "platform/portable/PeModules.h"

#include "platform/Locale.h"
#include "base/Files.h"
#include "base/Text.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>

// Every read below goes through Image::Read* or MapRva, which check the range
// against the file first; nothing trusts an offset, a count or a length.

namespace platform::portable {

struct PeModules::Loaded {
    Image image;
    std::mutex mutex;  // guards the two tables below
    // Where each string block's data was found, by language and block, so
    // that the resource tree is walked once a block, not once a string.
    std::unordered_map<std::uint64_t, Image::BlockData> stringBlocks;
    // Each string found (or not), by language and number, in both forms.
    struct Found {
        std::optional<std::u16string> units;
        std::string utf8;
    };
    std::unordered_map<std::uint64_t, Found> strings;
};

namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kRtString = 6;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint32_t kNameIsStringBit = 0x80000000u;
constexpr std::size_t kMaxFileBytes = PeModules::kMaxFileBytes;
constexpr std::size_t kMaxSections = 96;  // the Win32 loader's own limit

using Image = PeModules::Image;

bool InFile(const Image& image, std::uint64_t offset, std::uint64_t length) {
    return offset <= image.bytes.size() && length <= image.bytes.size() - offset;
}

// Little-endian reads; the caller has checked the range.
std::uint16_t U16(const Image& image, std::size_t offset) {
    return static_cast<std::uint16_t>(image.bytes[offset] | (image.bytes[offset + 1] << 8));
}
std::uint32_t U32(const Image& image, std::size_t offset) {
    return static_cast<std::uint32_t>(U16(image, offset)) | (static_cast<std::uint32_t>(U16(image, offset + 2)) << 16);
}

bool Read16(const Image& image, std::uint64_t offset, std::uint16_t& value) {
    if (!InFile(image, offset, 2)) return false;
    value = U16(image, static_cast<std::size_t>(offset));
    return true;
}
bool Read32(const Image& image, std::uint64_t offset, std::uint32_t& value) {
    if (!InFile(image, offset, 4)) return false;
    value = U32(image, static_cast<std::size_t>(offset));
    return true;
}

// The file offset of [rva, rva + length), which must lie wholly in the file
// data of one section: the zero-filled tail of a section has no bytes here.
std::optional<std::size_t> MapRva(const Image& image, std::uint64_t rva, std::uint64_t length) {
    for (const auto& s : image.sections) {
        std::uint64_t present = s.rawSize;
        if (s.virtualSize != 0) present = std::min<std::uint64_t>(present, s.virtualSize);
        if (rva < s.virtualAddress) continue;
        const std::uint64_t within = rva - s.virtualAddress;
        if (within > present || length > present - within) continue;
        const std::uint64_t offset = s.rawOffset + within;
        if (!InFile(image, offset, length)) return std::nullopt;
        return static_cast<std::size_t>(offset);
    }
    return std::nullopt;
}

// The headers, checked against the file; false for anything that is not a
// well-formed PE32 or PE32+ image.
bool ParseHeaders(Image& image) {
    std::uint16_t word = 0;
    if (!Read16(image, 0, word) || word != 0x5A4D) return false;  // "MZ"
    std::uint32_t peOffset = 0;
    if (!Read32(image, 0x3C, peOffset)) return false;
    std::uint32_t signature = 0;
    if (!Read32(image, peOffset, signature) || signature != 0x00004550) return false;  // "PE\0\0"

    const std::uint64_t fileHeader = std::uint64_t{peOffset} + 4;
    std::uint16_t sectionCount = 0, optionalSize = 0;
    if (!InFile(image, fileHeader, 20)) return false;
    Read16(image, fileHeader + 2, sectionCount);
    Read16(image, fileHeader + 16, optionalSize);
    if (sectionCount > kMaxSections) return false;

    const std::uint64_t optional = fileHeader + 20;
    if (!InFile(image, optional, optionalSize)) return false;
    std::uint16_t magic = 0;
    if (optionalSize < 2 || !Read16(image, optional, magic)) return false;
    std::uint64_t countField = 0;
    if (magic == kPe32Magic)
        countField = 92;
    else if (magic == kPe32PlusMagic)
        countField = 108;
    else
        return false;
    if (optionalSize < countField + 4) return false;
    std::uint32_t directoryCount = 0;
    Read32(image, optional + countField, directoryCount);
    // Only the directories that fit in the optional header count.
    const std::uint64_t directories = countField + 4;
    directoryCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(directoryCount, (optionalSize - directories) / 8));
    if (directoryCount > kResourceDirectoryIndex) {
        const std::uint64_t entry = optional + directories + 8 * kResourceDirectoryIndex;
        Read32(image, entry, image.resourceRva);
        Read32(image, entry + 4, image.resourceSize);
    }

    const std::uint64_t table = optional + optionalSize;
    if (!InFile(image, table, std::uint64_t{sectionCount} * 40)) return false;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(table + 40u * i);
        PeModules::Section s;
        s.virtualSize = U32(image, at + 8);
        s.virtualAddress = U32(image, at + 12);
        s.rawSize = U32(image, at + 16);
        s.rawOffset = U32(image, at + 20);
        // A section whose data runs past the end: the file is truncated.
        if (s.rawSize != 0 && !InFile(image, s.rawOffset, s.rawSize)) return false;
        image.sections.push_back(s);
    }
    // A resource directory that names no file data is a damaged image.
    if (image.resourceRva != 0 && !MapRva(image, image.resourceRva, 16)) return false;
    return true;
}

// One entry of a resource directory.
struct Entry {
    std::uint32_t name = 0;
    std::uint32_t target = 0;
};

// The entries of the directory at `relative` (from the resource root), or
// nothing when the directory does not fit.
std::optional<std::vector<Entry>> ReadDirectory(const Image& image, std::uint32_t relative) {
    const std::uint64_t rva = std::uint64_t{image.resourceRva} + relative;
    const auto header = MapRva(image, rva, 16);
    if (!header) return std::nullopt;
    const std::uint32_t count = std::uint32_t{U16(image, *header + 12)} + U16(image, *header + 14);
    const auto entries = MapRva(image, rva + 16, std::uint64_t{count} * 8);
    if (!entries) return std::nullopt;
    std::vector<Entry> result(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        result[i].name = U32(image, *entries + 8u * i);
        result[i].target = U32(image, *entries + 8u * i + 4);
    }
    return result;
}

// The subdirectory of the entry with this numeric id.
std::optional<std::uint32_t> FindSubdirectory(const std::vector<Entry>& entries, std::uint32_t id) {
    for (const auto& e : entries)
        if (!(e.name & kNameIsStringBit) && (e.name & 0xFFFF) == id && (e.target & kSubdirectoryBit))
            return e.target & ~kSubdirectoryBit;
    return std::nullopt;
}

// The language entry to use, in the order the Windows loader tries them:
// the user's language, then its primary language, then US English, then
// the first.
const Entry* ChooseLanguage(const std::vector<Entry>& entries, std::optional<std::uint16_t> user) {
    constexpr std::uint16_t kEnglishUs = 0x0409;
    const Entry* first = nullptr;
    const Entry* samePrimary = nullptr;
    const Entry* english = nullptr;
    for (const auto& e : entries) {
        if (e.target & kSubdirectoryBit) continue;  // a language names data, never a directory
        if (!first) first = &e;
        if (e.name & kNameIsStringBit) continue;
        const auto language = static_cast<std::uint16_t>(e.name & 0xFFFF);
        if (language == kEnglishUs && !english) english = &e;
        if (!user) continue;
        if (language == *user) return &e;
        if (!samePrimary && (language & 0x3FF) == (*user & 0x3FF)) samePrimary = &e;
    }
    if (samePrimary) return samePrimary;
    return english && user ? english : first;
}

// The data of the string block holding `id`, in the language to use; size 0
// when there is none.
Image::BlockData FindBlock(const Image& image, std::uint16_t id, std::optional<std::uint16_t> language) {
    if (image.resourceRva == 0) return {};
    const auto types = ReadDirectory(image, 0);
    if (!types) return {};
    const auto stringsDir = FindSubdirectory(*types, kRtString);
    if (!stringsDir) return {};
    const auto blocks = ReadDirectory(image, *stringsDir);
    if (!blocks) return {};
    const auto blockDir = FindSubdirectory(*blocks, (std::uint32_t{id} >> 4) + 1);
    if (!blockDir) return {};
    const auto languages = ReadDirectory(image, *blockDir);
    if (!languages) return {};
    const Entry* chosen = ChooseLanguage(*languages, language);
    if (!chosen) return {};

    const auto dataEntry = MapRva(image, std::uint64_t{image.resourceRva} + chosen->target, 16);
    if (!dataEntry) return {};
    const std::uint32_t dataRva = U32(image, *dataEntry);
    const std::uint32_t dataSize = U32(image, *dataEntry + 4);
    const auto data = MapRva(image, dataRva, dataSize);
    if (!data) return {};
    return {*data, dataSize};
}

// The UTF-16 units of string `id` in one block, or nothing when there is none.
std::optional<std::u16string> StringInBlock(const Image& image, Image::BlockData block, std::uint16_t id) {
    if (block.size == 0) return std::nullopt;
    // Sixteen length-prefixed strings; an absent one has length 0.
    const std::size_t units = block.size / 2;
    std::size_t at = 0;
    for (unsigned slot = 0; slot < (id & 15u); ++slot) {
        if (at >= units) return std::nullopt;
        at += 1 + U16(image, block.offset + 2 * at);
    }
    if (at >= units) return std::nullopt;
    const std::size_t length = U16(image, block.offset + 2 * at);
    if (length == 0 || length > units - at - 1) return std::nullopt;
    std::u16string text(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(U16(image, block.offset + 2 * (at + 1 + i)));
    return text;
}

// The string as found, kept in the image for the next look-up.
const PeModules::Loaded::Found& FindString(PeModules::Loaded& loaded, std::uint16_t id, std::optional<std::uint16_t> language) {
    const std::uint64_t languageKey = (std::uint64_t{language.has_value()} << 32) | (std::uint64_t{language.value_or(0)} << 16);
    // Entries are only added: a reference holds while the image lives.
    std::lock_guard<std::mutex> hold(loaded.mutex);
    auto found = loaded.strings.find(languageKey | id);
    if (found != loaded.strings.end()) return found->second;
    const std::uint64_t blockKey = languageKey | (std::uint64_t{id} >> 4);
    auto cached = loaded.stringBlocks.find(blockKey);
    if (cached == loaded.stringBlocks.end())
        cached = loaded.stringBlocks.emplace(blockKey, FindBlock(loaded.image, id, language)).first;
    PeModules::Loaded::Found made;
    made.units = StringInBlock(loaded.image, cached->second, id);
    if (made.units) made.utf8 = base::ToUtf8(*made.units);
    return loaded.strings.emplace(languageKey | id, std::move(made)).first->second;
}

std::shared_ptr<PeModules::Loaded> Parse(std::vector<std::uint8_t> bytes) {
    auto loaded = std::make_shared<PeModules::Loaded>();
    loaded->image.bytes = std::move(bytes);
    if (loaded->image.bytes.size() > kMaxFileBytes || !ParseHeaders(loaded->image)) return nullptr;
    return loaded;
}

// The files this process loaded last, while they stay unchanged.
class LoadedFiles {
public:
    static LoadedFiles& Process() {
        static LoadedFiles files;
        return files;
    }
    std::shared_ptr<PeModules::Loaded> Find(const std::string& path, const base::FileStamp& stamp) {
        std::lock_guard<std::mutex> hold(mutex_);
        for (const Held& held : held_)
            if (held.path == path && held.stamp == stamp) return held.loaded;
        return nullptr;
    }
    void Keep(const std::string& path, const base::FileStamp& stamp, std::shared_ptr<PeModules::Loaded> loaded) {
        if (loaded->image.bytes.size() > kLargestKept || !Settled(stamp)) return;
        std::lock_guard<std::mutex> hold(mutex_);
        std::erase_if(held_, [&](const Held& held) { return held.path == path; });
        if (held_.size() == kFilesKept) held_.erase(held_.begin());
        held_.push_back({path, stamp, std::move(loaded)});
    }

private:
    // File times advance in ticks of a few milliseconds: a file written in
    // the tick it was stamped could be written again with the same stamp.
    // One last changed a second ago or more cannot: its next change bears a
    // later time.
    static bool Settled(const base::FileStamp& stamp) {
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        constexpr std::int64_t kSecond = 1000000000;
        return stamp.modified < now - kSecond && stamp.changed < now - kSecond;
    }

    static constexpr std::size_t kFilesKept = 8;
    static constexpr std::size_t kLargestKept = std::size_t{4} << 20;
    struct Held {
        std::string path;
        base::FileStamp stamp;
        std::shared_ptr<PeModules::Loaded> loaded;
    };
    std::mutex mutex_;
    std::vector<Held> held_;  // the oldest first
};

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    try {
        const std::string content = base::ReadRegularFile(path, kMaxFileBytes);
        const auto* first = reinterpret_cast<const std::uint8_t*>(content.data());
        bytes.assign(first, first + content.size());  // one copy, not one byte at a time
        return true;
    } catch (const base::FileError&) {
        return false;  // missing, not a regular file or too large
    }
}

}  // namespace

Handle PeModules::LoadAsData(const std::string& path) {
    // Kept only when the file did not change while it was read.
    const std::optional<base::FileStamp> before = base::StampOf(path);
    if (before)
        if (auto loaded = LoadedFiles::Process().Find(path, *before)) return Register(std::move(loaded));
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, bytes)) return 0;
    auto loaded = Parse(std::move(bytes));
    if (!loaded) return 0;
    if (before && base::StampOf(path) == before) LoadedFiles::Process().Keep(path, *before, loaded);
    return Register(std::move(loaded));
}

Handle PeModules::LoadFromMemory(std::vector<std::uint8_t> bytes) {
    auto loaded = Parse(std::move(bytes));
    return loaded ? Register(std::move(loaded)) : 0;
}

Handle PeModules::Register(std::shared_ptr<Loaded> loaded) {
    // Data-file handles carry the low bit, as under Win32, so they never
    // look like a null module.
    lastHandle_ += 0x10000;
    const Handle handle = lastHandle_ | 1;
    images_.emplace(handle, std::move(loaded));
    return handle;
}

// LoadStringW: at most bufferChars - 1 units and the count copied; a buffer
// of 0 stands for the read-only pointer form, which gives the whole string
// and its length. No string, no module or handle 0: 0 and no text.
int PeModules::LoadString(Handle module, std::uint32_t id, std::u16string& text, int bufferChars) {
    text.clear();
    const auto it = images_.find(module);
    if (it == images_.end() || bufferChars < 0) return 0;
    const auto& found = FindString(*it->second, static_cast<std::uint16_t>(id & 0xFFFF), UserLanguage());
    if (!found.units) return 0;
    const std::size_t length = bufferChars > 0 ? std::min(found.units->size(), static_cast<std::size_t>(bufferChars - 1))
                                               : found.units->size();
    text.assign(*found.units, 0, length);
    return static_cast<int>(text.size());
}

int PeModules::LoadStringUtf8(Handle module, std::uint32_t id, std::string& text, int bufferChars) {
    text.clear();
    const auto it = images_.find(module);
    if (it == images_.end() || bufferChars < 0) return 0;
    const auto& found = FindString(*it->second, static_cast<std::uint16_t>(id & 0xFFFF), UserLanguage());
    if (!found.units) return 0;
    // A string cut to the buffer is cut in UTF-16 units, as LoadStringW cuts it.
    if (bufferChars > 0 && found.units->size() > static_cast<std::size_t>(bufferChars - 1)) {
        text = base::ToUtf8(found.units->substr(0, static_cast<std::size_t>(bufferChars - 1)));
        return bufferChars - 1;
    }
    text = found.utf8;
    return static_cast<int>(found.units->size());
}

bool PeModules::Free(Handle module) { return module != 0 && images_.erase(module) == 1; }

std::string PeModules::OwnFolder() {
    if (ownFolder_) return *ownFolder_;
    // The program's folder does not move while it runs: asked once.
    static const std::string folder = [] {
        std::error_code error;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string() : exe.parent_path().string();
    }();
    return folder;
}

std::optional<std::uint16_t> PeModules::UserLanguage() const {
    if (userLanguage_) return userLanguage_;
    if (LocaleApi* locale = Current().locale) return static_cast<std::uint16_t>(locale->UserDefaultLcid() & 0xFFFF);
    return std::nullopt;
}

}  // namespace platform::portable
