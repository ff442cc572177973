/*
 * Checks the reading of string resources from Windows DLL files on a host without the Windows
 * loader. A test loads a library from disk, or an altered copy of its bytes from memory, gets a
 * handle, and looks strings up by number until the handle is freed. The expected results follow
 * LoadStringW: block layout, buffer limits, language fallback. The damage tests take a good image,
 * find its header offsets with LayoutOf, change bytes in a copy, and expect a zero handle or a
 * bounded answer. Handles belong to the PeModules object that issued them, so tests make their
 * own.
 */
#include "platform/portable/PeModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <unistd.h>

namespace {

using platform::Handle;
using platform::portable::PeModules;
using Bytes = std::vector<std::uint8_t>;

const std::string kEnglish = std::string(SYMPROPS_BIN_DIR) + "/tslGlyphwork_0409.dll";
const std::string kJapanese = std::string(SYMPROPS_BIN_DIR) + "/tslGlyphwork_0411.dll";
const std::string kFixtures = SYMPROPS_FIXTURES_DIR;

// Gives an empty vector when the file cannot be opened. The helpers below index without checks, so
// a test that edits headers needs the library to be there.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The copy through memcpy allows any offset, aligned or not. It takes the host's byte order, which
// matches the file's only on a little-endian host, and the caller must leave four bytes from the
// offset on.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); }
void Put32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }

// The string as GetResourceString would take it: the units copied.
std::u16string Load(PeModules& modules, Handle module, std::uint32_t id, int bufferChars = 500) {
    std::u16string text;
    const int n = modules.LoadString(module, id, text, bufferChars);
    // A negative count is taken as 0, so a failed look-up has to leave the text empty as well. As
    // an EXPECT, a mismatch is reported against the id while the caller still gets its text.
    EXPECT_EQ(static_cast<std::size_t>(std::max(n, 0)), text.size()) << "id " << id;
    return text;
}

// Every string number the dialog shows.
std::vector<std::uint32_t> DialogStringIds() {
    // These 29 scattered numbers and the two inclusive ranges below, 14 and 49 long, make 92 ids
    // without a duplicate. A string added to the dialog needs its number here to be checked in
    // both languages.
    std::vector<std::uint32_t> ids = {123, 127, 128, 129, 130, 142, 143, 144, 1001, 1004, 1006, 1007, 1008, 1010,
                                      1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1072, 1075, 1076, 1085, 1159, 1170, 1171};
    for (std::uint32_t id = 1012; id <= 1025; ++id) ids.push_back(id);
    for (std::uint32_t id = 1092; id <= 1140; ++id) ids.push_back(id);
    return ids;
}

TEST(PeModulesTest, EnglishLibraryHoldsTheDialogTexts) {
    PeModules modules;
    const Handle module = modules.LoadAsData(kEnglish);
    ASSERT_NE(module, 0u);
    EXPECT_EQ(Load(modules, module, 1159), u"Define Symbol Properties");
    EXPECT_EQ(Load(modules, module, 1004), u"Symbol Tools");
    // String tables hold blocks of 16, so 127 = 7 * 16 + 15 is the last entry of its block,
    // reached only by stepping over the 15 before it. The ampersand is part of the stored text.
    EXPECT_EQ(Load(modules, module, 127), u"O&K");
    EXPECT_EQ(Load(modules, module, 1012), u"Bottom");
    EXPECT_EQ(Load(modules, module, 1019), u"Width");
    EXPECT_TRUE(modules.Free(module));
}

TEST(PeModulesTest, BothLibrariesHaveEveryDialogString) {
    PeModules modules;
    for (const auto& path : {kEnglish, kJapanese}) {
        const Handle module = modules.LoadAsData(path);
        ASSERT_NE(module, 0u) << path;
        // Load turns a missing string into empty text, so a translation left out of one library
        // shows here with its path and id.
        for (std::uint32_t id : DialogStringIds()) EXPECT_FALSE(Load(modules, module, id).empty()) << path << " id " << id;
        modules.Free(module);
    }
}

TEST(PeModulesTest, JapaneseTextsComeBackAsUtf16AndUtf8) {
    PeModules modules;
    const Handle module = modules.LoadAsData(kJapanese);
    ASSERT_NE(module, 0u);
    EXPECT_EQ(Load(modules, module, 1004), u"シンボル ツール");
    EXPECT_EQ(Load(modules, module, 128), u"取消(&C)");
    // Starting from stale text proves that the call replaces the output, and further down that a
    // missing id clears it.
    std::string text = "stale";
    // The six units are two ideographs and four ASCII characters, while the UTF-8 text is 3 + 3 +
    // 4 = 10 bytes. The return value therefore cannot serve as the length of this text.
    EXPECT_EQ(modules.LoadStringUtf8(module, 128, text, 500), 6);  // UTF-16 units, as LoadString counts
    EXPECT_EQ(text, "取消(&C)");
    EXPECT_EQ(modules.LoadStringUtf8(module, 2, text, 500), 0);
    EXPECT_EQ(text, "");
}

