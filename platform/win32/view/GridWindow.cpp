// The grid window class: paint, hit test, keyboard and scrolling over a
// GridSource. Fixed rows and columns stay in place; the rest scrolls by
// whole rows and columns. No rule of the dialog lives here.
#include "platform/win32/view/GridWindow.h"

#include "platform/win32/view/WindowClasses.h"

#include <windowsx.h>

#include <algorithm>

namespace platform::win32::view {
namespace {

// One State hangs off each grid window through GWLP_USERDATA: GridProc makes it at WM_NCCREATE and
// deletes it at WM_NCDESTROY. The source and the font are borrowed, and both must outlive their
// use here.
struct State {
    GridSource* source = nullptr;
    HFONT font = nullptr;
    int topRow = 0;   // first scrollable row shown
    int leftCol = 0;  // first scrollable column shown
};

State* StateOf(HWND hwnd) { return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// The font's line height plus 4 pixels of padding, measured afresh on each call so that a new font
// takes effect at once. A 16-pixel font without external leading gives rows of 20.
int RowHeight(HWND hwnd, const State& s) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return metrics.tmHeight + metrics.tmExternalLeading + 4;
}

// Row and column of every visible cell edge, walking fixed then scrolled ones.
template <class F>
void ForEachCell(HWND hwnd, State& s, F&& f) {
    // The callback returns false to end the walk. Paint, HitTest and CellRect share this one
    // layout, so what is drawn and what is hit cannot drift apart.
    GridSource& g = *s.source;
    const int h = RowHeight(hwnd, s);
    RECT client;
    GetClientRect(hwnd, &client);
    int y = 0;
    for (int r = 0; r < g.Rows() && y < client.bottom; ++r) {
        // Rows scrolled away take no height. With 1 fixed row and topRow 3, rows 1 to 3 are
        // skipped and row 4 is laid directly under row 0.
        if (r >= g.FixedRows() && r < g.FixedRows() + s.topRow) continue;
        int x = 0;
        for (int c = 0; c < g.Cols() && x < client.right; ++c) {
            if (c >= g.FixedCols() && c < g.FixedCols() + s.leftCol) continue;
            const RECT cell{x, y, x + g.ColWidth(c), y + h};
            if (!f(r, c, cell)) return;
            x = cell.right;
        }
        y += h;
    }
}

// Counts whole rows only, and never less than 1, so that paging still moves in a very low window.
// A client height of 200 with rows of 20 and 1 fixed row gives (200 - 20) / 20 = 9.
int VisibleScrollRows(HWND hwnd, State& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int h = RowHeight(hwnd, s);
    return std::max(1, (static_cast<int>(client.bottom) - s.source->FixedRows() * h) / h);
}

// Positions count scrollable rows and columns, not absolute ones: 101 rows with 1 fixed give the
// range 0 to 99. SIF_DISABLENOSCROLL greys a bar that isn't needed instead of hiding it, so the
// client area keeps its size.
void UpdateScrollBars(HWND hwnd, State& s) {
    GridSource& g = *s.source;
    const int scrollRows = std::max(0, g.Rows() - g.FixedRows());
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, scrollRows - 1),
                    static_cast<UINT>(VisibleScrollRows(hwnd, s)), s.topRow, 0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    const int scrollCols = std::max(0, g.Cols() - g.FixedCols());
    SCROLLINFO cols{sizeof cols, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, scrollCols - 1),
                    1, s.leftCol, 0};
    SetScrollInfo(hwnd, SB_HORZ, &cols, TRUE);
}

