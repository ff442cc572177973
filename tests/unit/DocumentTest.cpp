/*
 * Checks how a document goes from JSON text to host::DocumentData and back. ParseDocument and
 * SerializeDocument do this in memory, while LoadDocument and SaveDocument do it with a file. One
 * text holding many kinds of stored value feeds the round trip, the typed reading and the save
 * tests, so a change to it shows in several places. A table of malformed texts fixes the start of
 * the error messages, which name the file and then either a line and column or a member path. The
 * file tests work in a folder made for each test and removed after it.
 */
#include "host/Document.h"
#include "host/DocumentValues.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using command::Variant;

namespace {

// Every stored type the document knows, one the dialog does not (17, kept
// as written, member order included), and the text forms of currency and
// dates that are not the shortest ones.
const char* const kEveryType = R"({
  "attributes": [
    {"name": "empty", "type": 0, "value": null},
    {"name": "null", "type": 1, "value": null},
    {"name": "i2", "type": 2, "value": -32768},
    {"name": "i4", "type": 3, "value": 2147483647},
    {"name": "r4", "type": 4, "value": 0.1},
    {"name": "r8", "type": 5, "value": 0.785398163397448},
    {"name": "cy", "type": 6, "value": "-0.0001"},
    {"name": "cy2", "type": 6, "value": "12.50"},
    {"name": "day", "type": 7, "value": "2024-02-29"},
    {"name": "time", "type": 7, "value": "1899-12-29T06:00:00"},
    {"name": "midnight", "type": 7, "value": "2024-01-05T00:00:00"},
    {"name": "text", "type": 8, "value": "Matt \u00e9"},
    {"name": "yes", "type": 11, "value": true},
    {"name": "other", "type": 17, "value": {"z": [1, 2.5, "x"], "a": null}},
    {"name": "i4", "type": 3, "value": 12}
  ],
  "symbolDefinition": {
    "allowRotationByRelationships": true,
    "honorLayerDisplay": false,
    "helpFile": "door.chm",
    "helpContext": 120,
    "automaticIcon": false,
    "iconBitmaps": {"small": "s.bmp", "large": "l.bmp"},
    "iconFromSheet": true,
    "standardActions": {"2": "My.PropChange", "3": "{00000000-0000-0000-0000-000000000000}"},
    "customActions": [{"name": "Open", "progId": "My.Open"}],
    "symbolParameters": [{"name": "Left", "target": "d1"}, {"name": "Top", "target": null}],
    "attributeSets": {"SymbolAttr": [{"name": "Finish", "type": 8, "value": "Matt"}], "Empty": []}
  },
  "dimensions": [{"id": "d1", "name": "Dim1", "constraint": false, "dimensionType": 3, "value": 0.025, "formula": "a"}],
  "variables": [{"id": "v1", "name": "x", "unitsType": 2, "value": 2.5, "formula": "Dim1*2"}]
})";

// The whole path from text to data and back must lose nothing, including what the data's own types
// would not keep by themselves, such as the spelling of a number in a string.
TEST(DocumentTest, SavingAnUnchangedDocumentGivesTheSameJson) {
    const host::DocumentData d = host::ParseDocument(kEveryType, "every.sym");
    const std::string saved = host::SerializeDocument(d);
    // Ordered JSON compares members in sequence, so a changed member order fails too. The currency
    // must return as 12.50 and not 12.5, the midnight date must keep its T00:00:00, and both
    // attributes named i4 must still be there.
    EXPECT_EQ(nlohmann::ordered_json::parse(saved), nlohmann::ordered_json::parse(kEveryType));
    // In the form documents have always been saved in, byte for byte.
    EXPECT_EQ(saved, nlohmann::ordered_json::parse(saved).dump(2) + "\n");
    // The three bytes in front are the UTF-8 byte order mark. It is accepted when reading and not
    // written back, so the saved text equals the one without it.
    EXPECT_EQ(host::SerializeDocument(host::ParseDocument("\xEF\xBB\xBF" + saved, "bom.sym")), saved);
}

