#include "host/StandIn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace command;
namespace fs = std::filesystem;

namespace {

// The repeated names carry different contents (A is 1 and 3, Open is My.Open and My.Open2), so a
// test can tell which duplicate was taken. The four targets cover a dimension, an id that no entry
// has, null, and a variable.
const char* const kDocument = R"({
  "attributes": [{"name": "A", "type": 3, "value": 1}, {"name": "B", "type": 3, "value": 2},
                 {"name": "A", "type": 3, "value": 3}],
  "symbolDefinition": {
    "standardActions": {"3": "Label.CDblClickServer"},
    "customActions": [{"name": "Open", "progId": "My.Open"}, {"name": "Open", "progId": "My.Open2"}],
    "symbolParameters": [{"name": "Left", "target": "d1"}, {"name": "Gone", "target": "d9"},
                         {"name": "Top", "target": null}, {"name": "X", "target": "v1"}],
    "attributeSets": {"SymbolAttr": [{"name": "Finish", "type": 8, "value": "Matt"}]}
  },
  "dimensions": [{"id": "d1", "name": "Dim1", "value": 0.025, "formula": "2*x"}],
  "variables": [{"id": "v1", "name": "x", "unitsType": 1, "value": 2.5, "formula": "Dim1*2"}]
})";

class StandInTest : public testing::Test {
protected:
    // The options have to be filled in before the host is made from them, which is why it is
    // created in the body and not in an initializer. Derived fixtures pass their own text here.
    explicit StandInTest(const char* text = kDocument, bool hasDocument = true) {
        options.toolbarName = "Symbols";
        options.registryKeyName = "Planform.Application";
        options.hasDocument = hasDocument;
        standIn = std::make_unique<host::StandIn>(host::ParseDocument(text, "t.sym"), counter, log, options);
    }
    // Fetching the active document is itself a counted host call, so tests that check the
    // counter's value keep track of each use of it.
    Ref<HostDocument> Doc() { return standIn->Application()->ActiveDocument(); }
    Ref<SymbolDefinition> Def() { return Doc()->GetSymbolDefinition(); }
    // A new set is tied to no document, and its members fail until AttachDocument has run. Sets
    // made here work on the entries of the same document.
    Ref<AttributeSet> Attributes() {
        Ref<AttributeSet> set = standIn->NewAttributeSet();
        set->AttachDocument(Doc());
        return set;
    }
    // Looks at the stored entries directly, past the attribute interfaces, so an edit is proved to
    // have reached the document. It prints the integer field, giving texts such as "A=1", and
    // therefore suits integer attributes.
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        for (const auto& a : standIn->Document().attributes) names.push_back(a.name + "=" + std::to_string(a.value.i));
        return names;
    }
    std::vector<nlohmann::json> LogLines() {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out.str());
        // A line that is not valid JSON makes parse throw and so fails the calling test.
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Gives 0 when the call throws nothing, so a test expecting a failure number then fails on the
    // comparison. Exceptions of other types pass through.
    static std::int32_t FailureNumber(const std::function<void()>& call) {
        try {
            call();
        } catch (const base::Failure& f) {
            return f.number;
        }
        return 0;
    }

    // The log writes into this stream, and LogLines reads it back from the beginning each time.
    std::ostringstream out;
    session::SessionLog log{&out};
    host::CallCounter counter;
    host::StandInOptions options;
    // Declared last and so destroyed first, while the counter, log and stream it was built with
    // still exist.
    std::unique_ptr<host::StandIn> standIn;
};

TEST_F(StandInTest, RemovingAnAbsentNameChangesNothing) {
    Attributes()->Remove("a");  // names compare exactly
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A=1", "B=2", "A=3"}));
}

TEST_F(StandInTest, RemoveTakesTheFirstOfDuplicatesAndAddAppends) {
    auto set = Attributes();
    set->Remove("A");
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"B=2", "A=3"}));
    // Add hands back the new attribute, and its type stays the I2 that was passed although the
    // stored entries are of another integer type.
    EXPECT_EQ(set->Add("B", Variant::I2(4))->ValueType(), vtI2);
    // The list is now B=2, A=3, B=4, so position 1 is the older B.
    set->RemoveAt(1);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A=3", "B=4"}));
}

