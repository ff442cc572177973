// The user's gestures on a small form: which events each raises, in which
// order, and where Tab, Enter, Escape and Space go.
#include "forms/UserInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace forms;

namespace {

// A text box, a check box, two option buttons in a frame, a hidden and a
// disabled text box, a label, a frame hiding its box, and three buttons:
// OK (default), Cancel (cancel) and Other. Every event is written down.
struct SmallForm {
    Form form{"frm"};
    TextBox txt{form, "txt"};
    CheckBox chk{form, "chk"};
    Frame fra{form, "fra"};
    OptionButton opt1{form, "opt1", &fra};
    OptionButton opt2{form, "opt2", &fra};
    TextBox hidden{form, "hidden"};
    TextBox disabled{form, "disabled"};
    Label lbl{form, "lbl"};
    Frame page{form, "page"};
    TextBox onPage{form, "onPage", &page};
    Button cmdOK{form, "cmdOK"};
    Button cmdCancel{form, "cmdCancel"};
    Button cmdOther{form, "cmdOther"};
    std::vector<std::string> events;

    SmallForm() {
        form.SetView(nullptr);  // nothing on screen, whatever the process set
        cmdOK.isDefault = true;
        cmdCancel.isCancel = true;
        hidden.SetVisible(false);
        disabled.SetEnabled(false);
        page.SetVisible(false);
        form.KeyDown = [this](int key, int) { events.push_back("frm.KeyDown " + std::to_string(key)); };
        form.KeyUp = [this](int key, int) { events.push_back("frm.KeyUp " + std::to_string(key)); };
        for (Control* c : form.Controls()) {
            const std::string name = c->Name();
            c->Click = [this, name] { events.push_back(name + ".Click"); };
            c->Change = [this, name] { events.push_back(name + ".Change"); };
            c->GotFocus = [this, name] { events.push_back(name + ".GotFocus"); };
            c->LostFocus = [this, name] { events.push_back(name + ".LostFocus"); };
            c->KeyDown = [this, name](int key, int) { events.push_back(name + ".KeyDown " + std::to_string(key)); };
            c->KeyUp = [this, name](int key, int) { events.push_back(name + ".KeyUp " + std::to_string(key)); };
            c->KeyPress = [this, name](int& ascii) { events.push_back(name + ".KeyPress " + std::to_string(ascii)); };
            c->MouseDown = [this, name](const MouseArgs&) { events.push_back(name + ".MouseDown"); };
            c->MouseUp = [this, name](const MouseArgs&) { events.push_back(name + ".MouseUp"); };
        }
    }
    // Focus without the focus events in the record.
    void FocusQuietly(Control& c) {
        form.SetFocusTo(&c);
        events.clear();
    }
    // Only the Click events, for the tables about what a key does.
    std::vector<std::string> Clicks() const {
        std::vector<std::string> clicks;
        for (const auto& e : events)
            if (e.size() > 6 && e.compare(e.size() - 6, 6, ".Click") == 0) clicks.push_back(e);
        return clicks;
    }
};

TEST(UserInput, AKeyRaisesKeyDownKeyPressKeyUpFormFirstWhenItPreviews) {
    for (const bool preview : {true, false}) {
        SmallForm f;
        f.form.keyPreview = preview;
        f.FocusQuietly(f.txt);
        UserKey(f.form, 'A', 0);
        std::vector<std::string> expected = {"txt.KeyDown 65", "txt.KeyPress 97", "txt.Change", "txt.KeyUp 65"};
        if (preview) {
            expected.insert(expected.begin(), "frm.KeyDown 65");
            expected.insert(expected.end() - 1, "frm.KeyUp 65");
        }
        EXPECT_EQ(f.events, expected) << "keyPreview " << preview;
        EXPECT_EQ(f.txt.Text(), "a");
    }
}

TEST(UserInput, EnterEscapeAndSpaceActOnTheRightControl) {
    struct Case {
        const char* focus;
        int key;
        int shift;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {"cmdCancel", kKeyReturn, 0, {"cmdCancel.Click"}},  // a focused push button is the default
        {"cmdOther", kKeyReturn, 0, {"cmdOther.Click"}},
        {"txt", kKeyReturn, 0, {"cmdOK.Click"}},
        {"chk", kKeyReturn, 0, {"cmdOK.Click"}},
        {"txt", kKeyReturn, kCtrlMask, {}},
        {"txt", kKeyEscape, 0, {"cmdCancel.Click"}},
        {"cmdOK", kKeyEscape, 0, {"cmdCancel.Click"}},
        {"chk", kKeySpace, 0, {"chk.Click"}},
        {"opt2", kKeySpace, 0, {"opt2.Click"}},
        {"cmdOther", kKeySpace, 0, {"cmdOther.Click"}},
        {"txt", kKeySpace, 0, {}},
    };
    for (const Case& c : cases) {
        SmallForm f;
        f.FocusQuietly(*f.form.Find(c.focus));
        UserKey(f.form, c.key, c.shift);
        EXPECT_EQ(f.Clicks(), c.clicks) << c.focus << " key " << c.key << " shift " << c.shift;
    }
    SmallForm f;
    f.FocusQuietly(f.chk);
    UserKey(f.form, kKeySpace, 0);
    EXPECT_EQ(f.chk.Value(), 1);
    UserKey(f.form, kKeySpace, 0);
    EXPECT_EQ(f.chk.Value(), 0);
    f.FocusQuietly(f.txt);
    UserKey(f.form, kKeySpace, 0);
    EXPECT_EQ(f.txt.Text(), " ");
}

// A key delivered a message at a time, as a window delivers it: the
// dialog's keys act at their release and the window never takes them;
// Ctrl+Tab counts whichever of Ctrl and Tab is let go first.
TEST(UserInput, KeyStrokesActAtTheReleaseAndKeepTheDialogsKeysFromTheWindow) {
    struct Case {
        const char* focus;
        int key;
        int downShift, upShift;
        bool dialogs;                     // the window must not take the key
        std::vector<std::string> atDown;  // the events by the end of the press
        std::vector<std::string> atUp;    // and those of the release
    };
    const Case cases[] = {
        {"txt", kKeyReturn, 0, 0, true, {"frm.KeyDown 13", "txt.KeyDown 13"}, {"frm.KeyUp 13", "txt.KeyUp 13", "cmdOK.Click"}},
        {"txt", kKeyEscape, 0, 0, true, {"frm.KeyDown 27", "txt.KeyDown 27"}, {"frm.KeyUp 27", "txt.KeyUp 27", "cmdCancel.Click"}},
        {"opt1", kKeyDown, 0, 0, true, {"frm.KeyDown 40", "opt1.KeyDown 40"},
         {"frm.KeyUp 40", "opt1.KeyUp 40", "opt1.LostFocus", "opt2.GotFocus", "opt2.Click"}},
        {"txt", 'A', 0, 0, false, {"frm.KeyDown 65", "txt.KeyDown 65"}, {"frm.KeyUp 65", "txt.KeyUp 65"}},
        // Ctrl let go first: the release is Ctrl+Tab's all the same.
        {"txt", kKeyTab, kCtrlMask, 0, true, {"frm.KeyDown 9", "txt.KeyDown 9"}, {"frm.KeyUp 9", "txt.KeyUp 9"}},
        {"txt", kKeyTab, 0, 0, true, {"txt.LostFocus", "chk.GotFocus"}, {}},
    };
    for (const Case& c : cases) {
        SmallForm f;
        f.FocusQuietly(*f.form.Find(c.focus));
        KeyStrokes keys;
        EXPECT_EQ(keys.Down(f.form, c.key, c.downShift), c.dialogs) << c.focus << " key " << c.key;
        EXPECT_EQ(f.events, c.atDown) << c.focus << " key " << c.key;
        f.events.clear();
        keys.Up(f.form, c.key, c.upShift);
        EXPECT_EQ(f.events, c.atUp) << c.focus << " key " << c.key;
    }
    // The character of a dialog's key is the dialog's too; a text's is the text's.
    SmallForm f;
    f.FocusQuietly(f.txt);
    KeyStrokes keys;
    int enter = kKeyReturn, letter = 'a';
    EXPECT_TRUE(keys.Press(f.form, enter, 0));
    EXPECT_FALSE(keys.Press(f.form, letter, 0));
    f.txt.KeyPress = [](int& ascii) { ascii = 0; };
    EXPECT_TRUE(keys.Press(f.form, letter, 0));
}

// Arrow keys move within the option group and select; Alt and a caption's
// mnemonic act on its control, a label's on the control after it.
TEST(UserInput, ArrowKeysInAGroupAndMnemonics) {
    constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
    struct Case {
        const char* focus;
        int key;
        int shift;
        const char* focused;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {"opt1", kDown, 0, "opt2", {"opt2.Click"}},
        {"opt1", kRight, 0, "opt2", {"opt2.Click"}},
        {"opt2", kDown, 0, "opt1", {"opt1.Click"}},  // round to the first
        {"opt1", kUp, 0, "opt2", {"opt2.Click"}},
        {"opt2", kLeft, 0, "opt1", {"opt1.Click"}},
        {"chk", kDown, 0, "chk", {}},
        {"txt", 'K', kAltMask, "cmdOK", {"cmdOK.Click"}},
        {"txt", 'E', kAltMask, "chk", {"chk.Click"}},
        {"txt", 'W', kAltMask, "opt2", {"opt2.Click"}},
        {"txt", 'L', kAltMask, "cmdOK", {}},  // the label's: the next that can take the focus, round to the first
        {"txt", 'Z', kAltMask, "txt", {}},
        {"txt", 'K', 0, "txt", {}},
        {"txt", 'K', kAltMask | kCtrlMask, "txt", {}},
    };
    for (const Case& c : cases) {
        SmallForm f;
        f.cmdOK.SetCaption("O&K");
        f.chk.SetCaption("Ch&eck");
        f.opt2.SetCaption("T&wo");
        f.lbl.SetCaption("&Label");
        f.FocusQuietly(*f.form.Find(c.focus));
        UserKey(f.form, c.key, c.shift);
        const std::string focused = f.form.ActiveControl() ? f.form.ActiveControl()->Name() : "";
        EXPECT_EQ(focused, c.focused) << c.focus << " key " << c.key;
        EXPECT_EQ(f.Clicks(), c.clicks) << c.focus << " key " << c.key << " shift " << c.shift;
    }
    EXPECT_EQ(MnemonicOf("名前(&N):"), 'N');
    EXPECT_EQ(MnemonicOf("Fish && &chips"), 'C');
    EXPECT_EQ(MnemonicOf("No mnemonic &"), 0);
}

// Shown, the form gives the focus to the first control made that can take
// it (not the first in Tab order), so the first Tab goes on from there.
TEST(UserInput, TheFormShowsWithTheFocusOnItsFirstControl) {
    SmallForm f;
    f.cmdOK.SetTabIndex(0);
    f.txt.SetEnabled(false);
    f.form.ShowModal();
    EXPECT_EQ(f.form.ActiveControl(), &f.chk);
    UserKey(f.form, kKeyTab, 0);
    EXPECT_EQ(f.form.ActiveControl(), &f.opt1);
}

TEST(UserInput, EnterWithoutAUsableDefaultButtonClicksNothing) {
    SmallForm f;
    f.cmdOK.SetEnabled(false);
    f.FocusQuietly(f.txt);
    UserKey(f.form, kKeyReturn, 0);
    EXPECT_TRUE(f.Clicks().empty());
}

TEST(UserInput, TabFollowsTabIndexAndSkipsWhatCannotTakeTheFocus) {
    SmallForm f;
    // The buttons first, then the rest in creation order; renumbering moves the others.
    f.cmdOK.SetTabIndex(0);
    f.cmdCancel.SetTabIndex(1);
    f.cmdOther.SetTabIndex(2);
    EXPECT_EQ(f.txt.TabIndex(), 3);
    // The two option buttons are one stop: the first, none being selected.
    const std::vector<std::string> forward = {"cmdOK", "cmdCancel", "cmdOther", "txt", "chk", "opt1", "cmdOK", "cmdCancel"};
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < forward.size(); ++i) {
        UserKey(f.form, kKeyTab, 0);
        seen.push_back(f.form.ActiveControl()->Name());
    }
    EXPECT_EQ(seen, forward);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        UserKey(f.form, kKeyTab, kShiftMask);
        seen.push_back(f.form.ActiveControl()->Name());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"cmdOK", "opt1", "chk"}));
    // With one selected, that one is the group's stop.
    f.opt2.SetValue(true);
    f.FocusQuietly(f.chk);
    UserKey(f.form, kKeyTab, 0);
    EXPECT_EQ(f.form.ActiveControl(), &f.opt2);
    // Tab reaches no key handler; the page's box joins the order once its page shows.
    for (const auto& e : f.events) EXPECT_EQ(e.find("Key"), std::string::npos) << e;
    f.page.SetVisible(true);
    f.FocusQuietly(f.opt2);
    UserKey(f.form, kKeyTab, 0);
    EXPECT_EQ(f.form.ActiveControl(), &f.onPage);
}

