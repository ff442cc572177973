/*
 * Turns scripted gestures on form controls into window messages, so that the real windows and
 * their handlers do the work. Most gestures look up the control's window in the view, work out a
 * client point, post mouse or key messages there and pump them, so the effect is in place when the
 * call returns. Several gestures on a control without a window use the matching forms::User
 * function instead. List rows and tabs count from 1 in the calls and from 0 in the windows. Key
 * translation stays off for as long as the object lives, and Dump reads the resulting state back
 * from the windows.
 */
#include "platform/win32/Win32.h"

#include "addin/driver/WindowGestures.h"

#include "base/Text.h"
#include "platform/win32/Com.h"
#include "view/ControlWindows.h"
#include "view/GridWindow.h"
#include "view/Win32View.h"
#include "session/Dump.h"

#include <algorithm>

namespace library {

using platform::win32::Narrow;
using platform::win32::Wide;
namespace view = platform::win32::view;

namespace {
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT ClientRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// A point of the window itself, in screen coordinates, that none of its
// shown children covers (a page is mostly covered by its controls).
POINT UncoveredPoint(HWND hwnd) {
    const RECT r = ClientRect(hwnd);
    POINT centre = Centre(r);
    const int step = 4;
    // Probes every 4 pixels, starting 2 inside the top left corner: (2,2), (6,2), (10,2) and so
    // on, row by row. The hit test returns hwnd itself only where no visible, non-transparent
    // child lies. If no probe succeeds, the centre remains the answer.
    for (int y = r.top + 2; y < r.bottom - 1; y += step)
        for (int x = r.left + 2; x < r.right - 1; x += step)
            if (ChildWindowFromPointEx(hwnd, {x, y}, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT) == hwnd) {
                centre = {x, y};
                // The break leaves only the inner loop; moving y to the bottom edge ends the outer
                // one as well.
                y = r.bottom;
                break;
            }
    ClientToScreen(hwnd, &centre);
    return centre;
}
}  // namespace

// The script gives each key's characters itself: the modal loop makes none.
WindowGestures::WindowGestures(forms::Form& form, view::Win32View& view) : form_(form), view_(view) {
    // Without the variable screenshots_ stays empty, which Screenshot takes as switched off.
    if (const wchar_t* folder = _wgetenv(L"SYMPROPS_SCREENSHOTS")) screenshots_ = folder;
    view_.SetTranslateKeys(false);
}

WindowGestures::~WindowGestures() { view_.SetTranslateKeys(true); }

void WindowGestures::Screenshot() {
    auto* strip = dynamic_cast<forms::TabStrip*>(form_.Find("tabSymBehavior"));
    if (screenshots_.empty() || !strip || !form_.Visible()) return;
    // A moment for the window manager and the server to show the new page.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds of 20 ms wait about 200 ms in all, and pumping in each round lets the windows
        // paint meanwhile.
        view_.Pump();
        Sleep(20);
    }
    view_.Capture(screenshots_ + L"\\tab-" + std::to_wstring(strip->SelectedIndex()) + L".png");
}

HWND WindowGestures::WindowOf(const forms::Control& control) const { return view_.ControlWindow(control); }

// Every message the gesture posted, and what those caused.
void WindowGestures::Settle() { view_.Pump(); }

void WindowGestures::PressAndRelease(HWND hwnd, POINT client) {
    const LPARAM at = MAKELPARAM(client.x, client.y);
    // Press and release are both queued before either is handled. A control that runs its own
    // message loop on the press then finds the release already waiting, instead of holding up the
    // script.
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    Settle();
}

void WindowGestures::Click(forms::Control& control) {
    HWND hwnd = WindowOf(control);
    if (!hwnd) return forms::UserClick(control);
    PressAndRelease(hwnd, Centre(ClientRect(hwnd)));
}

void WindowGestures::Focus(forms::Control& control) {
    HWND hwnd = WindowOf(control);
    if (!hwnd || !control.CanFocus()) return;
    // Focused already (a combo's edit field): moving the focus through the
    // combo itself would close its dropped list.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) return;
    SetFocus(hwnd);
    Settle();
}

