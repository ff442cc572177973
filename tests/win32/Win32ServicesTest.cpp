// The Win32 services against the real calls, under Wine.
#include "base/Failure.h"
#include "base/Text.h"
#include "platform/win32/Com.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32Clipboard.h"
#include "tests/win32/Win32TestPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::Handle;
using namespace platform::win32;

// Runs the Win32 wrappers for registry, resource libraries, screen, file dialog, locale and
// clipboard against the running system and compares results with direct API calls or known data.
// Registry tests write below this one key of the current user, which the fixture's teardown
// removes, so nothing else in the registry is touched. Library tests load resource DLLs from the
// folders named in test_paths, and one of them also compares the Win32 reader with the portable
// one on damaged copies. Handles are plain numbers with 0 for failure, and the tests close or free
// what they open.
constexpr char kScratchRoot[] = "Software\\SympropsTest";

// Lays text out as the registry stores REG_SZ: the low byte of a UTF-16 unit first, then a
// two-byte terminator. "-120" becomes 4 * 2 + 2 = 10 bytes.
std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<std::uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

class Win32RegistryTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a broken test leaves no keys for the next one. "Not
    // found" is accepted because a test may create nothing, as the one for a missing key does.
    void TearDown() override {
        const LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, Wide(kScratchRoot).c_str());
        EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) << "RegDeleteTreeW: " << result;
    }
    Win32Registry registry;
};

TEST_F(Win32RegistryTest, RoundTripWithSizeQueryAndMoreData) {
    const std::string path = std::string(kScratchRoot) + "\\PrefSets\\SymbolBehaviors";
    Handle key = 0;
    ASSERT_EQ(registry.CreateKey(platform::kHkeyCurrentUser, path, 0xF003F, key), ERROR_SUCCESS);
    const auto stored = Utf16Bytes(u"-120");
    EXPECT_EQ(registry.SetValue(key, "Top", platform::kRegSz, stored), ERROR_SUCCESS);
    EXPECT_EQ(registry.CloseKey(key), ERROR_SUCCESS);

    ASSERT_EQ(registry.OpenKey(platform::kHkeyCurrentUser, path, 0x20009, key), ERROR_SUCCESS);
    std::uint32_t type = 0, size = 0;
    ASSERT_EQ(registry.QueryValueSize(key, "Top", type, size), ERROR_SUCCESS);
    EXPECT_EQ(type, platform::kRegSz);
    EXPECT_EQ(size, stored.size());

    // Two bytes are too few for the ten stored, so the read must fail with "more data" and still
    // report the full size, which a caller needs to allocate and try again.
    std::vector<std::uint8_t> small(2);
    EXPECT_EQ(registry.QueryValue(key, "Top", type, small, size), platform::kErrorMoreData);
    EXPECT_EQ(size, stored.size());

    std::vector<std::uint8_t> data(size);
    ASSERT_EQ(registry.QueryValue(key, "Top", type, data, size), ERROR_SUCCESS);
    EXPECT_EQ(data, stored);

    // The key is open but holds no value of this name; the result is the same code as for a key
    // that does not exist.
    EXPECT_EQ(registry.QueryValueSize(key, "Left", type, size), platform::kErrorFileNotFound);
    EXPECT_EQ(registry.CloseKey(key), ERROR_SUCCESS);
}

TEST_F(Win32RegistryTest, ZeroByteValueReadsAsSizeZero) {
    Handle key = 0;
    ASSERT_EQ(registry.CreateKey(platform::kHkeyCurrentUser, kScratchRoot, 0xF003F, key), ERROR_SUCCESS);
    EXPECT_EQ(registry.SetValue(key, "Empty", platform::kRegSz, {}), ERROR_SUCCESS);
    // The size starts at 99 so that a zero afterwards proves the call wrote it.
    std::uint32_t type = 0, size = 99;
    EXPECT_EQ(registry.QueryValueSize(key, "Empty", type, size), ERROR_SUCCESS);
    EXPECT_EQ(type, platform::kRegSz);
    EXPECT_EQ(size, 0u);
    registry.CloseKey(key);
}

TEST_F(Win32RegistryTest, MissingKeyIsFileNotFound) {
    // A nonzero start value shows that a failed open resets the handle to 0 instead of leaving the
    // old number in place.
    Handle key = 123;
    EXPECT_EQ(registry.OpenKey(platform::kHkeyCurrentUser, std::string(kScratchRoot) + "\\Nowhere", 0x20009, key),
              platform::kErrorFileNotFound);
    EXPECT_EQ(key, 0u);
}

// ---------------------------------------------------------------- modules
class Win32ModulesTest : public ::testing::Test {
protected:
    Win32Modules modules;
};