// Added attributes count among those of their name, however removals and
// additions interleave: a removal by name always takes the first.
TEST_F(StandInTest, RemovalByNameTakesTheFirstAmongAddedOnesToo) {
    // After the first three edits and the second C the list is A=1, A=3, C=5, B=6, C=7. Position 3
    // takes C=5, the removal by name then has to find C=7, and removing A takes A=1.
    auto set = Attributes();
    set->Add("C", Variant::I2(5));
    set->Add("B", Variant::I2(6));
    set->Remove("B");  // the stored one
    set->Add("C", Variant::I2(7));
    set->RemoveAt(3);  // the first C, added and not yet removed by name
    set->Remove("C");
    set->Remove("A");
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A=3", "B=6"}));
    // From A=3, B=6 the first call takes B=6, the second finds nothing and must not disturb A=3,
    // and the last empties the list.
    set->Remove("B");
    set->Remove("B");  // none left
    set->Remove("A");
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{}));
    EXPECT_EQ(set->Count(), 0);
}

TEST_F(StandInTest, AnAttributeFollowsItsEntryWhenOthersAreRemoved) {
    auto set = Attributes();
    // The snapshot counts from 0 and the set from 1. Once the first entry is gone, B is Item(1) of
    // the set but still snapshot[1], so an attribute must hold on to its entry and not to a
    // position.
    const auto snapshot = set->Enumerate();
    set->RemoveAt(1);
    EXPECT_EQ(snapshot[1]->Name(), "B");
    EXPECT_EQ(snapshot[2]->Value(), Variant::I4(3));
    EXPECT_EQ(snapshot[0]->Name(), "A");  // removed: still what it was
    EXPECT_EQ(set->Item(1)->Name(), "B");
}

TEST_F(StandInTest, AnAttributeSetWorksOnlyOnceAttached) {
    auto set = standIn->NewAttributeSet();
    // Without a document the set fails instead of counting as empty, so a caller that forgets to
    // attach it is noticed.
    EXPECT_EQ(FailureNumber([&] { set->Count(); }), base::kObjectNotSet);
    set->AttachDocument(Doc());
    EXPECT_EQ(set->Count(), 3);
    EXPECT_EQ(FailureNumber([&] { set->Item(4); }), base::kSubscriptOutOfRange);
}

TEST_F(StandInTest, ATargetIsTheSameObjectEachTimeOrEmptyWhenGone) {
    auto parameters = Def()->SymbolParameters();
    ASSERT_EQ(parameters->Count(), 4);
    const Ref<HostObject> first = parameters->Item(1)->Target();
    EXPECT_TRUE(SameObject(first, parameters->Item(1)->Target()));
    // Reaching a dimension through a parameter or through the container has to give one object,
    // because callers compare objects by identity to learn whether two references mean the same
    // dimension.
    EXPECT_TRUE(SameObject(first, Doc()->GetDimensionContainer()->Dimensions()->Item(1)));
    EXPECT_FALSE(parameters->Item(2)->Target());  // its id names nothing
    EXPECT_FALSE(parameters->Item(3)->Target());  // null
    EXPECT_TRUE(SameObject(parameters->Item(4)->Target(), Doc()->GetVariableTable()->Item(1)));
}

TEST_F(StandInTest, ParametersAreInsertedAtTheirPositionAndStoredById) {
    auto parameters = Def()->SymbolParameters();
    auto variable = Doc()->GetVariableTable()->Item(1);
    // Left, Gone, Top, X becomes Left, Right, Gone, Top, X. Position 99 lies past the end and
    // appends Last, and removing position 1 drops Left, which leaves five entries with Right in
    // front.
    parameters->Add("Right", 2, variable);
    parameters->Add("Last", 99, nullptr);
    parameters->Remove(1);
    const auto& stored = *standIn->Document().symbolDefinition->symbolParameters;
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0].name, "Right");
    // What is stored is the variable's id and not its name x. A parameter added with a null object
    // stores no target at all.
    EXPECT_EQ(stored[0].target, "v1");
    EXPECT_EQ(stored[4].name, "Last");
    EXPECT_FALSE(stored[4].target);
}