// LoadStringW's buffer rule: at most bufferChars - 1 units; a buffer of 0 is
// the read-only pointer form, which gives the whole string.
TEST(PeModulesTest, LongStringIsCutToTheBuffer) {
    std::u16string full;
    // Twelve runs of 50 equal letters, 'a' to 'l', so that text taken from a wrong position
    // differs from the expected prefix.
    for (int i = 0; i < 600; ++i) full += static_cast<char16_t>(u'a' + i / 50);
    PeModules modules;
    const Handle module = modules.LoadAsData(kFixtures + "/long_string.dll");
    ASSERT_NE(module, 0u);
    // 600 and 601 stand on either side of the exact fit: 600 leaves room for 599 units and the
    // terminator, 601 for the whole string. A buffer of 1 has room for the terminator alone, and a
    // negative one gives nothing.
    const struct {
        int buffer;
        int expected;
    } cases[] = {{500, 499}, {600, 599}, {601, 600}, {1000, 600}, {2, 1}, {1, 0}, {0, 600}, {-1, 0}};
    for (const auto& c : cases) {
        std::u16string text = u"stale";
        EXPECT_EQ(modules.LoadString(module, 1, text, c.buffer), c.expected) << "buffer " << c.buffer;
        EXPECT_EQ(text, full.substr(0, static_cast<std::size_t>(c.expected))) << "buffer " << c.buffer;
        std::string utf8 = "stale";
        EXPECT_EQ(modules.LoadStringUtf8(module, 1, utf8, c.buffer), c.expected) << "buffer " << c.buffer;
        // Widening unit by unit works only because the fixture text is ASCII, where one UTF-16
        // unit is one UTF-8 byte.
        EXPECT_EQ(utf8, std::string(text.begin(), text.end())) << "buffer " << c.buffer;
    }
}

TEST(PeModulesTest, GapsInABlockAndMissingIdsGiveNothing) {
    PeModules modules;
    const Handle module = modules.LoadAsData(kFixtures + "/sparse_block.dll");
    ASSERT_NE(module, 0u);
    // Ids 32 to 47 share one block, where 37, 40 and 44 are entries 5, 8 and 12. Empty entries
    // still take up a length word, so the reader must step over them to reach the later strings.
    EXPECT_EQ(Load(modules, module, 37), u"seven");
    EXPECT_EQ(Load(modules, module, 40), u"forty, in the middle");
    EXPECT_EQ(Load(modules, module, 44), u"twelve");
    // The id is a WORD: the high bits are ignored, as by LoadStringW.
    EXPECT_EQ(Load(modules, module, 0x10000 + 40), u"forty, in the middle");
    // Holes before, between and after the stored strings come first, then ids outside the block:
    // 31 and 48 are its direct neighbours and 65535 is the highest a WORD can hold.
    for (std::uint32_t id : {32u, 36u, 38u, 39u, 41u, 43u, 45u, 47u, 0u, 31u, 48u, 1004u, 65535u}) {
        std::u16string text = u"stale";
        EXPECT_EQ(modules.LoadString(module, id, text, 500), 0) << "id " << id;
        EXPECT_EQ(text, u"") << "id " << id;
    }
}

TEST(PeModulesTest, HandlesAndFreeing) {
    PeModules modules;
    std::u16string text;
    EXPECT_EQ(modules.LoadAsData(kFixtures + "/no_such_file.dll"), 0u);
    EXPECT_EQ(modules.LoadAsData(kFixtures), 0u);                                           // a folder
    EXPECT_EQ(modules.LoadAsData(std::string(SYMPROPS_SOURCE_DIR) + "/glyphwork/tslGlyphwork_0409.rc"), 0u);
    EXPECT_EQ(modules.LoadAsData(""), 0u);
    EXPECT_EQ(modules.LoadString(0, 1004, text, 500), 0);
    EXPECT_FALSE(modules.Free(0));
    EXPECT_FALSE(modules.Free(12345));

    const Handle a = modules.LoadAsData(kEnglish);
    const Handle b = modules.LoadAsData(kEnglish);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Two loads of one path must give separate handles, since freeing one may not end the other.
    EXPECT_NE(a, b);
    EXPECT_TRUE(modules.Free(a));
    EXPECT_FALSE(modules.Free(a));
    EXPECT_EQ(modules.LoadString(a, 1004, text, 500), 0);
    // "Symbol Tools" is 12 units long, still readable through the second handle after the first is
    // gone.
    EXPECT_EQ(modules.LoadString(b, 1004, text, 500), 12);
    // Only b is left: the failed loads above added nothing and a was taken off by its first Free.
    EXPECT_EQ(modules.LoadedCount(), 1u);
}

