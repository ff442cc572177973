// The creatable class and the services it leans on, where a scripted
// session cannot reach: no host application, a failed construction, the
// string buffer, the locale font table.
#include "command/DefSymbolBehavior.h"
#include "forms/Form.h"
#include "host/StandIn.h"
#include "platform/portable/FileRegistry.h"
#include "platform/portable/PeModules.h"
#include "platform/portable/PortableLocale.h"
#include "services/Resources.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A family whose command control cannot be made: the dialog's construction fails.
class NoControlFamily : public host::StandIn {
public:
    using StandIn::StandIn;
    command::Ref<command::CommandControl> NewCommandControl() override { return nullptr; }
};

// Sets up the process-wide platform services and clears them again, so that the class under test
// finds a registry, modules and a locale belonging to one test. The log goes to a string, from
// which Reports reads back what was reported.
class CommandClass : public testing::Test {
protected:
    void SetUp() override {
        // The same name is a step of the registry path under which the help file test stores its
        // value; the two must agree.
        options.registryKeyName = "Planform.Application";
        platform::Current() = {&registry, &modules, &locale, nullptr, nullptr};
    }
    void TearDown() override {
        // Both globals hold addresses of objects that live no longer than the test: members of
        // this fixture and a family local to the test body. They are reset here so that the next
        // test starts with neither.
        platform::Current() = {};
        command::SetHostFamily(nullptr);
    }
    // Picks the procedure names out of the log, which holds one JSON object on each line, and
    // keeps them in the order they were logged. Other events are passed over.
    std::vector<std::string> Reports() const {
        std::vector<std::string> procedures;
        std::istringstream in(logText.str());
        for (std::string line; std::getline(in, line);) {
            const auto entry = nlohmann::json::parse(line);
            if (entry["event"] == "report") procedures.push_back(entry["procedure"]);
        }
        return procedures;
    }
    host::FileRegistry registry;
    platform::portable::PeModules modules;
    platform::portable::PortableLocale locale{1033};
    std::ostringstream logText;
    // Takes the address of logText and so stays declared after it: the stream is then built before
    // the log and destroyed after it.
    session::SessionLog log{&logText};
    host::CallCounter counter;
    host::StandInOptions options;
};

TEST_F(CommandClass, HelpFileNameWithoutAndWithAHostApplication) {
    {
        command::DefSymbolBehavior instance;  // no host family: no application running
        EXPECT_EQ(instance.HelpFileName(), "");
    }
    host::StandIn standIn(host::DocumentData{}, counter, log, options);
    command::SetHostFamily(&standIn);
    command::DefSymbolBehavior instance;
    EXPECT_EQ(instance.HelpFileName(), ".chm");  // nothing recorded yet
    std::vector<std::uint8_t> data;
    // The value is stored as UTF-16 with the low byte first: 'C' (0x43) becomes the bytes 43 00.
    for (char16_t c : std::u16string(u"C:\\Help\\symbols")) {
        data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // The terminating zero character, two bytes wide. It must not show up in the name read back
    // below.
    data.insert(data.end(), {0, 0});
    platform::Handle key = 0;
    ASSERT_EQ(registry.CreateKey(platform::kHkeyLocalMachine,
                                 "Software\\Tessaly\\Applications\\Planform.Application\\Help\\HelpFile", 0xF003F, key),
              0);
    ASSERT_EQ(registry.SetValue(key, "", platform::kRegSz, data), 0);
    registry.CloseKey(key);
    // The same instance answered .chm a moment ago, so the registry is read at the call and not
    // remembered from construction. The extension is appended to the stored name.
    EXPECT_EQ(instance.HelpFileName(), "C:\\Help\\symbols.chm");
    EXPECT_TRUE(Reports().empty());
}

// The null command control makes the dialog fail while the class is being built. The failure is
// reported from the inside out, first by the form and then by the class, and the later
// Command_Initialize adds a report of its own.
TEST_F(CommandClass, FailedConstructionStartsNoSession) {
    NoControlFamily family(host::DocumentData{}, counter, log, options);
    command::SetHostFamily(&family);
    {
        // The inner block ends before the reports are compared, so anything the destructor logged
        // would be seen too.
        command::DefSymbolBehavior instance;
        // The class object itself exists although its dialog does not; the call below relies on
        // that.
        EXPECT_EQ(instance.Dialog(), nullptr);
        command::Ref<command::BasicCommand> basic = family.NewBasicCommand();
        instance.Command_Initialize(basic);
    }
    // Destroying the class frees a library that was never loaded: the zero
    // handle fails quietly and nothing more is reported.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"tslSymbolBehavior.DefineSymBehavior Form_Initialize",
                                                   "tslSymbolBehavior.DefSymbolBehavior Class_Initialize",
                                                   "tslSymbolBehavior.DefSymbolBehavior Command_Initialize"}));
}

TEST_F(CommandClass, ResourceStringsAreCutTo499Characters) {
    const platform::Handle module = modules.LoadAsData(std::string(SYMPROPS_FIXTURES_DIR) + "/long_string.dll");
    // Zero means no module, which is the case of the last check, so going on with it would test
    // the wrong thing.
    ASSERT_NE(module, 0u);
    EXPECT_EQ(services::GetResourceString(module, 1).size(), 499u);
    EXPECT_EQ(services::GetResourceString(module, 2), "");
    EXPECT_EQ(services::GetResourceString(0, 1159), "");  // no module
    modules.Free(module);
}

// The low ten bits of the locale number cannot decide the result: 1028, 2052, 3076 and 4100 all
// have 4 there, yet 2052 takes character set 134 and the others 136. Locales outside the table's
// East Asian rows, here 1033 and 1031, get character set 1 and size 0.
TEST(LocaleFont, EastAsianLocalesTakeTheirCharacterSetAndNinePoints) {
    struct Case {
        std::uint32_t lcid;
        int charset;
        double size;
    } cases[] = {{1028, 136, 9}, {1041, 128, 9}, {1042, 129, 9}, {2052, 134, 9},
                 {2066, 130, 9}, {3076, 136, 9}, {4100, 136, 9}, {1033, 1, 0}, {1031, 1, 0}};
    for (const Case& c : cases) {
        const services::LocaleFont font = services::FontForLocale(c.lcid);
        EXPECT_EQ(font.charset, c.charset) << c.lcid;
        EXPECT_EQ(font.size, c.size) << c.lcid;
    }
}

}  // namespace
