// The standard actions and custom actions tabs, each as a table of sessions:
// what the document holds, what the user does, what the boxes and the grid
// show and what Apply leaves in the document.
#include "SessionRun.h"

namespace {

using testing_session::EmptyDocument;
using testing_session::HostCallNumber;
using testing_session::Json;
using testing_session::RunScripted;

// Expected in standardActions for a kind whose box is empty at OK. The attribute set stores null
// for the same state, so the two stores are checked against different values.
constexpr char kNull[] = "{00000000-0000-0000-0000-000000000000}";

// Type 8 goes with a string value here, so this helper does not suit numeric attributes.
Json Str(const std::string& name, const std::string& value) { return {{"name", name}, {"type", 8}, {"value", value}}; }

// ------------------------------------------------------------ standard actions

struct StandardCase {
    const char* name;
    Json attributes;
    // Keyed by kind: "2" is the action behind txtOnProperties, "3" the one behind
    // txtOnDoubleClick. A kind left out is one the definition does not have.
    Json stored;           // the definition's standard actions
    const char* script;    // the user's edits, before the dump
    // Serves two checks: the box text at the dump, and the _DoubleClickCommand attribute after OK,
    // where "" stands for null. propertyBox does the same for _PropertyChangeCommand.
    const char* doubleClickBox;
    const char* propertyBox;
    // Names both kinds in every row, since OK writes both even where the definition held only one
    // or none.
    Json written;          // the standard actions after OK
};

class StandardActions : public testing::TestWithParam<StandardCase> {};

// Each row runs one session. The dump comes before cmdOK, so the box texts compared are the ones
// OK then writes to the definition and to the attributes.
TEST_P(StandardActions, ShowTheDefinitionOverTheAttributesAndWriteBothStores) {
    const StandardCase& c = GetParam();
    Json document = EmptyDocument();
    document["attributes"] = c.attributes;
    document["symbolDefinition"]["standardActions"] = c.stored;
    // With an empty c.script this leaves a blank line in the script, which the session passes
    // over.
    const auto run = RunScripted(document, std::string("tab 4\n") + c.script + "\ndump\nclick cmdOK\n");

    // Holds for the rows with a missing kind too: falling back to the attribute, or to an empty
    // box, is normal and must not be reported.
    EXPECT_TRUE(run.Reports().empty());
    const Json dump = run.Dump();
    EXPECT_EQ(dump["txtOnDoubleClick"]["text"], c.doubleClickBox);
    EXPECT_EQ(dump["txtOnProperties"]["text"], c.propertyBox);
    EXPECT_EQ(run.Definition()["standardActions"], c.written);
    // The attribute set ends up with the same identifiers; an empty box stores none.
    const auto attribute = [](const char* text) { return *text ? Json(text) : Json(nullptr); };
    // Compared with the box and not with the attribute the document began with. In
    // DefinitionWinsOverTheAttribute, _DoubleClickCommand starts as B.Dbl, the box shows A.Dbl
    // from the definition, and OK must leave A.Dbl in both stores.
    EXPECT_EQ(run.Attribute("_DoubleClickCommand"), attribute(c.doubleClickBox));
    EXPECT_EQ(run.Attribute("_PropertyChangeCommand"), attribute(c.propertyBox));
}

// The rows fix the order of sources for a box: a stored identifier first, then the attribute where
// the kind is null or absent, then empty. Label.CDblClickServer is the exception: it shows as an
// empty box, and OK replaces it with kNull. The row name becomes part of the test name, so it must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, StandardActions,
    testing::Values(
        StandardCase{"LabelServerNeverShown", Json::array(), {{"3", "Label.CDblClickServer"}}, "", "", "",
                     {{"2", kNull}, {"3", kNull}}},
        StandardCase{"NullClassIdKeepsTheAttribute", Json::array({Str("_PropertyChangeCommand", "A.Prop")}),
                     {{"2", kNull}}, "", "", "A.Prop", {{"2", "A.Prop"}, {"3", kNull}}},
        StandardCase{"DefinitionWinsOverTheAttribute", Json::array({Str("_DoubleClickCommand", "B.Dbl")}),
                     {{"3", "A.Dbl"}}, "", "A.Dbl", "", {{"2", kNull}, {"3", "A.Dbl"}}},
        StandardCase{"ClearedBoxClearsTheAction", Json::array({Str("_PropertyChangeCommand", "A.Prop")}),
                     {{"2", "A.Prop"}}, "set txtOnProperties \"\"", "", "", {{"2", kNull}, {"3", kNull}}},
        // Kind 2 is absent, so the host fails it with E_FAIL: no report, and kind 3 is still read.
        StandardCase{"MissingActionIsPassedOver", Json::array(), {{"3", "A.Dbl"}}, "", "A.Dbl", "",
                     {{"2", kNull}, {"3", "A.Dbl"}}},
        StandardCase{"TypedTextIsPassedAsItStands", Json::array(), Json::object(),
                     "set txtOnDoubleClick \" My.Dbl \"", " My.Dbl ", "", {{"2", kNull}, {"3", " My.Dbl "}}}),
    [](const testing::TestParamInfo<StandardCase>& info) { return std::string(info.param.name); });

