/*
 * Holds the state of a form's controls and reports each kind of change in two directions: Notify
 * tells the form's view, if there is one, and Fire raises the event the program handles. Setters
 * store the new state before they notify, and fire last, so a handler that reads the control sees
 * the finished change. Several setters return early on an equal value, which keeps a handler that
 * assigns the same value from raising its event again. Text boxes and combo boxes share
 * TextSelection for caret and selection. List rows, sub-items and tabs count from 1, while combo
 * entries and grid cells count from 0.
 */
#include "forms/Controls.h"

#include "forms/Form.h"
#include "base/Failure.h"
#include "base/Text.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace forms {

using base::Failure;

namespace {
constexpr std::int32_t kNoSuchProperty = 438;
constexpr std::int32_t kTextReadOnly = 383;
constexpr std::int32_t kInvalidPropertyValue = 380;
constexpr int kTabHeaderHeight = 360;  // twips taken by the row of tabs
constexpr int kTabBorder = 60;
}  // namespace

// The form receives the pointer while only the base part exists, so registration must not depend
// on anything the derived constructor sets up later.
Control::Control(Form& form, std::string name, Kind kind, Control* container)
    : form_(form), name_(std::move(name)), kind_(kind), container_(container) {
    form_.Register(this);
}

// Without a view the change is simply kept in the control, so the same setters work on a form that
// is not displayed.
void Control::Notify(Prop prop) {
    if (auto* view = form_.GetView()) view->Changed(*this, prop);
}

void Control::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Notify(Prop::Enabled);
}

void Control::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Notify(Prop::Visible);
}

// Walks outwards through the containers: an enabled, visible button inside a hidden frame is still
// not usable.
bool Control::Usable() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_ || !c->visible_) return false;
    return true;
}

// The three font setters notify even when the value stays the same, and throw for a control whose
// hasFont_ is off, such as an InvisibleControl.
void Control::SetFontName(const std::string& name) {
    if (!hasFont_) throw Failure(kNoSuchProperty, base::kOwnSource, "Object doesn't support this property or method");
    font_.name = name;
    Notify(Prop::Font);
}

void Control::SetFontSize(double size) {
    if (!hasFont_) throw Failure(kNoSuchProperty, base::kOwnSource, "Object doesn't support this property or method");
    font_.size = size;
    Notify(Prop::Font);
}

void Control::SetFontCharset(int charset) {
    if (!hasFont_) throw Failure(kNoSuchProperty, base::kOwnSource, "Object doesn't support this property or method");
    font_.charset = charset;
    Notify(Prop::Font);
}

int Control::TabIndex() const { return form_.TabIndexOf(this); }
void Control::SetTabIndex(int v) { form_.SetTabIndexOf(this, v); }

void Control::SetFocus() {
    // The check comes before the form is asked, so a refused request leaves the focus where it
    // was.
    if (!focusable_ || !Usable()) base::Raise(base::kInvalidProcedureCall);
    form_.SetFocusTo(this);
}

// ---------------------------------------------------------------- check box

Captioned::Captioned(Form& form, std::string name, Kind kind, Control* container)
    : Control(form, std::move(name), kind, container), caption_(Name()) {}

void Captioned::SetCaption(std::string text) {
    caption_ = std::move(text);
    Notify(Prop::Caption);
}

CheckBox::CheckBox(Form& form, std::string name, Control* container)
    : Captioned(form, std::move(name), Kind::CheckBox, container) {
    focusable_ = true;
}

// Accepts 0 and 1 only; there is no third, greyed state. The range check precedes the equality
// test, and Click fires for assignments by code as well when they change the value.
void CheckBox::SetValue(int value) {
    if (value != 0 && value != 1) throw Failure(kInvalidPropertyValue, base::kOwnSource, "Invalid property value");
    if (value_ == value) return;
    value_ = value;
    Notify(Prop::Value);
    Fire(Click);
}

// ------------------------------------------------------------ option button

OptionButton::OptionButton(Form& form, std::string name, Control* container)
    : Captioned(form, std::move(name), Kind::OptionButton, container) {
    focusable_ = true;
}