TEST_F(StandInTest, DimensionsAndVariablesAnswerOnlyTheirOwnMembers) {
    auto dimension = Doc()->GetDimensionContainer()->Dimensions()->Item(1);
    auto variable = Doc()->GetVariableTable()->Item(1);
    EXPECT_EQ(dimension->Type(), kDimensionTypeCode);
    EXPECT_NE(variable->Type(), kDimensionTypeCode);
    EXPECT_TRUE(dimension->Constraint());
    EXPECT_EQ(variable->VariableName(), "x");
    // A member belonging to the other kind fails with a number and does not return a default, so
    // calling code must look at Type first.
    EXPECT_EQ(FailureNumber([&] { variable->Constraint(); }), 438);
    EXPECT_EQ(FailureNumber([&] { dimension->Formula(); }), 438);
    auto table = Doc()->GetVariableTable();
    // The variable table also resolves dimensions, by object and by name. An unknown name gives an
    // empty formula and no failure, unlike an unknown object below.
    EXPECT_EQ(table->NameOf(dimension), "Dim1");
    EXPECT_EQ(table->FormulaOf("Dim1"), "2*x");
    EXPECT_EQ(table->FormulaOf("x"), "Dim1*2");
    EXPECT_EQ(table->FormulaOf("nobody"), "");
    // Another host's object, or none, is not one of ours.
    struct Foreign : DimensionOrVariable {
        std::int32_t Type() override { return kDimensionTypeCode; }
        bool Constraint() override { return true; }
        std::int32_t DimensionType() override { return 1; }
        std::string VariableName() override { return "Dim1"; }
        std::int32_t UnitsType() override { return 1; }
        std::string Formula() override { return ""; }
        double Value() override { return 0; }
    };
    // This object claims the dimension type code and the existing name Dim1, so a check of type or
    // name would let it through. The table has to recognise its own objects.
    const Ref<DimensionOrVariable> foreign = std::make_shared<Foreign>();
    for (const Ref<DimensionOrVariable>& object : {foreign, Ref<DimensionOrVariable>()})
        EXPECT_EQ(FailureNumber([&] { table->NameOf(object); }), base::kInvalidProcedureCall);
    // A parameter stores its target as an id, and an object from elsewhere has none in this
    // document, so adding it must fail too.
    EXPECT_EQ(FailureNumber([&] { Def()->SymbolParameters()->Add("Left", 1, foreign); }), base::kInvalidProcedureCall);
}

TEST_F(StandInTest, AnAbsentStandardActionFailsWithEFail) {
    auto def = Def();
    EXPECT_EQ(FailureNumber([&] { def->GetStandardAction(2); }), base::kEFail);
    EXPECT_EQ(def->GetStandardAction(3)->ProgId(), "Label.CDblClickServer");
    // Setting an action that exists replaces its entry, and setting an absent one creates it. The
    // stored map holds the number as text and the ProgId, with no trace of the second argument.
    def->SetStandardAction(3, 0, "{00000000-0000-0000-0000-000000000000}");
    def->SetStandardAction(2, 1, "My.PropChange");
    EXPECT_EQ(standIn->Document().symbolDefinition->standardActions,
              (std::map<std::string, std::string>{{"2", "My.PropChange"},
                                                  {"3", "{00000000-0000-0000-0000-000000000000}"}}));
}

TEST_F(StandInTest, CustomActionsRemoveTheFirstOfAName) {
    auto actions = Def()->CustomActions();
    // Takes My.Open and leaves My.Open2 at position 1, so Flip lands at position 2.
    actions->Remove("Open");
    actions->Add("Flip", 1, "My.Flip");
    ASSERT_EQ(actions->Count(), 2);
    EXPECT_EQ(actions->Item(1)->ProgId(), "My.Open2");
    EXPECT_EQ(actions->Item(2)->Name(), "Flip");
}

// Emptying the list from the front, a middle removal, and the document as
// it is saved: the list the collection showed.
TEST_F(StandInTest, CustomActionsEmptiedFromTheFrontAreGoneFromTheDocument) {
    // The list starts as Open, Open, A, B, C. The two removals at the front take both Opens
    // although they go by name, and removing B from the middle leaves A and C.
    auto actions = Def()->CustomActions();
    for (const char* name : {"A", "B", "C"}) actions->Add(name, 1, std::string("My.") + name);
    actions->Remove(actions->Item(1)->Name());
    actions->Remove(actions->Item(1)->Name());
    actions->Remove("B");
    ASSERT_EQ(actions->Count(), 2);
    EXPECT_EQ(actions->Item(1)->Name(), "A");
    EXPECT_EQ(actions->Item(2)->Name(), "C");
    EXPECT_EQ(FailureNumber([&] { actions->Item(3); }), base::kSubscriptOutOfRange);
    std::vector<std::string> saved;
    for (const auto& a : *standIn->Document().symbolDefinition->customActions) saved.push_back(a.name + "=" + a.progId);
    EXPECT_EQ(saved, (std::vector<std::string>{"A=My.A", "C=My.C"}));
    // Removes once more after the document was read, so reading it must not leave the collection
    // with outdated positions: C moves up to 1.
    actions->Remove("A");
    EXPECT_EQ(actions->Item(1)->ProgId(), "My.C");
}

