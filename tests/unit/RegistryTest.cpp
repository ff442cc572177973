/*
 * Checks the registry services and the FileRegistry behind them, from reading and writing text
 * values down to the JSON file they end up in. The services take no registry argument but go
 * through platform::Current().registry, so a test points that at the registry it wants and then
 * calls the service. The fixture starts each test on a registry without a file and on a host
 * family whose reporter records errors, and puts the former ones back afterwards. Tests judge the
 * returned value, the errors recorded, and the handles or file left behind.
 */
#include "ground/HostInterface.h"
#include "platform/Platform.h"
#include "platform/portable/FileRegistry.h"
#include "services/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using host::FileRegistry;

namespace {

struct Report {
    std::string procedure;
    std::int32_t number, style;
};

class RecordingReporter : public command::ErrorReporter {
public:
    void ReportError(const std::string&, const std::string&, std::string&, std::int32_t&, std::int32_t& number,
                     std::string& procedure, std::int32_t& style, std::int32_t&, std::int32_t&) override {
        // The braces fill Report in its member order: procedure, number, style.
        reports.push_back({procedure, number, style});
    }
    std::vector<Report> reports;
};

// Everything but the reporter is null, so a service that asked this family for another part would
// get nothing to work with.
class ReporterOnlyFamily : public command::HostFamily {
public:
    command::Ref<command::AttributeSet> NewAttributeSet() override { return nullptr; }
    command::Ref<command::ResourceLocator> NewResourceLocator() override { return nullptr; }
    command::Ref<command::CommandControl> NewCommandControl() override { return nullptr; }
    command::Ref<command::HostGlobals> Globals() override { return nullptr; }
    command::Ref<command::ErrorReporter> Reporter() override { return reporter; }
    // Held here as well as handed out, so the reports stay readable after the caller has let go of
    // its reference.
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
};

// Passes every call through, noting what the caller asked for; the size
// query can be made to answer 234 as some registries do.
class WatchedRegistry : public platform::RegistryApi {
public:
    explicit WatchedRegistry(platform::RegistryApi& inner) : inner_(inner) {}
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, platform::Handle& key) override {
        openAccess = access;
        return inner_.OpenKey(root, subKey, access, key);
    }
    long CreateKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, platform::Handle& key) override {
        return inner_.CreateKey(root, subKey, access, key);
    }
    long QueryValueSize(platform::Handle key, const std::string& name, std::uint32_t& type, std::uint32_t& size) override {
        const long rc = inner_.QueryValueSize(key, name, type, size);
        // The forced answer replaces success only, so a missing value keeps its own error. The
        // inner call has already had its turn at type and size, which lets a caller go on after
        // 234 with the real size.
        return rc == platform::kErrorSuccess && sizeResult ? sizeResult : rc;
    }
    long QueryValue(platform::Handle key, const std::string& name, std::uint32_t& type, std::vector<std::uint8_t>& data,
                    std::uint32_t& size) override {
        // Taken before the call is passed on, so it is the size of the caller's buffer, whatever
        // the inner registry then does to it.
        readBufferSize = data.size();
        return inner_.QueryValue(key, name, type, data, size);
    }
    long SetValue(platform::Handle key, const std::string& name, std::uint32_t type, const std::vector<std::uint8_t>& data) override {
        return inner_.SetValue(key, name, type, data);
    }
    long CloseKey(platform::Handle key) override {
        ++closes;
        return inner_.CloseKey(key);
    }
    // Zero passes the inner result on; any other number is answered in place of success.
    long sizeResult = 0;
    std::uint32_t openAccess = 0;
    std::size_t readBufferSize = 0;
    int closes = 0;

private:
    platform::RegistryApi& inner_;
};

const std::string kHelpKey = "Software\\Tessaly\\Applications\\App\\Help\\HelpFile";

