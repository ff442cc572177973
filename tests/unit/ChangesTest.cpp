// The changes between a document as read and as it would be saved, as the
// dry run prints and logs them.
#include "runner/Changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both texts go through host::DocumentChanges, and each change is rendered by host::ChangeLine in
// the order it came back. Callers compare the whole vector, so a case fixes the number and the
// order of the lines as well as their text.
std::vector<std::string> Lines(const std::string& before, const std::string& after) {
    std::vector<std::string> lines;
    for (const host::Change& change : host::DocumentChanges(before, after)) lines.push_back(host::ChangeLine(change));
    return lines;
}

// One pair of JSON texts with the exact lines it must give. An empty list demands that no change
// be reported, and the label is used only to name the row in a failure.
struct ChangeCase {
    const char* what;
    const char* before;
    const char* after;
    std::vector<std::string> lines;
};

// Several rules are fixed by these rows. A type is shown when it differs or the attribute comes or
// goes: 12 to 14 under type 3 prints no type, while 3 to 8 prints both. A repeated name is
// numbered from its second use, as in W#2. In a name, ~ becomes ~0 and / becomes ~1, so a/b~c
// reads a~1b~0c and stays one path step. An order line lists only the new order, and leaves out
// _G, which moved as well.
const ChangeCase kCases[] = {
    {"the same document", R"({"attributes":[{"name":"W","type":3,"value":1}]})",
     R"({"attributes":[{"name":"W","type":3,"value":1}]})", {}},
    {"a value", R"({"attributes":[{"name":"W","type":3,"value":12}]})",
     R"({"attributes":[{"name":"W","type":3,"value":14}]})", {"attributes/W changed: 12 -> 14"}},
    {"a type, with the value", R"({"attributes":[{"name":"W","type":3,"value":12}]})",
     R"({"attributes":[{"name":"W","type":8,"value":"12"}]})", {"attributes/W changed: 12 (type 3) -> \"12\" (type 8)"}},
    {"values as stored", R"({"attributes":[{"name":"C","type":6,"value":"12.5"},{"name":"D","type":5,"value":0.1}]})",
     R"({"attributes":[{"name":"C","type":6,"value":"12.50"},{"name":"D","type":5,"value":0.30000000000000004}]})",
     {"attributes/C changed: \"12.5\" -> \"12.50\"", "attributes/D changed: 0.1 -> 0.30000000000000004"}},
    {"added and removed", R"({"attributes":[{"name":"A","type":11,"value":true},{"name":"B","type":8,"value":"x"}]})",
     R"({"attributes":[{"name":"B","type":8,"value":"x"},{"name":"C","type":7,"value":"2024-01-31"}]})",
     {"attributes/A removed: true (type 11)", "attributes/C added: \"2024-01-31\" (type 7)"}},
    // Behaviour attributes go to the end at every Apply: not an order.
    {"custom attributes in a new order, behaviours moved",
     R"({"attributes":[{"name":"_G","type":11,"value":true},{"name":"A","type":3,"value":1},{"name":"B","type":3,"value":2}]})",
     R"({"attributes":[{"name":"B","type":3,"value":2},{"name":"A","type":3,"value":1},{"name":"_G","type":11,"value":true}]})",
     {"attributes order: \"B\", \"A\""}},
    {"behaviours moved only",
     R"({"attributes":[{"name":"_G","type":11,"value":true},{"name":"A","type":3,"value":1}]})",
     R"({"attributes":[{"name":"A","type":3,"value":1},{"name":"_G","type":11,"value":true}]})", {}},
    {"an attribute added before the others is not an order",
     R"({"attributes":[{"name":"A","type":3,"value":1},{"name":"B","type":3,"value":2}]})",
     R"({"attributes":[{"name":"N","type":3,"value":0},{"name":"A","type":3,"value":1},{"name":"B","type":3,"value":2}]})",
     {"attributes/N added: 0 (type 3)"}},
    {"the second of one name",
     R"({"attributes":[{"name":"W","type":3,"value":1},{"name":"W","type":3,"value":2}]})",
     R"({"attributes":[{"name":"W","type":3,"value":1},{"name":"W","type":3,"value":3}]})",
     {"attributes/W#2 changed: 2 -> 3"}},
    {"names as pointer tokens, controls escaped", R"({"attributes":[]})",
     R"({"attributes":[{"name":"a/b~c\nd","type":1,"value":null}]})", {"attributes/a~1b~0c\\nd added: null (type 1)"}},
    {"definition members",
     R"({"symbolDefinition":{"helpFile":"","helpContext":0,"iconBitmaps":null,"standardActions":{"2":"A.B"}}})",
     R"({"symbolDefinition":{"helpFile":"door.chm","helpContext":7,"iconBitmaps":{"small":"s.bmp","large":"l.bmp"},"standardActions":{"2":"C.D","3":"E.F"}}})",
     {"symbolDefinition/helpFile changed: \"\" -> \"door.chm\"", "symbolDefinition/helpContext changed: 0 -> 7",
      "symbolDefinition/iconBitmaps changed: null -> {\"small\":\"s.bmp\",\"large\":\"l.bmp\"}",
      "symbolDefinition/standardActions/2 changed: \"A.B\" -> \"C.D\"", "symbolDefinition/standardActions/3 added: \"E.F\""}},
    {"lists of the definition, whole",
     R"({"symbolDefinition":{"customActions":[{"name":"Open","progId":"D.Open"}],"symbolParameters":[{"name":"L","target":"d1"}]}})",
     R"({"symbolDefinition":{"customActions":[],"symbolParameters":null}})",
     {"symbolDefinition/customActions changed: [{\"name\":\"Open\",\"progId\":\"D.Open\"}] -> []",
      "symbolDefinition/symbolParameters changed: [{\"name\":\"L\",\"target\":\"d1\"}] -> null"}},
    {"the SymbolAttr set by name",
     R"({"symbolDefinition":{"attributeSets":{"SymbolAttr":[{"name":"F","type":8,"value":"Matt"},{"name":"G","type":8,"value":"x"}]}}})",
     R"({"symbolDefinition":{"attributeSets":{"SymbolAttr":[{"name":"G","type":8,"value":"x"},{"name":"F","type":8,"value":"Gloss"}]}}})",
     {"symbolDefinition/attributeSets/SymbolAttr/F changed: \"Matt\" -> \"Gloss\"",
      "symbolDefinition/attributeSets/SymbolAttr order: \"G\", \"F\""}},
    {"a definition where there was none", R"({"symbolDefinition":null})", R"({"symbolDefinition":{"helpFile":""}})",
     {"symbolDefinition changed: null -> {\"helpFile\":\"\"}"}},
};

// EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed label tells which row
// it was.
TEST(DocumentChanges, OneLineForEachChange) {
    for (const ChangeCase& c : kCases) EXPECT_EQ(Lines(c.before, c.after), c.lines) << c.what;
}

// The event form keeps the values as JSON instead of text. When the type changes too, old and new
// are objects holding both type and value; a plain member carries its bare value.
TEST(DocumentChanges, EventsCarryTheStoredValues) {
    // W both moves from first to second and turns from 12 (type 3) into 1.5 (type 5). That makes
    // two separate changes, the one of the value first and the one of the order after it.
    const auto changes = host::DocumentChanges(R"({"attributes":[{"name":"W","type":3,"value":12},{"name":"X","type":3,"value":1}]})",
                                               R"({"attributes":[{"name":"X","type":3,"value":1},{"name":"W","type":5,"value":1.5}]})");
    // Stops here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(changes.size(), 2u);
    // The dumped texts are compared, so the member order event, kind, path, old, new is fixed here
    // along with the contents.
    EXPECT_EQ(host::ChangeEvent(changes[0]).dump(),
              R"({"event":"change","kind":"changed","path":"attributes/W","old":{"type":3,"value":12},"new":{"type":5,"value":1.5}})");
    // Unlike the printed line, which shows just the new order, the event lists the names of both
    // sides.
    EXPECT_EQ(host::ChangeEvent(changes[1]).dump(),
              R"({"event":"change","kind":"order","path":"attributes","old":["W","X"],"new":["X","W"]})");
    // Neither a nor b is a member of a real document: the comparison also descends into plain
    // objects, giving the path a/b.
    const auto added = host::DocumentChanges(R"({"a":{}})", R"({"a":{"b":1}})");
    ASSERT_EQ(added.size(), 1u);
    // An added member has no earlier value, so the event has no old member at all, not a null one.
    EXPECT_EQ(host::ChangeEvent(added[0]).dump(), R"({"event":"change","kind":"added","path":"a/b","new":1})");
}

// The arguments are the number of changes, the number of changed documents and, for a run over
// several, the number of documents. Without the last one the documents are not mentioned.
TEST(DocumentChanges, CountSaysNothingWasWritten) {
    EXPECT_EQ(host::DryRunCount(1, 1, std::nullopt), "1 change; nothing written");
    // Zero takes the plural, so the singular belongs to exactly 1.
    EXPECT_EQ(host::DryRunCount(0, 0, std::nullopt), "0 changes; nothing written");
    // With a total given, both document counts appear: 5 changes, in 2 of the 3 documents.
    EXPECT_EQ(host::DryRunCount(5, 2, 3), "5 changes in 2 of 3 documents; nothing written");
}

}  // namespace
