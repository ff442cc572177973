// Rows on the clipboard: the spreadsheet text round trip, and rows copied
// in one symbol's dialog pasted in another's, with every value exact.
#include "base/TabText.h"
#include "platform/portable/SessionClipboard.h"

#include "SessionRun.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using testing_session::Json;
using testing_session::RunScripted;

// Fields of every awkward kind come back as they were, in any number.
TEST(TabText, GeneratedRowsComeBackWhole) {
    const std::vector<std::string> pieces = {"a", "Width", "\t", "\r", "\n", "\r\n", "\"", "\"\"", " ", "é", "幅", ""};
    std::mt19937 random(20261225);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::vector<std::string>> rows(1 + random() % 4);
        std::string text;
        for (auto& row : rows) {
            row.resize(1 + random() % 4);
            for (std::string& field : row)
                for (int n = random() % 4; n > 0; --n) field += pieces[random() % pieces.size()];
            // A line of one empty field is an empty line, which a paste leaves out.
            if (row.size() == 1 && row[0].empty()) row[0] = "x";
            text += base::TabLine(row);
        }
        ASSERT_EQ(base::TabLines(text), rows) << Json(text).dump();
    }
}

TEST(TabText, SpreadsheetTextReadsAsItsCells) {
    using Lines = std::vector<std::vector<std::string>>;
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},       // LF ends, and none at the end
        {"a\rb\n\n\r\nc", {{"a"}, {"b"}, {"c"}}},       // CR ends; empty lines left out
        {"a\t\t\n", {{"a", "", ""}}},                   // empty cells stay
        {"\"x\ty\"\t\"say \"\"hi\"\"\"\n", {{"x\ty", "say \"hi\""}}},
        {"\"two\nlines\"\tz\n", {{"two\nlines", "z"}}},
        {"\"open\tb\n", {{"\"open", "b"}}},             // a quote never closed is a character
        {"\"a\"b\tc\n", {{"\"a\"b", "c"}}},             // so is one closed before the cell ends
        {"a\"b\"\n", {{"a\"b\""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(base::TabLines(c.text), c.lines) << Json(c.text).dump();
}

Json Document(const Json& attributes) {
    Json document = testing_session::EmptyDocument();
    document["attributes"] = attributes;
    return document;
}

// The values of the custom attributes, by name, with their types.
Json Custom(const Json& document) {
    Json out = Json::object();
    for (const Json& a : document["attributes"])
        if (a["name"].get<std::string>()[0] != '_') out[a["name"].get<std::string>()] = {a["type"], a["value"]};
    return out;
}

// Extremes whose texts round, copied from one symbol and pasted into
// another, in another locale, come back exactly; a row of the second
// symbol of the same name in another letter case is updated.
TEST(RowClipboard, RowsCopiedFromOneSymbolKeepTheirExactValuesInAnother) {
    const Json source = Document(Json::parse(R"([
        {"name": "Ratio", "type": 5, "value": 0.30000000000000004},
        {"name": "Largest", "type": 5, "value": 1.7976931348623157e308},
        {"name": "Tiny", "type": 5, "value": 5e-324},
        {"name": "Single", "type": 4, "value": 0.1},
        {"name": "Short", "type": 2, "value": -32768},
        {"name": "Most", "type": 6, "value": "922337203685477.5807"},
        {"name": "Least", "type": 6, "value": "-922337203685477.5808"},
        {"name": "Stamp", "type": 7, "value": "2024-02-29T13:45:10"},
        {"name": "Early", "type": 7, "value": "0100-01-01"},
        {"name": "Hollow", "type": 11, "value": false},
        {"name": "Note", "type": 8, "value": "two\tcells\nand a line"},
        {"name": "Blob", "type": 17, "value": 3}
    ])"));
    const Json target = Document(Json::parse(R"([
        {"name": "RATIO", "type": 8, "value": "unknown"},
        {"name": "Kept", "type": 3, "value": 1}
    ])"));
    platform::portable::SessionClipboard clipboard;
    RunScripted(source, "tab 2\nfocus lvwCustomProps\nkey ctrl+shift+c\n", {}, &clipboard);
    const auto pasted = RunScripted(target, "tab 2\nfocus lvwCustomProps\nkey ctrl+v\nclick cmdOK\n", {"--locale", "1031"},
                                    &clipboard);

    Json expected = Custom(source);
    expected.erase("Ratio");
    expected.erase("Blob");  // a type the list cannot write: skipped
    expected["RATIO"] = {5, 0.30000000000000004};
    expected["Single"] = {5, static_cast<double>(0.1f)};  // a single is written as the double equal to it
    expected["Short"] = {3, -32768};
    expected["Kept"] = {3, 1};
    EXPECT_EQ(Custom(pasted.document), expected);
    // The one row it could not take was said.
    std::vector<std::string> messages;
    for (const Json& line : pasted.log)
        if (line["event"] == "message") messages.push_back(line["text"]);
    EXPECT_EQ(messages, std::vector<std::string>{"1 pasted line(s) could not be taken and were skipped."});
}

// Private data this dialog did not write is no reason to lose the text.
TEST(RowClipboard, AMalformedPrivateFormGivesWayToTheText) {
    for (const std::string data : {"", "something else\n", "tslSymbolBehavior412 attribute rows 1\nX\t5\tnot-bits\n",
                                   "tslSymbolBehavior412 attribute rows 1\nX\t3\t99999999999\n"}) {
        platform::portable::SessionClipboard clipboard;
        clipboard.Set("Width\t7\tNumber\r\n", {{"tslSymbolBehavior412.AttributeRows", data}});
        const auto run = RunScripted(Document(Json::array()), "tab 2\nfocus lvwCustomProps\nkey ctrl+v\nclick cmdOK\n", {},
                                     &clipboard);
        EXPECT_EQ(Custom(run.document), Json::parse(R"({"Width": [3, 7]})")) << Json(data).dump();
    }
}

}  // namespace
