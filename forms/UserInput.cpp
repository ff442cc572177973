// The user's gestures, raised on the model in the toolkit's own order. The
// rules of a gesture (what a click does to a check box, where Tab goes,
// which button Enter clicks) live here and nowhere else.
#include "forms/UserInput.h"

#include "base/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace forms {
namespace {

void Fire(const Handler& handler) {
    if (handler) handler();
}

// The rows a drop-down list shows: what its page keys move by, less one.
constexpr int kComboListRows = 8;

// The scrollable rows a grid shows whole: what its page keys move by.
int GridPageRows(const Grid& grid) {
    constexpr int kRowHeight = 255, kBorders = 60;
    return std::max(1, (grid.Height() - kBorders) / kRowHeight - grid.fixedRows);
}

// A click somewhere inside the control, away from its border.
const MouseArgs kClickPoint{kLeftButton, 0, 30, 30};

// The control's own effect of a click or of Space on it.
void Activate(Control& control) {
    switch (control.GetKind()) {
        case Kind::CheckBox: {
            auto& box = static_cast<CheckBox&>(control);
            box.SetValue(box.Value() ? 0 : 1);
            break;
        }
        case Kind::OptionButton: static_cast<OptionButton&>(control).SetValue(true); break;
        default: Fire(control.Click);
    }
}

bool IsTextEntry(const Control& control) {
    return control.GetKind() == Kind::TextBox ||
           (control.GetKind() == Kind::ComboBox &&
            static_cast<const ComboBox&>(control).Style() == ComboStyle::DropDownCombo);
}

void ReplaceSelection(Control& control, const std::string& text) {
    if (control.GetKind() == Kind::TextBox) static_cast<TextBox&>(control).ReplaceSelection(text);
    else if (control.GetKind() == Kind::ComboBox) static_cast<ComboBox&>(control).ReplaceSelection(text);
}

void KeyDown(Form& form, Control* target, int keyCode, int shift) {
    if (form.keyPreview && form.KeyDown) form.KeyDown(keyCode, shift);
    if (target && target->KeyDown) target->KeyDown(keyCode, shift);
}

void KeyUp(Form& form, Control* target, int keyCode, int shift) {
    if (form.keyPreview && form.KeyUp) form.KeyUp(keyCode, shift);
    if (target && target->KeyUp) target->KeyUp(keyCode, shift);
}

// Backspace (backwards) and Delete: the selection, or else the character
// before (after) the caret.
template <class Entry>
void DeleteNext(Entry& entry, bool backwards) {
    if (entry.SelLength() == 0) {
        const int at = entry.SelStart();
        if (backwards ? at == 0 : at >= base::CharCount(entry.Text())) return;
        entry.SetSelStart(backwards ? at - 1 : at);
        entry.SetSelLength(1);
    }
    entry.ReplaceSelection("");
}

// Ctrl+Left and Ctrl+Right: the start of the word before (after) the caret,
// words being what blanks separate.
int WordStart(const std::string& text, int from, bool forwards) {
    const int n = base::CharCount(text);
    const auto blank = [&](int at) { return base::CharSlice(text, at, 1) == " "; };
    int at = from;
    if (forwards) {
        while (at < n && !blank(at)) ++at;
        while (at < n && blank(at)) ++at;
    } else {
        while (at > 0 && blank(at - 1)) --at;
        while (at > 0 && !blank(at - 1)) --at;
    }
    return at;
}

// The caret keys of a text: Home, End, Left and Right move the caret from
// where it stands (by words with Ctrl), with nothing selected, or with
// Shift held the caret end of the selection, the other end staying.
template <class Entry>
void CaretKey(Entry& entry, int keyCode, int shift) {
    const int n = base::CharCount(entry.Text());
    const int from = entry.SelCaret();
    int caret = -1;
    switch (keyCode) {
        case kKeyHome: caret = 0; break;
        case kKeyEnd: caret = n; break;
        case kKeyLeft: caret = (shift & kCtrlMask) ? WordStart(entry.Text(), from, false) : std::max(0, from - 1); break;
        case kKeyRight: caret = (shift & kCtrlMask) ? WordStart(entry.Text(), from, true) : std::min(n, from + 1); break;
        case kKeyDelete:
            if (!(shift & (kShiftMask | kCtrlMask))) DeleteNext(entry, false);
            return;
        default: return;
    }
    if (shift & kShiftMask) entry.ExtendSelection(caret);
    else entry.SetSelStart(caret);
}

void SelectAllOf(Control& control) {
    if (control.GetKind() == Kind::TextBox) {
        auto& box = static_cast<TextBox&>(control);
        box.SetSelStart(0);
        box.SetSelLength(base::CharCount(box.Text()));
    } else if (control.GetKind() == Kind::ComboBox) {
        auto& combo = static_cast<ComboBox&>(control);
        combo.SetSelStart(0);
        combo.SetSelLength(base::CharCount(combo.Text()));
    }
}

// The list's keys as the report list takes them: the next current row,
// 0 for none. A page key goes to the edge of the rows shown, and from
// there a page further.
int ListKeyRow(ListView& list, int keyCode) {
    const int n = list.RowCount(), current = list.CurrentRow();
    if (n == 0 || current == 0) return 0;
    ListGeometry& geometry = list.Geometry();
    switch (keyCode) {
        case kKeyHome: return 1;
        case kKeyEnd: return n;
        case kKeyUp: return current > 1 ? current - 1 : 0;
        case kKeyDown: return current < n ? current + 1 : 0;
        case kKeySpace: return current;
        case kKeyPageUp: {
            const int top = std::max(1, geometry.FirstVisibleRow());
            return std::max(1, current == top ? top - geometry.RowsPerPage() + 1 : top);
        }
        case kKeyPageDown: {
            const int page = geometry.RowsPerPage();
            const int last = std::max(1, geometry.FirstVisibleRow()) + page - 1;
            return std::min(n, current == last ? current + page - 1 : last);
        }
        default: return 0;
    }
}

void ListKey(ListView& list, int keyCode) {
    const int row = ListKeyRow(list, keyCode);
    if (row == 0 || (row == list.CurrentRow() && keyCode != kKeySpace)) return;
    list.SelectRow(row);
    list.Geometry().EnsureVisible(row);
}

// A character typed on the list chooses the next row whose text begins
// with it, after the current one and round to it again.
void ListLetter(ListView& list, int keyAscii) {
    const int n = list.RowCount();
    if (n == 0 || keyAscii <= ' ') return;
    const std::string letter = base::ToLower(std::string(1, static_cast<char>(keyAscii)));
    const int start = list.CurrentRow() >= 1 && list.CurrentRow() < n ? list.CurrentRow() + 1 : 1;
    for (int k = 0; k < n; ++k) {
        const int row = (start - 1 + k) % n + 1;
        if (base::ToLower(list.RowAt(row).text).rfind(letter, 0) != 0) continue;
        list.SelectRow(row);
        list.Geometry().EnsureVisible(row);
        return;
    }
}

// The grid's keys: the current cell moves by one, by a page of rows, or to
// the first or last column, and stays off the fixed rows and columns.
void GridKey(Grid& grid, int keyCode) {
    int r = grid.Row(), c = grid.Col();
    switch (keyCode) {
        case kKeyUp: --r; break;
        case kKeyDown: ++r; break;
        case kKeyLeft: --c; break;
        case kKeyRight: ++c; break;
        case kKeyPageUp: r -= GridPageRows(grid); break;
        case kKeyPageDown: r += GridPageRows(grid); break;
        case kKeyHome: c = grid.fixedCols; break;
        case kKeyEnd: c = grid.Cols() - 1; break;
        default: return;
    }
    r = std::clamp(r, grid.fixedRows, std::max(grid.fixedRows, grid.Rows() - 1));
    c = std::clamp(c, grid.fixedCols, std::max(grid.fixedCols, grid.Cols() - 1));
    if (r >= grid.Rows() || c >= grid.Cols()) return;
    if (r != grid.Row() || c != grid.Col()) grid.SelectCell(r, c);
}

// Up, Down and the page keys step through a combo's list (the edit field
// then holds the entry, all selected); a list without free text takes Home,
// End, Left and Right as well, and an editable one takes them in its text.
void ComboKey(ComboBox& combo, int keyCode, int shift) {
    const bool editable = combo.Style() == ComboStyle::DropDownCombo;
    const int n = combo.ListCount(), at = combo.ListIndex();
    // With no entry chosen, the arrows choose the entry the list's caret is on.
    const int caret = std::clamp(combo.ListCaret(), 0, std::max(0, n - 1));
    int next = -2;
    switch (keyCode) {
        case kKeyUp: next = at < 0 ? caret : std::max(0, at - 1); break;
        case kKeyDown: next = at < 0 ? caret : std::min(n - 1, at + 1); break;
        case kKeyLeft:
            if (!editable) next = std::max(0, at - 1);
            break;
        case kKeyRight:
            if (!editable) next = std::min(n - 1, at + 1);
            break;
        case kKeyHome:
            if (!editable) next = 0;
            break;
        case kKeyEnd:
            if (!editable) next = n - 1;
            break;
        // The page keys reach the list of an editable combo too.
        case kKeyPageUp: next = at < 0 ? caret : std::max(0, at - (kComboListRows - 1)); break;
        case kKeyPageDown: next = at < 0 ? caret : std::min(n - 1, at + (kComboListRows - 1)); break;
        default: break;
    }
    if (next == -2) {
        if (editable) CaretKey(combo, keyCode, shift);
        return;
    }
    if (n == 0 || next < 0) return;
    combo.UserChoose(next);  // the focused combo's entry comes all selected
}

// Left and Right on the focused strip select the tab beside, up to either end.
void TabKey(TabStrip& strip, int keyCode) {
    const int next = strip.SelectedIndex() + (keyCode == kKeyLeft ? -1 : keyCode == kKeyRight ? 1 : 0);
    if (next != strip.SelectedIndex() && next >= 1 && next <= strip.TabCount()) strip.UserSelect(next);
}

// What a character that reached the text box past KeyPress does to it.
void TextKey(Control& target, int keyAscii) {
    if (keyAscii >= 32) {
        ReplaceSelection(target, std::string(1, static_cast<char>(keyAscii)));
    } else if (keyAscii == kKeyBack) {
        if (target.GetKind() == Kind::TextBox) DeleteNext(static_cast<TextBox&>(target), true);
        else DeleteNext(static_cast<ComboBox&>(target), true);
    }
}

// The control the keys go to. One that was disabled or hidden while it had
// the focus has lost it, as a window does: the keys then go to the form.
Control* FocusedControl(const Form& form) {
    Control* target = form.ActiveControl();
    return target && target->Usable() ? target : nullptr;
}

// The first usable button with the flag, in creation order.
Button* FormButton(const Form& form, bool Button::*flag) {
    for (Control* c : form.Controls())
        if (c->GetKind() == Kind::Button) {
            auto* button = static_cast<Button*>(c);
            if (button->*flag && button->Usable()) return button;
        }
    return nullptr;
}

}  // namespace

