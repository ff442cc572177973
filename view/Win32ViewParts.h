// What the three files of the Win32 view share: the state kept for each
// control window and for the dialog, and a few small helpers.
#pragma once

#include "view/Win32View.h"

#include "forms/UserInput.h"
#include "platform/win32/Com.h"
#include "view/ControlWindows.h"
#include "view/GridWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace platform::win32::view {

inline constexpr int kFirstId = 1000;
inline constexpr UINT kFlushMessage = WM_APP + 0x41;
inline constexpr int kKeyFilterCode = 0x5350;  // our own code for CallMsgFilter
inline constexpr int kComboListRows = 8;
inline constexpr int kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

inline int ShiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? kShiftMask : 0) | (GetKeyState(VK_CONTROL) < 0 ? kCtrlMask : 0) |
           (GetKeyState(VK_MENU) < 0 ? kAltMask : 0);
}

inline int MouseButtons(WPARAM w) {
    return ((w & MK_LBUTTON) ? 1 : 0) | ((w & MK_RBUTTON) ? 2 : 0) | ((w & MK_MBUTTON) ? 4 : 0);
}

inline std::wstring CaptionOf(const forms::Control& c) {
    auto* captioned = dynamic_cast<const forms::Captioned*>(&c);
    return captioned ? Wide(captioned->Caption()) : std::wstring();
}

inline SIZE TextSize(HWND hwnd, const std::wstring& text, UINT flags) {
    // A memory DC of the screen's measures as the window's own would; a
    // window's DC costs a round trip to the X server under Wine each time.
    static HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, 0, 0};
    const std::wstring measured = text.empty() ? L" " : text;
    DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r, DT_CALCRECT | DT_SINGLELINE | flags);
    SelectObject(dc, old);
    return {text.empty() ? 0 : r.right - r.left, r.bottom - r.top};
}

void SetTextKeepingSelection(HWND edit, const std::wstring& text);

// ------------------------------------------------------------------ state

struct Win32View::Item : GridSource, forms::ListGeometry {
    Win32View& view;
    forms::Control& control;
    HWND hwnd = nullptr;
    HWND edit = nullptr;  // the edit field of a drop-down combo
    RECT model{};         // the model's rectangle in pixels
    RECT shown{};         // what the window was given
    bool dirty = false;   // rows or cells to write at the next flush
    bool pressed = false, moved = false, tabPressed = false;
    POINT pressAt{};

    Item(Win32View& v, forms::Control& c) : view(v), control(c) {}
    forms::Grid& grid() const { return static_cast<forms::Grid&>(control); }
    forms::ListView& list() const { return static_cast<forms::ListView&>(control); }
    int Px(double twips) const { return static_cast<int>(std::lround(twips * view.ppi_ / 1440.0)); }
    double Twips(int px) const { return px * 1440.0 / view.ppi_; }

    // GridSource: the model's grid, read as it is.
    int Rows() override { return grid().Rows(); }
    int Cols() override { return grid().Cols(); }
    int FixedRows() override { return grid().fixedRows; }
    int FixedCols() override { return grid().fixedCols; }
    int ColWidth(int col) override { return Px(grid().colWidths.at(static_cast<std::size_t>(col))); }
    std::wstring Text(int row, int col) override { return Wide(grid().TextMatrix(row, col)); }
    COLORREF BackColor(int row, int col) override {
        const std::uint32_t c = grid().CellBackColorAt(row, col);
        return c == forms::kDefaultBackColor ? CLR_INVALID : static_cast<COLORREF>(c);
    }
    int CurrentRow() override { return grid().Row(); }
    int CurrentCol() override { return grid().Col(); }
    void CellPressed(int row, int col) override;
    void KeyDown(int keyCode) override;

    // ListGeometry: the real list view's rows.
    int HitTest(double x, double y) override {
        view.Flush();
        return ReportList{{hwnd}}.HitTest({Px(x), Px(y)}) + 1;
    }
    int FirstVisibleRow() override {
        view.Flush();
        ReportList l{{hwnd}};
        return l.Count() ? l.TopIndex() + 1 : 0;
    }
    double RowTop(int row) override {
        view.Flush();
        return Twips(ReportList{{hwnd}}.ItemRect(row - 1).top);
    }
    void EnsureVisible(int row) override {
        view.Flush();
        ReportList{{hwnd}}.EnsureVisible(row - 1);
    }
};

struct Win32View::FormWindows {
    forms::Form* form = nullptr;
    HWND dialog = nullptr;
    HWND owner = nullptr;
    bool ownOwner = false;
    std::vector<std::unique_ptr<Item>> items;
    std::map<HWND, Item*> byWindow;
    std::map<const forms::Control*, Item*> byControl;
    Item* tabs = nullptr;
    // Pixels the real row of tabs is taller than the model's: the pages, the
    // strip, the controls below it and the dialog grow by as much.
    int tabExtra = 0;
    RECT shownAt{};  // where the window stood once shown, before any user move
    forms::KeyStrokes keys;  // from each key's press to its release
    bool flushPosted = false;

    ~FormWindows() {
        // Children first, with the view's lookups already gone.
        byWindow.clear();
        if (dialog) DestroyWindow(dialog);
        if (ownOwner && owner) DestroyWindow(owner);
    }
};


}  // namespace platform::win32::view