TEST_F(StandInTest, FormatValueShowsLengthsAnglesAndPlainNumbers) {
    struct Case {
        std::int32_t units;
        double value;
        const char* text;
    };
    // 0.125 and 0.375 are exact ties and go to the even digit, 0.12 and 0.38, while 2.675 is
    // stored slightly below its decimal value and gives 2.67. The limit counts the unit too: 1e56
    // has 57 digits, and ".00 mm" brings it to exactly 63. With one digit more, 1e57 loses its
    // last m.
    const Case cases[] = {{1, 25, "25.00 mm"},          {1, 0.9, "0.90 mm"},       {1, -2.5, "-2.50 mm"},
                          {2, M_PI / 2, "90.00\u00B0"}, {2, 1.5708, "90.00\u00B0"}, {0, 0.025, "0.025"},
                          {3, 2.5, "2.5"},              {7, 1e21, "1e+21"},
                          // printf's "%.2f", halves as the binary value lies; at most 63 characters.
                          {1, 0.125, "0.12 mm"},        {1, 0.375, "0.38 mm"},     {1, 2.675, "2.67 mm"},
                          {1, -0.001, "-0.00 mm"},      {1, -0.0, "-0.00 mm"},     {1, 1e15, "1000000000000000.00 mm"},
                          {1, 1e56, "100000000000000009190283508143378238084034459715684532224.00 mm"},
                          {1, 1e57, "1000000000000000048346692115553659057528394845890514255872.00 m"},
                          {1, 1e300, "100000000000000005250476025520442024870446858110815915491585411"}};
    auto doc = Doc();
    for (const Case& c : cases) EXPECT_EQ(doc->FormatValue(c.units, c.value), c.text) << c.units << " " << c.value;
}

// Lengths are written from their exact hundredths below 2^50, by to_chars
// above: both as printf writes them, halves and neighbours of halves too.
TEST_F(StandInTest, FormatValueWritesLengthsAsPrintfDoes) {
    auto doc = Doc();
    // The C library's own output is the expected text. The longest value tried below has 20 digits
    // before the point, so neither this buffer nor the limit of 63 characters cuts anything off.
    auto expectPrintf = [&](double value) {
        char text[128];
        std::snprintf(text, sizeof text, "%.2f mm", value);
        EXPECT_EQ(doc->FormatValue(1, value), text) << value;
    };
    // The neighbourhood of 2^50 is covered from both sides, since the way of writing changes
    // there. 1125899906842623.875 is the last double below it and also a tie between two
    // hundredths. The tiny values round to zero, where a minus sign must still be written.
    for (double value : {9.995, 99.995, 0.005, 0.015, 0.045, 1.005, 5e-324, 0x1p-60, 0x1p-61, 0x1p50, 0x1p50 - 0.25,
                         1125899906842623.875, 123456789.125, std::nan(""), HUGE_VAL})
        for (double sign : {1.0, -1.0}) expectPrintf(sign * value);
    // Odd eighths are exact ties between hundredths, and their neighbours one step away are not:
    // 0.125 gives 0.12, but the next double above it gives 0.13. An error of one step in the
    // rounding shows here.
    for (int i = -2000; i <= 2000; ++i) {
        const double eighths = i / 8.0, hundredths = i / 100.0, thousandths = i / 1000.0;
        for (double value : {eighths, hundredths, thousandths, std::nextafter(eighths, 1e9), std::nextafter(eighths, -1e9)})
            expectPrintf(value);
    }
    // The seed is fixed, so a failing value turns up again in the next run. The unsigned
    // multiplication wraps modulo 2^64 by definition.
    std::uint64_t bits = 0x243F6A8885A308D3ull;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        double value;
        // The upper 52 bits become the fraction and the low seven pick the exponent, so the two do
        // not share bits. 0x3C0 is 960, which less the bias of 1023 gives the exponent -63, and
        // adding up to 127 reaches 64. The sign bit stays 0, so these values are positive.
        const std::uint64_t chosen = (bits >> 12) | (std::uint64_t{0x3C0 + (bits & 0x7F)} << 52);  // 2^-63 to 2^64
        // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a
        // pointer cast would.
        std::memcpy(&value, &chosen, sizeof value);
        expectPrintf(value);
    }
}