TEST(UserInput, AClickDoesTheControlsOwnThing) {
    struct Case {
        const char* control;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"chk", {"chk.GotFocus", "chk.MouseDown", "chk.MouseUp", "chk.Click"}},
        {"opt2", {"opt2.GotFocus", "opt2.MouseDown", "opt2.MouseUp", "opt2.Click"}},
        {"cmdOther", {"cmdOther.GotFocus", "cmdOther.MouseDown", "cmdOther.MouseUp", "cmdOther.Click"}},
        {"lbl", {"lbl.MouseDown", "lbl.MouseUp", "lbl.Click"}},  // a label takes no focus
    };
    for (const Case& c : cases) {
        SmallForm f;
        UserClick(*f.form.Find(c.control));
        EXPECT_EQ(f.events, c.events) << c.control;
    }
    SmallForm f;
    UserClick(f.chk);
    EXPECT_EQ(f.chk.Value(), 1);
    UserClick(f.opt1);
    UserClick(f.opt2);
    EXPECT_FALSE(f.opt1.Value());
    EXPECT_TRUE(f.opt2.Value());
}

// A Change handler that warns about a non-numeric text selects all of it, so
// the next key replaces the text instead of adding to it.
TEST(UserInput, ASelectionMadeInChangeIsTheOneTheNextKeyReplaces) {
    SmallForm f;
    f.txt.Change = [&f] {
        if (f.txt.Text().find_first_not_of("0123456789") == std::string::npos) return;
        f.txt.SetSelStart(0);
        f.txt.SetSelLength(static_cast<int>(f.txt.Text().size()));
    };
    UserPaste(f.txt, "x");
    EXPECT_EQ(f.txt.SelLength(), 1);
    UserType(f.txt, "7");
    EXPECT_EQ(f.txt.Text(), "7");
    UserType(f.txt, "8");
    EXPECT_EQ(f.txt.Text(), "78");
}