void OptionButton::SetValue(bool value) {
    if (value_ == value) return;
    value_ = value;
    Notify(Prop::Value);
    // Switching a button off neither picks another one nor fires Click, so a group can be left
    // with nothing chosen.
    if (!value) return;
    for (Control* c : Owner().Controls()) {
        // A group is the option buttons that share one container; buttons in another frame keep
        // their state.
        if (c == this || c->GetKind() != Kind::OptionButton || c->Container() != Container()) continue;
        auto* other = static_cast<OptionButton*>(c);
        if (other->value_) {
            // Written directly instead of through SetValue, so the view redraws the sibling and
            // the only Click is that of the newly chosen button.
            other->value_ = false;
            other->Notify(Prop::Value);
        }
    }
    Fire(Click);
}

// ----------------------------------------------------------------- text box

void TextSelection::Measure(const std::string& text) {
    chars_ = base::CharCount(text);
    bytes_ = text.size();
    // Positions are in characters but the string is edited in bytes, so the byte offset of the
    // start is kept beside it. If the first character takes two bytes, start_ 1 gives startByte_
    // 2.
    startByte_ = base::CharOffset(text, 0, std::clamp(start_, 0, chars_));
    measured_ = true;
}

// Moving the start drops the selected length, so a caller that wants a range must set the start
// first and the length second. Positions outside the text are clamped, not refused.
void TextSelection::SetStart(const std::string& text, int start) {
    start_ = std::clamp(start, 0, base::CharCount(text));
    length_ = 0;
    caretAtStart_ = false;
    Measure(text);
}

void TextSelection::SetLength(const std::string& text, int length) {
    // The length is cut to what follows the start: in a text of 6 characters with start_ 4, asking
    // for 10 selects 2. The start does not move, so the measured byte offset stays usable.
    length_ = std::clamp(length, 0, base::CharCount(text) - start_);
    caretAtStart_ = false;
}

// Used after the whole text has been exchanged: the caret keeps its place, or goes to the end if
// the new text is shorter.
void TextSelection::Collapse(const std::string& text) {
    start_ = std::min(start_, base::CharCount(text));
    length_ = 0;
    caretAtStart_ = false;
    Measure(text);
}

void TextSelection::ExtendTo(const std::string& text, int caret) {
    // The anchor is the end that stays put, opposite the caret. From start 2 and length 3, a caret
    // at 0 gives start 0, length 2 and caretAtStart_ set; a following caret at 4 finds the anchor
    // at 0 + 2 and gives start 2, length 2.
    const int anchor = caretAtStart_ ? start_ + length_ : start_;
    caret = std::clamp(caret, 0, base::CharCount(text));
    start_ = std::min(anchor, caret);
    length_ = std::abs(caret - anchor);
    caretAtStart_ = caret < anchor;
    // The start may have moved without its byte offset, so the next Replace has to measure again.
    measured_ = false;
}

bool TextSelection::Replace(std::string& text, const std::string& insert) {
    // While the measurements hold, repeated typing continues from the stored byte offset instead
    // of counting the text from its beginning.
    if (!measured_ || bytes_ != text.size()) Measure(text);
    const int start = std::clamp(start_, 0, chars_);
    const int length = std::clamp(length_, 0, chars_ - start);
    const std::size_t end = base::CharOffset(text, startByte_, length);
    // Putting the same characters over themselves counts as no change, yet the caret still moves
    // behind them.
    const bool changed = text.compare(startByte_, end - startByte_, insert) != 0;
    if (changed) text.replace(startByte_, end - startByte_, insert);
    const int inserted = base::CharCount(insert);
    // The measurements are carried forward by arithmetic. Replacing 3 characters of "abcdef" from
    // start 1 with "X" gives "aXef": chars_ is 6 + 1 - 3 = 4, and both start_ and startByte_
    // become 2.
    chars_ += inserted - length;
    start_ = std::min(start + inserted, chars_);
    startByte_ += insert.size();
    bytes_ = text.size();
    length_ = 0;
    caretAtStart_ = false;
    return changed;
}

TextBox::TextBox(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), Kind::TextBox, container) {
    focusable_ = true;
}

void TextBox::SetText(const std::string& text) {
    if (text_ == text) return;
    text_ = text;
    // The selection is fitted to the new text before the view or the Change handler can look at
    // it.
    selection_.Collapse(text_);
    Notify(Prop::Text);
    Fire(Change);
}

void TextBox::SetSelStart(int start) {
    selection_.SetStart(text_, start);
    Notify(Prop::Selection);
}

void TextBox::SetSelLength(int length) {
    selection_.SetLength(text_, length);
    Notify(Prop::Selection);
}

void TextBox::ExtendSelection(int caret) {
    selection_.ExtendTo(text_, caret);
    Notify(Prop::Selection);
}