int KeyAsciiOf(int keyCode, int shift) {
    if (shift & (kCtrlMask | kAltMask)) return 0;
    switch (keyCode) {
        case kKeyBack:
        case kKeyReturn:
        case kKeyEscape:
        case kKeySpace: return keyCode;
        default: break;
    }
    if (keyCode >= 'A' && keyCode <= 'Z') return (shift & kShiftMask) ? keyCode : keyCode - 'A' + 'a';
    if (keyCode >= '0' && keyCode <= '9') return keyCode;
    return 0;
}

int KeyCodeOf(const std::string& character) {
    if (character.size() != 1) return 0;
    const unsigned char c = static_cast<unsigned char>(character[0]);
    if (std::isalnum(c)) return std::toupper(c);
    switch (c) {
        case ' ': return kKeySpace;
        case '-': return 189;
        case '.': return 190;
        case ',': return 188;
        case '+': return 187;
        default: return 0;
    }
}

namespace {

// The option buttons of a container are one Tab stop: the selected one, or
// the first in Tab order when none is.
bool IsGroupStop(const Form& form, const Control& control) {
    if (control.GetKind() != Kind::OptionButton) return true;
    if (static_cast<const OptionButton&>(control).Value()) return true;
    const Control* first = nullptr;
    for (const Control* c : form.TabOrder()) {
        if (c->GetKind() != Kind::OptionButton || c->Container() != control.Container() || !c->Usable()) continue;
        if (static_cast<const OptionButton*>(c)->Value()) return false;
        if (!first) first = c;
    }
    return first == &control;
}
}  // namespace

int MnemonicOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        const unsigned char c = static_cast<unsigned char>(caption[i + 1]);
        if (c == '&') {
            ++i;
            continue;
        }
        return std::isalnum(c) && c < 128 ? std::toupper(c) : 0;
    }
    return 0;
}

bool UserMnemonic(Form& form, int keyCode) {
    if (keyCode == 0) return false;
    const auto& order = form.TabOrder();
    for (Control* c : form.Controls()) {
        auto* captioned = dynamic_cast<Captioned*>(c);
        if (!captioned || !c->Usable() || MnemonicOf(captioned->Caption()) != keyCode) continue;
        const Kind kind = c->GetKind();
        if (kind == Kind::Label || kind == Kind::Frame) {
            // The next control after the label in Tab order that can take the focus.
            const auto at = std::find(order.begin(), order.end(), c);
            if (at == order.end()) continue;
            const std::size_t n = order.size(), from = static_cast<std::size_t>(at - order.begin());
            for (std::size_t k = 1; k < n; ++k) {
                Control* next = order[(from + k) % n];
                if (next->CanFocus() && next->Usable() && IsGroupStop(form, *next)) {
                    UserFocus(*next);
                    return true;
                }
            }
            continue;
        }
        UserFocus(*c);
        Activate(*c);
        return true;
    }
    return false;
}