TEST(UserInput, TypingRaisesTheKeysOfEachCharacterAndKeyPressMaySwallowOne) {
    SmallForm f;
    f.form.keyPreview = false;
    f.txt.KeyPress = [&f](int& ascii) {
        f.events.push_back("txt.KeyPress " + std::to_string(ascii));
        if (ascii == '-') ascii = 0;
    };
    UserType(f.txt, "1-2");
    EXPECT_EQ(f.txt.Text(), "12");
    EXPECT_EQ(f.events, (std::vector<std::string>{"txt.GotFocus", "txt.KeyDown 49", "txt.KeyPress 49", "txt.Change",
                                                  "txt.KeyUp 49", "txt.KeyDown 189", "txt.KeyPress 45", "txt.KeyUp 189",
                                                  "txt.KeyDown 50", "txt.KeyPress 50", "txt.Change", "txt.KeyUp 50"}));
}

TEST(UserInput, ClosingFromTheTitleBarAsksQueryUnload) {
    for (const int keep : {0, 1}) {
        SmallForm f;
        f.form.ShowModal();
        int mode = -1;
        f.form.QueryUnload = [&](int& cancel, int unloadMode) {
            cancel = keep;
            mode = unloadMode;
        };
        UserClose(f.form);
        EXPECT_EQ(mode, kUnloadFormControlMenu);
        EXPECT_EQ(f.form.Visible(), keep == 1);
    }
}

