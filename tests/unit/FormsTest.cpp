// The classic event rules the dialog relies on: a property set from code
// runs the control's event at once, a value it already has runs nothing.
#include "forms/Form.h"
#include "base/Failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace forms;

namespace {

struct Recorder {
    std::vector<std::string> events;
    // The handler keeps a pointer to this recorder and its own copy of the text, so the recorder
    // must stay in place for as long as the event can run.
    Handler Note(const std::string& what) {
        return [this, what] { events.push_back(what); };
    }
};

TEST(Forms, SettersFireOnlyOnChange) {
    Form form("f");
    Recorder r;
    CheckBox box(form, "chk");
    TextBox text(form, "txt");
    ComboBox list(form, "cbo", ComboStyle::DropDownList);
    // The handlers are attached before the items are added, so an event run by AddItem would show
    // up in the expected list.
    box.Click = r.Note("box");
    text.Change = r.Note("text");
    list.Click = r.Note("list.click");
    list.Change = r.Note("list.change");
    list.AddItem("a");
    list.AddItem("b");

    box.SetValue(1);
    box.SetValue(1);
    text.SetText("x");
    text.SetText("x");
    list.SetListIndex(1);
    list.SetListIndex(1);
    // In a drop-down list, setting the text picks the entry with that text: the index goes from 1
    // to 0, which gives the second click. Change stays silent throughout.
    list.SetText("a");
    EXPECT_EQ(r.events, (std::vector<std::string>{"box", "text", "list.click", "list.click"}));
    // A text that no entry has is refused, and the entry chosen before stays chosen.
    EXPECT_THROW(list.SetText("not there"), base::Failure);
    EXPECT_EQ(list.Text(), "a");
}

TEST(Forms, OptionButtonsAreExclusiveWithinTheirContainer) {
    Form form("f");
    Frame a(form, "a"), b(form, "b");
    OptionButton a1(form, "a1", &a), a2(form, "a2", &a), b1(form, "b1", &b);
    Recorder r;
    a1.Click = r.Note("a1");
    a2.Click = r.Note("a2");
    b1.Click = r.Note("b1");
    a1.SetValue(true);
    b1.SetValue(true);
    // Switching a2 on clears a1, its neighbour in the same frame, without running a1's Click; b1
    // sits in another frame and keeps its value.
    a2.SetValue(true);
    EXPECT_FALSE(a1.Value());
    EXPECT_TRUE(a2.Value());
    EXPECT_TRUE(b1.Value());
    a2.SetValue(false);  // clearing from code runs nothing
    EXPECT_EQ(r.events, (std::vector<std::string>{"a1", "b1", "a2"}));
}

TEST(Forms, TabStripClickByCodeAndByUser) {
    Form form("f");
    TabStrip strip(form, "tab");
    for (const char* key : {"one", "two"}) strip.AddTab(key, key);
    Recorder r;
    strip.Click = r.Note("click");
    // Tabs count from 1, and the first one added is selected without a call to Select.
    strip.Select(1);      // already selected
    strip.Select(2);
    strip.UserSelect(2);  // a user's click on the selected tab still clicks
    // One click comes from Select(2) and one from UserSelect(2); Select(1) changed nothing.
    EXPECT_EQ(r.events.size(), 2u);
    EXPECT_THROW(strip.Select(3), base::Failure);
}

TEST(Forms, TypingReplacesTheSelection) {
    Form form("f");
    TextBox text(form, "txt");
    text.SetText("90");
    text.SetSelStart(0);
    text.SetSelLength(2);
    // The selection covers both characters of "90", so "4" replaces them. It leaves the insertion
    // point behind the "4" with nothing selected, and the "5" is added there.
    text.ReplaceSelection("4");
    text.ReplaceSelection("5");
    EXPECT_EQ(text.Text(), "45");
    ComboBox combo(form, "cbo", ComboStyle::DropDownCombo);
    combo.AddItem("Left");
    combo.SetText("Left");
    EXPECT_EQ(combo.ListIndex(), 0);
    // Setting the text to "Left" found entry 0. Typing makes a text that matches no entry, so the
    // index falls back to -1.
    combo.ReplaceSelection("x");
    EXPECT_EQ(combo.ListIndex(), -1);
}

TEST(Forms, FocusMovesWithLostThenGot) {
    Form form("f");
    Recorder r;
    TextBox a(form, "a"), b(form, "b");
    a.GotFocus = r.Note("a.got");
    a.LostFocus = r.Note("a.lost");
    b.GotFocus = r.Note("b.got");
    a.SetFocus();
    b.SetFocus();
    // The control already has the focus, so neither event runs again.
    b.SetFocus();
    EXPECT_EQ(r.events, (std::vector<std::string>{"a.got", "a.lost", "b.got"}));
    Frame hidden(form, "hidden");
    TextBox inside(form, "inside", &hidden);
    // Only the frame is hidden. The text box inside has not been touched, yet it counts as
    // unusable and refuses the focus.
    hidden.SetVisible(false);
    EXPECT_FALSE(inside.Usable());
    EXPECT_THROW(inside.SetFocus(), base::Failure);
}

TEST(Forms, ListViewKeepsItsMarksAcrossEdits) {
    Form form("f");
    ListView list(form, "lvw");
    // Rows count from 1, and 0 stands for no row, both here and in SelectedRow and FindItem.
    EXPECT_EQ(list.CurrentRow(), 0);
    for (const char* name : {"A", "B", "C", "D"}) list.AddRow(name);
    EXPECT_EQ(list.CurrentRow(), 1);  // a filled list has a current row
    list.SetSubItem(2, 2, "Number");
    EXPECT_EQ(list.SubItem(2, 1), "");  // a missing sub-item reads as ""
    EXPECT_EQ(list.SubItem(2, 2), "Number");
    list.SelectRow(3);
    // Selected and current are separate marks: unselecting clears the first and leaves the current
    // row at 3.
    list.Unselect();
    EXPECT_EQ(list.SelectedRow(), 0);
    EXPECT_EQ(list.CurrentRow(), 3);
    // The new row goes in above, so C moves from 3 to 4 and the current mark moves with it.
    // Removing row 4 then takes C away and leaves E, A, B, D.
    list.InsertRow(1, "E");
    EXPECT_EQ(list.CurrentRow(), 4);
    list.RemoveRow(4);
    EXPECT_EQ(list.RowAt(4).text, "D");
    // The search ignores case, so "d" finds D.
    EXPECT_EQ(list.FindItem("d"), 4);
    EXPECT_EQ(list.FindItem("Z"), 0);
}

// A row holds any number of sub-items, a missing one staying missing; a
// copy keeps all of them, and an inserted row has none.
TEST(Forms, ListViewRowsKeepSubItems) {
    Form form("f");
    ListView list(form, "lvw");
    list.AddRow("A");
    list.SetSubItem(1, 4, "four");
    list.SetSubItem(1, 1, "one");
    const ListView::Row& row = list.RowAt(1);
    // The count is the highest index set, not the number of texts: only 1 and 4 were given, and 2
    // and 3 are null in between.
    EXPECT_EQ(row.SubItemCount(), 4);
    EXPECT_EQ(*row.SubItem(1), "one");
    EXPECT_EQ(row.SubItem(2), nullptr);
    EXPECT_EQ(row.SubItem(3), nullptr);
    EXPECT_EQ(*row.SubItem(4), "four");
    EXPECT_EQ(row.SubItem(5), nullptr);
    // The list turns a missing sub-item into an empty text, where the row itself answers with a
    // null pointer.
    EXPECT_EQ(list.SubItem(1, 3), "");

    // Held by value, so the edits below must not reach it: it keeps "four" and still has no second
    // sub-item.
    const ListView::Row copy = list.RowAt(1);
    list.SetSubItem(1, 4, "4");
    list.SetSubItem(1, 2, std::string("two"));
    EXPECT_EQ(*copy.SubItem(4), "four");
    EXPECT_EQ(copy.SubItem(2), nullptr);
    EXPECT_EQ(*list.RowAt(1).SubItem(2), "two");
    // Inserting above moves the filled row to 2 together with its sub-items.
    list.InsertRow(1, "B");
    EXPECT_EQ(list.RowAt(1).SubItemCount(), 0);
    EXPECT_EQ(*list.RowAt(2).SubItem(4), "4");
}

TEST(Forms, ListGeometryAnswersHeadless) {
    Form form("f");
    ListView list(form, "lvw");
    // The headers take 285 of the height and each row 255, which the positions below are built
    // from.
    list.Move(0, 0, 3000, 285 + 3 * 255);  // three rows visible
    for (int i = 0; i < 6; ++i) list.AddRow("r" + std::to_string(i));
    ListGeometry& g = list.Geometry();
    EXPECT_EQ(g.HitTest(100, 100), 0);  // the column headers
    EXPECT_EQ(g.HitTest(100, 285 + 10), 1);
    // The height is 285 + 510 + 10 = 805, ten units into the third row.
    EXPECT_EQ(g.HitTest(100, 285 + 2 * 255 + 10), 3);
    // The view scrolls only as far as it must: with three rows showing, row 5 becomes the last of
    // 3, 4 and 5. The same point that hit row 1 now hits row 3.
    g.EnsureVisible(5);
    EXPECT_EQ(g.FirstVisibleRow(), 3);
    EXPECT_EQ(g.HitTest(100, 285 + 10), 3);
    // Row 2 has scrolled out of sight above, but its top can still be asked for and lies before
    // that of row 3.
    EXPECT_LT(g.RowTop(2), g.RowTop(3));
}

TEST(Forms, GridCellsColoursAndSelection) {
    Form form("f");
    Grid grid(form, "mfg", 2, 5);
    Recorder r;
    grid.SelChange = r.Note("sel");
    // Tabs part the cells, so the leading one leaves column 0 empty and "Dim1" goes to column 1.
    // With no position given, the row goes to the end, as row 2.
    grid.AddItem("\tDim1\t25.00 mm");
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(2, 1), "Dim1");
    grid.SetRow(2);
    grid.SetCol(4);
    grid.SetCellBackColor(Rgb(126, 126, 126));
    EXPECT_EQ(grid.CellBackColorAt(2, 4), Rgb(126, 126, 126));
    EXPECT_EQ(grid.CellBackColorAt(2, 3), kDefaultBackColor);
    grid.SelectCell(2, 4);  // where it already is
    // Setting the row and then the column accounts for both events.
    EXPECT_EQ(r.events.size(), 2u);
    grid.SetRowSel(1);
    EXPECT_EQ(grid.RowSel(), 1);
    grid.RemoveItem(1);
    EXPECT_EQ(grid.TextMatrix(1, 1), "Dim1");
    EXPECT_EQ(grid.CellBackColorAt(1, 4), Rgb(126, 126, 126));  // the colours move with their row
    grid.AddItem("a\tb\tc\td\te\tf", 1);  // one text too many
    EXPECT_EQ(grid.TextMatrix(1, 0), "a");
    EXPECT_EQ(grid.TextMatrix(1, 4), "e");
    EXPECT_EQ(grid.CellBackColorAt(1, 4), kDefaultBackColor);
    EXPECT_EQ(grid.TextMatrix(2, 1), "Dim1");
    EXPECT_EQ(grid.CellBackColorAt(2, 4), Rgb(126, 126, 126));
    // The text has no tab, so all of it lands in column 0 of the new row 3.
    grid.AddItem(grid.TextMatrix(2, 1));  // one of its own cells
    EXPECT_EQ(grid.TextMatrix(3, 0), "Dim1");
    grid.RemoveItem(3);
    grid.RemoveItem(1);
    EXPECT_EQ(grid.TextMatrix(1, 1), "Dim1");
    EXPECT_THROW(grid.RemoveItem(1), base::Failure);  // the last data row stays
    EXPECT_THROW(grid.TextMatrix(5, 0), base::Failure);
}