// The caret moves past the inserted text before Change runs: a selection
// the handler makes (the whole text, after a warning) is then the one the
// next key replaces.
void TextBox::ReplaceSelection(const std::string& text) {
    const bool changed = selection_.Replace(text_, text);
    if (changed) Notify(Prop::Text);
    // Reported even when the text is unchanged, because the selection has collapsed and the caret
    // may have moved.
    Notify(Prop::Selection);
    if (changed) Fire(Change);
}

// ---------------------------------------------------------------- combo box

ComboBox::ComboBox(Form& form, std::string name, ComboStyle style, Control* container)
    : Control(form, std::move(name), Kind::ComboBox, container), style_(style) {
    focusable_ = true;
}

// Empties entries, choice and text together. Neither Click nor Change fires, so code that refills
// the list is not called back here.
void ComboBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    listCaret_ = 0;
    text_.clear();
    selection_.Reset();
    Notify(Prop::Items);
}

void ComboBox::AddItem(const std::string& text) {
    items_.push_back(text);
    Notify(Prop::Items);
}

// Index -1 means no entry and empties the text. A new choice fires Click, not Change, although the
// text changes with it.
void ComboBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) throw Failure(kInvalidPropertyValue, base::kOwnSource, "Invalid property value");
    if (listIndex_ == index) return;
    listIndex_ = index;
    // Clearing the choice leaves the list's caret where it was.
    if (index >= 0) listCaret_ = index;
    text_ = index >= 0 ? items_[static_cast<std::size_t>(index)] : std::string();
    // The text is selected only while this combo is the active control, so that typing replaces
    // it; otherwise the selection is reset.
    if (style_ == ComboStyle::DropDownCombo && Owner().ActiveControl() == this) SelectAll();
    else selection_.Reset();
    Notify(Prop::Value);
    Fire(Click);
}

void ComboBox::SetText(const std::string& text) {
    // A drop-down list has no free text, so assigning one is a search for an equal entry, case
    // included. A match is chosen through SetListIndex and fires Click; an unknown text throws.
    // Empty text with nothing chosen is accepted as already true.
    if (style_ == ComboStyle::DropDownList) {
        if (text.empty() && listIndex_ == -1) return;
        const auto it = std::find(items_.begin(), items_.end(), text);
        if (it == items_.end()) throw Failure(kTextReadOnly, base::kOwnSource, "'Text' property is read-only");
        SetListIndex(static_cast<int>(it - items_.begin()));
        return;
    }
    if (text_ == text) return;
    // Also looks up the matching entry, so ListIndex agrees with the text by the time Change runs.
    AssignText(text);
    selection_.Reset();
    Notify(Prop::Text);
    Fire(Change);
}

void ComboBox::SetSelStart(int start) {
    selection_.SetStart(text_, start);
    Notify(Prop::Selection);
}

void ComboBox::SetSelLength(int length) {
    selection_.SetLength(text_, length);
    Notify(Prop::Selection);
}

void ComboBox::ExtendSelection(int caret) {
    selection_.ExtendTo(text_, caret);
    Notify(Prop::Selection);
}

void ComboBox::SelectAll() {
    selection_.SetStart(text_, 0);
    selection_.SetLength(text_, base::CharCount(text_));
}

// Selects the text on the first arrival of the focus only; later arrivals keep the selection the
// user left.
void ComboBox::FocusArrived() {
    if (beenFocused_) return;
    beenFocused_ = true;
    if (style_ == ComboStyle::DropDownCombo) SelectAll();
}

void ComboBox::AssignText(const std::string& text) {
    text_ = text;
    MatchListIndex();
}

void ComboBox::MatchListIndex() {
    // The comparison is exact and the first of equal entries wins. If none matches, the choice is
    // cleared but the list's caret stays.
    const auto it = std::find(items_.begin(), items_.end(), text_);
    listIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    if (listIndex_ >= 0) listCaret_ = listIndex_;
}