TEST_F(StandInTest, EveryMemberCallCountsAndTheNthFails) {
    auto app = standIn->Application();  // the runner's own access: not a call
    EXPECT_EQ(counter.Count(), 0);
    auto doc = app->ActiveDocument();
    doc->DocumentFileName();
    EXPECT_EQ(counter.Count(), 2);

    // Two calls have been made, so the next one is the third and succeeds, and the one after it
    // fails.
    counter.SetFailAt(4, static_cast<std::int32_t>(0x80070005u));
    EXPECT_EQ(doc->DocumentFileName(), "t.sym");
    try {
        doc->DocumentFileName();
        FAIL() << "call 4 did not fail";
    } catch (const base::Failure& f) {
        EXPECT_EQ(f.number, static_cast<std::int32_t>(0x80070005u));
        EXPECT_EQ(f.source, host::kHostSource);
    }
    // The failure strikes once and the failed call was counted, so this is call 5 and works again.
    EXPECT_EQ(doc->DocumentFileName(), "t.sym");
    EXPECT_EQ(counter.Count(), 5);
}

TEST_F(StandInTest, EffectsOnTheHostAreLogged) {
    auto app = standIn->Application();
    app->SetCommandButtonState(42006, true);
    auto highlight = app->GetHighlightSet(0);
    // Asking twice for the same index must give the same set, or a later Clear would not reach
    // what was added earlier.
    EXPECT_EQ(highlight, app->GetHighlightSet(0));
    highlight->Clear();
    highlight->Add(Doc()->GetVariableTable()->Item(1));
    app->SetDismissNotice(true);
    app->RefreshDisplay();
    const auto lines = LogLines();
    // Five effects give five lines, so fetching the highlight set, the document or a variable logs
    // nothing. The Add line names its object by the id v1 and not by the name x.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"event":"host","member":"SetCommandButtonState","commandId":42006,"state":true})"));
    EXPECT_EQ(lines[1]["member"], "HighlightSet.Clear");
    EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"event":"host","member":"HighlightSet.Add","object":"v1"})"));
    EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"event":"host","member":"DismissNotice","value":true})"));
    EXPECT_EQ(lines[4]["member"], "RefreshDisplay");
}

TEST_F(StandInTest, TheToolbarHoldsTheCommandsButtonThird) {
    auto bars = standIn->Application()->GetToolbars();
    ASSERT_EQ(bars->Count(), 1);
    EXPECT_EQ(bars->Item(1)->Name(), "Symbols");
    // The expected id comes from the options the host was built with. Checking the second button
    // as well makes sure that not every button carries it.
    EXPECT_EQ(bars->Item(1)->Buttons()->Item(3)->CommandId(), options.commandButtonId);
    EXPECT_NE(bars->Item(1)->Buttons()->Item(2)->CommandId(), options.commandButtonId);
}

TEST_F(StandInTest, TheReporterLogsAndCountsEachReport) {
    auto reporter = standIn->Reporter();
    EXPECT_EQ(reporter, standIn->Reporter());
    // These are named variables because the call passes them as arguments that can be modified.
    // The last two do not appear in the logged line.
    std::string help = "h.chm", procedure = "tslSymbolBehavior.X Y()";
    std::int32_t context = 7, number = 13, style = 48, r1 = 0, r2 = 0;
    reporter->ReportError("src", "Type mismatch", help, context, number, procedure, style, r1, r2);
    EXPECT_EQ(standIn->Reports(), 1);
    EXPECT_EQ(counter.Count(), 1);
    // The whole text is compared, so the order of the fields and the single line end count too.
    // The raw strings need the delimiter j because the procedure's text contains a parenthesis
    // followed by a quote, which would end a plain raw string.
    EXPECT_EQ(out.str(),
              R"j({"event":"report","procedure":"tslSymbolBehavior.X Y()","source":"src","description":"Type mismatch",)j"
              R"j("number":13,"helpFile":"h.chm","helpContext":7,"style":48})j"
              "\n");
}