void ScrollTo(HWND hwnd, State& s, int top, int left) {
    GridSource& g = *s.source;
    // The last scrollable row may come to the top but not go past it. The inner max keeps the
    // upper bound at 0 or more when there are only fixed rows, as std::clamp requires.
    s.topRow = std::clamp(top, 0, std::max(0, g.Rows() - g.FixedRows() - 1));
    s.leftCol = std::clamp(left, 0, std::max(0, g.Cols() - g.FixedCols() - 1));
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Changes topRow by the least that shows the row in full, without repainting; Refresh calls
// ScrollTo afterwards for that. With 9 rows visible from topRow 0, scrollable row 14 sets topRow
// to 14 - 9 + 1 = 6.
void KeepInView(HWND hwnd, State& s, int row) {
    const int scrolled = row - s.source->FixedRows();
    if (scrolled < 0) return;
    const int visible = VisibleScrollRows(hwnd, s);
    if (scrolled < s.topRow) s.topRow = scrolled;
    else if (scrolled >= s.topRow + visible) s.topRow = scrolled - visible + 1;
}

void Paint(HWND hwnd, State& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    // WM_ERASEBKGND draws nothing, so this fill is what clears old pixels and covers the area
    // beyond the last row and column.
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    GridSource& g = *s.source;
    const int current = g.CurrentRow(), currentCol = g.CurrentCol();
    const bool focused = GetFocus() == hwnd;
    ForEachCell(hwnd, s, [&](int r, int c, RECT cell) {
        const bool fixed = r < g.FixedRows() || c < g.FixedCols();
        const COLORREF back = g.BackColor(r, c);
        if (fixed) {
            FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            RECT edge = cell;
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
        } else {
            // CLR_INVALID means that the cell has no colour of its own. Only the brush created
            // here is deleted; the system brush used in its place belongs to Windows.
            HBRUSH brush = back == CLR_INVALID ? nullptr : CreateSolidBrush(back);
            FillRect(dc, &cell, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
            if (brush) DeleteObject(brush);
            RECT line = cell;
            line.left = line.right - 1;
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            line = cell;
            line.top = line.bottom - 1;
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        SetTextColor(dc, GetSysColor(fixed ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
        RECT text = cell;
        InflateRect(&text, -3, 0);
        const std::wstring t = g.Text(r, c);
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The current cell is marked inside its grid lines, dotted while the window has the focus
        // and solid otherwise.
        if (!fixed && r == current && c == currentCol) {
            RECT mark = cell;
            InflateRect(&mark, -1, -1);
            if (focused) DrawFocusRect(dc, &mark);
            else FrameRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        return true;
    });
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void Key(HWND hwnd, State& s, WPARAM key) {
    GridSource& g = *s.source;
    int r = g.CurrentRow(), c = g.CurrentCol();
    const int page = VisibleScrollRows(hwnd, s);
    switch (key) {
        case VK_UP: --r; break;
        case VK_DOWN: ++r; break;
        case VK_LEFT: --c; break;
        case VK_RIGHT: ++c; break;
        case VK_PRIOR: r -= page; break;
        case VK_NEXT: r += page; break;
        case VK_HOME: c = g.FixedCols(); break;
        case VK_END: c = g.Cols() - 1; break;
        default: return;
    }
    // Keeps the target among the scrollable cells: a page of 9 down from row 95 of 100 gives 104,
    // cut to 99. In a grid of fixed rows only, the result is still past the end, and the next test
    // drops the key.
    r = std::clamp(r, g.FixedRows(), std::max(g.FixedRows(), g.Rows() - 1));
    c = std::clamp(c, g.FixedCols(), std::max(g.FixedCols(), g.Cols() - 1));
    if (r >= g.Rows() || c >= g.Cols()) return;
    // Only the source is told; the new mark appears when the grid is next refreshed.
    if (r != g.CurrentRow() || c != g.CurrentCol()) g.CellMoved(r, c);
}

void Scroll(HWND hwnd, State& s, int bar, WPARAM request) {
    int& pos = bar == SB_VERT ? s.topRow : s.leftCol;
    int next = pos;
    // The horizontal codes have the same values as the vertical ones (SB_LINELEFT equals
    // SB_LINEUP), so one switch serves both bars.
    switch (LOWORD(request)) {
        case SB_LINEUP: --next; break;
        case SB_LINEDOWN: ++next; break;
        case SB_PAGEUP: next -= VisibleScrollRows(hwnd, s); break;
        case SB_PAGEDOWN: next += VisibleScrollRows(hwnd, s); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: next = HIWORD(request); break;
        default: return;
    }
    if (bar == SB_VERT) ScrollTo(hwnd, s, next, s.leftCol);
    else ScrollTo(hwnd, s, s.topRow, next);
}

LRESULT CALLBACK GridProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    State* s = StateOf(hwnd);
    // No exception crosses the window procedure.
    try {
        switch (message) {
            case WM_NCCREATE: {
                auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
                auto* state = new State;
                // Create passes a GridSource* and nothing else, so the cast back from the untyped
                // pointer is valid even for a source with several base classes.
                state->source = static_cast<GridSource*>(create->lpCreateParams);
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
                break;
            }
            case WM_NCDESTROY:
                delete s;
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
                break;
            case WM_SETFONT:
                if (s) s->font = reinterpret_cast<HFONT>(w);
                if (l) InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
            case WM_GETDLGCODE: return DLGC_WANTARROWS;
            // Reports the background as erased; Paint covers the whole client area, and a separate
            // erase would flicker.
            case WM_ERASEBKGND: return 1;
            case WM_PAINT:
                if (s && s->source) {
                    Paint(hwnd, *s);
                    return 0;
                }
                break;
            case WM_SIZE:
                if (s && s->source) UpdateScrollBars(hwnd, *s);
                break;
            case WM_SETFOCUS:
            // The mark of the current cell depends on the focus, so both changes repaint.
            case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); break;
            case WM_LBUTTONDOWN: {
                if (!s || !s->source) break;
                SetFocus(hwnd);
                int r = 0, c = 0;
                if (GridWindow{hwnd}.HitTest({GET_X_LPARAM(l), GET_Y_LPARAM(l)}, r, c)) s->source->CellClicked(r, c);
                return 0;
            }
            case WM_KEYDOWN:
                if (s && s->source) Key(hwnd, *s, w);
                return 0;
            case WM_VSCROLL:
            case WM_HSCROLL:
                if (s && s->source) Scroll(hwnd, *s, message == WM_VSCROLL ? SB_VERT : SB_HORZ, w);
                return 0;
            case WM_MOUSEWHEEL:
                // One wheel notch away from the user is 120, which gives topRow - 3.
                if (s && s->source) ScrollTo(hwnd, *s, s->topRow - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3, s->leftCol);
                return 0;
            default: break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcW(hwnd, message, w, l);
}


}  // namespace

void GridWindow::Create(HWND parent, int id, GridSource* source) {
    RegisterViewClass(kClass, GridProc, CS_DBLCLKS);
    // Created hidden and without a size; the caller places and shows it. For a child window the
    // menu argument carries the control id.
    hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, kClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL,
                           0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ViewInstance(), source);
}

void GridWindow::Refresh() const {
    State* s = StateOf(hwnd);
    if (!s || !s->source) return;
    KeepInView(hwnd, *s, s->source->CurrentRow());
    // Scrolling to the present position still has work to do: it clamps the position to a grid
    // that may have shrunk, updates the bars and repaints.
    ScrollTo(hwnd, *s, s->topRow, s->leftCol);
}

// Fixed cells count as hits too. When no cell lies under the point, row and col keep the caller's
// values.
bool GridWindow::HitTest(POINT client, int& row, int& col) const {
    State* s = StateOf(hwnd);
    if (!s || !s->source) return false;
    bool found = false;
    ForEachCell(hwnd, *s, [&](int r, int c, RECT cell) {
        if (!PtInRect(&cell, client)) return true;
        row = r;
        col = c;
        found = true;
        return false;
    });
    return found;
}

// In client pixels; an empty rectangle when the cell is scrolled away or lies beyond the client
// area.
RECT GridWindow::CellRect(int row, int col) const {
    State* s = StateOf(hwnd);
    RECT out{};
    if (!s || !s->source) return out;
    ForEachCell(hwnd, *s, [&](int r, int c, RECT cell) {
        if (r != row || c != col) return true;
        out = cell;
        return false;
    });
    return out;
}

}  // namespace platform::win32::view