// A definition holding both actions, and one command attribute besides.
Json BothActionsStored(const std::string& attribute, const std::string& value) {
    // The attribute's value should differ from Stored.Prop and Stored.Dbl, so that a box or a
    // written action shows which store it came from.
    Json document = EmptyDocument();
    document["attributes"] = Json::array({Str(attribute, value)});
    document["symbolDefinition"]["standardActions"] = {{"2", "Stored.Prop"}, {"3", "Stored.Dbl"}};
    return document;
}

TEST(StandardActionsFailure, AnUnreadActionIsLeftAsStoredUntilTheUserChangesIt) {
    const Json document = BothActionsStored("_DoubleClickCommand", "Attr.Dbl");
    const std::string script = "tab 4\nclick cmdOK\n";
    // A first run finds the position of the call among the session's host calls, and --fail-at
    // then takes that position. Document and script must be the same up to that call in both runs,
    // or the number points at another call.
    const long call = HostCallNumber(document, script, "SymbolDefinition.GetStandardAction");
    ASSERT_GT(call, 0);
    // The part after the colon is the error to fail with. The tests that give only the number get
    // E_FAIL, which this call treats as a missing action, so another error is needed here.
    const std::vector<std::string> failing = {"--fail-at", std::to_string(call) + ":" + testing_session::kAccessDenied};

    // Neither action was read: Apply writes neither over what is stored.
    auto run = RunScripted(document, script, failing);
    // One report covers both actions: the first failure ends the reading.
    EXPECT_EQ(run.Reports(), std::vector<std::string>{"tslSymbolBehavior.DefineSymBehavior PopulateStandardActions"});
    EXPECT_EQ(run.Definition()["standardActions"], (Json{{"2", "Stored.Prop"}, {"3", "Stored.Dbl"}}));

    // What the user types is theirs to write.
    run = RunScripted(document, "tab 4\nset txtOnDoubleClick New.Dbl\nclick cmdOK\n", failing);
    // Kind 3 takes the typed text, while kind 2, unread and untouched, keeps Stored.Prop. The
    // decision is made for each box, not for the page.
    EXPECT_EQ(run.Definition()["standardActions"], (Json{{"2", "Stored.Prop"}, {"3", "New.Dbl"}}));
}

TEST(StandardActionsFailure, AnInjectedEFailIsTakenForAMissingAction) {
    const Json document = BothActionsStored("_PropertyChangeCommand", "Attr.Prop");
    const std::string script = "dump\n";
    // The first such call reads kind 2, which is why the property box falls back below while the
    // double-click box still shows its stored value.
    const long call = HostCallNumber(document, script, "SymbolDefinition.GetStandardAction");
    const auto run = RunScripted(document, script, {"--fail-at", std::to_string(call)});
    EXPECT_TRUE(run.Reports().empty());
    // Stored.Prop is in the definition, but the failed read hides it, so the attribute's value is
    // shown as if the kind were absent.
    EXPECT_EQ(run.Dump()["txtOnProperties"]["text"], "Attr.Prop");
    EXPECT_EQ(run.Dump()["txtOnDoubleClick"]["text"], "Stored.Dbl");
}