bool UserGroupArrow(Form& form, Control* target, int keyCode) {
    if (!target || target->GetKind() != Kind::OptionButton) return false;
    if (keyCode != kKeyLeft && keyCode != kKeyUp && keyCode != kKeyRight && keyCode != kKeyDown) return false;
    std::vector<Control*> group;
    for (Control* c : form.TabOrder())
        if (c->GetKind() == Kind::OptionButton && c->Container() == target->Container() && (c == target || c->Usable()))
            group.push_back(c);
    const auto at = std::find(group.begin(), group.end(), target);
    if (at == group.end() || group.size() < 2) return true;
    const std::size_t n = group.size(), i = static_cast<std::size_t>(at - group.begin());
    Control* next = group[(keyCode == kKeyDown || keyCode == kKeyRight) ? (i + 1) % n : (i + n - 1) % n];
    UserFocus(*next);
    Activate(*next);
    return true;
}

Control* NextInTabOrder(const Form& form, bool backwards) {
    const auto& order = form.TabOrder();
    const std::size_t n = order.size();
    if (n == 0) return nullptr;
    std::size_t at = backwards ? 0 : n - 1;  // so that the first step lands on the first (or last) control
    for (std::size_t i = 0; i < n; ++i)
        if (order[i] == form.ActiveControl()) at = i;
    for (std::size_t k = 1; k <= n; ++k) {
        Control* next = order[backwards ? (at + n - k % n) % n : (at + k) % n];
        // Usable also looks at the containers: a control on a hidden page is skipped.
        if (next->CanFocus() && next->Usable() && IsGroupStop(form, *next)) return next;
    }
    return nullptr;
}

void UserTabKey(Form& form, bool backwards) {
    Control* next = NextInTabOrder(form, backwards);
    if (!next) return;
    UserFocus(*next);
    if (form.ActiveControl() == next && IsTextEntry(*next)) SelectAllOf(*next);
}

void UserFocus(Control& control) {
    if (control.CanFocus()) control.Owner().SetFocusTo(&control);
}

void UserClick(Control& control) {
    UserFocus(control);
    UserMouseDown(control, kClickPoint);
    UserMouseUp(control, kClickPoint);
    Activate(control);
}