void WindowGestures::PostKey(HWND target, int keyCode, int shift, const std::wstring& characters) {
    BYTE keys[256] = {};
    // Posted key messages do not change the key state a handler reads with GetKeyState, so the
    // modifiers are put into the thread's keyboard table by hand. The old table is kept in keys
    // and goes back only after Settle, since the handlers run during that pump.
    GetKeyboardState(keys);
    BYTE held[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(held));
    // The high bit, 0x80, marks a key as down in this table; 0 marks it as up, which also clears a
    // modifier that was really held.
    const auto hold = [&](int vk, bool down) { held[vk] = down ? 0x80 : 0; };
    hold(VK_SHIFT, shift & forms::kShiftMask);
    hold(VK_CONTROL, shift & forms::kCtrlMask);
    hold(VK_MENU, shift & forms::kAltMask);
    SetKeyboardState(held);
    const bool alt = shift & forms::kAltMask;
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(keyCode), MAPVK_VK_TO_VSC);
    // The layout of a key message's lParam: repeat count 1 in the low word, scan code from bit 16,
    // Alt in bit 29. The release adds bit 30 (was down) and bit 31 (going up). With scan code 0x1E
    // and no Alt, down is 0x001E0001 and up is 0xC01E0001.
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (alt ? (1 << 29) : 0);
    const LPARAM up = down | (1 << 30) | (static_cast<LPARAM>(1) << 31);
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(keyCode), down);
    // The characters go between press and release, where translation would have put them. As
    // translation is off, each arrives once.
    for (wchar_t ch : characters) PostMessageW(target, WM_CHAR, ch, down);
    PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(keyCode), up);
    Settle();
    SetKeyboardState(keys);
}

void WindowGestures::Key(int keyCode, int shift) {
    HWND target = GetFocus();
    HWND dialog = view_.DialogWindow();
    // With no focus, or a focus outside the dialog, the key goes to the dialog window itself.
    if (!target || (target != dialog && !IsChild(dialog, target))) target = dialog;
    // A result of 0 means the key has no character; the string is then empty and PostKey posts
    // only the press and the release.
    const int ascii = forms::KeyAsciiOf(keyCode, shift);
    PostKey(target, keyCode, shift, ascii ? std::wstring(1, static_cast<wchar_t>(ascii)) : std::wstring());
    Screenshot();
}

void WindowGestures::Type(forms::Control& control, const std::string& text) {
    Focus(control);
    // Read after Focus, because the window that takes the characters may be a child of the
    // control's window, such as a combo's edit field.
    HWND target = GetFocus();
    if (!target) return;
    const int n = base::CharCount(text);
    for (int i = 0; i < n; ++i) {
        const std::string ch = base::CharSlice(text, i, 1);
        // The shift state is 0 even for a capital letter: the character posted comes from the
        // text, not from the modifiers.
        PostKey(target, forms::KeyCodeOf(ch), 0, Wide(ch));
    }
}

void WindowGestures::Paste(forms::Control& control, const std::string& text) {
    Focus(control);
    HWND edit = GetFocus();
    if (!edit) return;
    // What a paste does to the edit field: the selection replaced at once.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    const std::wstring wide = Wide(text);
    // Sent, not posted, because the pointer refers to a local string that must still exist when
    // the edit field reads it. TRUE keeps the replacement undoable.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
    Settle();
}