TEST(StandardActionsFailure, AnEFailOfAnyOtherCallIsReportedAndTheActionLeftAsStored) {
    const Json document = BothActionsStored("_PropertyChangeCommand", "Attr.Prop");
    const std::string script = "tab 4\nclick cmdOK\n";
    // The same E_FAIL as in the test above, but from reading the identifier of an action already
    // obtained. Only GetStandardAction may use that code to say there is no action; here it is a
    // real failure.
    const long call = HostCallNumber(document, script, "ActionCommand.ProgId");
    ASSERT_GT(call, 0);
    const auto run = RunScripted(document, script, {"--fail-at", std::to_string(call)});
    EXPECT_EQ(run.Reports(), std::vector<std::string>{"tslSymbolBehavior.DefineSymBehavior PopulateStandardActions"});
    EXPECT_EQ(run.Definition()["standardActions"], (Json{{"2", "Stored.Prop"}, {"3", "Stored.Dbl"}}));
}

// -------------------------------------------------------------- custom actions

Json Action(const std::string& name, const std::string& progId) { return {{"name", name}, {"progId", progId}}; }

// Grid rows as [name, identifier] pairs.
Json Rows(std::initializer_list<std::pair<const char*, const char*>> rows) {
    // Starts as an array and not as a default Json, which is null and would not compare equal to
    // an empty list.
    Json list = Json::array();
    for (const auto& [name, progId] : rows) list.push_back(Json::array({name, progId}));
    return list;
}

// The grid's rows below the header, without the fixed column.
Json GridRows(const Json& dump) {
    Json rows = Json::array();
    // The dump is const, so looking up a key does not create it: the grid must be in the dump.
    const Json& cells = dump["mfgCustomActions"]["cells"];
    // Row 0 is the header and column 0 the fixed column, so row r gives [name, identifier] from
    // columns 1 and 2.
    for (std::size_t r = 1; r < cells.size(); ++r) rows.push_back({cells[r][1], cells[r][2]});
    return rows;
}

struct GridCase {
    const char* name;
    Json stored;
    const char* script;  // the user's edits on the tab, before the dump
    // Includes the blank entry row, where the grid has one, as a last pair of empty strings.
    Json rows;           // the grid below its header afterwards
    // Holds just the rows with both a name and an identifier, in grid order, so it can be shorter
    // than rows.
    Json written;        // the custom actions after OK
};

class CustomActions : public testing::TestWithParam<GridCase> {};

// The grid is compared as it stood before OK and the list as OK rebuilt it, so a row may be on
// show and still be missing from the document.
TEST_P(CustomActions, EditTheGridAndRebuildTheListFromCompleteRows) {
    const GridCase& c = GetParam();
    Json document = EmptyDocument();
    document["symbolDefinition"]["customActions"] = c.stored;
    const auto run = RunScripted(document, std::string("tab 5\n") + c.script + "\ndump\nclick cmdOK\n");
    EXPECT_TRUE(run.Reports().empty());
    EXPECT_EQ(GridRows(run.Dump()), c.rows);
    EXPECT_EQ(run.Definition()["customActions"], c.written);
}

// Shown as grid rows 1 and 2, which makes row 3 the entry row that the scripts select with "cell
// mfgCustomActions 3 1".
const Json kTwo = Json::array({Action("Open", "My.Open"), Action("Print", "My.Print")});