// Machine-made texts (any bytes, lone surrogates the dialog made included)
// and numbers (any bits) are written exactly as the indented dump of the
// same values always wrote them.
TEST(DocumentTest, TextsAndNumbersAreWrittenAsTheyAlwaysWere) {
    // The fixed seed builds the same texts and numbers at each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    host::DocumentData d;
    nlohmann::ordered_json expected = nlohmann::ordered_json::array();
    // Four bytes and the closing zero fill the five places of the longest pieces. Characters that
    // JSON must escape and whole UTF-8 sequences stand beside broken ones: sequences cut short, a
    // lone continuation byte, an encoded surrogate, an overlong form and a code point above
    // U+10FFFF. Pieces join at random, so a broken one may be completed by the next: C3 followed
    // by 80 is a valid character.
    const char kPieces[][5] = {"a", "\"", "\\", "\n", "\x01", "\x7F", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                               "\xED\xA0\x80", "\xC3", "\xE2\x82", "\xF0\x9F", "\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\xFF"};
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        // Between 0 and 5 pieces, which makes the empty text one of the cases.
        for (int k = static_cast<int>(random() % 6); k > 0; --k) text += kPieces[random() % std::size(kPieces)];
        double number;
        const std::uint64_t bits = random();
        // Copying the bytes gives a double of any bit pattern without breaking the aliasing rules.
        // NaN and the infinities can come up; the JSON library dumps those as null, and the
        // document writer has to do the same.
        std::memcpy(&number, &bits, sizeof number);
        // The text serves as name and as value, so both places where a string is written are
        // covered.
        d.attributes.push_back({text, Variant::Str(text)});
        d.attributes.push_back({"n", Variant::R8(number)});
        // Built in the order name, type, value, because the texts compared at the end include the
        // member order.
        expected.push_back({{"name", text}, {"type", command::vtBstr}, {"value", text}});
        expected.push_back({{"name", "n"}, {"type", command::vtR8}, {"value", number}});
    }
    // Parts the document does not have are written as null members, not left out.
    const nlohmann::ordered_json document = {
        {"attributes", expected}, {"symbolDefinition", nullptr}, {"dimensions", nullptr}, {"variables", nullptr}};
    // The replace handler turns invalid UTF-8 into U+FFFD where the default one would throw, and
    // valid characters beyond ASCII stay as they are. SerializeDocument must give the same text to
    // the byte.
    EXPECT_EQ(host::SerializeDocument(d), document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

// Numbers are read exactly: whole ones to 64 bits, beyond that and with a
// point or an exponent as the nearest double; below the smallest double, zero.
TEST(DocumentTest, NumbersAreReadExactly) {
    // Pairs of a spelling and the double it must give. "-0" is a whole number and loses its sign,
    // "-0.0" keeps it. The digits followed by 292 zeros spell the largest double in full. The last
    // entry is 10^400 times 10^-399, which is 10: whether a number is too large can be judged only
    // after digits and exponent are put together.
    const std::pair<std::string, double> kNumbers[] = {
        {"0.1", 0.1}, {"-0", 0}, {"-0.0", -0.0}, {"18446744073709551616", 18446744073709551616.0},
        {"-9223372036854775809", -9223372036854775809.0}, {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"1e-400", 0}, {"2.2250738585072011e-308", 2.2250738585072011e-308}, {"0e400", 0}, {"-0.0e999", -0.0},
        {"17976931348623157" + std::string(292, '0'), 1.7976931348623157e308},
        {"1" + std::string(400, '0') + "e-399", 10}};
    for (const auto& [text, value] : kNumbers) {
        // A dimension's value is a plain number without a type code, so the number is seen as
        // read, with no conversion to a variant type.
        const host::DocumentData d = host::ParseDocument(
            std::string(R"({"dimensions": [{"id": "d", "name": "d", "value": )") + text + "}]}", "n.sym");
        // Exact equality is meant: a reading off by the last bit must fail.
        EXPECT_EQ(d.dimensions->at(0).value, value) << text;
        // Zero and minus zero compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(d.dimensions->at(0).value), std::signbit(value)) << text;
    }
}

// Follows the attributes by position, as two of them share the name i4. The indexes below are
// those of the text at the top.
TEST(DocumentTest, ValuesAreReadAsTheirVariantTypes) {
    const host::DocumentData d = host::ParseDocument(kEveryType, "every.sym");
    EXPECT_EQ(d.fileName, "every.sym");
    const auto& a = d.attributes;
    // Ends the test on a wrong count, before the list is indexed.
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a[0].value, Variant::Empty());
    EXPECT_EQ(a[1].value, Variant::Null());
    EXPECT_EQ(a[2].value, Variant::I2(-32768));
    EXPECT_EQ(a[3].value, Variant::I4(2147483647));
    EXPECT_EQ(a[4].value.vt, command::vtR4);
    // Currency is held as a whole number of ten-thousandths: -0.0001 is -1, and 12.50 below is
    // 125000.
    EXPECT_EQ(a[6].value, Variant::Cy(-1));
    EXPECT_EQ(a[7].value, Variant::Cy(125000));
    // Dates count days from 1899-12-30, so 2024-02-29 is day 45351, with the time of day as a
    // fraction.
    EXPECT_EQ(a[8].value, Variant::Date(45351));
    EXPECT_EQ(a[9].value, Variant::Date(-1.25));  // before 1899-12-30 the time counts away from zero
    // Midnight adds no fraction, so this value equals that of the bare date; the longer spelling
    // has to be remembered apart from it.
    EXPECT_EQ(a[10].value, Variant::Date(45296));
    EXPECT_EQ(a[11].value, Variant::Str("Matt \xC3\xA9"));
    EXPECT_EQ(a[12].value, Variant::Bool(true));
    // A type the dialog does not know is kept as compact JSON text, with z still ahead of a.
    EXPECT_EQ(a[13].value, Variant::Other(17, R"({"z":[1,2.5,"x"],"a":null})"));
    ASSERT_TRUE(d.symbolDefinition);
    ASSERT_EQ(d.symbolDefinition->symbolParameters->size(), 2u);
    // A null target is read as no target at all.
    EXPECT_FALSE((*d.symbolDefinition->symbolParameters)[1].target);
    // The sets keep the order of the file: sorted by name, Empty would come first and not second.
    // A set without entries is kept too.
    EXPECT_EQ(d.symbolDefinition->attributeSets[1].first, "Empty");
}