// A library loaded again while unchanged is not read again, but is once it
// changed, in place and with the same size too; a handle taken before
// keeps the texts it had.
TEST(PeModulesTest, AChangedFileIsReadAgain) {
    // The process id keeps test runs going on at the same time from overwriting each other's copy.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("pe-reload-" + std::to_string(::getpid()) + ".dll");
    const auto write = [&](const Bytes& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are flushed
        // before the next load looks at the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      static_cast<std::streamsize>(bytes.size()));
    };
    Bytes english = ReadAll(kEnglish);
    write(english);
    // Only a file that has not changed for a second is kept between loads.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // One object holds the old handle throughout while the other does the later loads, so old and
    // new texts can be compared side by side.
    PeModules first, second;
    const Handle before = first.LoadAsData(path.string());
    EXPECT_EQ(Load(first, before, 1004), u"Symbol Tools");
    EXPECT_EQ(Load(second, second.LoadAsData(path.string()), 1004), u"Symbol Tools");

    const std::u16string old = u"Symbol Tools";
    const auto* units = reinterpret_cast<const std::uint8_t*>(old.data());
    // The search is by bytes because the image stores the text as UTF-16. The match starts at the
    // low byte of 'S', so changing that single byte turns the text into "Zymbol Tools".
    const auto at = std::search(english.begin(), english.end(), units, units + 2 * old.size());
    ASSERT_NE(at, english.end());
    *at = 'Z';  // the same size, another text
    write(english);
    EXPECT_EQ(Load(second, second.LoadAsData(path.string()), 1004), u"Zymbol Tools");
    EXPECT_EQ(Load(first, before, 1004), u"Symbol Tools");

    write(ReadAll(kJapanese));
    EXPECT_EQ(Load(second, second.LoadAsData(path.string()), 1159), Load(first, first.LoadAsData(kJapanese), 1159));
    std::filesystem::remove(path);
    // Content read earlier must not stand in for a file that has since been deleted.
    EXPECT_EQ(second.LoadAsData(path.string()), 0u);
}

TEST(PeModulesTest, PicksTheUsersLanguageThenUsEnglishThenTheFirst) {
    // The primary language is the low ten bits of the id: 0x0809 and 0x0409 both give 0x009 and so
    // match, while 0x040C gives 0x00C, which the fixture lacks.
    const struct {
        std::uint16_t user;
        std::u16string expected;
    } cases[] = {
        {0x0411, u"日本語"},   // exact
        {0x0409, u"English"},  // exact
        {0x0809, u"English"},  // same primary language
        {0x040C, u"English"},  // none: US English, as the Windows loader falls back
    };
    for (const auto& c : cases) {
        // A new object for each case keeps an earlier look-up from influencing the choice of
        // language.
        PeModules modules;
        modules.SetUserLanguage(c.user);
        const Handle module = modules.LoadAsData(kFixtures + "/languages.dll");
        ASSERT_NE(module, 0u);
        EXPECT_EQ(Load(modules, module, 1), c.expected) << std::hex << c.user;
    }
}

// The blocks found are kept by language: a change of the user's language on
// a module already read gives that language's strings, the second round over
// the kept blocks the same as the first.
TEST(PeModulesTest, KeptBlocksFollowTheUsersLanguage) {
    PeModules modules;
    const Handle module = modules.LoadAsData(kFixtures + "/languages.dll");
    ASSERT_NE(module, 0u);
    // Japanese comes back after two other languages, so a block kept without its language would
    // answer with the wrong text even in the first round.
    const std::pair<std::optional<std::uint16_t>, std::u16string> cases[] = {
        {0x0411, u"日本語"}, {0x0409, u"English"}, {0x040C, u"English"}, {0x0411, u"日本語"}};
    for (int round = 0; round < 2; ++round)
        for (const auto& [user, expected] : cases) {
            modules.SetUserLanguage(user);
            EXPECT_EQ(Load(modules, module, 1), expected) << std::hex << user.value_or(0) << " round " << round;
            // Id 2 lies in the same block as id 1 but is empty, and must stay so when the block
            // comes from those kept.
            EXPECT_EQ(Load(modules, module, 2), u"") << std::hex << user.value_or(0);
        }
}