TEST_F(Win32ModulesTest, ReadsTheEnglishLibrary) {
    const Handle module = modules.LoadAsData(test_paths::BinDir() + "\\tslGlyphwork_0409.dll");
    ASSERT_NE(module, 0u) << "LoadLibraryExW: " << GetLastError();
    std::u16string text;
    // The limit of 500 counts the terminator, while the result counts the characters without it: 3
    // for "O&K".
    EXPECT_EQ(modules.LoadString(module, 127, text, 500), 3);
    EXPECT_EQ(text, u"O&K");
    EXPECT_EQ(modules.LoadString(module, 1004, text, 500), 12);
    EXPECT_EQ(base::ToUtf8(text), "Symbol Tools");
    // An unknown id returns 0 and must also clear the text, which still holds "Symbol Tools" from
    // the call before.
    EXPECT_EQ(modules.LoadString(module, 9999, text, 500), 0);
    EXPECT_EQ(text, u"");
    EXPECT_TRUE(modules.Free(module));
}

TEST_F(Win32ModulesTest, JapaneseLibraryKeepsItsCharacters) {
    const Handle module = modules.LoadAsData(test_paths::BinDir() + "\\tslGlyphwork_0411.dll");
    ASSERT_NE(module, 0u) << "LoadLibraryExW: " << GetLastError();
    std::u16string text;
    ASSERT_GT(modules.LoadString(module, 1004, text, 500), 0);
    EXPECT_EQ(base::ToUtf8(text), "シンボル ツール");
    modules.Free(module);
}

TEST_F(Win32ModulesTest, LongStringIsCutAt499) {
    const Handle module = modules.LoadAsData(test_paths::FixturesDir() + "\\long_string.dll");
    ASSERT_NE(module, 0u) << "LoadLibraryExW: " << GetLastError();
    std::u16string text;
    ASSERT_EQ(modules.LoadString(module, 1, text, 500), 499);
    EXPECT_EQ(text.substr(0, 3), u"aaa");
    // 450 + 49 = 499, so this covers the text right up to the last character kept by the cut.
    EXPECT_EQ(text.substr(450), std::u16string(49, u'j'));
    // The read-only form gives the whole string.
    EXPECT_EQ(modules.LoadString(module, 1, text, 0), 600);
    EXPECT_EQ(text.back(), u'l');
    modules.Free(module);
}

TEST_F(Win32ModulesTest, MissingFileLoadsAsZero) {
    EXPECT_EQ(modules.LoadAsData(test_paths::FixturesDir() + "\\no_such_library.dll"), 0u);
    EXPECT_EQ(modules.LoadAsData(""), 0u);
    // Starts non-empty to show that reading from handle 0 clears the text as well as returning 0.
    std::u16string text = u"x";
    EXPECT_EQ(modules.LoadString(0, 127, text, 500), 0);
    EXPECT_EQ(text, u"");
}