// A failed ASSERT in here leaves Put but not the calling test, which goes on without the value.
void Put(platform::RegistryApi& registry, std::uint32_t root, const std::string& key, const std::string& name,
         std::uint32_t type, const std::vector<std::uint8_t>& data) {
    platform::Handle h = 0;
    ASSERT_EQ(registry.CreateKey(root, key, 0xF003F, h), 0);
    ASSERT_EQ(registry.SetValue(h, name, type, data), 0);
    registry.CloseKey(h);
}

// Gives text as UTF-16 bytes, low byte first, with a closing zero unit. "1200" becomes 5 units and
// so 10 bytes, beginning 31 00 32 00.
std::vector<std::uint8_t> Utf16z(const std::u16string& text) {
    std::vector<std::uint8_t> data;
    for (char16_t u : text + u'\0') {
        data.push_back(static_cast<std::uint8_t>(u & 0xFF));
        data.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return data;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old services and family have to be saved before the lines below replace them, or
        // TearDown would restore the test's own.
        saved_ = platform::Current();
        savedFamily_ = command::CurrentHostFamily();
        platform::Current().registry = &memory;
        command::SetHostFamily(&family);
        // Process id and test name keep apart the folders of tests that run at the same time in
        // several processes.
        dir_ = std::filesystem::temp_directory_path() /
               ("registry-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // memory and family are members of the fixture, so the globals must stop pointing at them
        // before it is destroyed.
        platform::Current() = saved_;
        command::SetHostFamily(savedFamily_);
        std::filesystem::remove_all(dir_);
    }
    // Without content no file is made and just the path comes back, which is how a test names a
    // file that does not exist yet.
    std::string FileIn(const std::string& name, const std::string& content = {}) {
        const std::string path = (dir_ / name).string();
        if (!content.empty()) std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    const std::vector<Report>& Reports() const { return family.reporter->reports; }

    FileRegistry memory;
    ReporterOnlyFamily family;

private:
    platform::Services saved_;
    command::HostFamily* savedFamily_ = nullptr;
    std::filesystem::path dir_;
};

// The extension is added when the stored text has no dot anywhere: "C:\Help.v2\planform" has one
// in its folder and stays as it is. A missing value counts as empty text and gives ".chm". An
// empty key name reads under the default application key of the seventh case, not under "App".
TEST_F(RegistryTest, HelpFileRules) {
    struct Case {
        const char* keyName;
        const char* storedUnder;  // application key holding the value, nullptr for none
        std::u16string value;
        std::string expected;
    } cases[] = {
        {"App", "App", u"C:\\Help\\planform", "C:\\Help\\planform.chm"},
        {"App", "App", u"C:\\Help\\planform.hlp", "C:\\Help\\planform.hlp"},
        {"App", "App", u"C:\\Help.v2\\planform", "C:\\Help.v2\\planform"},
        {"App", "App", u"C:\\Hilfe\\Grüße", "C:\\Hilfe\\Grüße.chm"},
        {"App", nullptr, u"", ".chm"},
        {"App", "Other", u"x.chm", ".chm"},
        {"", "Planform.Application", u"p.chm", "p.chm"},
        {"", "App", u"a.chm", ".chm"},
    };
    for (const auto& c : cases) {
        // A new registry for each case keeps a value stored by one from answering the next. It
        // ends with the iteration, so nothing after the loop may go through Current().registry.
        FileRegistry registry;
        platform::Current().registry = &registry;
        if (c.storedUnder)
            Put(registry, kHkeyLocalMachine, std::string("Software\\Tessaly\\Applications\\") + c.storedUnder + "\\Help\\HelpFile", "",
                platform::kRegSz, Utf16z(c.value));
        EXPECT_EQ(services::GetHelpFileNameFromRegistry(c.keyName), c.expected) << c.keyName << " / " << c.expected;
        EXPECT_EQ(registry.OpenHandleCount(), 0u);
    }
    EXPECT_TRUE(Reports().empty());
}

// The value is stored under "Software\K" and "Top" but asked for in other letter case, so the
// lookup has to ignore case too. Both answers to the size query must lead to a read with a buffer
// of exactly 10 bytes, the 5 units of "1200" and its terminator.
TEST_F(RegistryTest, ReadsSizeFirstThenExactlyThatBufferAcceptingMoreData) {
    Put(memory, kHkeyCurrentUser, "Software\\K", "Top", platform::kRegSz, Utf16z(u"1200"));
    WatchedRegistry watched(memory);
    platform::Current().registry = &watched;
    for (long sizeResult : {0L, 234L}) {
        watched.sizeResult = sizeResult;
        EXPECT_EQ(services::GetRegistryValueString(kHkeyCurrentUser, "SOFTWARE\\k", "top"), "1200") << sizeResult;
        EXPECT_EQ(watched.openAccess, 0x20009u);
        EXPECT_EQ(watched.readBufferSize, 10u);
    }
    watched.sizeResult = 5;  // access denied: nothing read
    // The loop left 10 here; after the reset, a 0 shows that no read with a real buffer followed.
    watched.readBufferSize = 0;
    EXPECT_EQ(services::GetRegistryValueString(kHkeyCurrentUser, "Software\\K", "Top"), "");
    EXPECT_EQ(watched.readBufferSize, 0u);
    // Two reads in the loop and the refused one: the key is closed on the failing path as well.
    EXPECT_EQ(watched.closes, 3);
    EXPECT_EQ(memory.OpenHandleCount(), 0u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RegistryTest, ZeroByteValueIsReportedMissingOnesAreNot) {
    Put(memory, kHkeyLocalMachine, kHelpKey, "", platform::kRegSz, {});
    Put(memory, kHkeyLocalMachine, kHelpKey, "Odd", 3, {0x41});
    // Six bytes are three units and the last is dropped as if it were the terminator, so "ABC"
    // stored without one reads as "AB".
    Put(memory, kHkeyLocalMachine, kHelpKey, "Binary", 3, {0x41, 0, 0x42, 0, 0x43, 0});  // type not looked at

    EXPECT_EQ(services::GetRegistryValueString(kHkeyLocalMachine, "Software\\Missing", "x"), "");
    EXPECT_EQ(services::GetRegistryValueString(kHkeyLocalMachine, kHelpKey, "Missing"), "");
    EXPECT_EQ(services::GetRegistryValueString(kHkeyLocalMachine, kHelpKey, "Binary"), "AB");
    // Checked before the reads below, to show that a missing key, a missing value and a foreign
    // type are silent.
    EXPECT_TRUE(Reports().empty());

    // One byte, like the zero bytes of the unnamed value read next, holds no whole UTF-16 unit.
    // Each gives empty text and one report, hence two in all.
    EXPECT_EQ(services::GetRegistryValueString(kHkeyLocalMachine, kHelpKey, "Odd"), "");
    EXPECT_EQ(services::GetHelpFileNameFromRegistry("App"), ".chm");
    ASSERT_EQ(Reports().size(), 2u);
    for (const auto& r : Reports()) {
        EXPECT_EQ(r.procedure, "MRegistry::GetRegistryValueString()");
        EXPECT_EQ(r.number, 5);
        EXPECT_EQ(r.style, 48);
    }
    EXPECT_EQ(memory.OpenHandleCount(), 0u);
}

TEST_F(RegistryTest, WritingCreatesTheKeyPathInANewFile) {
    const std::string path = FileIn("reg.json");
    {
        // The scope ends this registry before the file is looked at, so the checks below see what
        // reached the disk.
        FileRegistry file(path);
        platform::Current().registry = &file;
        EXPECT_TRUE(services::WriteValueForKey(kHkeyCurrentUser, services::PositionKey("App", true), "-120", "Top"));
        // Text in a local number format must come back unchanged, not parsed as a number.
        EXPECT_TRUE(services::WriteValueForKey(kHkeyCurrentUser, services::PositionKey("App", true), "1 200,5", "Left"));
        platform::Handle h = 0;
        EXPECT_EQ(file.OpenKey(kHkeyCurrentUser, "software\\TESSALY", 0x20009, h), 0);  // an ancestor exists too
        file.CloseKey(h);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // A finished save leaves no temporary file beside the real one.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::ifstream in(path);
    const auto json = nlohmann::json::parse(in);
    EXPECT_EQ(json["HKEY_CURRENT_USER"]["SOFTWARE\\Tessaly\\Applications\\App\\PrefSets\\SymbolBehaviors"]["Top"], "-120");

    FileRegistry reread(path);
    platform::Current().registry = &reread;
    // The key was written with true and is read with false: both forms must lead to the same
    // values.
    const std::string key = services::PositionKey("App", false);
    EXPECT_EQ(services::GetRegistryValueString(kHkeyCurrentUser, key, "Top"), "-120");
    EXPECT_EQ(services::GetRegistryValueString(kHkeyCurrentUser, key, "Left"), "1 200,5");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RegistryTest, WriteFailuresReturnFalseSilently) {
    // The missing folder does not stop the constructor; it is the write that fails.
    FileRegistry unwritable(FileIn("no-such-folder/reg.json"));
    platform::Current().registry = &unwritable;
    EXPECT_FALSE(services::WriteValueForKey(kHkeyCurrentUser, "Software\\K", "1", "Top"));
    platform::Handle h = 0;
    // The failed write must not leave the key behind in memory either, or later reads would see
    // what was never saved.
    EXPECT_EQ(unwritable.OpenKey(kHkeyCurrentUser, "Software\\K", 0x20009, h), platform::kErrorFileNotFound);

    platform::Current().registry = &memory;
    // The doubled separator makes an empty part in the key path, which is refused. The next two
    // calls try an unknown root and no registry at all.
    EXPECT_FALSE(services::WriteValueForKey(kHkeyCurrentUser, "Software\\\\K", "1", "Top"));
    EXPECT_FALSE(services::WriteValueForKey(0x12345u, "Software\\K", "1", "Top"));
    platform::Current().registry = nullptr;
    EXPECT_FALSE(services::WriteValueForKey(kHkeyCurrentUser, "Software\\K", "1", "Top"));
    EXPECT_TRUE(Reports().empty());
}

// In the file a plain string is a text value, and an object gives type and bytes in hex. Raw data
// comes back in the same form with its hex in lower case, and a key or value written under another
// letter case keeps its first spelling.
TEST_F(RegistryTest, FileKeepsSpellingRawDataAndReadsCaseInsensitively) {
    const std::string path = FileIn("reg.json", R"({"HKEY_LOCAL_MACHINE": {"Software\\Mixed\\Case": {
        "Name": "Wert", "Empty": {"type": 1, "hex": ""}, "Dword": {"type": 4, "hex": "2A00000B"}}}})");
    {
        FileRegistry file(path);
        platform::Handle h = 0;
        ASSERT_EQ(file.OpenKey(kHkeyLocalMachine, "SOFTWARE\\mixed\\CASE", 0x20009, h), 0);
        std::uint32_t type = 0, size = 0;
        // Four bytes are too few for "Wert", which needs (4 + 1) * 2 = 10, yet type and size must
        // still be filled in.
        std::vector<std::uint8_t> small(4);
        EXPECT_EQ(file.QueryValueSize(h, "name", type, size), 0);
        EXPECT_EQ(size, 10u);
        EXPECT_EQ(file.QueryValue(h, "NAME", type, small, size), platform::kErrorMoreData);
        EXPECT_EQ(type, platform::kRegSz);
        EXPECT_EQ(size, 10u);
        EXPECT_EQ(file.SetValue(h, "name", platform::kRegSz, Utf16z(u"neu")), 5);  // opened for reading only
        file.CloseKey(h);
        // Creating a key that exists opens it, here with an access that allows the write refused
        // above.
        ASSERT_EQ(file.CreateKey(kHkeyLocalMachine, "software\\MIXED\\case", 0xF003F, h), 0);
        EXPECT_EQ(file.SetValue(h, "name", platform::kRegSz, Utf16z(u"neu")), 0);
        EXPECT_EQ(file.SetValue(h, "Lone", platform::kRegSz, {0x00, 0xD8, 0, 0}), 0);
        file.CloseKey(h);
    }
    std::ifstream in(path);
    const auto json = nlohmann::json::parse(in);
    const auto& values = json["HKEY_LOCAL_MACHINE"]["Software\\Mixed\\Case"];
    EXPECT_EQ(values["Name"], "neu");
    EXPECT_EQ(values["Empty"], nlohmann::json({{"type", 1}, {"hex", ""}}));
    EXPECT_EQ(values["Dword"], nlohmann::json({{"type", 4}, {"hex", "2a00000b"}}));
    EXPECT_EQ(values["Lone"], nlohmann::json({{"type", 1}, {"hex", "00d80000"}}));  // a lone surrogate is no JSON text
}

// A file of many keys is read and written back in time linear in its size
// (both once took minutes): the test's timeout is what judges it.
TEST_F(RegistryTest, AFileOfManyKeysIsReadAndWrittenWhole) {
    constexpr int kKeys = 100000;
    std::string text = "{\"HKEY_CURRENT_USER\": {";
    // The comma goes before each entry but the first, so the list has no trailing one, which JSON
    // does not allow.
    for (int i = 0; i < kKeys; ++i)
        text += (i ? ",\n" : "\n") + std::string("\"Software\\\\Bulk\\\\K") + std::to_string(i) + "\": {\"V\": \"x\"}";
    text += "}}\n";
    const std::string path = FileIn("reg.json", text);
    {
        FileRegistry file(path);
        platform::Handle h = 0;
        ASSERT_EQ(file.CreateKey(kHkeyCurrentUser, "Software\\Bulk\\New", 0xF003F, h), 0);
        // One small change must still leave the whole file in place: the 100000 old keys and the
        // new one.
        EXPECT_EQ(file.SetValue(h, "V", platform::kRegSz, Utf16z(u"y")), 0);
        file.CloseKey(h);
    }
    std::ifstream in(path);
    const auto json = nlohmann::json::parse(in);
    const auto& keys = json["HKEY_CURRENT_USER"];
    EXPECT_EQ(keys.size(), std::size_t{kKeys} + 1);
    EXPECT_EQ(keys["Software\\Bulk\\K99999"]["V"], "x");
    EXPECT_EQ(keys["Software\\Bulk\\New"]["V"], "y");
}

TEST_F(RegistryTest, MalformedFileNamesFileLineAndColumn) {
    struct Case {
        const char* content;
        const char* where;
    } cases[] = {
        {"{\n  \"HKEY_CURRENT_USER\": {\n    \"K\": {\"a\": \"1\" \"b\": \"2\"}\n  }\n}\n", "line 3, column 22"},
        {"{\n  \"HKEY_CURRENT_USER\": {\n    \"K\": {\"Top\": 12}\n  }\n}\n", "line 3, column 19"},
        {"{\n  \"HKEY_USERS\": {}\n}\n", "line 2, column 14"},
        {"{\"HKEY_CURRENT_USER\": {\"K\": {\"v\": {\"type\": 1}}}}", "line 1, column 45"},
        {"{\"HKEY_CURRENT_USER\": {\"K\": {\"v\": {\"type\": 1, \"hex\": \"0g\"}}}}", "line 1, column 57"},
        {"{\"HKEY_CURRENT_USER\": {\"K\": {\"v\": {\"type\": 1, \"HEX\": \"\"}}}}", "line 1, column 51"},
        {"[]", "line 1, column 1"},
    };
    for (const auto& c : cases) {
        const std::string path = FileIn("bad.json", c.content);
        try {
            FileRegistry registry(path);
            // Reached when the constructor did not throw, which means the bad file was taken.
            ADD_FAILURE() << "accepted: " << c.content;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.where), std::string::npos) << message;
        }
    }
}

}  // namespace