// A list of twenty rows (ten show whole, headless), a grid of a header row,
// a fixed column and thirty rows, an editable combo and a list-only one.
struct NavigationForm {
    Form form{"frm"};
    ListView list{form, "lvw"};
    Grid grid{form, "mfg", 31, 4};
    ComboBox combo{form, "cbo", ComboStyle::DropDownCombo};
    ComboBox choice{form, "cboList", ComboStyle::DropDownList};
    TextBox txt{form, "txt"};
    std::vector<std::string> events;

    NavigationForm() {
        form.SetView(nullptr);
        list.Move(0, 0, 6000, 2520);
        grid.Move(0, 0, 6000, 3240);
        for (int r = 1; r <= 20; ++r) list.AddRow("R" + std::to_string(r));
        for (const char* item : {"Bottom", "Height", "Left"}) {
            combo.AddItem(item);
            choice.AddItem(item);
        }
        list.KeyDown = [this](int key, int) { events.push_back("KeyDown " + std::to_string(key)); };
        list.KeyUp = [this](int key, int) {
            events.push_back("KeyUp " + std::to_string(key) + " at " + std::to_string(list.CurrentRow()));
        };
        list.Click = [this] { events.push_back("Click"); };
        grid.SelChange = [this] { events.push_back("SelChange"); };
        grid.Click = [this] { events.push_back("Click"); };
        combo.Click = [this] { events.push_back("Click"); };
    }
};

