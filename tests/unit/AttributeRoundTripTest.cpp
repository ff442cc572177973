// Generated symbols through whole sessions, in every locale the portable
// rules know: every listed type across its range with its extremes,
// duplicate and case-variant names, types the list cannot write, and a
// "SymbolAttr" set. Each symbol is opened with every tab shown and closed
// with OK, and must come back as the rule for unchanged rows says: the value
// read, as a 32-bit integer only where the text shows one that holds it
// exactly; other types untouched; the order kept; nothing reported. Then
// every row is given again the very text it shows: wherever that text shows
// the value exactly, the value comes back.
#include "host/DocumentValues.h"
#include "platform/portable/LocaleData.h"
#include "platform/portable/PortableLocale.h"
#include "tests/unit/SessionRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_session::Json;
using testing_session::RunScripted;

std::vector<std::uint32_t> KnownLocales() { return platform::portable::KnownLocales(); }

constexpr int kI2 = 2, kI4 = 3, kR4 = 4, kR8 = 5, kCy = 6, kDate = 7, kStr = 8, kBool = 11;

bool Listed(int type) { return (type >= kI2 && type <= kStr) || type == kBool; }

std::string Printed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*G", digits, value);
    return std::string(text) == "-0" ? "0" : text;  // no sign for zero
}