int ComboBox::FirstBeginningWith(const std::string& text) const {
    // An empty prefix would match the first entry, so it is treated as no match.
    if (text.empty()) return -1;
    const std::string prefix = base::ToLower(text);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (base::ToLower(items_[i]).rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

// What the real list does on each edit of the field.
void ComboBox::FollowEdit() {
    const int first = FirstBeginningWith(text_);
    // An open list chooses the matching entry, a closed one only moves its caret there. A match at
    // 3 gives index 3 and caret 3 when open, -1 and 3 when closed; no match gives -1 and 0 in both
    // cases.
    const int index = dropped_ ? first : -1, caret = first < 0 ? 0 : first;
    if (index == listIndex_ && caret == listCaret_) return;
    listIndex_ = index;
    listCaret_ = caret;
    Notify(Prop::Value);
}

// As a text box's: the caret is placed before Change runs.
void ComboBox::ReplaceSelection(const std::string& text) {
    if (style_ == ComboStyle::DropDownList) return;
    const bool changed = selection_.Replace(text_, text);
    // Runs before Change so that the handler reads a ListIndex belonging to the edited text.
    FollowEdit();
    if (changed) {
        Notify(Prop::Text);
        Fire(Change);
    }
}

// Takes the complete field after an edit, where ReplaceSelection takes only the inserted piece.
// The start is set before the length because setting it clears the length.
void ComboBox::UserEdited(const std::string& text, int selStart, int selLength) {
    if (style_ == ComboStyle::DropDownList) return;
    const bool changed = text_ != text;
    text_ = text;
    selection_.SetStart(text_, selStart);
    selection_.SetLength(text_, selLength);
    FollowEdit();
    if (changed) {
        Notify(Prop::Text);
        Fire(Change);
    }
}

void ComboBox::DropDown() {
    dropped_ = true;
    if (style_ != ComboStyle::DropDownCombo) return;
    const int first = FirstBeginningWith(text_);
    // Opening completes the field: with "nu" typed and "Nut" as the first match, the text becomes
    // "Nut", and Click fires if that entry was not chosen yet.
    if (first >= 0) return UserChoose(first);
    // No entry begins with the text: none is chosen, the list's caret on the first.
    if (listIndex_ == -1 && listCaret_ == 0) return;
    listIndex_ = -1;
    listCaret_ = 0;
    Notify(Prop::Value);
}

void ComboBox::UserChoose(int index) {
    if (index < 0 || index >= ListCount()) return;
    // SetListIndex would return at once for the entry already chosen, so that case is handled
    // below. It arises when typing in an open list has chosen an entry of which the field shows
    // only the beginning; the full text is restored without a Click.
    if (index != listIndex_) return SetListIndex(index);
    const std::string& entry = items_[static_cast<std::size_t>(index)];
    const bool shown = text_ != entry;
    text_ = entry;
    if (style_ == ComboStyle::DropDownCombo && Owner().ActiveControl() == this) SelectAll();
    if (shown) Notify(Prop::Text);
}

// ------------------------------------------------- labels, frames, buttons

Label::Label(Form& form, std::string name, Control* container)
    : Captioned(form, std::move(name), Kind::Label, container) {}

Frame::Frame(Form& form, std::string name, Control* container)
    : Captioned(form, std::move(name), Kind::Frame, container) {}

Button::Button(Form& form, std::string name, Control* container)
    : Captioned(form, std::move(name), Kind::Button, container) {
    focusable_ = true;
}

InvisibleControl::InvisibleControl(Form& form, std::string name) : Control(form, std::move(name), Kind::Invisible) {
    hasFont_ = false;
    // Usable is false for a hidden control, so it cannot take the focus while it stays hidden.
    SetVisible(false);
}

// ---------------------------------------------------------------- tab strip

TabStrip::TabStrip(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), Kind::TabStrip, container) {
    focusable_ = true;
}

void TabStrip::AddTab(const std::string& key, const std::string& caption) {
    tabs_.push_back({key, caption});
    Notify(Prop::Items);
}

void TabStrip::SetTabCaption(int index, const std::string& caption) {
    if (index < 1 || index > TabCount()) base::Raise(base::kSubscriptOutOfRange);
    tabs_[static_cast<std::size_t>(index - 1)].caption = caption;
    Notify(Prop::Items);
}

// Choosing the current tab again does nothing, unlike UserSelect, which fires Click for it too.
void TabStrip::Select(int index) {
    if (index < 1 || index > TabCount()) base::Raise(base::kInvalidProcedureCall);
    if (selected_ == index) return;
    selected_ = index;
    Notify(Prop::Value);
    Fire(Click);
}

void TabStrip::UserSelect(int index) {
    if (index < 1 || index > TabCount()) base::Raise(base::kInvalidProcedureCall);
    if (selected_ != index) {
        selected_ = index;
        Notify(Prop::Value);
    }
    Fire(Click);
}

// The client area is what the tab row and borders leave. A strip 4000 wide and 3000 high has 4000
// - 120 = 3880 by 3000 - 360 - 60 = 2580 inside; one that is too small gives 0, not a negative
// size.
int TabStrip::ClientLeft() const { return Left() + kTabBorder; }
int TabStrip::ClientTop() const { return Top() + kTabHeaderHeight; }
int TabStrip::ClientWidth() const { return std::max(0, Width() - 2 * kTabBorder); }
int TabStrip::ClientHeight() const { return std::max(0, Height() - kTabHeaderHeight - kTabBorder); }

// ---------------------------------------------------------------- list view

// A view that cannot tell pages by one row.
int ListGeometry::RowsPerPage() { return 1; }

namespace {
// The headless answer to a list's pixel questions: fixed row heights.
class FixedRowGeometry : public ListGeometry {
public:
    static constexpr double kHeader = 285;
    // As the real list shows its rows at 96 pixels an inch: ten in the attributes list.
    static constexpr double kRow = 210;
    explicit FixedRowGeometry(ListView& list) : list_(list) {}
    int VisibleRows() {
        // Only whole rows count: a height of 2385 gives (2385 - 285) / 210 = 10. A list too low
        // for one row still reports 1, so paging keeps moving.
        const int n = static_cast<int>((list_.Height() - kHeader) / kRow);
        return std::max(1, n);
    }
    int RowsPerPage() override { return VisibleRows(); }
    int HitTest(double, double y) override {
        if (y < kHeader || list_.RowCount() == 0) return 0;
        // With the top row at 3, y = 500 lies (500 - 285) / 210 = 1 whole row down and hits row 4.
        // Zero stands for the header, an empty list or the space below the last row.
        const int row = list_.TopRow() + static_cast<int>((y - kHeader) / kRow);
        return row <= list_.RowCount() ? row : 0;
    }
    int FirstVisibleRow() override { return list_.RowCount() ? list_.TopRow() : 0; }
    double RowTop(int row) override { return kHeader + (row - list_.TopRow()) * kRow; }
    // Scrolls no further than needed: with 10 rows shown from row 1, asking for row 15 makes 15 -
    // 10 + 1 = 6 the top row.
    void EnsureVisible(int row) override {
        if (row < list_.TopRow()) list_.SetTopRow(row);
        else if (row >= list_.TopRow() + VisibleRows()) list_.SetTopRow(row - VisibleRows() + 1);
    }

private:
    ListView& list_;
};
}  // namespace

ListView::ListView(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), Kind::ListView, container) {
    focusable_ = true;
}