// These values are built in code, most of them without a source text, so the writer has to find
// the spelling itself.
TEST(DocumentTest, ChangedValuesAreWrittenInTheirShortestForm) {
    host::DocumentData d;
    // The values meet the edges of the writer. 125000 ten-thousandths must lose their trailing
    // zeros and give 12.5. The smallest 64-bit amount has no positive counterpart in 64 bits, so
    // it cannot be written by negating it first.
    d.attributes = {{"a", Variant::Cy(125000)},
                    {"b", Variant::Cy(std::numeric_limits<std::int64_t>::min())},
                    {"c", Variant::Date(45351.5)},
                    {"d", Variant::Date(0)},
                    {"e", Variant::Date(-1.25)},
                    // The kept text no longer denotes the value: it is dropped.
                    {"f", Variant::Cy(10000), "12.50"}};
    const auto j = nlohmann::json::parse(host::SerializeDocument(d));
    EXPECT_EQ(j["attributes"][0]["value"], "12.5");
    EXPECT_EQ(j["attributes"][1]["value"], "-922337203685477.5808");
    // Half a day after day 45351 is noon. A value with a fraction is written with its time.
    EXPECT_EQ(j["attributes"][2]["value"], "2024-02-29T12:00:00");
    // A whole day number is written as a date alone.
    EXPECT_EQ(j["attributes"][3]["value"], "1899-12-30");
    // The whole part of -1.25 goes one day back from 1899-12-30, and the quarter then counts
    // forward from that midnight to 06:00.
    EXPECT_EQ(j["attributes"][4]["value"], "1899-12-29T06:00:00");
    // The kept text 12.50 would stand for 125000, but the value is 10000, so the amount is spelled
    // anew as 1.
    EXPECT_EQ(j["attributes"][5]["value"], "1");
    EXPECT_TRUE(j["symbolDefinition"].is_null());
    EXPECT_TRUE(j["dimensions"].is_null());
}