// The integer when the text is how a 32-bit integer prints.
std::optional<std::int32_t> Int32Text(const std::string& text) {
    const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == first || text.size() - first > 10) return std::nullopt;
    if (text[first] == '0' && (text.size() - first > 1 || first == 1)) return std::nullopt;
    for (std::size_t i = first; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const long long value = std::stoll(text);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A stored number as its text shows it (the locale changes only the
// separator, which no whole number has) and as the Number rule types it.
struct ShownNumber {
    bool exact;  // the text reads back as the very value
    Json written;
};
ShownNumber ShowNumber(int type, const Json& value) {
    if (type == kI2 || type == kI4) return {true, {{"type", kI4}, {"value", value}}};
    const double d = value.get<double>();
    const std::string text = type == kR4 ? Printed(static_cast<float>(d), 7) : Printed(d, 15);
    const double back = std::strtod(text.c_str(), nullptr);
    const bool exact = back == d && std::signbit(back) == std::signbit(d);
    if (const auto whole = Int32Text(text); whole && *whole == d && !(d == 0 && std::signbit(d)))
        return {exact, {{"type", kI4}, {"value", *whole}}};
    return {exact, {{"type", kR8}, {"value", d}}};
}

// The attribute as an unchanged row writes it back.
Json Unchanged(const Json& attribute) {
    const int type = attribute["type"];
    Json written = {{"name", attribute["name"]}, {"type", type}, {"value", attribute["value"]}};
    if (type == kI2 || type == kI4 || type == kR4 || type == kR8) {
        const ShownNumber shown = ShowNumber(type, attribute["value"]);
        written["type"] = shown.written["type"];
        written["value"] = shown.written["value"];
    }
    return written;
}

// Values compared as the types hold them: amounts and dates by what their
// texts denote, numbers by their value.
bool SameValue(const Json& expected, const Json& actual) {
    if (expected["name"] != actual["name"] || expected["type"] != actual["type"]) return false;
    const int type = expected["type"];
    const Json& e = expected["value"];
    const Json& a = actual["value"];
    if (type == kCy) {
        std::int64_t x = 0, y = 1;
        return a.is_string() && host::ParseCurrency(e.get<std::string>(), x) &&
               host::ParseCurrency(a.get<std::string>(), y) && x == y;
    }
    if (type == kDate) {
        double x = 0, y = 1;
        return a.is_string() && host::ParseDate(e.get<std::string>(), x) && host::ParseDate(a.get<std::string>(), y) &&
               x == y;
    }
    if (type == kR4 || type == kR8) return a.is_number() && e.get<double>() == a.get<double>();
    return e == a;
}

class Generator {
public:
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    // One symbol: a store of custom attributes with a few behaviour ones,
    // and a "SymbolAttr" set.
    Json Symbol() {
        Json document = testing_session::EmptyDocument();
        std::vector<Json> values = Values();
        std::shuffle(values.begin(), values.end(), rng_);
        Json store = Json::array();
        std::vector<std::string> names;
        for (Json& value : values) {
            value["name"] = NameFor(names);
            store.push_back(value);
        }
        store.push_back({{"name", "_GlueToTarget"}, {"type", kBool}, {"value", true}});
        // The set: names of the store (hidden by it), case variants of them
        // (shown), new ones, a type the list cannot write, a behaviour one.
        Json set = Json::array();
        set.push_back({{"name", names[Pick(names.size())]}, {"type", kStr}, {"value", "hidden"}});
        set.push_back({{"name", "SetText"}, {"type", kStr}, {"value", "from the set"}});
        set.push_back({{"name", "SetWhen"}, {"type", kDate}, {"value", Date(true)}});
        set.push_back({{"name", "SetAmount"}, {"type", kCy}, {"value", "-922337203685477.5808"}});
        set.push_back({{"name", "SetOther"}, {"type", 17}, {"value", 9}});
        set.push_back({{"name", "setyes"}, {"type", kBool}, {"value", false}});
        set.push_back({{"name", "_FromSet"}, {"type", kStr}, {"value", "moves"}});
        document["attributes"] = store;
        document["symbolDefinition"]["attributeSets"] = {{"SymbolAttr", set}};
        return document;
    }

private:
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(rng_);
    }

    // Mostly new names; some again exactly, some in another letter case.
    std::string NameFor(std::vector<std::string>& names) {
        std::string name = "A" + std::to_string(names.size());
        const std::int64_t roll = Between(0, 9);
        if (!names.empty() && roll == 0) name = names[Pick(names.size())];
        if (!names.empty() && roll == 1) {
            name = names[Pick(names.size())];
            for (char& c : name) c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
        }
        names.push_back(name);
        return name;
    }

    std::string Date(bool withTime) {
        const int year = static_cast<int>(Between(100, 9999)), month = static_cast<int>(Between(1, 12));
        const int day = static_cast<int>(Between(1, 28));
        char text[32];
        if (!withTime) {
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
            return text;
        }
        // Drawn one by one: the order of a call's arguments is the compiler's.
        const int hour = static_cast<int>(Between(0, 23));
        const int minute = static_cast<int>(Between(0, 59));
        const int second = static_cast<int>(Between(0, 59));
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
        return text;
    }
    // An amount of up to 19 digits.
    std::string Amount() {
        const std::int64_t scaled = Between(INT64_MIN, INT64_MAX);
        return host::CurrencyText(scaled / (Between(0, 1) ? 1 : 100000));
    }
    // A double of 17 significant digits, of any magnitude.
    double Double17() {
        const double mantissa = static_cast<double>(Between(10000000000000000, 99999999999999999));
        const double magnitude = std::ldexp(mantissa, static_cast<int>(Between(-1070, 960)));
        return magnitude * (Between(0, 1) ? 1 : -1);
    }

    std::vector<Json> Values() {
        std::vector<Json> v;
        const auto add = [&](int type, Json value) { v.push_back({{"type", type}, {"value", std::move(value)}}); };
        for (std::int64_t i : {std::int64_t{INT16_MIN}, std::int64_t{INT16_MAX}, std::int64_t{0}, Between(INT16_MIN, INT16_MAX)})
            add(kI2, i);
        for (std::int64_t i : {std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}, Between(INT32_MIN, INT32_MAX)}) add(kI4, i);
        for (float f : {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 16777216.0f, 0.1f, 5.0f, -2.5f,
                        static_cast<float>(Double17())})
            if (std::isfinite(f)) add(kR4, static_cast<double>(f));
        for (double d : {DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, 1.0000000000000002, 0.30000000000000004, 0.3, 5.0, -0.0,
                         1e15, 123456789012345680.0, 2147483647.0, 2147483648.0, -2147483648.0, 0.5, Double17(),
                         Double17(), static_cast<double>(Between(-1000000, 1000000))})
            add(kR8, d);
        for (const char* amount : {"922337203685477.5807", "-922337203685477.5808", "0", "123456789012345.6789",
                                   "9007199254740.9993", "0.0001"})
            add(kCy, amount);
        add(kCy, Amount());
        add(kCy, Amount());
        for (const char* date : {"0100-01-01", "9999-12-31T23:59:59", "1899-12-30", "1899-12-29T12:00:00",
                                 "2024-02-29T13:05:00", "1900-01-01T00:00:01"})
            add(kDate, date);
        add(kDate, Date(false));
        add(kDate, Date(true));
        for (const char* text : {"", " blanks around ", "quote \" and \\ backslash", "tab\tand\nnew line",
                                 "日本語のテキスト", "한국어", "emoji 😀 beyond the BMP", "e\u0301 combined",
                                 "العربية", "0.5", "True", "#1/2/2000#", "\u00A0nbsp"})
            add(kStr, text);
        add(kBool, true);
        add(kBool, false);
        add(17, 200);
        add(20, "8589934592");
        add(1, nullptr);
        return v;
    }

    std::mt19937_64 rng_;
};