// The column's texts are followed through every change of cells and rows:
// the answer is always what reading every row would give.
TEST(Forms, GridColumnHoldsWhatItsRowsHold) {
    Form form("f");
    Grid grid(form, "mfg", 2, 3);
    // The fixed seed lets a failing step be run again.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<std::string> texts{"", "P1", "P2", "Width"};
    for (int step = 0; step < 2000; ++step) {
        const int col = pick(3);
        switch (pick(6)) {
            // The first three cases store the text from a named string, from a temporary and from
            // a cell of the same column, which may be the very cell written to.
            case 0: grid.SetTextMatrix(pick(grid.Rows()), col, texts[static_cast<std::size_t>(pick(4))]); break;
            case 1: grid.SetTextMatrix(pick(grid.Rows()), col, std::string(texts[static_cast<std::size_t>(pick(4))])); break;
            case 2: grid.SetTextMatrix(pick(grid.Rows()), col, grid.TextMatrix(pick(grid.Rows()), col)); break;
            // One more than the row count lets the new row go in anywhere from the top to behind
            // the last row.
            case 3: grid.AddItem("x\tP1\tP2", pick(grid.Rows() + 1)); break;
            // Row 0 is never removed, and one row below it must remain, since RemoveItem refuses
            // the last.
            case 4: if (grid.Rows() > 2) grid.RemoveItem(1 + pick(grid.Rows() - 1)); break;
            // Only about one in twenty of these draws sets the row count, to between 2 and 7, so
            // the grid has time to grow in between.
            default: if (pick(20) == 0) grid.SetRows(2 + pick(6)); break;
        }
        for (const std::string& text : texts) {
            bool held = false;
            // Reading the whole column, row 0 included, is the slow but plain answer that
            // ColumnHolds must match after every step.
            for (int r = 0; r < grid.Rows(); ++r) held = held || grid.TextMatrix(r, col) == text;
            ASSERT_EQ(grid.ColumnHolds(col, text), held) << "step " << step << ", column " << col << ", '" << text << "'";
        }
    }
    EXPECT_THROW(grid.ColumnHolds(3, ""), base::Failure);
}

TEST(Forms, ControlsWithoutAFontRefuseOne) {
    Form form("f");
    InvisibleControl command(form, "tlCommand1");
    EXPECT_FALSE(command.HasFont());
    EXPECT_THROW(command.SetFontName("MS Shell Dlg"), base::Failure);
    Label label(form, "lblName");
    EXPECT_EQ(label.Caption(), "lblName");  // placeholder until the captions are set
}

}  // namespace
