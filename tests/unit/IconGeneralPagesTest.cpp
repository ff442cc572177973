// The icons and general tabs: a table of sessions over the icon source, the
// two boxes and the two browsed paths; a table of help context texts; the
// file-open dialog the browse buttons ask for.
#include "SessionRun.h"

#include "command/DefineSymBehavior.h"
#include "platform/Platform.h"

#include <deque>

namespace {

using testing_session::EmptyDocument;
using testing_session::Json;
using testing_session::RunScripted;

// -------------------------------------------------------------------- icons

struct IconCase {
    // Also the name of the generated test, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* script;  // the user's part on the icons tab
    bool automaticIcon;
    // Null where no bitmap names are to be written.
    Json iconBitmaps;
    bool iconFromSheet;
};

// Empty, since it only carries the case to the test body.
class IconSource : public testing::TestWithParam<IconCase> {};

TEST_P(IconSource, IsWrittenAtApplyFromWhatThePageShows) {
    const IconCase& c = GetParam();
    Json document = EmptyDocument();
    document["symbolDefinition"]["automaticIcon"] = false;  // so that writing true shows
    // The case's script runs first and OK last, so the definition shows what Apply made of the
    // page as the user left it. An empty script means the icons tab is never opened.
    const auto run = RunScripted(document, std::string(c.script) + "\nclick cmdOK\n");
    EXPECT_TRUE(run.Reports().empty());
    EXPECT_EQ(run.Definition()["automaticIcon"], c.automaticIcon);
    EXPECT_EQ(run.Definition()["iconBitmaps"], c.iconBitmaps);
    EXPECT_EQ(run.Definition()["iconFromSheet"], c.iconFromSheet);
}

// Builds the expected value in the form the definition stores, one name for each size.
Json Bitmaps(const char* small, const char* large) { return {{"small", small}, {"large", large}}; }

// Each size takes the browsed path if there is one and otherwise the text of its box, and a size
// with neither borrows the other's name. So browsing s.bmp, editing that box to edited.bmp and
// typing l.bmp for the large one gives s.bmp and l.bmp. In the scripts, "file" sets the answer of
// the next file dialog, and "file" with no name is a cancel. The names typed or browsed count only
// while the bitmap option is chosen.
INSTANTIATE_TEST_SUITE_P(
    Table, IconSource,
    testing::Values(
        IconCase{"PageNeverVisitedGeneratesTheIcon", "", true, nullptr, false},
        IconCase{"AutomaticIgnoresTheBitmapBoxes",
                 "tab 6\nclick optUseBitmap\nset txtSmallBitmap s.bmp\nclick optAutomaticIconGeneration", true,
                 nullptr, false},
        IconCase{"FromSheetIgnoresTheBitmapBoxes",
                 "tab 6\nclick optUseBitmap\nset txtSmallBitmap s.bmp\nclick optIconFromSheet", false, nullptr, true},
        IconCase{"OneBrowsedFileServesBothSizes", "tab 6\nclick optUseBitmap\nfile C:\\b\\s.bmp\nclick cmdBitmapBrowse",
                 false, Bitmaps("C:\\b\\s.bmp", "C:\\b\\s.bmp"), false},
        IconCase{"OneBrowsedLargeFileServesBothSizes",
                 "tab 6\nclick optUseBitmap\nfile C:\\b\\l.bmp\nclick cmdLargeBitmapBrowse", false,
                 Bitmaps("C:\\b\\l.bmp", "C:\\b\\l.bmp"), false},
        IconCase{"OneTypedFileServesBothSizes", "tab 6\nclick optUseBitmap\nset txtSmallBitmap s.bmp", false,
                 Bitmaps("s.bmp", "s.bmp"), false},
        IconCase{"OneTypedLargeFileServesBothSizes", "tab 6\nclick optUseBitmap\nset txtLargeBitmap l.bmp", false,
                 Bitmaps("l.bmp", "l.bmp"), false},
        IconCase{"TwoTypedFiles", "tab 6\nclick optUseBitmap\nset txtSmallBitmap s.bmp\nset txtLargeBitmap l.bmp",
                 false, Bitmaps("s.bmp", "l.bmp"), false},
        IconCase{"TwoBrowsedFiles",
                 "tab 6\nclick optUseBitmap\nfile s.bmp\nclick cmdBitmapBrowse\nfile l.bmp\nclick cmdLargeBitmapBrowse",
                 false, Bitmaps("s.bmp", "l.bmp"), false},
        IconCase{"BrowsedNameWinsOverAnEditedBox",
                 "tab 6\nclick optUseBitmap\nfile s.bmp\nclick cmdBitmapBrowse\nset txtSmallBitmap edited.bmp\n"
                 "set txtLargeBitmap l.bmp",
                 false, Bitmaps("s.bmp", "l.bmp"), false},
        IconCase{"CancelledBrowseKeepsTheTypedFile",
                 "tab 6\nclick optUseBitmap\nset txtSmallBitmap s.bmp\nfile\nclick cmdBitmapBrowse", false,
                 Bitmaps("s.bmp", "s.bmp"), false},
        IconCase{"CancelledBrowseKeepsTheBrowsedFile",
                 "tab 6\nclick optUseBitmap\nfile a.bmp\nclick cmdBitmapBrowse\nfile\nclick cmdBitmapBrowse", false,
                 Bitmaps("a.bmp", "a.bmp"), false},
        IconCase{"BitmapsWithNothingGivenWriteNothing", "tab 6\nclick optUseBitmap", false, nullptr, false}),
    [](const testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

TEST(IconPage, OnlyTheBitmapOptionEnablesTheSixBitmapControlsAndLeavingItKeepsTheirTexts) {
    const char* bitmapControls[] = {"cmdBitmapBrowse", "cmdLargeBitmapBrowse", "txtSmallBitmap",
                                    "txtLargeBitmap",  "lblSmall",             "lblLarge"};
    // The three dumps show the page as opened, after a browse with the bitmap option, and after
    // changing to the sheet option. The script then returns to bitmaps without browsing again, so
    // what OK writes must come from the earlier choice.
    const auto run = RunScripted(EmptyDocument(),
                                 "tab 6\ndump\nclick optUseBitmap\nfile s.bmp\nclick cmdBitmapBrowse\ndump\n"
                                 "click optIconFromSheet\ndump\nclick optUseBitmap\nclick cmdOK\n");
    for (const char* name : bitmapControls) {
        EXPECT_FALSE(run.Dump(0)[name]["enabled"].get<bool>()) << name;
        EXPECT_TRUE(run.Dump(1)[name]["enabled"].get<bool>()) << name;
        EXPECT_FALSE(run.Dump(2)[name]["enabled"].get<bool>()) << name;
    }
    EXPECT_EQ(run.Dump(0)["optAutomaticIconGeneration"]["value"], true);
    // The box is disabled by now but has not been emptied.
    EXPECT_EQ(run.Dump(2)["txtSmallBitmap"]["text"], "s.bmp");
    // The browsed path survived the detour through the other option.
    EXPECT_EQ(run.Definition()["iconBitmaps"], Bitmaps("s.bmp", "s.bmp"));
}

// The file-open dialog as the browse buttons see it.
class ScriptedUi : public platform::UiApi {
public:
    // Answers at once, so a message never holds up a test.
    int MessageBox(const std::string&, const std::string&, int) override { return 1; }
    // Notes what was asked before answering, then hands out the prepared answers in order. Once
    // they run out it returns an empty name, the same as a cancel.
    std::string OpenFile(const std::string& filter, const std::string& title, const std::string& initial) override {
        filters.push_back(filter);
        starts.push_back(title + "|" + initial);
        // Reading the front of an empty deque is undefined, so the queue is checked here and again
        // before the pop.
        std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    void HtmlHelp(std::int64_t, const std::string&, int, int) override {}
    std::string StockGuiFontFace() override { return "MS Shell Dlg"; }
    std::deque<std::string> answers;
    std::vector<std::string> filters;
    std::vector<std::string> starts;  // title|file name
};

TEST(IconPage, BrowseAsksForBitmapFilesAndACancelKeepsTheEarlierChoice) {
    ScriptedUi ui;
    // The dialog reaches the platform through this shared state. Only the user interface is
    // supplied, so the test must keep to actions that need none of the other four.
    platform::Current() = {nullptr, nullptr, nullptr, nullptr, &ui};
    {
        // The inner block ends the dialog's life while the platform is still set, and ui, declared
        // before it, outlives both.
        command::DefineSymBehavior dialog;
        command::IconPage& icons = dialog.icons;
        // The first click gets a path, the second an empty answer, which is a cancel.
        ui.answers = {"C:\\icons\\large.bmp", ""};
        // The caption is set by hand because the file dialog takes its title from the tab.
        dialog.tabSymBehavior.SetTabCaption(6, "Icons");
        dialog.tabSymBehavior.Select(6);
        // Calls the handler directly, so the bitmap option need not be chosen first to enable the
        // button.
        icons.cmdLargeBitmapBrowse.Click();
        icons.cmdLargeBitmapBrowse.Click();
        // Titled as the page, the box's path in the file name.
        EXPECT_EQ(ui.starts, (std::vector<std::string>{"Icons|", "Icons|C:\\icons\\large.bmp"}));
        EXPECT_EQ(ui.filters, (std::vector<std::string>{"Pictures (*.bmp)|*.bmp", "Pictures (*.bmp)|*.bmp"}));
        // The cancelled second browse has changed neither the path nor the box.
        EXPECT_EQ(icons.largeBitmapPath, "C:\\icons\\large.bmp");
        EXPECT_EQ(icons.txtLargeBitmap.Text(), "C:\\icons\\large.bmp");
        // Browsing fills in only its own size. Using one file for both is left to Apply, as the
        // table of icon cases shows.
        EXPECT_EQ(icons.smallBitmapPath, "");
    }
    // Puts the shared state back to empty, since ui is about to go and later tests must not find a
    // pointer to it.
    platform::Current() = {};
}

// ------------------------------------------------------------------ general

struct HelpCase {
    const char* name;
    const char* contextText;
    // Passed to the session as its locale, which decides whether the typed text counts as a
    // number.
    const char* locale;
    Json storedContext;        // what the definition holds after OK
    const char* report;        // "" for none
};

class HelpContext : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpContext, IsStoredRoundedWhenTheTextIsANumber) {
    const HelpCase& c = GetParam();
    Json document = EmptyDocument();
    document["symbolDefinition"]["helpFile"] = "old.chm";
    // A value that no case would store by itself, so finding 7 afterwards means that the context
    // was left alone, while 0 means that a zero was written.
    document["symbolDefinition"]["helpContext"] = 7;
    // The text is put in quotes so that leading blanks and an empty text reach the box as they
    // are.
    const auto run = RunScripted(document,
                                 std::string("tab 7\nset txtHelpFile new.chm\nset txtHelpContext \"") + c.contextText +
                                     "\"\nclick cmdOK\n",
                                 {"--locale", c.locale});
    EXPECT_EQ(run.Definition()["helpContext"], c.storedContext);
    // The help file is written first, whatever becomes of the context; but
    // after an Apply that reported a failure the document is saved as read.
    EXPECT_EQ(run.Definition()["helpFile"], *c.report ? "old.chm" : "new.chm");
    const std::vector<std::string> reports = run.Reports();
    // Exactly one report is expected, with this text; an empty string in the table means that
    // there must be none.
    if (*c.report) EXPECT_EQ(reports, std::vector<std::string>{c.report});
    else EXPECT_TRUE(reports.empty());
}

// Two steps decide the result: whether the text counts as numeric in the locale, and what its
// leading digits give. "12a" fails the first and leaves 7. "1,000" passes, but reading stops at
// the comma and stores 1. "(5)" passes too, yet no number can be read from its start, so 0 is
// stored. Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. 3000000000 is above 2147483647,
// the largest signed 32-bit value, so it is reported and 7 stays.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpContext,
    testing::Values(HelpCase{"RoundsUp", "12.7", "1033", 13, ""},
                    HelpCase{"HalfGoesToEvenBelow", "2.5", "1033", 2, ""},
                    HelpCase{"HalfGoesToEvenAbove", "3.5", "1033", 4, ""},
                    HelpCase{"LettersStoreNothing", "12a", "1033", 7, ""},
                    HelpCase{"EmptyStoresNothing", "", "1033", 7, ""},
                    // Numeric in the user's locale, then read as digits with a
                    // period, in every locale, up to what cannot go on.
                    HelpCase{"GroupedThousandStopsAtTheComma", "1,000", "1033", 1, ""},
                    HelpCase{"DecimalCommaOfTheLocaleStopsThere", "12,7", "1031", 12, ""},
                    HelpCase{"PeriodInAGermanLocaleIsTheDecimalPoint", "12.7", "1031", 13, ""},
                    HelpCase{"ParenthesesAreNumericButNoNumberStarts", "(5)", "1033", 0, ""},
                    HelpCase{"LeadingBlanksAndSign", "  -5", "1033", -5, ""},
                    HelpCase{"BeyondThirtyTwoBitsIsReported", "3000000000", "1033", 7,
                             "tslSymbolBehavior.DefineSymBehavior AddHelpContext"}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

TEST(GeneralPage, ReadsTheHelpDataAndNeverClearsAStoredHelpFile) {
    Json document = EmptyDocument();
    document["symbolDefinition"]["helpFile"] = "door.chm";
    document["symbolDefinition"]["helpContext"] = 4021;
    // The dump comes before the box is emptied, so it shows the values as read from the document,
    // while the definition shows what OK did with the empty box.
    const auto run = RunScripted(document, "tab 7\ndump\nset txtHelpFile \"\"\nclick cmdOK\n");
    const Json dump = run.Dump();
    EXPECT_EQ(dump["txtHelpFile"]["text"], "door.chm");
    EXPECT_EQ(dump["txtHelpContext"]["text"], "4021");
    // These controls exist on the page but are hidden, and the check box stays at 0.
    EXPECT_FALSE(dump["txtDescription"]["visible"].get<bool>());
    EXPECT_FALSE(dump["lblDescription"]["visible"].get<bool>());
    EXPECT_FALSE(dump["chkLinear"]["visible"].get<bool>());
    EXPECT_EQ(dump["chkLinear"]["value"], 0);
    // An empty box is not written, so the stored name survives.
    EXPECT_EQ(run.Definition()["helpFile"], "door.chm");
    // The context goes out to the box as text and comes back through the number reading unchanged.
    EXPECT_EQ(run.Definition()["helpContext"], 4021);
    EXPECT_TRUE(run.Reports().empty());
}

TEST(GeneralPage, ASymbolWithoutHelpDataOpensWithContextZero) {
    const auto run = RunScripted(EmptyDocument(), "tab 7\ndump\nclick cmdOK\n");
    EXPECT_EQ(run.Dump()["txtHelpFile"]["text"], "");
    // A missing context shows as "0" rather than as a blank, and OK then leaves 0 in the
    // definition.
    EXPECT_EQ(run.Dump()["txtHelpContext"]["text"], "0");
    EXPECT_EQ(run.Definition()["helpFile"], "");
    EXPECT_EQ(run.Definition()["helpContext"], 0);
}

}  // namespace