// Separates three states: a member left out, a member given as null, and an object whose members
// take defaults.
TEST(DocumentTest, MissingMembersTakeTheirDefaultsAndNullMeansNoObject) {
    const host::DocumentData d =
        host::ParseDocument(R"({"symbolDefinition": {"customActions": null}, "dimensions": null})", "d.sym");
    EXPECT_TRUE(d.attributes.empty());
    ASSERT_TRUE(d.symbolDefinition);
    // The text does not mention this member; its default is true.
    EXPECT_TRUE(d.symbolDefinition->automaticIcon);
    // Given as null here, while symbolParameters below is left out; both are read as no list,
    // which is not the same as an empty one.
    EXPECT_FALSE(d.symbolDefinition->customActions);
    EXPECT_FALSE(d.symbolDefinition->symbolParameters);
    EXPECT_FALSE(d.dimensions);
    EXPECT_FALSE(d.variables);
    // A document without the member has no definition, just as with an explicit null.
    EXPECT_FALSE(host::ParseDocument("{}", "d.sym").symbolDefinition);
}

// A text that must be refused, and how the message must go on.
struct Malformed {
    const char* text;
    const char* message;  // the whole message after "bad.sym"
};

// Takes one row of the table below for each test, so each malformed text passes or fails on its
// own.
class MalformedDocument : public testing::TestWithParam<Malformed> {};

// Only the beginning of the message is compared, so it may go on with details such as the value
// found. A text that is accepted fails the test and is printed.
TEST_P(MalformedDocument, IsRefusedNamingTheFileAndThePlace) {
    try {
        host::ParseDocument(GetParam().text, "bad.sym");
        FAIL() << "accepted: " << GetParam().text;
    } catch (const host::LoadError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, std::string("bad.sym").size()), "bad.sym");
        // Seven is the length of bad.sym, the name checked just above; the rest must start with
        // the row's message.
        EXPECT_EQ(std::string(e.what()).substr(7, std::string(GetParam().message).size()), GetParam().message)
            << e.what();
    }
}

// Places the value under test in the second attribute, after a good one, so that the error has to
// say attributes[1] and a path stuck at the first entry would fail. Both arguments are pasted in
// as raw JSON: a string value must bring its own quotes.
std::string Attr(const char* type, const char* value) {
    return std::string(R"({"attributes": [{"name": "a", "type": 3, "value": 1}, {"name": "x", "type": )") + type +
           R"(, "value": )" + value + "}]}";
}

// Strings kept alive for the table below.
const std::string kI2High = Attr("2", "32768"), kI4High = Attr("3", "2147483648"), kI4Frac = Attr("3", "1.5"),
                  kI4Text = Attr("3", "\"1\""), kR4High = Attr("4", "1e39"), kCyDecimals = Attr("6", "\"1.23456\""),
                  kCyNumber = Attr("6", "12.5"), kCyOverflow = Attr("6", "\"922337203685477.5808\""),
                  kCyPlus = Attr("6", "\"+1\""), kDateLeap = Attr("7", "\"2023-02-29\""),
                  kDateHour = Attr("7", "\"2024-01-01T24:00:00\""), kDateForm = Attr("7", "\"2024-1-01\""),
                  kDateYear = Attr("7", "\"0099-12-31\""), kBoolText = Attr("11", "\"true\""),
                  kNullValue = Attr("0", "0"), kType = Attr("70000", "0"), kString = Attr("8", "1");