TEST_F(StandInTest, TheCommandControlForwardsEventsAndEndsTheCommand) {
    auto control = standIn->NewCommandControl();
    int initialized = 0;
    // The first handler is the one for Initialize, and the other three are left empty, so raising
    // their events must do nothing instead of calling an empty function.
    control->Connect({[&] { ++initialized; }, {}, {}, {}});
    auto basic = standIn->NewBasicCommand();
    control->SetCommand(basic);
    basic->RaiseInitialize();
    basic->RaiseActivate();  // no handler: nothing happens
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(control->GetBasicCommand(), basic);
    EXPECT_TRUE(SameObject(basic->Application(), standIn->Globals()->CurrentApplication()));
    // Ending the command through the control has to reach the command object itself and also leave
    // a line in the log. It is the first line, so connecting and raising events logged nothing.
    control->SetDone(true);
    EXPECT_TRUE(basic->done);
    EXPECT_EQ(LogLines().at(0), nlohmann::json::parse(R"({"event":"host","member":"Done","value":true})"));
}

TEST_F(StandInTest, TheLocatorFallsBackToTheEnglishLibrary) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("symprops-locator-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "lib_0411.dll") << "x";
    auto locator = standIn->NewResourceLocator();
    locator->SetBaseFolder(dir.string());
    locator->SetFilePrefix("lib_");
    // The locale is set after the locator was made and changes between the two lookups, so the
    // path has to be worked out anew on each call.
    standIn->SetLocale(0x0411);
    EXPECT_EQ(locator->LibraryPath(), (dir / "lib_0411.dll").string());
    standIn->SetLocale(0x0407);
    // No lib_0409.dll was created, so the fallback gives the path without requiring that the file
    // exists.
    EXPECT_EQ(locator->LibraryPath(), (dir / "lib_0409.dll").string());
    fs::remove_all(dir);
}

TEST_F(StandInTest, SymbolDefinitionPropertiesGoStraightIntoTheDocument) {
    auto def = Def();
    def->SetIconBitmaps("s.bmp", "l.bmp");
    def->CreateIconFromSheet(standIn->Application()->SheetSource());
    def->SetHonorLayerDisplay(true);
    def->SetHelpContext(12);
    EXPECT_EQ(def->HonorLayerDisplay(), Variant::Bool(true));
    EXPECT_EQ(def->HelpContext(), Variant::I4(12));
    const auto& stored = *standIn->Document().symbolDefinition;
    // Stops the test here when nothing was stored, because the next line dereferences it.
    ASSERT_TRUE(stored.iconBitmaps);
    EXPECT_EQ(stored.iconBitmaps->large, "l.bmp");
    EXPECT_TRUE(stored.iconFromSheet);

    ASSERT_TRUE(def->HasAttributeSet("SymbolAttr"));
    EXPECT_FALSE(def->HasAttributeSet("symbolattr"));
    // A set reached through the definition is already attached, so it can be read and edited
    // without AttachDocument.
    auto set = def->AttributeSets()->Item("SymbolAttr");
    EXPECT_EQ(set->Item(1)->Value(), Variant::Str("Matt"));
    set->Remove("Finish");
    EXPECT_EQ(set->Count(), 0);
}

// Many dimensions and variables, a few names held twice: the later holder
// of a name is never the one found.
class StandInMany : public StandInTest {
protected:
    static constexpr int kCount = 300;
    // The temporary string lives until the base constructor returns, and the text is parsed in
    // there. Text has to be static because it runs before the base exists.
    StandInMany() : StandInTest(Text().c_str()) {}
    static std::string Text() {
        nlohmann::json dimensions = nlohmann::json::array(), variables = nlohmann::json::array();
        // Dimension i holds i and variable i holds 2 * i, with different prefixes for names and
        // formulas, so a lookup that mixes up kinds or is off by one gives a wrong value.
        for (int i = 0; i < kCount; ++i) {
            const std::string n = std::to_string(i);
            dimensions.push_back({{"id", "d" + n}, {"name", "Dim" + n}, {"value", i}, {"formula", "f" + n}});
            variables.push_back({{"id", "v" + n}, {"name", "x" + n}, {"unitsType", 1}, {"value", 2 * i}, {"formula", "g" + n}});
        }
        // Both repeats come after the 300 regular entries, at position 301, with ids of their own.
        // Parameter Q points to the repeated x3 by its id, which must reach this later entry even
        // though a search by name stops at the first.
        dimensions.push_back({{"id", "d900"}, {"name", "Dim8"}, {"value", -2}, {"formula", "again"}});
        variables.push_back({{"id", "v900"}, {"name", "x3"}, {"unitsType", 1}, {"value", -3}, {"formula", "again"}});
        return nlohmann::json{{"symbolDefinition", {{"symbolParameters", {{{"name", "P"}, {"target", "d7"}}, {{"name", "Q"}, {"target", "v900"}}}}}},
                              {"dimensions", dimensions},
                              {"variables", variables}}
            .dump();
    }
};