// Each key from a current row; a page key goes to the edge of the rows
// shown, then a page further.
TEST(UserInput, TheListsKeysMoveItsCurrentRowAsTheReportListDoes) {
    struct Case {
        int from, key, shift, row;
    };
    const Case cases[] = {
        {1, kKeyDown, 0, 2},   {1, kKeyUp, 0, 1},        {20, kKeyDown, 0, 20},    {5, kKeyHome, 0, 1},
        {5, kKeyEnd, 0, 20},   {2, kKeyPageDown, 0, 10}, {10, kKeyPageDown, 0, 19}, {19, kKeyPageDown, 0, 20},
        {5, kKeyPageUp, 0, 1}, {7, kKeyDown, kAltMask, 7}, {7, kKeyDown, kCtrlMask, 8},
    };
    for (const Case& c : cases) {
        NavigationForm f;
        f.list.SelectRow(c.from);
        f.list.Geometry().EnsureVisible(c.from);
        f.form.SetFocusTo(&f.list);
        UserKey(f.form, c.key, c.shift);
        EXPECT_EQ(f.list.CurrentRow(), c.row) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(f.list.SelectedRow(), c.row) << "from " << c.from << " key " << c.key;
    }
    // From the end, Page Up goes to the first row shown, then a page up.
    NavigationForm f;
    f.form.SetFocusTo(&f.list);
    UserKey(f.form, kKeyEnd, 0);
    UserKey(f.form, kKeyPageUp, 0);
    EXPECT_EQ(f.list.CurrentRow(), 11);
    UserKey(f.form, kKeyPageUp, 0);
    EXPECT_EQ(f.list.CurrentRow(), 2);
    // A letter: the next row that begins with it, round to the first.
    f.list.SetRowText(1, "Q1");
    UserKey(f.form, 'Q', 0);
    EXPECT_EQ(f.list.CurrentRow(), 1);
    UserKey(f.form, 'R', 0);
    EXPECT_EQ(f.list.CurrentRow(), 2);
}

TEST(UserInput, TheListsRowMovesBetweenKeyDownAndKeyUpWithoutAClick) {
    NavigationForm f;
    f.form.SetFocusTo(&f.list);
    UserKey(f.form, kKeyDown, 0);
    EXPECT_EQ(f.events, (std::vector<std::string>{"KeyDown 40", "KeyUp 40 at 2"}));
}

