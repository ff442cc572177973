// The toolkit model: headless controls with the classic event semantics.
// Setting a property from code runs the control's event at once, exactly as
// a user's change does; setting it to the value it already has runs nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace forms {

class Form;
class Control;

enum class Kind { CheckBox, OptionButton, TextBox, ComboBox, Label, Frame, Button, TabStrip, ListView, Grid, Invisible };

// What a view may need to mirror after a model change.
enum class Prop { Enabled, Visible, Value, Text, Caption, Items, Rows, Cells, Geometry, Font, Pointer, Selection, Focus };

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.0;
    int charset = 0;
};

constexpr int kPointerDefault = 0;
constexpr int kPointerCustom = 99;

struct MouseArgs {
    int button = 0;  // 1 left, 2 right, 4 middle; 0 none held
    int shift = 0;   // 1 shift, 2 ctrl, 4 alt
    double x = 0;    // twips, in the control's own coordinates
    double y = 0;
};

using Handler = std::function<void()>;
using KeyHandler = std::function<void(int keyCode, int shift)>;
using KeyPressHandler = std::function<void(int& keyAscii)>;
using MouseHandler = std::function<void(const MouseArgs&)>;

// What a control and a form both have on screen: a place and a size in
// twips, and a mouse pointer. Each change is told to the view once.
class Surface {
public:
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { Place(v, top_, width_, height_); }
    void SetTop(int v) { Place(left_, v, width_, height_); }
    void SetWidth(int v) { Place(left_, top_, v, height_); }
    void SetHeight(int v) { Place(left_, top_, width_, v); }

    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer) {
        if (mousePointer_ == pointer) return;
        mousePointer_ = pointer;
        Notify(Prop::Pointer);
    }
    int MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(int cursorResource) { mouseIcon_ = cursorResource; }

protected:
    ~Surface() = default;
    void Place(int left, int top, int width, int height) {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        Notify(Prop::Geometry);
    }
    // Tells the view what changed.
    virtual void Notify(Prop prop) = 0;

private:
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int mousePointer_ = kPointerDefault;
    int mouseIcon_ = 0;
};