// The custom attributes of a saved document, in order.
std::vector<Json> Custom(const Json& attributes) {
    std::vector<Json> custom;
    for (const Json& a : attributes)
        if (!a["name"].get<std::string>().starts_with("_")) custom.push_back(a);
    return custom;
}

// What the list shows, row by row, for a symbol: the store's custom
// attributes, then the set's whose names no row has.
std::vector<Json> Rows(const Json& document) {
    std::vector<Json> rows = Custom(document["attributes"]);
    for (const Json& a : document["symbolDefinition"]["attributeSets"]["SymbolAttr"]) {
        const std::string name = a["name"];
        bool shown = name.starts_with("_");
        for (const Json& row : rows) shown = shown || row["name"] == name;
        if (!shown) rows.push_back(a);
    }
    return rows;
}

// What the store holds after OK: the store's attributes of other types where
// they were, the rows as written, then the set's of other types moved from
// its last to its first.
std::vector<Json> Expected(const Json& document, const std::vector<Json>& writtenRows) {
    std::vector<Json> expected;
    for (const Json& a : Custom(document["attributes"]))
        if (!Listed(a["type"])) expected.push_back(a);
    const std::vector<Json> rows = Rows(document);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (Listed(rows[i]["type"])) expected.push_back(writtenRows[i]);
    const std::size_t fromStore = Custom(document["attributes"]).size();
    for (std::size_t i = rows.size(); i-- > fromStore;)
        if (!Listed(rows[i]["type"])) expected.push_back(rows[i]);
    return expected;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

void ExpectQuiet(const testing_session::SessionResult& run) {
    for (const Json& line : run.log) {
        const std::string event = line["event"];
        EXPECT_TRUE(event != "report" && event != "message" && event != "notSaved") << line.dump();
    }
}

void ExpectStore(const std::vector<Json>& expected, const Json& saved) {
    const std::vector<Json> actual = Custom(saved["attributes"]);
    ASSERT_EQ(actual.size(), expected.size()) << Json(actual).dump();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(SameValue(expected[i], actual[i])) << "attribute " << i + 1 << ": expected " << expected[i].dump()
                                                       << ", stored " << actual[i].dump();
    EXPECT_EQ(saved["symbolDefinition"]["attributeSets"]["SymbolAttr"], Json::array());
}

constexpr char kEveryTab[] = "tab 1\ntab 2\ntab 3\ntab 4\ntab 5\ntab 6\ntab 7\ntab 2\n";

// A generated symbol opened with every tab shown, then OK with no edit.
struct Opened {
    Json document;
    std::vector<Json> rows;       // as the list shows them, from the symbol
    std::vector<Json> unchanged;  // each row as an unchanged row writes it
    testing_session::SessionResult run;
    Json shown;  // the list's rows as the dump gave them
};
Opened Open(std::uint64_t seed, const std::string& locale) {
    Opened o;
    o.document = Generator(seed).Symbol();
    o.rows = Rows(o.document);
    for (const Json& row : o.rows) o.unchanged.push_back(Listed(row["type"]) ? Unchanged(row) : row);
    o.run = RunScripted(o.document, std::string(kEveryTab) + "dump\nclick cmdOK\n", {"--locale", locale});
    o.shown = o.run.Dump()["lvwCustomProps"]["rows"];
    return o;
}

constexpr std::uint64_t kSymbols = 6;

class AttributeRoundTrip : public testing::TestWithParam<std::uint32_t> {};

TEST_P(AttributeRoundTrip, UnchangedRowsComeBackAsStored) {
    const std::string locale = std::to_string(GetParam());
    for (std::uint64_t seed = 1; seed <= kSymbols; ++seed) {
        SCOPED_TRACE(testing::Message() << "locale " << locale << ", symbol " << seed);
        const Opened o = Open(seed, locale);
        ExpectQuiet(o.run);
        ExpectStore(Expected(o.document, o.unchanged), o.run.document);
        EXPECT_EQ(o.shown.size(), o.rows.size());
    }
}

TEST_P(AttributeRoundTrip, ShownTextsGiveTheirValuesBack) {
    const std::string locale = std::to_string(GetParam());
    for (std::uint64_t seed = 1; seed <= kSymbols; ++seed) {
        SCOPED_TRACE(testing::Message() << "locale " << locale << ", symbol " << seed);
        const Opened o = Open(seed, locale);
        const Json& document = o.document;
        const std::vector<Json>& rows = o.rows;
        const std::vector<Json>& unchanged = o.unchanged;
        const Json& shown = o.shown;
        ASSERT_EQ(shown.size(), rows.size());

        // Every row given its own text again. Modify finds a row by its name
        // in any letter case, so only the first row of each name is given
        // it; a text no script line can carry is left too. After each row a
        // click on the disabled Add button marks the log, so that a message
        // is known by its row.
        std::string script = kEveryTab;
        std::vector<Json> retyped = unchanged;
        std::vector<std::size_t> given;  // rows given their text, in order
        std::vector<bool> exact(rows.size(), true);
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int type = rows[i]["type"];
            std::string lower = rows[i]["name"];
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool first = std::find(seen.begin(), seen.end(), lower) == seen.end();
            seen.push_back(lower);
            const std::string text = shown[i][1];
            const bool carried = text.find_first_of("\r\n") == std::string::npos;
            if (!Listed(type) || !first || !carried) continue;
            script += "row " + std::to_string(i + 1) + "\n";
            if (type != kBool) script += "set txtValue " + Quoted(text) + "\n";
            script += "click cmdAttrModify\nclick cmdAttrAdd\n";
            given.push_back(i);
            if (type == kI2 || type == kI4 || type == kR4 || type == kR8) {
                const ShownNumber number = ShowNumber(type, rows[i]["value"]);
                exact[i] = number.exact;
                retyped[i]["type"] = number.written["type"];
                retyped[i]["value"] = number.written["value"];
            }
        }
        const auto typed = RunScripted(document, script + "click cmdOK\n", {"--locale", locale});
        // The messages of each row given its text.
        std::vector<int> messages(rows.size(), 0);
        std::size_t next = 0;
        for (const Json& entry : typed.log) {
            const std::string event = entry["event"];
            if (event == "ignored" && entry["action"] == "click cmdAttrAdd") ++next;
            else if (event == "message" && next < given.size()) ++messages[given[next]];
            else EXPECT_TRUE(event != "report" && event != "message" && event != "notSaved") << entry.dump();
        }
        ASSERT_EQ(next, given.size()) << "every row was given its text";
        // A text that shows its value exactly gives it back, with no message.
        // One that does not gives what it says, or is refused and leaves the
        // row as it was.
        const std::vector<Json> stored = Custom(typed.document["attributes"]);
        std::size_t at = 0;
        for (const Json& a : Custom(document["attributes"])) at += Listed(a["type"]) ? 0 : 1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!Listed(rows[i]["type"])) continue;
            if (exact[i]) {
                EXPECT_EQ(messages[i], 0) << "the text " << shown[i].dump() << " of " << rows[i].dump() << " was refused";
            } else if (messages[i] > 0) {
                retyped[i] = unchanged[i];
            } else if (at < stored.size()) {
                EXPECT_TRUE(stored[at]["type"] == kI4 || stored[at]["type"] == kR8) << stored[at].dump();
                retyped[i] = stored[at];
            }
            ++at;
        }
        ExpectStore(Expected(document, retyped), typed.document);
    }
}

