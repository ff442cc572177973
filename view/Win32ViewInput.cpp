// The window-to-model half of the Win32 view: notifications, mouse and
// keys of the real windows turned into the model's user input, the
// accessible names of controls without a caption, the custom cursors.
#include "view/Win32View.h"

#include "base/Text.h"
#include "platform/win32/Com.h"
#include "view/AccessibleName.h"
#include "view/ControlWindows.h"
#include "view/GridWindow.h"
#include "forms/UserInput.h"
#include "view/PngFile.h"
#include "view/WindowClasses.h"
#include "view/Win32ViewParts.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace platform::win32::view {

// ------------------------------------------------------- window to model

LRESULT Win32View::OnDialogMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool& handled) {
    if (!windows_ || windows_->dialog != hwnd) return 0;
    forms::Form& form = *windows_->form;
    switch (message) {
        case kFlushMessage:
            handled = true;
            Flush();
            return 0;
        case WM_COMMAND:
            if (l) OnCommand(reinterpret_cast<HWND>(l), HIWORD(w));
            handled = true;
            return 0;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<NMHDR*>(l), handled);
        case WM_CLOSE:
            handled = true;
            forms::UserClose(form);
            return 0;
        case WM_SETCURSOR:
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
                if (r.left != windows_->shownAt.left || r.top != windows_->shownAt.top) {
                    windows_->shownAt = r;
                    const RECT twips = FormTwips();
                    const Writing writing(*this);
                    form.Move(twips.left, twips.top);
                }
            }
            return 0;
        case WM_ACTIVATE:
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
    if (!item || writing_ > 0) return;
    forms::Control& c = item->control;
    using forms::Kind;
    switch (c.GetKind()) {
        case Kind::Button:
        case Kind::CheckBox:
        case Kind::OptionButton:
            if (code == BN_CLICKED) forms::UserActivate(c);
            break;
        case Kind::Label:
            if (code == STN_CLICKED) forms::UserActivate(c);
            break;
        case Kind::TextBox:
            if (code == EN_CHANGE) TextEdited(*item);
            break;
        case Kind::ComboBox: {
            auto& combo = static_cast<forms::ComboBox&>(c);
            if (code == CBN_SELCHANGE) forms::UserEntryChosen(combo, ComboList{{item->hwnd}}.CurSel());
            else if (code == CBN_DROPDOWN) forms::UserListDropped(combo);
            else if (code == CBN_CLOSEUP) forms::UserListClosed(combo);
            // Enter in the dropped list takes the entry it shows chosen, also one
            // the pointer moved onto.
            else if (code == CBN_SELENDOK && ComboList{{item->hwnd}}.CurSel() >= 0)
                forms::UserEntryChosen(combo, ComboList{{item->hwnd}}.CurSel());
            else if (code == CBN_EDITCHANGE && item->edit) TextEdited(*item);
            break;
        }
        default: break;
    }
}

// The text and caret the user left in an edit box or a combo's edit field.
void Win32View::TextEdited(Item& item) {
    HWND edit = item.edit ? item.edit : item.hwnd;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Window{edit}.Text();
    const auto chars = [&](DWORD units) {
        return base::CharCount(Narrow(text.substr(0, std::min<std::size_t>(units, text.size()))));
    };
    forms::UserTextEdited(item.control, Narrow(text), chars(start), chars(end) - chars(start));
    if (item.control.GetKind() == forms::Kind::TextBox) KeepCaret(item);
}