TEST(UserInput, TheGridsKeysMoveTheCurrentCellAndNeverOntoAFixedOne) {
    struct Case {
        int row, col, key, toRow, toCol;
    };
    const Case cases[] = {
        {1, 1, kKeyUp, 1, 1},       {1, 1, kKeyLeft, 1, 1},      {1, 1, kKeyDown, 2, 1},
        {1, 1, kKeyRight, 1, 2},    {5, 2, kKeyHome, 5, 1},      {5, 2, kKeyEnd, 5, 3},
        {1, 1, kKeyPageDown, 12, 1}, {12, 3, kKeyPageUp, 1, 3},  {25, 1, kKeyPageDown, 30, 1},
    };
    for (const Case& c : cases) {
        NavigationForm f;
        f.grid.SelectCell(c.row, c.col);
        f.form.SetFocusTo(&f.grid);
        f.events.clear();
        UserKey(f.form, c.key, 0);
        EXPECT_EQ(f.grid.Row(), c.toRow) << c.row << "," << c.col << " key " << c.key;
        EXPECT_EQ(f.grid.Col(), c.toCol) << c.row << "," << c.col << " key " << c.key;
        const bool moved = c.toRow != c.row || c.toCol != c.col;
        EXPECT_EQ(f.events, moved ? std::vector<std::string>{"SelChange"} : std::vector<std::string>{});
    }
}

TEST(UserInput, AClickOnAFixedCellLeavesTheCurrentCell) {
    NavigationForm f;
    f.grid.SelectCell(3, 2);
    f.events.clear();
    UserClickCell(f.grid, 0, 1);
    UserClickCell(f.grid, 4, 0);
    EXPECT_EQ(f.grid.Row(), 3);
    EXPECT_EQ(f.grid.Col(), 2);
    EXPECT_EQ(f.events, (std::vector<std::string>{"Click", "Click"}));
    UserClickCell(f.grid, 4, 1);
    EXPECT_EQ(f.grid.Row(), 4);
}

TEST(UserInput, TheCombosUpAndDownStepThroughItsListAndItsOtherKeysMoveTheCaret) {
    NavigationForm f;
    UserType(f.combo, "Lx");
    UserKey(f.form, kKeyDown, 0);
    EXPECT_EQ(f.combo.Text(), "Bottom");
    UserKey(f.form, kKeyDown, 0);
    UserKey(f.form, kKeyUp, 0);
    EXPECT_EQ(f.combo.ListIndex(), 0);
    EXPECT_EQ(f.events, (std::vector<std::string>{"Click", "Click", "Click"}));
    // The entry is all selected; Home, End and the arrows put the caret.
    UserType(f.combo, "T");
    EXPECT_EQ(f.combo.Text(), "T");
    UserKey(f.form, kKeyHome, 0);
    UserType(f.combo, "a");
    UserKey(f.form, kKeyEnd, 0);
    UserKey(f.form, kKeyLeft, 0);
    UserType(f.combo, "b");
    UserKey(f.form, kKeyDelete, 0);
    EXPECT_EQ(f.combo.Text(), "ab");
    // A text box takes Up and Down as Left and Right.
    UserType(f.txt, "abc");
    UserKey(f.form, kKeyUp, 0);
    UserType(f.txt, "X");
    UserKey(f.form, kKeyHome, 0);
    UserKey(f.form, kKeyDown, 0);
    UserKey(f.form, kKeyPageDown, 0);
    UserType(f.txt, "Y");
    EXPECT_EQ(f.txt.Text(), "aYbXc");
    // Shift moves the caret end of the selection; Ctrl moves by words.
    UserPaste(f.txt, "ab cd");
    UserKey(f.form, kKeyLeft, kCtrlMask);
    UserKey(f.form, kKeyLeft, kShiftMask);
    UserKey(f.form, kKeyLeft, kShiftMask);
    EXPECT_EQ(f.txt.SelStart(), 1);
    EXPECT_EQ(f.txt.SelLength(), 2);
    UserKey(f.form, kKeyRight, kShiftMask | kCtrlMask);
    EXPECT_EQ(f.txt.SelStart(), 3);
    EXPECT_EQ(f.txt.SelLength(), 0);
    // A list without free text takes Home, End and the page keys too.
    f.form.SetFocusTo(&f.choice);
    UserKey(f.form, kKeyEnd, 0);
    EXPECT_EQ(f.choice.ListIndex(), 2);
    UserKey(f.form, kKeyHome, 0);
    EXPECT_EQ(f.choice.ListIndex(), 0);
}