// A few of the symbols are scripted cases too, which both runners run: the
// same sessions through symhost.exe under Wine. The cases must stay the
// generated ones; SYMPROPS_UPDATE=1 writes them.
TEST(AttributeRoundTripSamples, AreGeneratedSymbols) {
    namespace fs = std::filesystem;
    const std::pair<std::uint64_t, std::uint32_t> samples[] = {{1, 1033}, {2, 1031}, {3, 1041}};
    for (const auto& [seed, lcid] : samples) {
        const fs::path folder = fs::path(SYMPROPS_SOURCE_DIR) / "tests" / "scripts" /
                                ("attributes-round-trip-" + std::to_string(lcid));
        SCOPED_TRACE(folder.string());
        const Json document = Generator(seed).Symbol();
        const std::string script = "# A generated symbol, opened with every tab shown, then OK with no edit.\n" +
                                   std::string(kEveryTab) + "click cmdOK\n";
        const std::string args = "--locale " + std::to_string(lcid) + "\n";
        if (std::getenv("SYMPROPS_UPDATE")) {
            fs::create_directories(folder);
            std::ofstream(folder / "document.sym") << document.dump(2) << "\n";
            std::ofstream(folder / "script") << script;
            std::ofstream(folder / "args") << args;
            continue;
        }
        const auto read = [&](const char* name) {
            std::ifstream in(folder / name);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        std::ifstream in(folder / "document.sym");
        ASSERT_TRUE(in) << "the sample is missing";
        EXPECT_EQ(Json::parse(in), document);
        EXPECT_EQ(read("script"), script);
        EXPECT_EQ(read("args"), args);
    }
}

std::string LocaleName(const testing::TestParamInfo<std::uint32_t>& info) { return "lcid" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(KnownLocales, AttributeRoundTrip, testing::ValuesIn(KnownLocales()), LocaleName);

}  // namespace