// The caret the window shows in an edit box, after its Change ran, is the model's too.
void Win32View::KeepCaret(Item& item) {
    DWORD start = 0, end = 0;
    SendMessageW(item.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Window{item.hwnd}.Text();
    const auto chars = [&](DWORD units) {
        return base::CharCount(Narrow(text.substr(0, std::min<std::size_t>(units, text.size()))));
    };
    const Writing writing(*this);
    auto& box = static_cast<forms::TextBox&>(item.control);
    box.SetSelStart(chars(start));
    box.SetSelLength(chars(end) - chars(start));
}

LRESULT Win32View::OnNotify(NMHDR& header, bool& handled) {
    Item* item = ItemOfWindow(header.hwndFrom);
    if (!item || writing_ > 0) return 0;
    if (item->control.GetKind() == forms::Kind::TabStrip && header.code == TCN_SELCHANGE) {
        handled = true;
        // Arrow keys on the strip; clicks are taken at the button press.
        static_cast<forms::TabStrip&>(item->control).UserSelect(TabControl{{item->hwnd}}.CurSel() + 1);
        return 0;
    }
    if (item->control.GetKind() == forms::Kind::ListView && header.code == LVN_ITEMCHANGED && header.hwndFrom == item->hwnd) {
        // The keyboard's selection; the mouse's is taken at the press.
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        if (!item->pressed && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
            // The list raises no Click for it; KeyUp follows.
            forms::UserRowChosen(item->list(), change.iItem + 1);
        }
    }
    return 0;
}

void Win32View::ListMouse(Item& item, UINT message, POINT client, WPARAM w) {
    auto& list = item.list();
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
    const auto formArgs = [&](POINT pt) {
        return forms::MouseArgs{MouseButtons(w) | (message == WM_LBUTTONUP ? 1 : 0), ShiftState(), item.Twips(pt.x),
                                item.Twips(pt.y)};
    };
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
            item.pressed = true;
            item.moved = false;
            item.pressAt = client;
            SetCapture(item.hwnd);
            forms::UserRowPress(list, ReportList{{item.hwnd}}.HitTest(client) + 1, argsIn(item, client));
            break;
        }
        case WM_MOUSEMOVE: {
            if (!item.pressed) {
                forms::UserMouseMove(list, argsIn(item, client));
                break;
            }
            if (std::abs(client.x - item.pressAt.x) > GetSystemMetrics(SM_CXDRAG) ||
                std::abs(client.y - item.pressAt.y) > GetSystemMetrics(SM_CYDRAG))
                item.moved = true;
            POINT pt = client;
            if (overDialog(pt)) {
                forms::UserFormMouseMove(*windows_->form, formArgs(pt));
                break;
            }
            Item* over = under(pt);
            if (!over || over == &item) {
                forms::UserMouseMove(list, argsIn(item, client));
            } else {
                forms::UserMouseMove(over->control, argsIn(*over, pt));
            }
            // The list holds the capture: the pointer is the one of what lies under it.
            UpdateCursor();
            break;
        }
        case WM_LBUTTONUP: {
            if (!item.pressed) break;
            item.pressed = false;
            if (GetCapture() == item.hwnd) ReleaseCapture();
            POINT pt = client;
            if (overDialog(pt)) {
                forms::UserFormMouseUp(*windows_->form, formArgs(pt));
                break;
            }
            Item* over = under(pt);
            if (!over || over == &item) {
                forms::UserRowRelease(list, argsIn(item, client), item.moved);
            } else {
                forms::UserMouseUp(over->control, argsIn(*over, pt));
            }
            break;
        }
        default: break;
    }
}