// Captions start as the control's own name: placeholders until the
// localized texts are set.
class Control : public Surface {
public:
    Control(Form& form, std::string name, Kind kind, Control* container = nullptr);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    Kind GetKind() const { return kind_; }
    Form& Owner() const { return form_; }
    Control* Container() const { return container_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Enabled and visible, and so is every container up to the form.
    bool Usable() const;

    void Move(int left, int top, int width, int height) { Place(left, top, width, height); }

    bool HasFont() const { return hasFont_; }
    const Font& GetFont() const { return font_; }
    // Fails with error 438 for a control without a font.
    void SetFontName(const std::string& name);
    void SetFontSize(double size);
    void SetFontCharset(int charset);

    bool CanFocus() const { return focusable_; }
    void SetFocus();

    // The place in the form's tab order, from 0.
    int TabIndex() const;
    void SetTabIndex(int v);

    // Events. Only the model fires them.
    Handler Click, Change, GotFocus, LostFocus, SelChange;
    KeyHandler KeyDown, KeyUp;
    KeyPressHandler KeyPress;
    MouseHandler MouseDown, MouseMove, MouseUp;

protected:
    friend class Form;
    // What the control itself does once it has the focus, after GotFocus,
    // and once it has lost it, after LostFocus.
    virtual void FocusArrived() {}
    virtual void FocusLeft() {}
    void Notify(Prop prop) override;
    static void Fire(const Handler& handler) {
        if (handler) handler();
    }
    bool hasFont_ = true;
    bool focusable_ = false;

private:
    Form& form_;
    std::string name_;
    Kind kind_;
    Control* container_;
    bool enabled_ = true;
    bool visible_ = true;
    Font font_;
};

// A control that shows a caption: check and option boxes, labels, frames
// and buttons. The caption starts as the control's own name.
class Captioned : public Control {
public:
    Captioned(Form& form, std::string name, Kind kind, Control* container);
    void SetCaption(std::string text);
    const std::string& Caption() const { return caption_; }

private:
    std::string caption_;
};

class CheckBox : public Captioned {
public:
    CheckBox(Form& form, std::string name, Control* container = nullptr);
    int Value() const { return value_; }
    void SetValue(int value);  // 0 unchecked, 1 checked; fires Click on change

private:
    int value_ = 0;
};

class OptionButton : public Captioned {
public:
    OptionButton(Form& form, std::string name, Control* container = nullptr);
    bool Value() const { return value_; }
    // True clears the other option buttons of the same container and fires
    // Click; False fires nothing.
    void SetValue(bool value);

private:
    bool value_ = false;
};

// A selection in a text, in characters (code points): what a text box and a
// combo box's edit part keep the same way.
class TextSelection {
public:
    int Start() const { return start_; }
    int Length() const { return length_; }
    // Placed inside text; a new start selects nothing.
    void SetStart(const std::string& text, int start);
    void SetLength(const std::string& text, int length);
    // After code gave a new text: the caret stays where it can, nothing selected.
    void Collapse(const std::string& text);
    void Reset() {
        start_ = length_ = 0;
        caretAtStart_ = false;
        measured_ = false;
    }
    // Replaces the selection in text as typing or pasting does: the caret
    // goes past the inserted text, nothing selected. False when text is as
    // it was.
    bool Replace(std::string& text, const std::string& insert);
    // The end of the selection the caret is at: its end, unless the user
    // extended it backwards.
    int Caret() const { return caretAtStart_ ? start_ : start_ + length_; }
    // Shift with a caret key: the caret moves, the other end stays.
    void ExtendTo(const std::string& text, int caret);

private:
    // The text's length in characters and the byte the caret is at, kept
    // from one change to the next while the text is the one measured:
    // typing at the caret then costs the typed text only.
    void Measure(const std::string& text);
    int start_ = 0;
    int length_ = 0;
    bool measured_ = false;
    int chars_ = 0;
    std::size_t bytes_ = 0;
    std::size_t startByte_ = 0;
    bool caretAtStart_ = false;
};

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name, Control* container = nullptr);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);  // fires Change on change
    // Selection in characters (code points).
    int SelStart() const { return selection_.Start(); }
    int SelLength() const { return selection_.Length(); }
    void SetSelStart(int start);
    void SetSelLength(int length);
    int SelCaret() const { return selection_.Caret(); }
    void ExtendSelection(int caret);
    // Replaces the selection, as typing or pasting does.
    void ReplaceSelection(const std::string& text);

private:
    std::string text_;
    TextSelection selection_;
};

enum class ComboStyle { DropDownCombo, DropDownList };

class ComboBox : public Control {
public:
    ComboBox(Form& form, std::string name, ComboStyle style, Control* container = nullptr);
    ComboStyle Style() const { return style_; }
    const std::vector<std::string>& Items() const { return items_; }
    int ListCount() const { return static_cast<int>(items_.size()); }
    void Clear();
    void AddItem(const std::string& text);
    int ListIndex() const { return listIndex_; }
    // The entry the list's caret is on, where Up and Down step from while no
    // entry is chosen: the one last chosen, or after the user edited the
    // text of an editable combo, the first entry that begins with it (case
    // aside), else the first; 0 before any.
    int ListCaret() const { return listCaret_; }
    // Fires Click, never Change, when the index changes. An editable combo
    // that has the focus then has all its text selected; one without it,
    // the caret at the start.
    void SetListIndex(int index);
    const std::string& Text() const { return text_; }
    // A drop-down combo takes any text and fires Change, the caret at its
    // start as a new text puts it; a drop-down list selects the entry with
    // that text and fails with error 383 otherwise.
    void SetText(const std::string& text);
    int SelStart() const { return selection_.Start(); }
    int SelLength() const { return selection_.Length(); }
    void SetSelStart(int start);
    void SetSelLength(int length);
    int SelCaret() const { return selection_.Caret(); }
    void ExtendSelection(int caret);
    // The user's edit, as typing or pasting makes it: an editable combo's
    // choice then follows the list as the real one's does. With the list
    // closed no entry stays chosen, even when the text is one; with it
    // dropped, the first entry that begins with the text (case aside) is.
    void ReplaceSelection(const std::string& text);
    // The text the user left in the edit field, with the caret (in
    // characters) where the user left it: Change as ReplaceSelection raises it.
    void UserEdited(const std::string& text, int selStart, int selLength);
    // Whether its list is dropped down (by Alt+Down or F4): it raises no
    // event, and closes when the focus leaves.
    bool Dropped() const { return dropped_; }
    void SetDropped(bool dropped) { dropped_ = dropped; }
    // The list drops down. An editable combo then chooses at once the first
    // entry that begins with its text (case aside), as UserChoose does; when
    // none does, the text stays, no entry is chosen and the list's caret goes
    // to the first.
    void DropDown();
    // The user chooses the entry in the list (a click, or a key of the
    // list): Click when the index changes; when it is chosen already the
    // field shows the entry again, all selected when the combo has the focus.
    void UserChoose(int index);

protected:
    // The first time the focus comes, the editable combo selects all its text.
    void FocusArrived() override;
    void FocusLeft() override { dropped_ = false; }

private:
    void AssignText(const std::string& text);
    void MatchListIndex();
    void FollowEdit();
    int FirstBeginningWith(const std::string& text) const;
    void SelectAll();
    bool beenFocused_ = false;
    bool dropped_ = false;
    int listCaret_ = 0;
    ComboStyle style_;
    std::vector<std::string> items_;
    int listIndex_ = -1;
    std::string text_;
    TextSelection selection_;
};