INSTANTIATE_TEST_SUITE_P(
    DocumentTest, MalformedDocument,
    testing::Values(
        Malformed{"", ":1:1: syntax error: expected a value, found the end of the file"},
        Malformed{"{\"attributes\": [}", ":1:17: syntax error: expected a value, found '}'"},
        Malformed{"{\n  \"attributes\": [\n    {\"name\": \"x\",}\n  ]\n}", ":3:18: syntax error: expected a member name in double quotes, found '}'"},
        Malformed{"{} x", ":1:4: syntax error: expected the end of the file after the top-level value, found 'x'"},
        Malformed{"{\"attributes\": [{\"name\": \"\xC3\x28\"}]}", ":1:27: syntax error: a string that is not UTF-8"},
        Malformed{"{\"attributes\": [{\"name\": \"a\\udc00\"}]}", ":1:26: syntax error: an unpaired UTF-16 surrogate"},
        Malformed{"{\"attributes\": [{\"name\": \"a\\ud800\"}]}", ":1:28: syntax error: an unpaired UTF-16 surrogate"},
        Malformed{"{\"attributes\": [{\"name\": \"a\", \"type\": 5, \"value\": -1.8e308}]}", ":1:51: a number too large to be stored ('-1.8e308')"},
        Malformed{"[]", ": (top level): expected an object"},
        Malformed{R"({"attributes": {}})", ": attributes: expected an array"},
        Malformed{R"({"attributes": [], "attributes": []})", ": attributes: duplicate member"},
        Malformed{R"({"symbolDefinition": {"helpFile": "a", "helpFile": "b"}})", ": symbolDefinition.helpFile: duplicate member"},
        Malformed{R"({"symbolDefiniton": {}})", ": symbolDefiniton: unknown member"},
        Malformed{R"({"attributes": [{"name": "a", "type": 3}]})", ": attributes[0].value: missing member"},
        Malformed{R"({"attributes": [{"type": 3, "value": 1}]})", ": attributes[0].name: missing member"},
        Malformed{kI2High.c_str(), ": attributes[1].value: expected a whole number from -32768 to 32767"},
        Malformed{kI4High.c_str(), ": attributes[1].value: expected a whole number from -2147483648 to 2147483647"},
        Malformed{kI4Frac.c_str(), ": attributes[1].value: expected a whole number"},
        Malformed{kI4Text.c_str(), ": attributes[1].value: expected a whole number"},
        Malformed{kR4High.c_str(), ": attributes[1].value: expected a number within the single-precision range"},
        Malformed{kCyDecimals.c_str(), ": attributes[1].value: expected a currency amount"},
        Malformed{kCyNumber.c_str(), ": attributes[1].value: expected a currency amount"},
        Malformed{kCyOverflow.c_str(), ": attributes[1].value: expected a currency amount"},
        Malformed{kCyPlus.c_str(), ": attributes[1].value: expected a currency amount"},
        Malformed{kDateLeap.c_str(), ": attributes[1].value: expected a date"},
        Malformed{kDateHour.c_str(), ": attributes[1].value: expected a date"},
        Malformed{kDateForm.c_str(), ": attributes[1].value: expected a date"},
        Malformed{kDateYear.c_str(), ": attributes[1].value: expected a date"},
        Malformed{kBoolText.c_str(), ": attributes[1].value: expected true or false"},
        Malformed{kNullValue.c_str(), ": attributes[1].value: expected null"},
        Malformed{kType.c_str(), ": attributes[1].type: expected a whole number from 0 to 65535"},
        Malformed{kString.c_str(), ": attributes[1].value: expected a string"},
        Malformed{R"({"symbolDefinition": {"helpContext": "5"}})", ": symbolDefinition.helpContext: expected a whole number"},
        Malformed{R"({"symbolDefinition": {"standardActions": {"02": "x"}}})", ": symbolDefinition.standardActions.02: expected an action kind"},
        Malformed{R"({"symbolDefinition": {"iconBitmaps": {"small": "s"}}})", ": symbolDefinition.iconBitmaps.large: missing member"},
        Malformed{R"({"symbolDefinition": {"attributeSets": {"S": [{"name": "a", "type": 11, "value": 1}]}}})",
                  ": symbolDefinition.attributeSets.S[0].value: expected true or false"},
        Malformed{R"({"symbolDefinition": {"symbolParameters": [{"name": "L", "target": 1}]}})",
                  ": symbolDefinition.symbolParameters[0].target: expected a string"},
        Malformed{R"({"dimensions": [{"id": "d1", "name": "a"}], "variables": [{"id": "d1", "name": "b"}]})",
                  ": variables[0].id: duplicate id \"d1\""},
        Malformed{R"({"dimensions": [{"id": "d1", "name": "a", "value": "1"}]})", ": dimensions[0].value: expected a number"}));