LRESULT Win32View::OnControlMessage(Item& item, HWND hwnd, UINT message, WPARAM w, LPARAM l, bool& handled) {
    using forms::Kind;
    forms::Control& c = item.control;
    const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    switch (message) {
        case WM_SETFOCUS: {
            const LRESULT r = DefSubclassProc(hwnd, message, w, l);
            handled = true;
            if (writing_ == 0) forms::UserFocus(c);
            return r;
        }
        case WM_SETCURSOR:
            if (OnSetCursor(hwnd)) {
                handled = true;
                return TRUE;
            }
            return 0;
        case WM_GETOBJECT:
            if (static_cast<LONG>(l) == static_cast<LONG>(OBJID_CLIENT) && hwnd == item.hwnd && NeedsName(c)) {
                handled = true;
                return AccessibleWithName(hwnd, w, [this, &c] { return AccessibleNameOf(c); });
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (c.GetKind() == Kind::ListView && hwnd == item.hwnd) {
                handled = true;
                ListMouse(item, message, pt, w);
                return 0;
            }
            if (c.GetKind() == Kind::TabStrip) {
                if (message == WM_LBUTTONDOWN) {
                    const int hit = TabControl{{hwnd}}.HitTest(pt);
                    if (hit < 0) return 0;
                    handled = item.tabPressed = true;
                    // The press gives the strip the focus, as the tab control's own handling does.
                    SetFocus(hwnd);
                    const forms::MouseArgs args{1, ShiftState(), item.Twips(pt.x), item.Twips(pt.y)};
                    forms::UserTabPress(static_cast<forms::TabStrip&>(c), hit + 1, args);
                    return 0;
                }
                if (message == WM_LBUTTONUP && item.tabPressed) {
                    item.tabPressed = false;
                    handled = true;
                }
                return 0;
            }
            if (c.GetKind() == Kind::Grid || message == WM_MOUSEMOVE) return 0;
            {
                const forms::MouseArgs args{1, ShiftState(), item.Twips(pt.x), item.Twips(pt.y)};
                handled = true;
                if (message == WM_LBUTTONDOWN) {
                    // The press takes the focus first, as the control's own handling does.
                    const LRESULT r = DefSubclassProc(hwnd, message, w, l);
                    forms::UserMouseDown(c, args);
                    return r;
                }
                forms::UserMouseUp(c, args);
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
    for (const forms::Control* other : windows_->form->Controls()) {
        if (other == &c) break;
        if (other->Container() != c.Container()) continue;
        if (auto* l = dynamic_cast<const forms::Label*>(other)) label = above = l;
        else if (other->GetKind() != forms::Kind::Invisible) label = nullptr;
    }
    const auto plain = [](const forms::Label* l) {
        std::wstring text;
        for (wchar_t ch : Wide(l ? l->Caption() : std::string()))
            if (ch != L'&') text.push_back(ch);
        return text;
    };
    std::wstring name = plain(label);
    if (auto* grid = dynamic_cast<const forms::Grid*>(&c); grid && name.empty()) {
        for (int col = 0; grid->Rows() > 0 && col < grid->Cols(); ++col)
            if (!grid->TextMatrix(0, col).empty()) name += (name.empty() ? L"" : L", ") + Wide(grid->TextMatrix(0, col));
        if (name.empty()) name = plain(above);
    }
    return name;
}

void Win32View::Item::CellPressed(int row, int col) {
    if (row >= 0 && row < grid().Rows() && col >= 0 && col < grid().Cols()) forms::UserCellPressed(grid(), row, col);
}

void Win32View::Item::KeyDown(int keyCode) { forms::UserControlKey(grid(), keyCode, ShiftState()); }

// The keys in the order the windows deliver them, each message handed to
// the form's key strokes, which say whether the focused window takes it.
bool Win32View::FilterKey(MSG& msg) {
    if (!windows_ || writing_ > 0) return false;
    const UINT m = msg.message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_CHAR && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP && m != WM_SYSCHAR)
        return false;
    if (!msg.hwnd || (msg.hwnd != windows_->dialog && GetAncestor(msg.hwnd, GA_ROOT) != windows_->dialog)) return false;
    forms::Form& form = *windows_->form;
    forms::KeyStrokes& keys = windows_->keys;
    const int code = static_cast<int>(msg.wParam);
    const int shift = ShiftState();
    switch (m) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: return keys.Down(form, code, shift);
        case WM_SYSCHAR: return keys.SystemPress();
        case WM_CHAR: {
            // A character outside ASCII reaches KeyPress as 0 and is taken as typed.
            const bool ascii7 = msg.wParam < 128;
            int keyAscii = ascii7 ? code : 0;
            if (keys.Press(form, keyAscii, shift)) return true;
            if (ascii7) msg.wParam = static_cast<WPARAM>(keyAscii);
            return false;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: return keys.Up(form, code, shift);
        default: return false;
    }
}

bool Win32View::OnSetCursor(HWND over) {
    if (!windows_) return false;
    const forms::Form& form = *windows_->form;
    int icon = 0;
    if (forms::Control* c = ControlOf(over)) {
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
    if (!over || (over != windows_->dialog && GetAncestor(over, GA_ROOT) != windows_->dialog)) over = GetCapture();
    if (!over || (over != windows_->dialog && GetAncestor(over, GA_ROOT) != windows_->dialog)) return;
    if (!OnSetCursor(over)) SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

}  // namespace platform::win32::view