// The entry is picked in the dropped list, as a mouse picks it.
void WindowGestures::SelectEntry(forms::ComboBox& combo, int index) {
    HWND hwnd = WindowOf(combo);
    if (!hwnd) return forms::UserSelectEntry(combo, index);
    Focus(combo);
    SendMessageW(hwnd, CB_SHOWDROPDOWN, TRUE, 0);
    Settle();
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    RECT item{};
    // LB_GETITEMRECT also serves as the range check: it gives LB_ERR for an index without an
    // entry, and then nothing is clicked.
    if (GetComboBoxInfo(hwnd, &info) && info.hwndList &&
        SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR) {
        SendMessageW(info.hwndList, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        // Measured again because setting the top index may have scrolled the list, leaving the
        // first rectangle out of date.
        SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        const POINT at = Centre(item);
        PostMessageW(info.hwndList, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        PressAndRelease(info.hwndList, at);
    }
    // Picking an entry normally closes the list; this closes one still open, for instance when the
    // index had no entry.
    if (SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0)) SendMessageW(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
    Settle();
}

void WindowGestures::SelectTab(forms::TabStrip& strip, int index) {
    HWND hwnd = WindowOf(strip);
    if (!hwnd) return forms::UserSelectTab(strip, index);
    // Tab 1 of the script is item 0 of the tab control.
    PressAndRelease(hwnd, Centre(view::TabControl{{hwnd}}.ItemRect(index - 1)));
    Screenshot();
}

void WindowGestures::ClickRow(forms::ListView& list, int row) {
    HWND hwnd = WindowOf(list);
    if (!hwnd) return forms::UserClickRow(list, row);
    view_.Flush();
    view::ReportList rows{{hwnd}};
    // The row is scrolled into view before it is measured, as a row out of view has a rectangle
    // outside the client area, where a click would miss it.
    rows.EnsureVisible(row - 1);
    const RECT r = rows.ItemRect(row - 1);
    PressAndRelease(hwnd, {r.left + 20, (r.top + r.bottom) / 2});
}

// The release point is taken after the move, from the list as it then shows:
// the move may have scrolled it.
void WindowGestures::Drag(forms::ListView& list, int fromRow, const forms::DropPoint& to) {
    HWND hwnd = WindowOf(list);
    if (!hwnd) return forms::UserDragRow(list, fromRow, to);
    view_.Flush();
    view::ReportList rows{{hwnd}};
    rows.EnsureVisible(fromRow - 1);
    const RECT from = rows.ItemRect(fromRow - 1);
    const POINT start{from.left + 20, (from.top + from.bottom) / 2};
    // Works out the release point afresh at each call, in the list's client coordinates. Row, End
    // and Header keep the x of the press and change only y.
    const auto target = [&]() -> POINT {
        view_.Flush();
        switch (to.where) {
            case forms::DropPoint::Where::Row: {
                const RECT r = rows.ItemRect(to.row - 1);
                return {start.x, (r.top + r.bottom) / 2};
            }
            // Just below the last row, inside the list, as a full list leaves room.
            case forms::DropPoint::Where::End: {
                const RECT last = rows.ItemRect(rows.Count() - 1);
                // 30 twips below the last row, with 1440 twips to the inch: 2 pixels at 96 per
                // inch, 3 at 144.
                return {start.x, last.bottom + MulDiv(30, view_.PixelsPerInch(), 1440)};
            }
            case forms::DropPoint::Where::Header: return {start.x, Centre(rows.HeaderRect()).y};
            case forms::DropPoint::Where::Control:
            case forms::DropPoint::Where::Form: {
                HWND over = to.where == forms::DropPoint::Where::Form ? view_.DialogWindow()
                            : to.control                              ? WindowOf(*to.control)
                                                                      : nullptr;
                if (!over || over == hwnd) return start;  // the list itself: where it was pressed
                POINT end = UncoveredPoint(over);
                // The mouse messages of a drag go to the list even when the pointer is over
                // another window, so the screen point is turned into the list's coordinates. It
                // can be negative, for example when the target lies to the left of the list.
                ScreenToClient(hwnd, &end);
                return end;
            }
        }
        return start;
    };
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    Settle();
    // Scrolling waits until the press has been handled, since bringing the target row into view
    // may push the pressed row away from the start point.
    if (to.where == forms::DropPoint::Where::Row || to.where == forms::DropPoint::Where::End) {
        view_.Flush();
        rows.EnsureVisible(to.where == forms::DropPoint::Where::Row ? to.row - 1 : rows.Count() - 1);
    }
    POINT end = target();
    PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(end.x, end.y));
    Settle();
    end = target();
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(end.x, end.y));
    Settle();
}

void WindowGestures::ClickCell(forms::Grid& grid, int row, int col) {
    HWND hwnd = WindowOf(grid);
    view_.Flush();
    // A missing window gives the same empty rectangle as a hidden cell, so one test sends both to
    // UserClickCell, and hwnd is not null after it.
    const RECT cell = hwnd ? view::GridWindow{hwnd}.CellRect(row, col) : RECT{};
    if (IsRectEmpty(&cell)) return forms::UserClickCell(grid, row, col);  // scrolled out of sight
    PressAndRelease(hwnd, Centre(cell));
}