class Label : public Captioned {
public:
    Label(Form& form, std::string name, Control* container = nullptr);
};

class Frame : public Captioned {
public:
    Frame(Form& form, std::string name, Control* container = nullptr);
};

class Button : public Captioned {
public:
    Button(Form& form, std::string name, Control* container = nullptr);
    bool isDefault = false;
    bool isCancel = false;
};

class TabStrip : public Control {
public:
    struct Tab {
        std::string key;
        std::string caption;
    };
    TabStrip(Form& form, std::string name, Control* container = nullptr);
    void AddTab(const std::string& key, const std::string& caption);
    int TabCount() const { return static_cast<int>(tabs_.size()); }
    const Tab& TabAt(int index) const { return tabs_.at(static_cast<std::size_t>(index - 1)); }
    void SetTabCaption(int index, const std::string& caption);
    int SelectedIndex() const { return selected_; }  // 1-based
    // By code: fires Click only when the selection changes.
    void Select(int index);
    // By the user's click: fires Click even on the tab already selected.
    void UserSelect(int index);
    // The page area inside the strip.
    int ClientLeft() const;
    int ClientTop() const;
    int ClientWidth() const;
    int ClientHeight() const;
    int helpContextId = 0;

private:
    std::vector<Tab> tabs_;
    int selected_ = 1;
};

// Pixel questions about a list view, answered by the view that shows it.
class ListGeometry {
public:
    virtual ~ListGeometry() = default;
    virtual int HitTest(double x, double y) = 0;  // 1-based row, 0 for none
    virtual int FirstVisibleRow() = 0;            // 0 when the list is empty
    virtual double RowTop(int row) = 0;
    virtual void EnsureVisible(int row) = 0;
    // The rows that show whole, at least 1: what the page keys move by.
    virtual int RowsPerPage();
};

class ListView : public Control {
public:
    struct Column {
        std::string text;
        int width = 0;
    };
    class Row {
    public:
        Row() = default;
        Row(const Row& other);
        Row& operator=(const Row& other);
        Row(Row&&) noexcept = default;
        Row& operator=(Row&&) noexcept = default;

        std::string text;
        // The sub-item at an index from 1; null for one never set.
        const std::string* SubItem(int index) const;
        int SubItemCount() const;  // the highest index set, 0 for none

    private:
        friend class ListView;
        std::string& Made(int index);
        // The first sub-items lie in the row, so a list of a few columns
        // allocates nothing for them beyond their texts; a row stays small,
        // for a list of a great many.
        static constexpr int kInPlace = 2;
        using Further = std::vector<std::optional<std::string>>;  // from index kInPlace + 1
        std::uint32_t made_ = 0;  // which of inPlace_ are set, a bit each
        std::array<std::string, kInPlace> inPlace_;
        std::unique_ptr<Further> further_;
    };
    ListView(Form& form, std::string name, Control* container = nullptr);