// A geometry that has been set takes precedence; the fixed one is made on first need and kept for
// later calls.
ListGeometry& ListView::Geometry() {
    if (geometry_) return *geometry_;
    if (!fixedGeometry_) fixedGeometry_ = std::make_unique<FixedRowGeometry>(*this);
    return *fixedGeometry_;
}

void ListView::SetTopRow(int row) {
    // Keeps the top row between 1 and the last row; an empty list has top row 1.
    topRow_ = std::max(1, std::min(row, std::max(1, RowCount())));
    Notify(Prop::Rows);
}

void ListView::AddColumn(const std::string& text, int width) {
    columns.push_back({text, width});
    Notify(Prop::Rows);
}

// Restores the marks after the number of rows has changed. A list with rows has a current row,
// while a selection past the end is dropped, so a first added row becomes current but not
// selected.
void ListView::FixMarks() {
    const int n = RowCount();
    if (current_ > n) current_ = n;
    if (current_ == 0 && n > 0) current_ = 1;
    if (selected_ > n) selected_ = 0;
    if (topRow_ > std::max(1, n)) topRow_ = std::max(1, n);
}

// The further sub-items sit behind a unique_ptr, so a copy needs its own set.
ListView::Row::Row(const Row& other)
    : text(other.text), made_(other.made_), inPlace_(other.inPlace_),
      further_(other.further_ ? std::make_unique<Further>(*other.further_) : nullptr) {}

ListView::Row& ListView::Row::operator=(const Row& other) {
    // Copies into a temporary and moves from it, so a failed allocation leaves this row untouched.
    // This relies on Row having a move assignment; otherwise the statement would call itself.
    if (this != &other) *this = Row(other);
    return *this;
}

