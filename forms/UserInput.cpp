// The user's gestures, raised on the model in the toolkit's own order. The
// rules of a gesture (what a click does to a check box, where Tab goes,
// which button Enter clicks) live here and nowhere else.
#include "forms/UserInput.h"

#include "base/Text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace forms {
namespace {

void Fire(const Handler& handler) {
    if (handler) handler();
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

// What a character that reached the text box past KeyPress does to it.
void TextKey(Control& target, int keyAscii) {
    if (keyAscii >= 32) {
        ReplaceSelection(target, std::string(1, static_cast<char>(keyAscii)));
    } else if (keyAscii == kKeyBack && target.GetKind() == Kind::TextBox) {
        auto& box = static_cast<TextBox&>(target);
        if (box.SelLength() == 0 && box.SelStart() > 0) {
            box.SetSelStart(box.SelStart() - 1);
            box.SetSelLength(1);
        }
        box.ReplaceSelection("");
    }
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
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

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

void UserFocus(Control& control) {
    if (control.CanFocus()) control.Owner().SetFocusTo(&control);
}

void UserClick(Control& control) {
    UserFocus(control);
    UserMouseDown(control, kClickPoint);
    UserMouseUp(control, kClickPoint);
    Activate(control);
}

void UserKey(Form& form, int keyCode, int shift) {
    if (keyCode == kKeyTab && !(shift & kCtrlMask)) {
        // Tab is the dialog's own: it moves the focus and reaches no handler.
        if (Control* next = NextInTabOrder(form, shift & kShiftMask)) UserFocus(*next);
        return;
    }
    Control* target = form.ActiveControl();
    KeyDown(form, target, keyCode, shift);
    int keyAscii = KeyAsciiOf(keyCode, shift);
    if (keyAscii && target) {
        if (target->KeyPress) target->KeyPress(keyAscii);
        if (keyAscii && IsTextEntry(*target)) TextKey(*target, keyAscii);
    }
    KeyUp(form, target, keyCode, shift);
    if ((shift & kAltMask) && !(shift & kCtrlMask) && UserMnemonic(form, keyCode)) return;
    if (shift & (kCtrlMask | kAltMask)) return;
    if (!(shift & kShiftMask) && UserGroupArrow(form, target, keyCode)) return;

    if (keyCode == kKeyReturn || keyCode == kKeyEscape) {
        UserDialogKey(form, keyCode);
    } else if (keyCode == kKeySpace && target) {
        const Kind kind = target->GetKind();
        if (kind == Kind::Button || kind == Kind::CheckBox || kind == Kind::OptionButton) Activate(*target);
    }
}

void UserActivate(Control& control) { Activate(control); }

void UserDialogKey(Form& form, int keyCode) {
    Control* target = form.ActiveControl();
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
    combo.SetListIndex(index);
}

void UserSelectTab(TabStrip& strip, int index) {
    UserMouseDown(strip, kClickPoint);
    strip.UserSelect(index);
    UserMouseUp(strip, kClickPoint);
}

namespace {
// The y of a point inside the row, below its top edge.
double RowPoint(ListView& list, int row) { return list.Geometry().RowTop(row) + 100; }
}  // namespace

void UserClickRow(ListView& list, int row) {
    UserFocus(list);
    list.SelectRow(row);
    const MouseArgs args{kLeftButton, 0, 300, RowPoint(list, row)};
    UserMouseDown(list, args);
    UserMouseUp(list, args);
    Fire(list.Click);
}

void UserClickCell(Grid& grid, int row, int col) {
    UserFocus(grid);
    // A fixed row or column never becomes current; the click is still a click.
    if (row >= grid.fixedRows && col >= grid.fixedCols) grid.SelectCell(row, col);
    Fire(grid.Click);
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
    list.SelectRow(fromRow);
    MouseArgs args{kLeftButton, 0, 300, RowPoint(list, fromRow)};
    UserMouseDown(list, args);
    if (to.where == DropPoint::Where::Control && to.control && to.control != &list) {
        UserMouseMove(*to.control, kClickPoint);
        UserMouseUp(*to.control, kClickPoint);
        return;
    }
    switch (to.where) {
        case DropPoint::Where::End: args.y = RowPoint(list, list.RowCount()) + 400; break;
        case DropPoint::Where::Header: args.y = 60; break;
        case DropPoint::Where::Row: args.y = RowPoint(list, to.row); break;
        case DropPoint::Where::Control: break;
    }
    UserMouseMove(list, args);
    UserMouseUp(list, args);
}

void UserClose(Form& form) {
    int cancel = 0;
    if (form.QueryUnload) form.QueryUnload(cancel, kUnloadFormControlMenu);
    if (!cancel) form.Hide();
}

}  // namespace forms