    std::vector<Column> columns;
    void AddColumn(const std::string& text, int width);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    const Row& RowAt(int row) const { return rows_.at(static_cast<std::size_t>(row - 1)); }
    // Room for that many rows in all, so that adding them moves none.
    void ReserveRows(int rows);
    int AddRow(const std::string& text);  // returns the new row's 1-based position
    void InsertRow(int position, const std::string& text);
    void RemoveRow(int row);
    void ClearRows();
    void SetRowText(int row, const std::string& text);
    void SetSubItem(int row, int index, const std::string& text);  // index from 1
    void SetSubItem(int row, int index, std::string&& text);
    // "" for a missing sub-item.
    std::string SubItem(int row, int index) const;
    // The same text without a copy; valid until the row changes.
    const std::string& SubItemText(int row, int index) const;
    // First row whose whole text equals the text, ignoring letter case; 0 for none.
    int FindItem(const std::string& text) const;

    // The row holding the focus mark; the first row once there are rows.
    int CurrentRow() const { return current_; }
    int SelectedRow() const { return selected_; }
    // Highlights the row and makes it current.
    void SelectRow(int row);
    // Removes the highlight; the current row stays.
    void Unselect();
    void Redraw() { Notify(Prop::Rows); }

    ListGeometry& Geometry();
    void SetGeometry(ListGeometry* geometry) { geometry_ = geometry; }
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);

private:
    void FixMarks();
    std::vector<Row> rows_;
    int current_ = 0;
    int selected_ = 0;
    int topRow_ = 1;
    ListGeometry* geometry_ = nullptr;
    std::unique_ptr<ListGeometry> fixedGeometry_;  // the headless answer
};

constexpr std::uint32_t kDefaultBackColor = 0xFFFFFFFFu;

class Grid : public Control {
public:
    Grid(Form& form, std::string name, int rows, int cols, Control* container = nullptr);
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    void SetRows(int rows);
    // Room for that many rows, so that adding them one by one moves no
    // cells; nothing on screen changes.
    void ReserveRows(int rows);
    int fixedRows = 1;
    int fixedCols = 1;
    std::vector<int> colWidths;
    void SetColWidth(int col, int width);

    const std::string& TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const std::string& text);
    void SetTextMatrix(int row, int col, std::string&& text);
    // Whether some row of the column, a fixed one too, holds that text.
    bool ColumnHolds(int col, const std::string& text) const;
    // kDefaultBackColor where the cell keeps the grid's background.
    std::uint32_t CellBackColorAt(int row, int col) const;
    // Colours the current cell (Row, Col), as the classic grid does.
    void SetCellBackColor(std::uint32_t rgb);
    std::uint32_t CellBackColor() const { return CellBackColorAt(row_, col_); }

    int Row() const { return row_; }
    int Col() const { return col_; }
    // Moving the current cell collapses the selection onto it and fires SelChange.
    void SetRow(int row);
    void SetCol(int col);
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    void SetRowSel(int row);
    // Both at once, as a click on a cell does: one SelChange at the most.
    void SelectCell(int row, int col);

    // Appends a row (texts separated by tabs), or inserts it at a position.
    void AddItem(const std::string& tabbedTexts, int position = -1);
    void RemoveItem(int row);

private:
    void CheckCell(int row, int col) const;
    std::size_t At(int row, int col) const { return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col); }
    int rows_ = 0;
    int cols_;
    // Row after row, so that a new row is no allocation of its own.
    std::vector<std::string> cells_;
    std::vector<std::uint32_t> colors_;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    // The texts of the column last asked about, each with how many of its
    // rows hold it: a question a row asks on each edit need not read every
    // row. Followed by each cell set; made again after rows come or go.
    struct ColumnTexts {
        int col;
        std::unordered_map<std::string, int> counts;
    };
    mutable std::optional<ColumnTexts> columnTexts_;
    void CellChanging(int row, int col, const std::string& text);
};

// A control with no visible part and no font: the command control, the
// common dialog.
class InvisibleControl : public Control {
public:
    InvisibleControl(Form& form, std::string name);
};

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

}  // namespace forms