TEST_F(StandInMany, EachIdAndNameIsFoundAtItsFirstEntry) {
    auto dimensions = Doc()->GetDimensionContainer()->Dimensions();
    auto table = Doc()->GetVariableTable();
    for (int i = 0; i < kCount; ++i) {
        const std::string n = std::to_string(i);
        auto dimension = dimensions->Item(i + 1);
        auto variable = table->Item(i + 1);
        EXPECT_EQ(dimension->Value(), i);
        EXPECT_EQ(table->NameOf(dimension), "Dim" + n);
        EXPECT_EQ(table->FormulaOf("Dim" + n), "f" + n);
        EXPECT_EQ(variable->VariableName(), "x" + n);
        EXPECT_EQ(variable->Value(), 2 * i);
        EXPECT_EQ(table->FormulaOf("x" + n), "g" + n);
    }
    // Ids count from 0 and positions from 1, so d7 is item 8.
    EXPECT_TRUE(SameObject(dimensions->Item(8), Def()->SymbolParameters()->Item(1)->Target()));
    EXPECT_TRUE(SameObject(table->Item(kCount + 1), Def()->SymbolParameters()->Item(2)->Target()));
    // A name held twice: its own object, the first entry's formula.
    auto other = dimensions->Item(kCount + 1);
    EXPECT_EQ(other->Value(), -2);
    // NameOf starts from the object and answers for the later entry, whereas FormulaOf is given
    // just the name and so finds f8 of the first Dim8, not "again".
    EXPECT_EQ(table->NameOf(other), "Dim8");
    EXPECT_EQ(table->FormulaOf("Dim8"), "f8");
    EXPECT_EQ(table->Item(kCount + 1)->Value(), -3);
    EXPECT_EQ(table->FormulaOf("x3"), "g3");
    EXPECT_EQ(table->FormulaOf("d7"), "");  // an id is no name
    // A document made in code may hold an id twice: one object, the first entry's.
    host::DocumentData made;
    // The list is absent until emplace creates it, and it must exist before anything is pushed
    // into it.
    made.dimensions.emplace();
    made.dimensions->push_back({"d1", "First", true, 1, 1.0, ""});
    made.dimensions->push_back({"d1", "Second", true, 1, 2.0, ""});
    host::StandIn twice(std::move(made), counter, log, options);
    auto both = twice.Application()->ActiveDocument()->GetDimensionContainer()->Dimensions();
    EXPECT_TRUE(SameObject(both->Item(2), both->Item(1)));
    // The second entry's 2.0 does not show at position 2, because the object is found by the
    // shared id.
    EXPECT_EQ(both->Item(2)->Value(), 1.0);
}

class StandInWithout : public StandInTest {
protected:
    // The definition is present but has nothing in it, so the document and definition can be
    // fetched while the parts below them are missing.
    StandInWithout() : StandInTest(R"({"symbolDefinition": {}})") {}
};

TEST_F(StandInWithout, AbsentPartsGiveNoObject) {
    EXPECT_FALSE(Def()->CustomActions());
    EXPECT_FALSE(Def()->SymbolParameters());
    EXPECT_FALSE(Doc()->GetDimensionContainer());
    EXPECT_FALSE(Doc()->GetVariableTable());
    // Leaves out the definition as well, so the missing object is now one level higher.
    host::StandIn bare(host::ParseDocument("{}", "b.sym"), counter, log, options);
    EXPECT_FALSE(bare.Application()->ActiveDocument()->GetSymbolDefinition());
    // Changed before the next host is built from it. With this option off there is no active
    // document, although a parsed one is handed over.
    options.hasDocument = false;
    host::StandIn none(host::ParseDocument("{}", "b.sym"), counter, log, options);
    EXPECT_FALSE(none.Application()->ActiveDocument());
}

}  // namespace
