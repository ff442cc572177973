// The window-to-model half of the Win32 view: notifications, mouse and
// keys of the real windows turned into the model's user input, the
// accessible names of controls without a caption, the custom cursors.
#include "platform/win32/view/Win32View.h"

#include "base/Text.h"
#include "platform/win32/Com.h"
#include "platform/win32/view/AccessibleName.h"
#include "platform/win32/view/ControlWindows.h"
#include "platform/win32/view/GridWindow.h"
#include "platform/win32/view/ModelInput.h"
#include "platform/win32/view/PngFile.h"
#include "platform/win32/view/WindowClasses.h"
#include "platform/win32/view/Win32ViewParts.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace platform::win32::view {

// ------------------------------------------------------- window to model

LRESULT Win32View::OnDialogMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool& handled) {
    // Everything below dereferences windows_ and its form, so a message for another window, or one
    // that comes when no windows exist, leaves here with handled untouched.
    if (!windows_ || windows_->dialog != hwnd) return 0;
    forms::Form& form = *windows_->form;
    switch (message) {
        case kFlushMessage:
            handled = true;
            Flush();
            return 0;
        case WM_COMMAND:
            // For a control's notification l is the control's window and the high word of w its
            // code. Menu and accelerator commands come with l zero; they reach no control but
            // still count as handled.
            if (l) OnCommand(reinterpret_cast<HWND>(l), HIWORD(w));
            handled = true;
            return 0;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<NMHDR*>(l), handled);
        case WM_CLOSE:
            handled = true;
            input::Close(form);
            return 0;
        case WM_SETCURSOR:
            // Here w is the window under the pointer, which may be a child of the dialog. TRUE
            // ends the cursor processing, so the class cursor does not replace the one just set.
            if (OnSetCursor(reinterpret_cast<HWND>(w))) {
                handled = true;
                return TRUE;
            }
            return 0;
        case WM_MOVE:
            // Moved by the user (its title bar): the form is where the window is.
            if (writing_ == 0 && IsWindowVisible(hwnd) && !IsRectEmpty(&windows_->shownAt)) {
                RECT r{};
                GetWindowRect(hwnd, &r);
                // Only the top left corner is compared with the place last shown, so a WM_MOVE
                // that reports that same place changes nothing in the model.
                if (r.left != windows_->shownAt.left || r.top != windows_->shownAt.top) {
                    windows_->shownAt = r;
                    const RECT twips = FormTwips();
                    // With writing_ raised, a WM_MOVE caused by form.Move fails the test above and
                    // is not taken for another move by the user. It is a counter and not a flag,
                    // so raised sections can nest.
                    ++writing_;
                    form.Move(twips.left, twips.top);
                    --writing_;
                }
            }
            return 0;
        case WM_ACTIVATE:
            // The high word of w tells whether the window is minimized, so only the low word is
            // compared. Marking the activation as handled keeps the default handling from placing
            // the focus itself; ShowFocus does it.
            if (LOWORD(w) != WA_INACTIVE) {
                handled = true;
                ShowFocus();
                return 0;
            }
            return 0;
        default: return 0;
    }
}

void Win32View::OnCommand(HWND from, int code) {
    Item* item = ItemOfWindow(from);
    // While writing_ is raised the notification is an echo of a change made by the view and not
    // user input. Passed on, it would come back into the model as an edit or a click.
    if (!item || writing_ > 0) return;
    forms::Control& c = item->control;
    using forms::Kind;
    switch (c.GetKind()) {
        case Kind::Button:
        case Kind::CheckBox:
        case Kind::OptionButton:
            if (code == BN_CLICKED) input::Clicked(c);
            break;
        case Kind::Label:
            if (code == STN_CLICKED) input::Clicked(c);
            break;
        case Kind::TextBox:
            if (code == EN_CHANGE) {
                // The text goes first, because the caret positions KeepCaret stores count in the
                // new text.
                input::TextEdited(c, Narrow(Window{item->hwnd}.Text()));
                KeepCaret(*item);
            }
            break;
        case Kind::ComboBox: {
            auto& combo = static_cast<forms::ComboBox&>(c);
            // The list index is passed zero-based, unlike tabs and list rows, which get 1 added. A
            // pick can send CBN_SELENDOK as well as CBN_SELCHANGE, so EntryChosen can get the same
            // index twice.
            if (code == CBN_SELCHANGE) input::EntryChosen(combo, ComboList{{item->hwnd}}.CurSel());
            else if (code == CBN_DROPDOWN) input::ListDropped(combo);
            else if (code == CBN_CLOSEUP) input::ListClosed(combo);
            // Enter in the dropped list takes the entry it shows chosen, also one
            // the pointer moved onto.
            else if (code == CBN_SELENDOK && ComboList{{item->hwnd}}.CurSel() >= 0)
                input::EntryChosen(combo, ComboList{{item->hwnd}}.CurSel());
            else if (code == CBN_EDITCHANGE && item->edit) ComboEdited(*item);
            break;
        }
        default: break;
    }
}