// Add fills a blank last row and appends a new one; Modify fills the row without appending. So in
// AddAfterModifyFilledTheEntryRow, Close takes row 3, Add finds no blank row and puts Save in a
// new row 4, and the grid ends without an entry row. Remove deletes the current row, but only
// empties it when it is the last one left.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomActions,
    testing::Values(
        GridCase{"StoredListShownWithAnEntryRow", kTwo, "", Rows({{"Open", "My.Open"}, {"Print", "My.Print"}, {"", ""}}),
                 kTwo},
        GridCase{"AddIntoTheEntryRowAppendsANewOne", kTwo,
                 "set txtCustomActionName Close\nset txtCustomAction My.Close\nclick cmdAdd",
                 Rows({{"Open", "My.Open"}, {"Print", "My.Print"}, {"Close", "My.Close"}, {"", ""}}),
                 Json::array({Action("Open", "My.Open"), Action("Print", "My.Print"), Action("Close", "My.Close")})},
        GridCase{"AddOfAKnownNameOrAnEmptyBoxDoesNothing", kTwo,
                 "set txtCustomActionName Open\nset txtCustomAction Other.Open\nclick cmdAdd\n"
                 "set txtCustomActionName Close\nset txtCustomAction \"\"\nclick cmdAdd\n"
                 "set txtCustomActionName \"\"\nset txtCustomAction My.Close\nclick cmdAdd",
                 Rows({{"Open", "My.Open"}, {"Print", "My.Print"}, {"", ""}}), kTwo},
        GridCase{"AddAfterModifyFilledTheEntryRow", kTwo,
                 "cell mfgCustomActions 3 1\nset txtCustomActionName Close\nset txtCustomAction My.Close\n"
                 "click cmdModify\nset txtCustomActionName Save\nset txtCustomAction My.Save\nclick cmdAdd",
                 Rows({{"Open", "My.Open"}, {"Print", "My.Print"}, {"Close", "My.Close"}, {"Save", "My.Save"}}),
                 Json::array({Action("Open", "My.Open"), Action("Print", "My.Print"), Action("Close", "My.Close"),
                              Action("Save", "My.Save")})},
        GridCase{"ModifyThatEmptiesTheIdentifierDropsTheAction", kTwo,
                 "cell mfgCustomActions 1 2\nset txtCustomAction \"\"\nclick cmdModify",
                 Rows({{"Open", ""}, {"Print", "My.Print"}, {"", ""}}), Json::array({Action("Print", "My.Print")})},
        GridCase{"RemoveDeletesTheCurrentRow", kTwo, "cell mfgCustomActions 1 1\nclick cmdRemove",
                 Rows({{"Print", "My.Print"}, {"", ""}}), Json::array({Action("Print", "My.Print")})},
        GridCase{"RemoveOnTheOnlyRowEmptiesIt", Json::array(),
                 "cell mfgCustomActions 1 1\nset txtCustomActionName Close\nset txtCustomAction My.Close\n"
                 "click cmdModify\nclick cmdRemove",
                 Rows({{"", ""}}), Json::array()},
        GridCase{"IncompleteStoredActionIsShownButDropped",
                 Json::array({Action("Open", ""), Action("", "My.Nameless"), Action("Print", "My.Print")}), "",
                 Rows({{"Open", ""}, {"", "My.Nameless"}, {"Print", "My.Print"}, {"", ""}}),
                 Json::array({Action("Print", "My.Print")})}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(CustomActionsGrid, ClickingARowCopiesItIntoTheBoxesAndMarksTheDialogChanged) {
    Json document = EmptyDocument();
    document["symbolDefinition"]["customActions"] = kTwo;
    // The click is on column 2, yet both boxes are filled: the whole row is copied, not the cell.
    // The script never clicks OK or Apply.
    const auto run = RunScripted(document, "tab 5\ndump\ncell mfgCustomActions 2 2\ndump\n");
    EXPECT_FALSE(run.Dump(0)["cmdApply"]["enabled"].get<bool>());
    const Json after = run.Dump(1);
    EXPECT_EQ(after["txtCustomActionName"]["text"], "Print");
    EXPECT_EQ(after["txtCustomAction"]["text"], "My.Print");
    EXPECT_TRUE(after["cmdApply"]["enabled"].get<bool>());
    // Cancelled: the document keeps its list.
    EXPECT_EQ(run.Definition()["customActions"], kTwo);
}

TEST(CustomActionsGrid, ListNotReadWholeIsLeftAsStoredAndSaidSo) {
    Json document = EmptyDocument();
    document["symbolDefinition"]["customActions"] = kTwo;
    const std::string script = "tab 5\ndump\ntab 7\nset txtHelpFile new.chm\nclick cmdOK\n";
    // Asks for the second Item call, the one for Print, so that the read breaks off with Open
    // already in the grid.
    const long call = HostCallNumber(document, script, "CustomActionCollection.Item", 2);
    ASSERT_GT(call, 0);
    const auto run = RunScripted(document, script, {"--fail-at", std::to_string(call)});
    EXPECT_EQ(GridRows(run.Dump()), Rows({{"Open", "My.Open"}, {"", ""}}));
    // The first report comes from the broken read, the second from OK, which refuses to rebuild
    // the list from a partial grid.
    EXPECT_EQ(run.Reports(), (std::vector<std::string>{"tslSymbolBehavior.DefineSymBehavior PopulateCustomActionsGrid",
                                                       "tslSymbolBehavior.DefineSymBehavior CreateCustomActions"}));
    // Rebuilding from the grid would have kept Open and lost Print.
    EXPECT_EQ(run.Definition()["customActions"], kTwo);
    // Only the list is kept: the other pages' changes are saved.
    EXPECT_EQ(run.Definition()["helpFile"], "new.chm");
}

TEST(CustomActionsGrid, ListBeyondSixteenBitsIsLeftAsStoredAndTheRestSaved) {
    Json document = EmptyDocument();
    Json& list = document["symbolDefinition"]["customActions"];
    // Indexes 0 to 32767 make 32768 actions, one more than a signed 16-bit number can count.
    for (int i = 0; i <= 32767; ++i) list.push_back(Action("A" + std::to_string(i), "My.A" + std::to_string(i)));
    const Json stored = list;
    // The Remove gives the list an edit that must not reach the document. The help context is set
    // between Apply and OK so that the second write has something of its own to save.
    const auto run = RunScripted(document, "tab 5\nclick cmdRemove\ntab 7\nset txtHelpFile new.chm\nclick cmdApply\n"
                                           "set txtHelpContext 5\nclick cmdOK\n");
    // Said once for the session, though both Applies leave the list.
    EXPECT_EQ(run.Reports(), std::vector<std::string>{"tslSymbolBehavior.DefineSymBehavior CreateCustomActions"});
    EXPECT_EQ(run.Definition()["customActions"], stored);
    EXPECT_EQ(run.Definition()["helpFile"], "new.chm");
    // Set after the Apply, so it shows that OK wrote the other pages again although the list was
    // refused once more.
    EXPECT_EQ(run.Definition()["helpContext"], 5);
}

TEST(CustomActionsGrid, RebuildThatFailsHalfWayPutsTheStoredListBack) {
    Json document = EmptyDocument();
    document["symbolDefinition"]["customActions"] = kTwo;
    const std::string script = "tab 5\nset txtCustomActionName Close\nset txtCustomAction My.Close\nclick cmdAdd\n"
                               "click cmdOK\n";
    // The grid has three complete rows at OK, so failing the second Add stops the rebuild with one
    // action added and two to come.
    const long call = HostCallNumber(document, script, "CustomActionCollection.Add", 2);
    ASSERT_GT(call, 0);
    const auto run = RunScripted(document, script, {"--fail-at", std::to_string(call)});
    EXPECT_EQ(run.Reports(), std::vector<std::string>{"tslSymbolBehavior.DefineSymBehavior CreateCustomActions"});
    // Neither the partly rebuilt list nor the added Close may remain: a failed rebuild loses the
    // user's edit, not the stored actions.
    EXPECT_EQ(run.Definition()["customActions"], kTwo);
}

// The grid can still be edited when the document has no list, but OK has nowhere to put the rows
// and says nothing about it.
TEST(CustomActionsGrid, NoListInTheDocumentLeavesTheGridEmptyAndWritesNothing) {
    Json document = EmptyDocument();
    document["symbolDefinition"]["customActions"] = nullptr;
    const auto run = RunScripted(document, "tab 5\nset txtCustomActionName Close\nset txtCustomAction My.Close\n"
                                           "click cmdAdd\ndump\nclick cmdOK\n");
    EXPECT_TRUE(run.Reports().empty());
    EXPECT_EQ(GridRows(run.Dump()), Rows({{"Close", "My.Close"}, {"", ""}}));
    // Still null: OK must not create a list, not even an empty one.
    EXPECT_TRUE(run.Definition()["customActions"].is_null());
}

}  // namespace