void WindowGestures::Close() {
    // The same command the title bar's close box sends, so the dialog goes through its usual
    // closing path.
    PostMessageW(view_.DialogWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
}

// What the windows show, over the model's dump: every property a window
// holds is read from the window, so a window that is out of step shows.
nlohmann::ordered_json WindowGestures::Dump() {
    view_.Flush();
    nlohmann::ordered_json controls = session::DumpControls(form_);
    using forms::Kind;
    for (forms::Control* c : form_.Controls()) {
        HWND hwnd = WindowOf(*c);
        // A control without a window keeps the values of the model's dump.
        if (!hwnd || !controls.contains(c->Name())) continue;
        auto& j = controls[c->Name()];
        const view::Window w{hwnd};
        j["enabled"] = IsWindowEnabled(hwnd) != FALSE;
        // Reads the control's own style bit. IsWindowVisible would also report false for a shown
        // control whose parent is hidden.
        j["visible"] = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
        switch (c->GetKind()) {
            // A check box gives the number 1 or 0, while an option button below gives a boolean.
            // The fall through adds the caption.
            case Kind::CheckBox: j["value"] = view::CheckButton{{hwnd}}.Checked() ? 1 : 0; [[fallthrough]];
            case Kind::Label:
            case Kind::Frame:
            case Kind::Button: j["caption"] = Narrow(w.Text()); break;
            case Kind::OptionButton:
                j["caption"] = Narrow(w.Text());
                j["value"] = view::CheckButton{{hwnd}}.Checked();
                break;
            case Kind::TextBox: j["text"] = Narrow(w.Text()); break;
            case Kind::ComboBox: {
                const view::ComboList combo{{hwnd}};
                nlohmann::ordered_json items = nlohmann::ordered_json::array();
                for (int i = 0; i < combo.Count(); ++i) items.push_back(Narrow(combo.Item(i)));
                j["items"] = items;
                j["listIndex"] = combo.CurSel();
                const HWND edit = combo.EditHandle();
                // A combo without an edit field shows its selected entry as text, or an empty
                // string when nothing is selected.
                j["text"] = Narrow(edit ? view::Window{edit}.Text() : (combo.CurSel() >= 0 ? combo.Item(combo.CurSel()) : L""));
                break;
            }
            case Kind::TabStrip: {
                const view::TabControl tabs{{hwnd}};
                nlohmann::ordered_json captions = nlohmann::ordered_json::array();
                for (int t = 0; t < tabs.Count(); ++t) captions.push_back(Narrow(tabs.ItemText(t)));
                j["caption"] = captions;
                j["selectedTab"] = tabs.CurSel() + 1;
                break;
            }
            case Kind::ListView: {
                const view::ReportList list{{hwnd}};
                nlohmann::ordered_json rows = nlohmann::ordered_json::array();
                for (int r = 0; r < list.Count(); ++r)
                    rows.push_back({Narrow(list.ItemText(r, 0)), Narrow(list.ItemText(r, 1)), Narrow(list.ItemText(r, 2))});
                j["rows"] = rows;
                // Back to counting from 1, so an index of -1 for no row comes out as 0.
                j["current"] = list.Focused() + 1;
                j["selected"] = list.Selected() + 1;
                break;
            }
            default: break;
        }
        // Position and size replace the model's for every control that got this far, whatever its
        // kind.
        const RECT twips = view_.TwipsOf(*c);
        j["top"] = twips.top;
        j["left"] = twips.left;
        j["width"] = twips.right - twips.left;
        j["height"] = twips.bottom - twips.top;
    }
    auto& form = controls["form"];
    form["caption"] = Narrow(view::Window{view_.DialogWindow()}.Text());
    form["visible"] = IsWindowVisible(view_.DialogWindow()) != FALSE;
    const RECT where = view_.FormTwips();
    form["top"] = where.top;
    form["left"] = where.left;
    form["width"] = where.right - where.left;
    form["height"] = where.bottom - where.top;
    return controls;
}

}  // namespace library