// The text and caret the user left in a combo's edit field.
void Win32View::ComboEdited(Item& item) {
    DWORD start = 0, end = 0;
    SendMessageW(item.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Window{item.edit}.Text();
    // EM_GETSEL counts UTF-16 units, the model counts characters, so the text before each position
    // is narrowed and its characters counted. With "abcde" and "cd" selected, the units 2 and 4
    // give a start of 2 and a length of 4 - 2 = 2. The min keeps a position within the text just
    // read.
    const auto chars = [&](DWORD units) {
        return base::CharCount(Narrow(text.substr(0, std::min<std::size_t>(units, text.size()))));
    };
    input::ComboEdited(static_cast<forms::ComboBox&>(item.control), Narrow(text), chars(start), chars(end) - chars(start));
}

// The caret the user left in the edit field is the model's selection too.
void Win32View::KeepCaret(Item& item) {
    // A combo types into a child edit window; a text box is its own edit window and has no
    // separate one.
    HWND edit = item.edit ? item.edit : item.hwnd;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Window{edit}.Text();
    const auto chars = [&](DWORD units) {
        return base::CharCount(Narrow(text.substr(0, std::min<std::size_t>(units, text.size()))));
    };
    // The selection comes from the window, so whatever the two setters set off in the controls
    // must not be read as new input.
    ++writing_;
    if (auto* box = dynamic_cast<forms::TextBox*>(&item.control)) {
        box->SetSelStart(chars(start));
        box->SetSelLength(chars(end) - chars(start));
    } else if (auto* combo = dynamic_cast<forms::ComboBox*>(&item.control)) {
        combo->SetSelStart(chars(start));
        combo->SetSelLength(chars(end) - chars(start));
    }
    --writing_;
}

LRESULT Win32View::OnNotify(NMHDR& header, bool& handled) {
    Item* item = ItemOfWindow(header.hwndFrom);
    if (!item || writing_ > 0) return 0;
    if (item->control.GetKind() == forms::Kind::TabStrip && header.code == TCN_SELCHANGE) {
        handled = true;
        // Arrow keys on the strip; clicks are taken at the button press.
        input::TabClicked(static_cast<forms::TabStrip&>(item->control), TabControl{{item->hwnd}}.CurSel() + 1);
        return 0;
    }
    // The window is compared as well as the kind, so that a notification from a child of the list,
    // such as its header, is not read as a row change.
    if (item->control.GetKind() == forms::Kind::ListView && header.code == LVN_ITEMCHANGED && header.hwndFrom == item->hwnd) {
        // The keyboard's selection; the mouse's is taken at the press.
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        // The notification also comes for focus changes and for the row that loses the selection.
        // Only the step from unselected to selected counts: going from the second row to the third
        // reports index 2 alone, as row 3.
        if (!item->pressed && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
            // The list raises no Click for it; KeyUp follows.
            input::RowChosen(item->list(), change.iItem + 1);
        }
    }
    return 0;
}

// The caller marks these messages as handled and does not run the list's own mouse handling.
// Focus, row selection, capture and click detection therefore all have to happen here.
void Win32View::ListMouse(Item& item, UINT message, POINT client, WPARAM w) {
    auto& list = item.list();
    // At the release w no longer contains the left button, so 1 is added to name the button that
    // went up. The point must be relative to the client area of the control passed as at.
    const auto argsIn = [&](const Item& at, POINT pt) {
        return forms::MouseArgs{MouseButtons(w) | (message == WM_LBUTTONUP ? 1 : 0), ShiftState(), at.Twips(pt.x),
                                at.Twips(pt.y)};
    };
    // During a press, moves and the release go to the control under the
    // pointer, or over the dialog itself, away from every control, to the form.
    const auto overDialog = [&](POINT& pt) {
        POINT screen = client;
        ClientToScreen(item.hwnd, &screen);
        if (WindowFromPoint(screen) != windows_->dialog) return false;
        pt = screen;
        ScreenToClient(windows_->dialog, &pt);
        return true;
    };
    // The point is already relative to the dialog; the list's item only supplies the conversion to
    // twips.
    const auto formArgs = [&](POINT pt) {
        return forms::MouseArgs{MouseButtons(w) | (message == WM_LBUTTONUP ? 1 : 0), ShiftState(), item.Twips(pt.x),
                                item.Twips(pt.y)};
    };
    // Returns null and leaves the point alone when no control of the dialog lies there. Otherwise
    // the point becomes relative to that control's main window, even if a child of it was hit.
    const auto under = [&](POINT& pt) -> Item* {
        POINT screen = client;
        ClientToScreen(item.hwnd, &screen);
        Item* over = ItemOfWindow(WindowFromPoint(screen));
        if (!over) return nullptr;
        pt = screen;
        ScreenToClient(over->hwnd, &pt);
        return over;
    };
    switch (message) {
        case WM_LBUTTONDOWN: {
            SetFocus(item.hwnd);
            // Set before the row is chosen and flushed: OnNotify ignores selection changes during
            // a press, so the LVN_ITEMCHANGED this may raise does not report the row a second
            // time.
            item.pressed = true;
            item.moved = false;
            item.pressAt = client;
            // A miss is -1 and becomes row 0, so a press on empty space keeps the selection but
            // still raises MouseDown. A hit on index 2 becomes row 3.
            const int row = ReportList{{item.hwnd}}.HitTest(client) + 1;
            if (row > 0) input::RowChosen(list, row);
            Flush();
            // The capture brings the moves and the release here even when the pointer has left the
            // list, which the hand-over to other controls depends on.
            SetCapture(item.hwnd);
            input::MouseDown(list, argsIn(item, client));
            break;
        }
        case WM_MOUSEMOVE: {
            if (!item.pressed) {
                input::MouseMove(list, argsIn(item, client));
                break;
            }
            // The flag stays set for the rest of the press, so dragging away and back is no click.
            // The distance must exceed the system's drag size: with a size of 4, 4 pixels still
            // count as a click and 5 do not.
            if (std::abs(client.x - item.pressAt.x) > GetSystemMetrics(SM_CXDRAG) ||
                std::abs(client.y - item.pressAt.y) > GetSystemMetrics(SM_CYDRAG))
                item.moved = true;
            POINT pt = client;
            if (overDialog(pt)) {
                input::FormMouseMove(*windows_->form, formArgs(pt));
                break;
            }
            Item* over = under(pt);
            // With no control under the pointer the list keeps the event, in its own coordinates,
            // which can then be negative or beyond its size.
            if (!over || over == &item) {
                input::MouseMove(list, argsIn(item, client));
            } else {
                input::MouseMove(over->control, argsIn(*over, pt));
            }
            // The list holds the capture: the pointer is the one of what lies under it.
            UpdateCursor();
            break;
        }
        case WM_LBUTTONUP: {
            // A release whose press did not start on this list, for example one dragged in from
            // another control, raises nothing.
            if (!item.pressed) break;
            // The press ends before any handler is called, so a handler that runs its own message
            // loop does not find the list still pressed or holding the capture.
            item.pressed = false;
            if (GetCapture() == item.hwnd) ReleaseCapture();
            POINT pt = client;
            if (overDialog(pt)) {
                input::FormMouseUp(*windows_->form, formArgs(pt));
                break;
            }
            Item* over = under(pt);
            if (!over || over == &item) {
                input::MouseUp(list, argsIn(item, client));
                // Click follows MouseUp, and only for a press that stayed within the drag
                // distance. The model may have no handler set, hence the second test.
                if (!item.moved && list.Click) list.Click();
            } else {
                input::MouseUp(over->control, argsIn(*over, pt));
            }
            break;
        }
        default: break;
    }
}

LRESULT Win32View::OnControlMessage(Item& item, HWND hwnd, UINT message, WPARAM w, LPARAM l, bool& handled) {
    using forms::Kind;
    forms::Control& c = item.control;
    forms::Form& form = *windows_->form;
    // The macros keep the sign. During a capture the pointer can be left of or above the control,
    // and plain LOWORD and HIWORD would turn -1 into 65535.
    const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    switch (message) {
        case WM_SETFOCUS: {
            // The control takes the focus fully before the model hears of it. As its own handling
            // has now run, the message is marked handled so that it does not run twice.
            const LRESULT r = DefSubclassProc(hwnd, message, w, l);
            handled = true;
            if (writing_ == 0) input::Focus(form, c);
            return r;
        }
        case WM_SETCURSOR:
            if (OnSetCursor(hwnd)) {
                handled = true;
                return TRUE;
            }
            return 0;
        case WM_GETOBJECT:
            // Both sides are cut to 32 bits because the object id is negative and may arrive in a
            // 64-bit l with or without its sign extended. Child windows, such as a combo's edit
            // field, keep their own accessible object.
            if (static_cast<LONG>(l) == static_cast<LONG>(OBJID_CLIENT) && hwnd == item.hwnd && NeedsName(c)) {
                handled = true;
                // The name is passed as a function holding this view and a reference to the
                // control, so both must outlive its last call.
                return AccessibleWithName(hwnd, w, [this, &c] { return AccessibleNameOf(c); });
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            // A press on a child of the list, such as its header, does not come in here and keeps
            // its normal handling.
            if (c.GetKind() == Kind::ListView && hwnd == item.hwnd) {
                handled = true;
                ListMouse(item, message, pt, w);
                return 0;
            }
            if (c.GetKind() == Kind::TabStrip) {
                if (message == WM_LBUTTONDOWN) {
                    const int hit = TabControl{{hwnd}}.HitTest(pt);
                    // Beside the tabs the press is left to the tab control, and tabPressed stays
                    // clear, so its release is left alone too.
                    if (hit < 0) return 0;
                    handled = item.tabPressed = true;
                    // The press gives the strip the focus, as the tab control's own handling does.
                    SetFocus(hwnd);
                    const forms::MouseArgs args{1, ShiftState(), item.Twips(pt.x), item.Twips(pt.y)};
                    input::MouseDown(c, args);
                    input::TabClicked(static_cast<forms::TabStrip&>(c), hit + 1);
                    // The whole gesture is reported at the press, so the real release must not
                    // raise a second MouseUp. tabPressed marks it, and the WM_LBUTTONUP branch
                    // below swallows it.
                    input::MouseUp(c, args);
                    return 0;
                }
                if (message == WM_LBUTTONUP && item.tabPressed) {
                    item.tabPressed = false;
                    handled = true;
                }
                return 0;
            }
            // A grid reports its cells through CellClicked and CellMoved instead. Plain moves over
            // the remaining kinds are left to the control and do not reach the model from here.
            if (c.GetKind() == Kind::Grid || message == WM_MOUSEMOVE) return 0;
            {
                const forms::MouseArgs args{1, ShiftState(), item.Twips(pt.x), item.Twips(pt.y)};
                handled = true;
                if (message == WM_LBUTTONDOWN) {
                    // The press takes the focus first, as the control's own handling does.
                    const LRESULT r = DefSubclassProc(hwnd, message, w, l);
                    input::MouseDown(c, args);
                    return r;
                }
                // The reverse of the press: the model hears MouseUp first, then the control's own
                // handling runs. A button sends BN_CLICKED from there, so its order is MouseDown,
                // MouseUp, Clicked.
                input::MouseUp(c, args);
                return DefSubclassProc(hwnd, message, w, l);
            }
        default: return 0;
    }
}

bool Win32View::NeedsName(const forms::Control& c) const {
    using forms::Kind;
    const Kind k = c.GetKind();
    return k == Kind::TextBox || k == Kind::ComboBox || k == Kind::ListView || k == Kind::Grid || k == Kind::TabStrip;
}

// A control without a caption is named by the label just before it in the
// same container, as a reader would say it; the strip by its selected tab;
// a grid with no label of its own by its headings, else by the last label
// above it.
std::wstring Win32View::AccessibleNameOf(const forms::Control& c) const {
    if (!windows_) return {};
    if (auto* strip = dynamic_cast<const forms::TabStrip*>(&c))
        return strip->SelectedIndex() >= 1 && strip->SelectedIndex() <= strip->TabCount()
                   ? Wide(strip->TabAt(strip->SelectedIndex()).caption)
                   : std::wstring();
    const forms::Label* label = nullptr;
    const forms::Label* above = nullptr;
    // The walk follows the order of Controls() and stops at the control itself. With label A, a
    // text box and a grid in one container, the text box gets A as label; for the grid the text
    // box has cleared label, and A remains only as above. Invisible controls do not break the
    // link.
    for (const forms::Control* other : windows_->form->Controls()) {
        if (other == &c) break;
        if (other->Container() != c.Container()) continue;
        if (auto* l = dynamic_cast<const forms::Label*>(other)) label = above = l;
        else if (other->GetKind() != forms::Kind::Invisible) label = nullptr;
    }
    // Drops the mnemonic marks, so "&Name" reads "Name". A null label gives an empty text, which
    // lets the grid fall through to its next source.
    const auto plain = [](const forms::Label* l) {
        std::wstring text;
        for (wchar_t ch : Wide(l ? l->Caption() : std::string()))
            if (ch != L'&') text.push_back(ch);
        return text;
    };
    std::wstring name = plain(label);
    if (auto* grid = dynamic_cast<const forms::Grid*>(&c); grid && name.empty()) {
        // Row 0 holds the headings, and a grid without rows is not read. Empty headings are
        // skipped without a stray comma: "Name", "" and "Value" give "Name, Value".
        for (int col = 0; grid->Rows() > 0 && col < grid->Cols(); ++col)
            if (!grid->TextMatrix(0, col).empty()) name += (name.empty() ? L"" : L", ") + Wide(grid->TextMatrix(0, col));
        if (name.empty()) name = plain(above);
    }
    return name;
}

// The last argument tells a click from a move of the current cell; apart from it both take the
// same way into the model.
void Win32View::Item::CellClicked(int row, int col) { input::CellChosen(grid(), row, col, true); }
void Win32View::Item::CellMoved(int row, int col) { input::CellChosen(grid(), row, col, false); }

// True means the key is used up here, false that it goes on to the window. Keys with a meaning for
// the dialog are only noted in pendingKey when they go down and act when they come up, after the
// model has had both KeyDown and KeyUp. The message can be changed on the way, as KeyPress may
// replace the character.
bool Win32View::FilterKey(MSG& msg) {
    if (!windows_ || writing_ > 0) return false;
    const UINT m = msg.message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_CHAR && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP && m != WM_SYSCHAR)
        return false;
    // Keys for windows outside this dialog, such as a message box above it, pass untouched.
    if (!msg.hwnd || (msg.hwnd != windows_->dialog && GetAncestor(msg.hwnd, GA_ROOT) != windows_->dialog)) return false;
    forms::Form& form = *windows_->form;
    FormWindows& state = *windows_;
    // With the focus on the dialog itself there is no item, and the model gets a null target.
    Item* item = ItemOfWindow(msg.hwnd);
    forms::Control* target = item ? &item->control : nullptr;
    const int code = static_cast<int>(msg.wParam);
    const int shift = ShiftState();
    const bool multiline = item && item->control.GetKind() == forms::Kind::TextBox &&
                           (GetWindowLongW(item->hwnd, GWL_STYLE) & ES_MULTILINE);
    // Enter and Escape in an open list close the list, as the combo does itself.
    const bool openList = item && item->control.GetKind() == forms::Kind::ComboBox &&
                          SendMessageW(item->hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const bool dialogKey = (code == VK_RETURN && !multiline) || code == VK_ESCAPE;
    switch (m) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (code == VK_TAB) {
                // The shift state as Tab goes down is the gesture's, whichever key is let go first.
                state.tabShift = shift;
                // Ctrl+Tab is an ordinary key to the model; Tab and Shift+Tab go to TabKey instead
                // of KeyDown.
                if (shift & kCtrlMask) {
                    input::KeyDown(form, target, code, shift);
                } else {
                    input::TabKey(form, (shift & kShiftMask) != 0);
                    // Tabbing into an edit field selects its whole text.
                    HWND focus = GetFocus();
                    // TabKey may have moved the focus, so the item found at the top can be the
                    // control just left and is looked up again.
                    Item* now = ItemOfWindow(focus);
                    if (now && (now->control.GetKind() == forms::Kind::TextBox ||
                                (now->control.GetKind() == forms::Kind::ComboBox && focus == now->edit))) {
                        SendMessageW(focus, EM_SETSEL, 0, -1);
                        // EM_SETSEL sends no notification, so the new selection has to be copied
                        // to the model by hand.
                        KeepCaret(*now);
                    }
                }
                return true;
            }
            input::KeyDown(form, target, code, shift);
            if (dialogKey && !openList) {
                state.pendingKey = code;
                return true;
            }
            // AltGr arrives as Ctrl and Alt together and types characters, so a mnemonic needs Alt
            // without Ctrl.
            if ((shift & kAltMask) && !(shift & kCtrlMask) && MnemonicKey(code)) {
                state.pendingKey = code;
                return true;
            }
            // The virtual key codes of left, up, right and down are consecutive, so one range
            // covers the four arrows.
            if (!shift && item && item->control.GetKind() == forms::Kind::OptionButton && code >= VK_LEFT &&
                code <= VK_DOWN) {
                state.pendingKey = code;
                return true;
            }
            // The model has had its KeyDown; letting F1 through would make the default handling
            // send a WM_HELP as well.
            return code == VK_F1;
        // The character of a mnemonic still held down is dropped, as the default handling would
        // look for a menu with it and beep.
        case WM_SYSCHAR: return state.pendingKey != 0;
        case WM_CHAR: {
            if (code == '\t') return true;
            // With Ctrl or Alt a key has no KeyPress character.
            if (shift & (kCtrlMask | kAltMask)) return false;
            const bool ascii7 = msg.wParam < 128;
            // KeyPress may change the code: 97 turned into 65 types "A" instead of "a", and 0
            // drops the character. A character from 128 up is shown to it as 0 and goes on
            // unchanged whatever it answers.
            int keyAscii = ascii7 ? code : 0;
            input::KeyPress(target, keyAscii);
            if (ascii7 && keyAscii == 0) return true;
            if (ascii7) msg.wParam = static_cast<WPARAM>(keyAscii);
            if (openList) return false;
            // A single-line edit field would beep at these characters. In a multiline box Enter
            // goes on and breaks the line; with an open list the line above has already let both
            // through.
            return keyAscii == 27 || (keyAscii == '\r' && !multiline);
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (code == VK_TAB) {
                // The state kept from the press is used, so Ctrl+Tab is still reported with Ctrl
                // when Ctrl is let go first. The -1 means no press was seen here, as when Tab was
                // already down on arrival; such a release is used up silently.
                const int down = state.tabShift;
                state.tabShift = -1;
                if (down >= 0 && (down & kCtrlMask)) input::KeyUp(form, target, code, down);
                return true;
            }
            input::KeyUp(form, target, code, shift);
            if (state.pendingKey == code) {
                // Cleared before the action, which may close the form or run a message loop of its
                // own, so that no later release finds it still set.
                state.pendingKey = 0;
                if (code == VK_RETURN || code == VK_ESCAPE) {
                    // With Ctrl or Alt down at the release the key is used up without effect;
                    // Shift does not prevent the action.
                    if (!(shift & (kCtrlMask | kAltMask))) input::DialogKey(form, code);
                } else if (code >= VK_LEFT && code <= VK_DOWN && !(shift & kAltMask)) {
                    input::GroupArrow(form, target, code);
                } else {
                    input::Mnemonic(form, code);
                }
                return true;
            }
            return false;
        default: return false;
    }
}

bool Win32View::OnSetCursor(HWND over) {
    if (!windows_) return false;
    const forms::Form& form = *windows_->form;
    int icon = 0;
    if (forms::Control* c = ControlOf(over)) {
        // A control without a custom pointer does not inherit the form's: the icon stays 0 and the
        // caller falls back to the standard pointer.
        if (c->MousePointer() == forms::kPointerCustom) icon = c->MouseIcon();
    } else if (over == windows_->dialog && form.MousePointer() == forms::kPointerCustom) {
        icon = form.MouseIcon();
    }
    if (icon == 0) return false;
    HCURSOR cursor = CursorFor(icon);
    if (!cursor) return false;
    SetCursor(cursor);
    return true;
}

// Loaded once: from a library loaded as data each load is a new cursor.
HCURSOR Win32View::CursorFor(int resource) {
    auto& cursor = cursors_[resource];
    // A failed load leaves a null entry, so the next request tries again.
    if (!cursor) cursor = LoadCursorW(resources_, MAKEINTRESOURCEW(resource));
    return cursor;
}

void Win32View::UpdateCursor() {
    if (!windows_ || !IsWindowVisible(windows_->dialog)) return;
    POINT pt;
    GetCursorPos(&pt);
    // The window under the pointer, also while a control holds the capture
    // (a dragged row shows the pointer of what it is over).
    HWND over = WindowFromPoint(pt);
    // Over a window outside the dialog, the one holding the capture decides. If that is not the
    // dialog's either, the pointer is left as it is.
    if (!over || (over != windows_->dialog && GetAncestor(over, GA_ROOT) != windows_->dialog)) over = GetCapture();
    if (!over || (over != windows_->dialog && GetAncestor(over, GA_ROOT) != windows_->dialog)) return;
    // No WM_SETCURSOR comes during a capture, so the arrow has to be set here, or the last custom
    // cursor would stay.
    if (!OnSetCursor(over)) SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

}  // namespace platform::win32::view