namespace {
// Enter and Escape on a dropped list close it and are not the dialog's.
bool ListDropped(const Control* target) {
    return target && target->GetKind() == Kind::ComboBox && static_cast<const ComboBox*>(target)->Dropped();
}

bool IsArrow(int keyCode) { return keyCode >= kKeyLeft && keyCode <= kKeyDown; }
}  // namespace

bool KeyStrokes::Down(Form& form, int keyCode, int shift) {
    Control* target = FocusedControl(form);
    if (keyCode == kKeyTab) {
        // The shift state as Tab goes down is the gesture's, whichever key is let go first.
        tabShift_ = shift;
        if (shift & kCtrlMask) KeyDown(form, target, keyCode, shift);
        else UserTabKey(form, shift & kShiftMask);
        return true;
    }
    KeyDown(form, target, keyCode, shift);
    const bool dialogKey = (keyCode == kKeyReturn || keyCode == kKeyEscape) && !ListDropped(target);
    const bool mnemonic = (shift & kAltMask) && !(shift & kCtrlMask) &&
                          ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9'));
    const bool groupArrow = shift == 0 && target && target->GetKind() == Kind::OptionButton && IsArrow(keyCode);
    if (dialogKey || mnemonic || groupArrow) {
        pending_ = keyCode;
        return true;
    }
    return keyCode == kKeyF1;
}

bool KeyStrokes::Press(Form& form, int& keyAscii, int shift) {
    if (keyAscii == kKeyTab) return true;
    if (shift & (kCtrlMask | kAltMask)) return false;
    Control* target = FocusedControl(form);
    const int typed = keyAscii;
    if (target && target->KeyPress) target->KeyPress(keyAscii);
    if (typed != 0 && keyAscii == 0) return true;
    if (ListDropped(target)) return false;
    return keyAscii == kKeyEscape || keyAscii == kKeyReturn;
}

bool KeyStrokes::Up(Form& form, int keyCode, int shift) {
    Control* target = FocusedControl(form);
    if (keyCode == kKeyTab) {
        const int down = tabShift_;
        tabShift_ = -1;
        if (down >= 0 && (down & kCtrlMask)) KeyUp(form, target, keyCode, down);
        return true;
    }
    KeyUp(form, target, keyCode, shift);
    if (pending_ != keyCode) return false;
    pending_ = 0;
    if (keyCode == kKeyReturn || keyCode == kKeyEscape) {
        if (!(shift & (kCtrlMask | kAltMask))) UserDialogKey(form, keyCode);
    } else if (IsArrow(keyCode) && !(shift & kAltMask)) {
        UserGroupArrow(form, target, keyCode);
    } else {
        UserMnemonic(form, keyCode);
    }
    return true;
}

void UserKey(Form& form, int keyCode, int shift) {
    KeyStrokes keys;
    const bool dialogs = keys.Down(form, keyCode, shift);
    if (keyCode == kKeyTab && !(shift & kCtrlMask)) return;
    Control* target = FocusedControl(form);
    // What the real control does itself while the key is down.
    if (target && !dialogs) UserControlKey(*target, keyCode, shift);
    int keyAscii = KeyAsciiOf(keyCode, shift);
    if (keyAscii && !keys.Press(form, keyAscii, shift) && target) {
        if (IsTextEntry(*target)) TextKey(*target, keyAscii);
        if (target->GetKind() == Kind::ListView) ListLetter(static_cast<ListView&>(*target), keyAscii);
    }
    keys.Up(form, keyCode, shift);
    // Space on a focused push button, check box or option button, as the real button takes it.
    if (keyCode == kKeySpace && target && !(shift & (kCtrlMask | kAltMask))) {
        const Kind kind = target->GetKind();
        if (kind == Kind::Button || kind == Kind::CheckBox || kind == Kind::OptionButton) Activate(*target);
    }
}