TEST(DocumentTest, ANulByteIsRefusedWhereItIs) {
    try {
        // The length is given because a string built from the literal alone would end at the zero
        // byte. That byte is the fourth, the first after the line break, hence 2:1 in the message.
        host::ParseDocument(std::string("{}\n\0", 4), "nul.sym");
        FAIL();
    } catch (const host::LoadError& e) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("nul.sym:2:1: syntax error: a NUL byte", 0), 0u) << e.what();
    }
}

// Gives each test an empty folder and a path inside it. The file itself is not created, so a test
// decides what stands there first.
class DocumentFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Whatever an earlier
        // run with the same id left is cleared before the folder is made.
        dir = fs::temp_directory_path() / ("symprops-document-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "a.sym").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads in binary mode, so the comparison with the serialized text is one of bytes.
    static std::string Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string path;
};

// Nothing was written to the path, so the load must fail, and the message must give the path and
// the reason.
TEST_F(DocumentFiles, AMissingFileIsRefusedByName) {
    try {
        host::LoadDocument(path);
        FAIL();
    } catch (const host::LoadError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": cannot be read (no such file)");
    }
}

TEST_F(DocumentFiles, ALoadErrorNamesThePathItWasGiven) {
    // The unnamed stream is destroyed at the end of the statement, which closes the file before it
    // is loaded.
    std::ofstream(path) << "{\n  \"attributes\": 3\n}";
    try {
        host::LoadDocument(path);
        FAIL();
    } catch (const host::LoadError& e) {
        // The content error reads as it does for ParseDocument, with the full path in place of the
        // short name.
        EXPECT_EQ(std::string(e.what()), path + ": attributes: expected an array");
    }
}

// Saving over an existing file must leave exactly the serialized text, and loading that file again
// must give the same document.
TEST_F(DocumentFiles, SaveReplacesTheFileAndLeavesNoTemporary) {
    std::ofstream(path) << "old";
    host::DocumentData d = host::ParseDocument(kEveryType, path);
    host::SaveDocument(d, path);
    EXPECT_EQ(Read(path), host::SerializeDocument(d));
    EXPECT_EQ(host::SerializeDocument(host::LoadDocument(path)), host::SerializeDocument(d));
    // One entry in the folder means that a.sym is there and no helper file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The target may be read but not written. The save has to fail with the path in its message, keep
// the old content and leave nothing else in the folder.
TEST_F(DocumentFiles, ASaveThatCannotWriteLeavesTheTargetUntouched) {
    std::ofstream(path) << "old";
    // Deleting a file depends on the rights to its folder, so TearDown can still remove this one.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    try {
        host::SaveDocument(host::ParseDocument(kEveryType, path), path);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot be written", 0), 0u) << e.what();
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