// The file and optional headers of an image, found as the reader finds them.
struct Layout {
    // Offsets from the start of the file, not addresses in the loaded image.
    std::size_t fileHeader, optional, sections;
    std::uint16_t sectionCount;
};
Layout LayoutOf(const Bytes& b) {
    Layout l{};
    // The field at 0x3C holds the offset of the PE signature, whose 4 bytes come before the
    // 20-byte file header. The section table follows the optional header, whose size is stored at
    // offset 16 of the file header. Nothing is bounds-checked, so pass only intact images.
    l.fileHeader = Get32(b, 0x3C) + 4;
    l.optional = l.fileHeader + 20;
    l.sectionCount = static_cast<std::uint16_t>(b[l.fileHeader + 2] | b[l.fileHeader + 3] << 8);
    l.sections = l.optional + static_cast<std::uint16_t>(b[l.fileHeader + 16] | b[l.fileHeader + 17] << 8);
    return l;
}

// The same image with a PE32 optional header in place of the PE32+ one; the
// header keeps its size, the tail is padding.
Bytes AsPe32(Bytes b) {
    const Layout l = LayoutOf(b);
    const std::size_t o = l.optional;
    // A copy of the old header is needed because the writes below overlap the places they read
    // from.
    Bytes plus(b.begin() + static_cast<std::ptrdiff_t>(o), b.begin() + static_cast<std::ptrdiff_t>(l.sections));
    Put16(b, l.fileHeader, 0x14C);  // i386
    Put16(b, o, 0x10B);
    Put32(b, o + 24, 0);                            // BaseOfData
    Put32(b, o + 28, 0x10000000);                   // ImageBase
    // The four sizes shrink from 8 bytes to 4, keeping the low halves. That moves what follows up
    // by 16 bytes: the loader flags from 104 to 88 and the data directories from 112 to 96.
    for (int i = 0; i < 4; ++i) Put32(b, o + 72 + 4 * i, Get32(plus, 72 + 8 * i));  // stack and heap sizes
    Put32(b, o + 88, Get32(plus, 104));             // LoaderFlags
    Put32(b, o + 92, Get32(plus, 108));             // NumberOfRvaAndSizes
    std::memcpy(&b[o + 96], &plus[112], plus.size() - 112);
    // Fills the 16 bytes freed at the end. With a 240-byte header, 128 bytes of directories end at
    // 224 and the zeros reach 240, so the section table stays where the file header says.
    std::memset(&b[o + 96 + plus.size() - 112], 0, 16);
    return b;
}

TEST(PeModulesTest, ReadsPe32ImagesToo) {
    PeModules modules;
    const Handle module = modules.LoadFromMemory(AsPe32(ReadAll(kEnglish)));
    ASSERT_NE(module, 0u);
    EXPECT_EQ(Load(modules, module, 1004), u"Symbol Tools");
    EXPECT_EQ(Load(modules, module, 1159), u"Define Symbol Properties");
}

// A damaged file gives handle 0, or a module whose look-ups give nothing or
// a string: never a read outside the file (run under the sanitizers).
void ExpectSafe(PeModules& modules, Bytes bytes, const std::string& what) {
    const Handle module = modules.LoadFromMemory(std::move(bytes));
    if (module == 0) return;
    for (std::uint32_t id : {123u, 1001u, 1004u, 1159u, 1140u, 0u, 65535u}) {
        std::u16string text;
        const int n = modules.LoadString(module, id, text, 500);
        // 499 is the buffer of 500 less its terminator. A failed ASSERT leaves only this helper,
        // so the caller's sweep goes on with the next damage.
        ASSERT_TRUE(n >= 0 && n <= 499 && text.size() == static_cast<std::size_t>(n)) << what << " id " << id;
    }
    // Needed for the count of zero that the corruption test expects at its end.
    modules.Free(module);
}

TEST(PeModulesTest, TruncatedFilesAreRefusedOrSafe) {
    const Bytes good = ReadAll(kEnglish);
    ASSERT_GT(good.size(), 1024u);
    PeModules modules;
    for (std::size_t size = 0; size < good.size(); ++size) {
        // Whatever the cut, some header or the last section's data is incomplete.
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        // Stricter than ExpectSafe: a shortened file must be refused, even if its strings could
        // still be found.
        EXPECT_EQ(modules.LoadFromMemory(cut), 0u) << "cut at " << size;
    }
}