// Null means the sub-item was never made, which differs from one set to empty text. For the
// in-place ones, bit index - 1 of made_ records this; the further ones use an empty optional.
const std::string* ListView::Row::SubItem(int index) const {
    if (index < 1) return nullptr;
    if (index <= kInPlace) return made_ & (1u << (index - 1)) ? &inPlace_[static_cast<std::size_t>(index - 1)] : nullptr;
    const std::size_t further = static_cast<std::size_t>(index - kInPlace - 1);
    return further_ && further < further_->size() && (*further_)[further] ? &*(*further_)[further] : nullptr;
}

// Gives the highest index made, not the number of sub-items: with only 1 and 3 made the answer is
// 3.
int ListView::Row::SubItemCount() const {
    if (further_ && !further_->empty()) return kInPlace + static_cast<int>(further_->size());
    for (int index = kInPlace; index > 0; --index)
        if (made_ & (1u << (index - 1))) return index;
    return 0;
}

// Creates the sub-item if needed and returns it for writing. The index must be at least 1, which
// SetSubItem checks before calling.
std::string& ListView::Row::Made(int index) {
    if (index <= kInPlace) {
        made_ |= 1u << (index - 1);
        return inPlace_[static_cast<std::size_t>(index - 1)];
    }
    const std::size_t further = static_cast<std::size_t>(index - kInPlace - 1);
    if (!further_) further_ = std::make_unique<Further>();
    // Skipped positions become empty optionals, so they still read as never made.
    if (further_->size() <= further) further_->resize(further + 1);
    if (!(*further_)[further]) (*further_)[further].emplace();
    return *(*further_)[further];
}

void ListView::ReserveRows(int rows) {
    if (rows > 0) rows_.reserve(static_cast<std::size_t>(rows));
}

int ListView::AddRow(const std::string& text) {
    rows_.emplace_back().text = text;
    FixMarks();
    Notify(Prop::Rows);
    return RowCount();
}

void ListView::InsertRow(int position, const std::string& text) {
    if (position < 1 || position > RowCount() + 1) base::Raise(base::kSubscriptOutOfRange);
    rows_.emplace(rows_.begin() + (position - 1))->text = text;
    // The marks follow their rows: inserting at 2 moves a selection at 3 to 4. A mark of 0 is
    // below any valid position and stays none.
    if (current_ >= position) ++current_;
    if (selected_ >= position) ++selected_;
    FixMarks();
    Notify(Prop::Rows);
}

void ListView::RemoveRow(int row) {
    if (row < 1 || row > RowCount()) base::Raise(base::kSubscriptOutOfRange);
    rows_.erase(rows_.begin() + (row - 1));
    if (selected_ == row) selected_ = 0;
    else if (selected_ > row) --selected_;
    // If the current row itself goes, its number is kept and the row after it becomes current;
    // after the last row, FixMarks steps back by one.
    if (current_ > row) --current_;
    FixMarks();
    Notify(Prop::Rows);
}

void ListView::ClearRows() {
    rows_.clear();
    current_ = selected_ = 0;
    topRow_ = 1;
    Notify(Prop::Rows);
}

void ListView::SetRowText(int row, const std::string& text) {
    if (row < 1 || row > RowCount()) base::Raise(base::kSubscriptOutOfRange);
    Row& at = rows_[static_cast<std::size_t>(row - 1)];
    at.text = text;
    Notify(Prop::Rows);
}

void ListView::SetSubItem(int row, int index, const std::string& text) {
    if (row < 1 || row > RowCount() || index < 1) base::Raise(base::kSubscriptOutOfRange);
    Row& at = rows_[static_cast<std::size_t>(row - 1)];
    at.Made(index) = text;
    Notify(Prop::Rows);
}

void ListView::SetSubItem(int row, int index, std::string&& text) {
    if (row < 1 || row > RowCount() || index < 1) base::Raise(base::kSubscriptOutOfRange);
    Row& at = rows_[static_cast<std::size_t>(row - 1)];
    at.Made(index) = std::move(text);
    Notify(Prop::Rows);
}

std::string ListView::SubItem(int row, int index) const { return SubItemText(row, index); }

const std::string& ListView::SubItemText(int row, int index) const {
    // Static, so that the reference returned for a sub-item never made stays valid after the call.
    static const std::string kNone;
    if (row < 1 || row > RowCount() || index < 1) base::Raise(base::kSubscriptOutOfRange);
    const std::string* text = rows_[static_cast<std::size_t>(row - 1)].SubItem(index);
    return text ? *text : kNone;
}