void UserControlKey(Control& control, int keyCode, int shift) {
    if (control.GetKind() == Kind::ComboBox) {
        auto& combo = static_cast<ComboBox&>(control);
        const bool flip = (shift & kAltMask) ? keyCode == kKeyUp || keyCode == kKeyDown : keyCode == kKeyF4;
        if (flip) return combo.Dropped() ? combo.SetDropped(false) : combo.DropDown();
        if (combo.Dropped() && (keyCode == kKeyReturn || keyCode == kKeyEscape)) return combo.SetDropped(false);
    }
    if (shift & kAltMask) return;
    switch (control.GetKind()) {
        case Kind::ListView: ListKey(static_cast<ListView&>(control), keyCode); break;
        case Kind::Grid: GridKey(static_cast<Grid&>(control), keyCode); break;
        case Kind::ComboBox: ComboKey(static_cast<ComboBox&>(control), keyCode, shift); break;
        case Kind::TabStrip: TabKey(static_cast<TabStrip&>(control), keyCode); break;
        case Kind::TextBox:
            // A one-line text takes Up and Down as Left and Right.
            CaretKey(static_cast<TextBox&>(control),
                     keyCode == kKeyUp ? kKeyLeft : keyCode == kKeyDown ? kKeyRight : keyCode, shift);
            break;
        default: break;
    }
}

void UserActivate(Control& control) { Activate(control); }

void UserDialogKey(Form& form, int keyCode) {
    Control* target = FocusedControl(form);
    if (keyCode == kKeyReturn) {
        // A focused push button is the default button while it has the focus.
        if (target && target->GetKind() == Kind::Button) Fire(target->Click);
        else if (Button* button = FormButton(form, &Button::isDefault)) Fire(button->Click);
    } else if (keyCode == kKeyEscape) {
        if (Button* button = FormButton(form, &Button::isCancel)) Fire(button->Click);
    }
}

void UserType(Control& control, const std::string& text) {
    if (control.GetKind() != Kind::TextBox && control.GetKind() != Kind::ComboBox) return;
    Form& form = control.Owner();
    UserFocus(control);
    for (std::size_t at = 0; at < text.size();) {
        const std::string ch = base::NextChar(text, at);
        const int code = KeyCodeOf(ch);
        KeyDown(form, &control, code, 0);
        // A character outside ASCII reaches KeyPress as 0 and is inserted as typed.
        const bool ascii7 = ch.size() == 1;
        int ascii = ascii7 ? static_cast<unsigned char>(ch[0]) : 0;
        if (control.KeyPress) control.KeyPress(ascii);
        if (!ascii7 || ascii != 0) ReplaceSelection(control, ascii7 ? std::string(1, static_cast<char>(ascii)) : ch);
        KeyUp(form, &control, code, 0);
    }
}

namespace {
// Selects the whole text of a text box or combo box and types over it.
template <class Entry>
void PasteOver(Entry& entry, const std::string& text) {
    entry.SetSelStart(0);
    entry.SetSelLength(base::CharCount(entry.Text()));
    entry.ReplaceSelection(text);
}
}  // namespace

void UserPaste(Control& control, const std::string& text) {
    if (!IsTextEntry(control)) return;
    UserFocus(control);
    if (control.GetKind() == Kind::TextBox) PasteOver(static_cast<TextBox&>(control), text);
    else PasteOver(static_cast<ComboBox&>(control), text);
}

void UserSelectEntry(ComboBox& combo, int index) {
    UserFocus(combo);
    // The list is dropped down, the entry chosen there, and the choice closes it.
    if (!combo.Dropped()) combo.DropDown();
    combo.SetDropped(false);
    combo.UserChoose(index);
}

void UserTextEdited(Control& control, const std::string& text, int selStart, int selLength) {
    if (control.GetKind() == Kind::TextBox) {
        static_cast<TextBox&>(control).SetText(text);
    } else if (control.GetKind() == Kind::ComboBox) {
        static_cast<ComboBox&>(control).UserEdited(text, selStart, selLength);
    }
}

void UserEntryChosen(ComboBox& combo, int index) {
    if (index == -1) combo.SetListIndex(-1);
    else combo.UserChoose(index);
}

void UserListDropped(ComboBox& combo) {
    if (!combo.Dropped()) combo.DropDown();
}

void UserListClosed(ComboBox& combo) { combo.SetDropped(false); }

void UserSelectTab(TabStrip& strip, int index) {
    // The press gives the strip the focus, as it does the real tab control.
    UserFocus(strip);
    UserTabPress(strip, index, kClickPoint);
}