TEST(PeModulesTest, CorruptedBytesAnywhereAreRefusedOrSafe) {
    const Bytes good = ReadAll(kEnglish);
    PeModules modules;
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The ends of the unsigned byte range and the two values around the sign bit, each put
        // into a new copy so that damages never add up.
        for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes bad = good;
            bad[at] = value;
            ExpectSafe(modules, std::move(bad), "byte " + std::to_string(at) + " = " + std::to_string(value));
        }
    }
    // Whole fields set to extremes, at every 4-byte-aligned offset.
    for (std::size_t at = 0; at + 4 <= good.size(); at += 2) {
        // The last value writes FF FF 00 00 in file order, filling one 16-bit field and clearing
        // the next.
        for (std::uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x0000FFFFu}) {
            Bytes bad = good;
            Put32(bad, at, value);
            ExpectSafe(modules, std::move(bad), "dword " + std::to_string(at) + " = " + std::to_string(value));
        }
    }
    EXPECT_EQ(modules.LoadedCount(), 0u);
}

TEST(PeModulesTest, DamagedHeadersGiveHandleZero) {
    const Bytes good = ReadAll(kEnglish);
    const Layout l = LayoutOf(good);
    // Each case breaks one field. Optional header offset 112 starts the data directories, 8 bytes
    // each, so 112 + 16 is the resource entry; a header size of 100 ends before them. Offset 20 in
    // a section header is the file position of its data.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"no MZ", [](Bytes& b) { b[0] = 'X'; }},
        {"PE offset past the end", [](Bytes& b) { Put32(b, 0x3C, static_cast<std::uint32_t>(b.size())); }},
        {"PE offset near 4 GiB", [](Bytes& b) { Put32(b, 0x3C, 0xFFFFFFFEu); }},
        {"no PE signature", [&](Bytes& b) { b[l.fileHeader - 4] = 'Q'; }},
        {"unknown optional magic", [&](Bytes& b) { Put16(b, l.optional, 0x10C); }},
        {"optional header past the end", [&](Bytes& b) { Put16(b, l.fileHeader + 16, 0xFFFF); }},
        {"optional header too short", [&](Bytes& b) { Put16(b, l.fileHeader + 16, 100); }},
        {"too many sections", [&](Bytes& b) { Put16(b, l.fileHeader + 2, 0xFFFF); }},
        {"section data past the end", [&](Bytes& b) { Put32(b, l.sections + 20, 0xFFFFFF00u); }},
        {"resource directory in no section", [&](Bytes& b) { Put32(b, l.optional + 112 + 16, 0x7FFF0000u); }},
    };
    PeModules modules;
    for (const auto& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        EXPECT_EQ(modules.LoadFromMemory(std::move(bad)), 0u) << c.what;
    }
    // The untouched image must load, or the zeros above would prove nothing about the damage.
    EXPECT_NE(modules.LoadFromMemory(good), 0u);
}

// A length prefix that claims more than its block holds hides that string
// only; the strings before it in the block still read.
TEST(PeModulesTest, OverlongLengthPrefixHidesOnlyThatString) {
    Bytes bytes = ReadAll(kFixtures + "/sparse_block.dll");
    const std::u16string needle = u"forty";
    const auto* raw = reinterpret_cast<const char*>(needle.data());
    auto it = std::search(bytes.begin(), bytes.end(), raw, raw + needle.size() * 2);
    ASSERT_NE(it, bytes.end());
    // The two bytes before a string's first unit are its length word, here raised to 65535 units.
    Put16(bytes, static_cast<std::size_t>(it - bytes.begin()) - 2, 0xFFFF);
    PeModules modules;
    const Handle module = modules.LoadFromMemory(std::move(bytes));
    ASSERT_NE(module, 0u);
    EXPECT_EQ(Load(modules, module, 37), u"seven");
    EXPECT_EQ(Load(modules, module, 40), u"");
    // Entries are found only by adding up the lengths before them, so 44, which comes after the
    // damaged entry, cannot be located, while 37 comes before it and still reads.
    EXPECT_EQ(Load(modules, module, 44), u"");
}

TEST(PeModulesTest, OwnFolderIsTheExecutablesUnlessSet) {
    PeModules modules;
    // The link in /proc is resolved to the real path of the running test, whatever folder it was
    // started from.
    EXPECT_EQ(std::filesystem::path(modules.OwnFolder()),
              std::filesystem::canonical("/proc/self/exe").parent_path());
    modules.SetOwnFolder("/opt/addin");
    EXPECT_EQ(modules.OwnFolder(), "/opt/addin");
}

}  // namespace