// Compares whole texts without regard to case and gives the first match, or 0, which is no row
// number.
int ListView::FindItem(const std::string& text) const {
    for (int r = 1; r <= RowCount(); ++r)
        if (base::EqualsIgnoreCase(rows_[static_cast<std::size_t>(r - 1)].text, text)) return r;
    return 0;
}

void ListView::SelectRow(int row) {
    if (row < 1 || row > RowCount()) base::Raise(base::kSubscriptOutOfRange);
    selected_ = current_ = row;
    Notify(Prop::Selection);
}

void ListView::Unselect() {
    // The current row is kept, so the place in the list is not lost with the selection.
    selected_ = 0;
    Notify(Prop::Selection);
}

// --------------------------------------------------------------------- grid

Grid::Grid(Form& form, std::string name, int rows, int cols, Control* container)
    : Control(form, std::move(name), Kind::Grid, container), cols_(cols) {
    focusable_ = true;
    // Depends on cols_ having been set in the initialiser list, since the number of cells follows
    // from it.
    SetRows(rows);
    colWidths.assign(static_cast<std::size_t>(cols), 960);
}

void Grid::SetRows(int rows) {
    if (rows < 0) throw Failure(kInvalidPropertyValue, base::kOwnSource, "Invalid property value");
    rows_ = rows;
    // Adding or dropping rows makes the counts kept for ColumnHolds stale, so they are discarded
    // and rebuilt on the next question.
    columnTexts_.reset();
    cells_.resize(At(rows, 0));
    colors_.resize(At(rows, 0), kDefaultBackColor);
    // Pulls the selection back to the last remaining row, or to 0 when no rows are left, without
    // firing SelChange.
    row_ = std::min(row_, std::max(0, rows - 1));
    rowSel_ = std::min(rowSel_, std::max(0, rows - 1));
    Notify(Prop::Rows);
}

// Sets aside capacity only; the row count and the contents stay as they are.
void Grid::ReserveRows(int rows) {
    if (rows <= rows_) return;
    cells_.reserve(At(rows, 0));
    colors_.reserve(At(rows, 0));
}

void Grid::SetColWidth(int col, int width) {
    if (col < 0 || col >= cols_) base::Raise(base::kSubscriptOutOfRange);
    colWidths[static_cast<std::size_t>(col)] = width;
    Notify(Prop::Geometry);
}

void Grid::CheckCell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_) base::Raise(base::kSubscriptOutOfRange);
}

const std::string& Grid::TextMatrix(int row, int col) const {
    CheckCell(row, col);
    return cells_[At(row, col)];
}

void Grid::SetTextMatrix(int row, int col, const std::string& text) {
    CheckCell(row, col);
    // Must come before the assignment, because the counts are corrected from the text still in the
    // cell.
    CellChanging(row, col, text);
    cells_[At(row, col)] = text;
    Notify(Prop::Cells);
}

void Grid::SetTextMatrix(int row, int col, std::string&& text) {
    CheckCell(row, col);
    CellChanging(row, col, text);
    cells_[At(row, col)] = std::move(text);
    Notify(Prop::Cells);
}

void Grid::CellChanging(int row, int col, const std::string& text) {
    if (!columnTexts_ || columnTexts_->col != col) return;
    const std::string& old = cells_[At(row, col)];
    if (old == text) return;
    const auto held = columnTexts_->counts.find(old);
    // The entry is removed at zero because ColumnHolds asks only whether a text is present in the
    // map. The lookup finds the old text since it was counted when the map was built or when it
    // was written.
    if (--held->second == 0) columnTexts_->counts.erase(held);
    ++columnTexts_->counts[text];
}

bool Grid::ColumnHolds(int col, const std::string& text) const {
    if (col < 0 || col >= cols_) base::Raise(base::kSubscriptOutOfRange);
    // Counts are kept for one column at a time, so repeated questions about it cost a lookup, not
    // a scan. A column of "A", "B", "A" counts A twice and B once; writing "A" over "B" then makes
    // "B" absent.
    if (!columnTexts_ || columnTexts_->col != col) {
        columnTexts_.emplace(ColumnTexts{col, {}});
        for (int r = 0; r < rows_; ++r) ++columnTexts_->counts[cells_[At(r, col)]];
    }
    return columnTexts_->counts.count(text) != 0;
}

std::uint32_t Grid::CellBackColorAt(int row, int col) const {
    CheckCell(row, col);
    return colors_[At(row, col)];
}