// Alt+Down drops the list down: Enter and Escape then close it and reach no
// button; the focus leaving closes it too.
TEST(UserInput, EnterAndEscapeOnADroppedListOnlyCloseIt) {
    SmallForm f;
    ComboBox combo{f.form, "cbo", ComboStyle::DropDownList};
    combo.AddItem("a");
    f.FocusQuietly(combo);
    for (const int key : {kKeyReturn, kKeyEscape}) {
        UserKey(f.form, kKeyDown, kAltMask);
        EXPECT_TRUE(combo.Dropped());
        UserKey(f.form, key, 0);
        EXPECT_FALSE(combo.Dropped());
    }
    UserKey(f.form, kKeyF4, 0);
    UserKey(f.form, kKeyTab, 0);
    EXPECT_FALSE(combo.Dropped());
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "cmdOK.Click"), 0);
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "cmdCancel.Click"), 0);
    f.FocusQuietly(combo);
    UserKey(f.form, kKeyReturn, 0);
    EXPECT_EQ(f.events.back(), "cmdOK.Click");
}

// As the real combo: its first focus selects all of its text; later ones
// find the caret where a new text put it, at the start; an entry chosen
// while it has the focus is all selected; Tab selects all of a text.
TEST(UserInput, TypingIntoAComboReplacesWhatTheRealComboSelects) {
    NavigationForm f;
    f.combo.SetText("Left");
    UserType(f.combo, "W");
    EXPECT_EQ(f.combo.Text(), "W");
    f.form.SetFocusTo(&f.grid);
    f.combo.SetText("Top");
    UserType(f.combo, "X");
    EXPECT_EQ(f.combo.Text(), "XTop");
    UserSelectEntry(f.combo, 1);
    UserType(f.combo, "Y");
    EXPECT_EQ(f.combo.Text(), "Y");
    f.txt.SetText("old");
    f.form.SetFocusTo(&f.choice);
    UserKey(f.form, kKeyTab, 0);
    ASSERT_EQ(f.form.ActiveControl(), &f.txt);
    UserType(f.txt, "new");
    EXPECT_EQ(f.txt.Text(), "new");
}

// A release on the pressed row is a click of the list; a drop elsewhere is
// none. The release is on the row as the move left the list.
TEST(UserInput, ADragReleasesOnItsRowAsTheListShowsItAfterTheMove) {
    NavigationForm f;
    std::vector<int> releasedOn;
    f.list.MouseUp = [&f, &releasedOn](const MouseArgs& a) { releasedOn.push_back(f.list.Geometry().HitTest(a.x, a.y)); };
    f.list.MouseMove = [&f](const MouseArgs&) { f.list.SetTopRow(f.list.TopRow() + 1); };
    UserDragRow(f.list, 3, {DropPoint::Where::Row, 3, nullptr});
    UserDragRow(f.list, 2, {DropPoint::Where::Row, 15, nullptr});
    EXPECT_EQ(releasedOn, (std::vector<int>{3, 15}));
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "Click"), 1);
    bool formUp = false;
    f.form.MouseUp = [&formUp](const MouseArgs&) { formUp = true; };
    UserDragRow(f.list, 2, {DropPoint::Where::Form, 0, nullptr});
    EXPECT_TRUE(formUp);
    EXPECT_EQ(releasedOn.size(), 2u);
}

}  // namespace

namespace {

// Typing goes in at the caret, character by character, and costs the typed
// text once: a long text once took a minute (the test's timeout judges it).
TEST(UserInput, TypingInsertsAtTheCaretAndALongTextIsTypedWhole) {
    SmallForm f;
    f.txt.SetText("a\xC3\xA9" "b");  // aéb
    f.txt.SetSelStart(2);
    UserType(f.txt, "\xE2\x82\xAC" "x");  // €x
    EXPECT_EQ(f.txt.Text(), "a\xC3\xA9\xE2\x82\xAC" "xb");
    EXPECT_EQ(f.txt.SelStart(), 4);
    f.txt.SetSelStart(1);
    f.txt.SetSelLength(3);
    UserType(f.txt, "-");
    EXPECT_EQ(f.txt.Text(), "a-b");
    EXPECT_EQ(f.txt.SelStart(), 2);

    const std::string text(64000, 'w');
    f.txt.SetText("");
    UserType(f.txt, text);
    EXPECT_EQ(f.txt.Text(), text);
    EXPECT_EQ(f.txt.SelStart(), 64000);
}

}  // namespace