// Damaged copies of the English library: the system loader reads outside a
// truncated image, so the strings are read as the portable build reads
// them, with the same result and no crash.
TEST_F(Win32ModulesTest, ADamagedLibraryReadsAsItDoesNatively) {
    std::ifstream in(std::filesystem::path(Wide(test_paths::BinDir() + "\\tslGlyphwork_0409.dll")), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With more than 1024 bytes, the cuts below really shorten the file, and the step of a
    // sixteenth is at least 64: it cannot be 0, which would loop forever, and the flipped runs do
    // not overlap.
    ASSERT_GT(good.size(), 1024u);
    std::vector<std::string> damaged;
    for (std::size_t cut : {good.size() - 1, good.size() * 3 / 4, good.size() / 2, std::size_t{1024}, std::size_t{64}})
        damaged.push_back(good.substr(0, cut));
    // Inverts the bits of 64 bytes at a time, one run per copy. A file of 16384 bytes gives runs
    // at 0, 1024, 2048 and so on, 16 copies; a run near the end stops with the file.
    for (std::size_t at = 0; at < good.size(); at += good.size() / 16) {
        std::string flipped = good;
        for (std::size_t i = at; i < at + 64 && i < flipped.size(); ++i) flipped[i] = static_cast<char>(~flipped[i]);
        damaged.push_back(flipped);
    }
    const std::string path = test_paths::FixturesDir() + "\\damaged_copy.dll";
    platform::portable::PeModules portable;
    // Gives the portable reader the language of the current user, so that a difference in results
    // comes from the reading and not from the language asked for.
    portable.SetUserLanguage(static_cast<std::uint16_t>(LANGIDFROMLCID(GetUserDefaultLCID())));
    for (std::size_t n = 0; n < damaged.size(); ++n) {
        SCOPED_TRACE("damaged copy " + std::to_string(n));
        // The temporary stream closes at the end of this statement, so the whole copy is on disk
        // before it is loaded.
        std::ofstream(std::filesystem::path(Wide(path)), std::ios::binary | std::ios::trunc) << damaged[n];
        const Handle w = modules.LoadAsData(path);
        const Handle p = portable.LoadFromMemory(std::vector<std::uint8_t>(damaged[n].begin(), damaged[n].end()));
        // The two handles come from different loaders and need not be equal; what must agree is
        // whether loading failed. Strings are then read even from a handle of 0, where both must
        // report the same length and text.
        EXPECT_EQ(w == 0, p == 0);
        for (std::uint32_t id : {127u, 1004u, 1159u, 1134u}) {
            std::u16string a, b;
            EXPECT_EQ(modules.LoadString(w, id, a, 500), portable.LoadString(p, id, b, 500)) << "id " << id;
            EXPECT_EQ(a, b) << "id " << id;
        }
        // Freed before the next round writes to the same path, since a library still in use could
        // block the rewrite or the removal at the end.
        if (w) modules.Free(w);
        if (p) portable.Free(p);
    }
    std::filesystem::remove(std::filesystem::path(Wide(path)));
}

TEST(Win32UiTest, TheHelpLibraryComesFromTheSystemFolder) {
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    EXPECT_EQ(SystemLibraryPath(L"hhctrl.ocx"), std::wstring(system) + L"\\hhctrl.ocx");
}

TEST_F(Win32ModulesTest, OwnFolderIsTheFolderOfThisCode) {
    EXPECT_TRUE(base::EqualsIgnoreCase(modules.OwnFolder(), test_paths::BinDir())) << modules.OwnFolder();
}

// -------------------------------------------------------------- screen, ui
TEST(Win32ScreenTest, MetricsAndAWindowThatDoesNotExist) {
    Win32Screen screen;
    EXPECT_EQ(screen.ScreenWidthPixels(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(screen.TwipsPerPixelX(), 0);
    EXPECT_GT(screen.TwipsPerPixelY(), 0);
    const platform::Rect r = screen.WindowRect(0x7FFF0001);
    // The bitwise OR is 0 just when the four edges are 0, so one check covers the whole rectangle.
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST(Win32UiTest, StockFontFaceIsNotEmpty) {
    const std::string face = Win32Ui().StockGuiFontFace();
    EXPECT_FALSE(face.empty());
    // Would catch a name copied with the padding of a fixed-size buffer, since a std::string keeps
    // embedded NULs.
    EXPECT_EQ(face.find('\0'), std::string::npos);
}

TEST(Win32UiTest, FileFilterBecomesDoubleNulList) {
    // The length is given because the constructor would otherwise stop at the first NUL: 16
    // characters and a NUL, 5 and a NUL, then the closing NUL make 24.
    const std::wstring expected(L"Pictures (*.bmp)\0*.bmp\0\0", 24);
    EXPECT_EQ(FileDialogFilter("Pictures (*.bmp)|*.bmp"), expected);
}

// ----------------------------------------------------------------- locale
TEST(Win32LocaleTest, FailuresCarryTheClassicNumbers) {
    Win32Locale locale;
    EXPECT_EQ(locale.UserDefaultLcid(), GetUserDefaultLCID());
    // Turns a thrown base::Failure into its number and a normal return into 0. Other exceptions
    // pass through and fail the test.
    auto number = [](auto call) {
        try {
            call();
        } catch (const base::Failure& f) {
            return f.number;
        }
        return 0;
    };
    EXPECT_EQ(number([&] { locale.TextToDouble("abc"); }), base::kTypeMismatch);
    // Well formed but beyond the range of a double, about 1.8e308, so this is an overflow and not
    // a type mismatch.
    EXPECT_EQ(number([&] { locale.TextToDouble("1e400"); }), base::kOverflow);
    // Currency is a 64-bit integer scaled by 10000 and ends near 9.2e14, so a value that fits a
    // double easily still overflows here.
    EXPECT_EQ(number([&] { locale.TextToCurrency("1e20"); }), base::kOverflow);
    EXPECT_EQ(number([&] { locale.TextToDate("no date"); }), base::kTypeMismatch);
    EXPECT_FALSE(locale.IsNumeric("abc"));
    EXPECT_TRUE(locale.IsNumeric(" 12 "));
}

// The system's clipboard gives back what was put on it, to the byte: a
// private item of any length (the block may be larger), NULs included;
// setting it again drops all it held.
TEST(Win32ClipboardTest, TextAndPrivateItemsComeBackAsPut) {
    platform::win32::Win32Clipboard clipboard;
    // The explicit length keeps the bytes after the NUL. 0x80 and 0xff are not valid UTF-8 here,
    // so a text conversion on the way would change them.
    const std::string data("a\0b\x80\xff", 5);
    ASSERT_TRUE(clipboard.Set("Width\t12\tNumber\r\n幅\t1\r\n", {{"tslSymbolBehavior412.Test", data}}));
    EXPECT_EQ(clipboard.Text(), "Width\t12\tNumber\r\n幅\t1\r\n");
    EXPECT_EQ(clipboard.Data("tslSymbolBehavior412.Test"), data);
    EXPECT_EQ(clipboard.Data("tslSymbolBehavior412.Other"), std::nullopt);
    ASSERT_TRUE(clipboard.Set("", {}));
    // After an empty text is set, the clipboard reports no text at all, not an empty string.
    EXPECT_EQ(clipboard.Text(), std::nullopt);
    EXPECT_EQ(clipboard.Data("tslSymbolBehavior412.Test"), std::nullopt);
}

}  // namespace