void Grid::SetCellBackColor(std::uint32_t rgb) {
    // Colours the current cell alone, not the selected range. A grid without rows has no such cell
    // and raises the error here.
    CheckCell(row_, col_);
    colors_[At(row_, col_)] = rgb;
    Notify(Prop::Cells);
}

void Grid::SetRow(int row) {
    if (row < 0 || row >= Rows()) base::Raise(base::kSubscriptOutOfRange);
    // Setting the same row still counts as a change if it collapses a selected range to the
    // current cell.
    const bool changed = row_ != row || rowSel_ != row || colSel_ != col_;
    row_ = rowSel_ = row;
    colSel_ = col_;
    if (!changed) return;
    Notify(Prop::Selection);
    Fire(SelChange);
}

void Grid::SetCol(int col) {
    if (col < 0 || col >= cols_) base::Raise(base::kSubscriptOutOfRange);
    const bool changed = col_ != col || colSel_ != col || rowSel_ != row_;
    col_ = colSel_ = col;
    rowSel_ = row_;
    if (!changed) return;
    Notify(Prop::Selection);
    Fire(SelChange);
}

// Moves only the far end of the range: with row_ at 2, setting 5 selects rows 2 to 5.
void Grid::SetRowSel(int row) {
    if (row < 0 || row >= Rows()) base::Raise(base::kSubscriptOutOfRange);
    if (rowSel_ == row) return;
    rowSel_ = row;
    Notify(Prop::Selection);
    Fire(SelChange);
}

// Moves row and column together, so SelChange fires once and its handler never sees a half-moved
// selection, as it would between SetRow and SetCol.
void Grid::SelectCell(int row, int col) {
    CheckCell(row, col);
    const bool changed = row_ != row || col_ != col || rowSel_ != row || colSel_ != col;
    row_ = rowSel_ = row;
    col_ = colSel_ = col;
    if (!changed) return;
    Notify(Prop::Selection);
    Fire(SelChange);
}

void Grid::AddItem(const std::string& tabbedTexts, int position) {
    if (position == -1) position = Rows();
    if (position < 0 || position > Rows()) base::Raise(base::kSubscriptOutOfRange);
    const auto cols = static_cast<std::size_t>(cols_);
    // A blank row at the end moves no existing cells, so both arrays just grow.
    if (tabbedTexts.empty() && position == Rows()) {
        cells_.resize(cells_.size() + cols);
        colors_.resize(colors_.size() + cols, kDefaultBackColor);
    } else {
        // Split before inserting: the texts may be one of this grid's cells.
        std::vector<std::string> texts(cols);
        std::size_t col = 0, start = 0;
        // Runs one step past the last character so that the piece without a tab after it is stored
        // too. With three columns, "a\tb" gives "a", "b" and an empty cell; pieces beyond the last
        // column are dropped.
        for (std::size_t i = 0; i <= tabbedTexts.size() && col < cols; ++i) {
            if (i == tabbedTexts.size() || tabbedTexts[i] == '\t') {
                texts[col++] = tabbedTexts.substr(start, i - start);
                start = i + 1;
            }
        }
        const auto first = static_cast<std::ptrdiff_t>(At(position, 0));
        cells_.insert(cells_.begin() + first, std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
        // Colours go in at the same offset as the texts, because one index serves both arrays.
        colors_.insert(colors_.begin() + first, cols, kDefaultBackColor);
    }
    ++rows_;
    columnTexts_.reset();
    Notify(Prop::Rows);
}

void Grid::RemoveItem(int row) {
    // The classic grid refuses to remove its last non-fixed row.
    if (row < fixedRows || row >= Rows() || Rows() <= fixedRows + 1) base::Raise(base::kInvalidProcedureCall);
    // Covers the row's first cell up to the first cell of the next row, and is cut from texts and
    // colours alike.
    const auto first = static_cast<std::ptrdiff_t>(At(row, 0)), last = static_cast<std::ptrdiff_t>(At(row + 1, 0));
    cells_.erase(cells_.begin() + first, cells_.begin() + last);
    colors_.erase(colors_.begin() + first, colors_.begin() + last);
    --rows_;
    columnTexts_.reset();
    // Needed when the last row was removed; the selection then moves to the new last row, and only
    // the view is told.
    if (row_ >= Rows()) row_ = Rows() - 1;
    if (rowSel_ >= Rows()) rowSel_ = Rows() - 1;
    Notify(Prop::Rows);
}

}  // namespace forms