void UserTabPress(TabStrip& strip, int index, const MouseArgs& args) {
    UserMouseDown(strip, args);
    strip.UserSelect(index);
    UserMouseUp(strip, args);
}

namespace {
// The y of a point inside the row, below its top edge.
double RowPoint(ListView& list, int row) { return list.Geometry().RowTop(row) + 100; }
// Below a row's top edge, past its bottom (headless rows are 210 twips).
constexpr double kRowBelow = 240;
}  // namespace

void UserClickRow(ListView& list, int row) {
    list.Geometry().EnsureVisible(row);  // scrolled to, as a user does first
    UserFocus(list);
    const MouseArgs args{kLeftButton, 0, 300, RowPoint(list, row)};
    UserRowPress(list, row, args);
    UserRowRelease(list, args, false);
}

void UserRowPress(ListView& list, int row, const MouseArgs& args) {
    if (row >= 1 && row <= list.RowCount()) list.SelectRow(row);
    UserMouseDown(list, args);
}

void UserRowRelease(ListView& list, const MouseArgs& args, bool moved) {
    UserMouseUp(list, args);
    if (!moved) Fire(list.Click);
}

void UserRowChosen(ListView& list, int row) {
    if (row >= 1 && row <= list.RowCount()) list.SelectRow(row);
}

void UserClickCell(Grid& grid, int row, int col) {
    UserFocus(grid);
    UserCellPressed(grid, row, col);
}

void UserCellPressed(Grid& grid, int row, int col) {
    // A fixed row or column never becomes current; the click is still a click.
    if (row >= grid.fixedRows && col >= grid.fixedCols) grid.SelectCell(row, col);
    Fire(grid.Click);
}

void UserFormMouseMove(Form& form, const MouseArgs& args) {
    if (form.MouseMove) form.MouseMove(args);
}

void UserFormMouseUp(Form& form, const MouseArgs& args) {
    if (form.MouseUp) form.MouseUp(args);
}

void UserMouseDown(Control& control, const MouseArgs& args) {
    if (control.MouseDown) control.MouseDown(args);
}

void UserMouseMove(Control& control, const MouseArgs& args) {
    if (control.MouseMove) control.MouseMove(args);
}

void UserMouseUp(Control& control, const MouseArgs& args) {
    if (control.MouseUp) control.MouseUp(args);
}

void UserDragRow(ListView& list, int fromRow, const DropPoint& to) {
    UserFocus(list);
    list.Geometry().EnsureVisible(fromRow);
    const MouseArgs press{kLeftButton, 0, 300, RowPoint(list, fromRow)};
    UserRowPress(list, fromRow, press);
    if (to.where == DropPoint::Where::Form) {
        UserFormMouseMove(list.Owner(), kClickPoint);
        UserFormMouseUp(list.Owner(), kClickPoint);
        return;
    }
    if (to.where == DropPoint::Where::Control && to.control && to.control != &list) {
        UserMouseMove(*to.control, kClickPoint);
        UserMouseUp(*to.control, kClickPoint);
        return;
    }
    // Where the pointer is over the list now: the move may scroll it.
    const auto target = [&] {
        switch (to.where) {
            // Just below the last row, inside the list, as a full list leaves room.
            case DropPoint::Where::End: return list.Geometry().RowTop(list.RowCount()) + kRowBelow;
            case DropPoint::Where::Header: return 60.0;
            case DropPoint::Where::Row: return RowPoint(list, to.row);
            default: return press.y;  // the list itself: where it was pressed
        }
    };
    if (to.where == DropPoint::Where::Row) list.Geometry().EnsureVisible(to.row);
    if (to.where == DropPoint::Where::End) list.Geometry().EnsureVisible(list.RowCount());
    MouseArgs args = press;
    args.y = target();
    UserMouseMove(list, args);
    const bool moved = std::abs(args.y - press.y) > kDragDistance;
    args.y = target();
    UserRowRelease(list, args, moved);
}

void UserClose(Form& form) {
    int cancel = 0;
    if (form.QueryUnload) form.QueryUnload(cancel, kUnloadFormControlMenu);
    if (!cancel) form.Hide();
}

}  // namespace forms
