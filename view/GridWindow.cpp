// The grid window class: column layout, paint, hit test, keyboard and
// scrolling over a GridSource. Fixed rows and columns stay in place; the
// rest scrolls by whole rows and columns. No rule of the dialog lives here.
#include "view/GridWindow.h"

#include "view/WindowClasses.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::win32::view {
namespace {

struct State {
    GridSource* source = nullptr;
    HFONT font = nullptr;
    int topRow = 0;   // first scrollable row shown
    int leftCol = 0;  // first scrollable column shown
    // The layout for the client area: each column's width, the scrollable
    // rows that show whole, and the furthest each bar can scroll.
    std::vector<int> widths;
    int visibleRows = 1, maxTop = 0, maxLeft = 0;
    bool laying = false;  // showing or hiding a bar resizes the client area
};

State* StateOf(HWND hwnd) { return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// The grid's font selected into the window's DC for as long as it lives.
struct FontDc {
    HWND hwnd;
    HDC dc;
    HGDIOBJ old;
    FontDc(HWND w, const State& s)
        : hwnd(w), dc(GetDC(w)), old(SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT))) {}
    ~FontDc() {
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
};

int RowHeight(HWND hwnd, const State& s) {
    FontDc dc(hwnd, s);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.dc, &metrics);
    return metrics.tmHeight + metrics.tmExternalLeading + 4;
}

// A cell's text with its margins and the cell's two edge lines; 0 for no text.
int CellNeed(HDC dc, const std::wstring& text) {
    if (text.empty()) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx + 2 * GridWindow::kTextMargin + 2;
}

int Sum(const std::vector<int>& widths, std::size_t from = 0) {
    int total = 0;
    for (std::size_t i = from; i < widths.size(); ++i) total += widths[i];
    return total;
}

// Takes up to `excess` pixels from the columns wider than their floor, from
// each in proportion to what it can give; returns what is still to take.
int Shrink(std::vector<int>& widths, const std::vector<int>& floor, int excess) {
    int slack = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) slack += std::max(0, widths[i] - floor[i]);
    int take = std::min(excess, slack);
    const int taken = take;
    for (std::size_t i = 0; i < widths.size() && take > 0; ++i) {
        const int give = std::max(0, widths[i] - floor[i]);
        if (give == 0) continue;
        const int cut = give == slack ? take : MulDiv(take, give, slack);
        widths[i] -= cut;
        take -= cut;
        slack -= give;
    }
    return excess - taken;
}

// The columns in `room` pixels: the model's widths, each widened to its
// headings (texts of the fixed rows and columns). Where that is too wide,
// the room comes first from what columns have beyond their headings and
// contents, then from contents beyond the headings; only headings that
// cannot fit side by side leave the columns wider than the room.
std::vector<int> ColumnWidths(HWND hwnd, State& s, int room) {
    GridSource& g = *s.source;
    const int cols = g.Cols(), rows = g.Rows();
    FontDc dc(hwnd, s);
    std::vector<int> widths(static_cast<std::size_t>(cols)), headings(widths.size());
    for (int c = 0; c < cols; ++c) {
        int heading = 0;
        for (int r = 0; r < rows; ++r)
            if (r < g.FixedRows() || c < g.FixedCols()) heading = std::max(heading, CellNeed(dc.dc, g.Text(r, c)));
        headings[static_cast<std::size_t>(c)] = heading;
        widths[static_cast<std::size_t>(c)] = std::max(g.ColWidth(c), heading);
    }
    int excess = Sum(widths) - room;
    if (excess <= 0) return widths;
    const int least = 2 * GridWindow::kTextMargin + 2;
    std::vector<int> needs(widths.size());
    for (int c = 0; c < cols; ++c) {
        const auto at = static_cast<std::size_t>(c);
        int need = std::max(headings[at], least);
        for (int r = g.FixedRows(); r < rows && c >= g.FixedCols(); ++r) need = std::max(need, CellNeed(dc.dc, g.Text(r, c)));
        needs[at] = std::min(widths[at], need);
    }
    excess = Shrink(widths, needs, excess);
    if (excess <= 0) return widths;
    for (std::size_t at = 0; at < widths.size(); ++at) needs[at] = std::min(widths[at], std::max(headings[at], least));
    Shrink(widths, needs, excess);
    return widths;
}

// Lays the columns out and shows each scroll bar only where the cells go
// beyond the client area; a bar shown takes room that may bring the other.
void Layout(HWND hwnd, State& s) {
    if (s.laying) return;
    s.laying = true;
    GridSource& g = *s.source;
    RECT client;
    GetClientRect(hwnd, &client);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
    const int fullWidth = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
    const int fullHeight = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
    const int h = RowHeight(hwnd, s);
    bool vert = false, horz = false;
    for (int pass = 0; pass < 3; ++pass) {
        s.widths = ColumnWidths(hwnd, s, fullWidth - (vert ? barWidth : 0));
        const bool wantHorz = Sum(s.widths) > fullWidth - (vert ? barWidth : 0);
        const bool wantVert = g.Rows() * h > fullHeight - (wantHorz ? barHeight : 0);
        if (wantHorz == horz && wantVert == vert) break;
        horz = wantHorz;
        vert = wantVert;
    }
    const int width = fullWidth - (vert ? barWidth : 0), height = fullHeight - (horz ? barHeight : 0);
    const int scrollRows = std::max(0, g.Rows() - g.FixedRows());
    s.visibleRows = std::max(1, (height - g.FixedRows() * h) / h);
    s.maxTop = std::max(0, scrollRows - s.visibleRows);
    // Scrolled by whole columns: as far as the last one shows, at least alone.
    const auto fixed = static_cast<std::size_t>(std::min(g.FixedCols(), g.Cols()));
    const int scrollCols = g.Cols() - static_cast<int>(fixed);
    const int fixedWidth = Sum(std::vector<int>(s.widths.begin(), s.widths.begin() + static_cast<std::ptrdiff_t>(fixed)));
    s.maxLeft = 0;
    while (s.maxLeft < scrollCols - 1 && fixedWidth + Sum(s.widths, fixed + static_cast<std::size_t>(s.maxLeft)) > width)
        ++s.maxLeft;
    s.topRow = std::clamp(s.topRow, 0, s.maxTop);
    s.leftCol = std::clamp(s.leftCol, 0, s.maxLeft);
    // A page longer than the range hides the bar.
    SCROLLINFO rowsInfo{sizeof rowsInfo, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, scrollRows - 1),
                        static_cast<UINT>(vert ? s.visibleRows : std::max(1, scrollRows)), s.topRow, 0};
    SetScrollInfo(hwnd, SB_VERT, &rowsInfo, TRUE);
    SCROLLINFO colsInfo{sizeof colsInfo, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, scrollCols - 1),
                        static_cast<UINT>(std::max(1, scrollCols - s.maxLeft)), s.leftCol, 0};
    SetScrollInfo(hwnd, SB_HORZ, &colsInfo, TRUE);
    ShowScrollBar(hwnd, SB_VERT, vert);
    ShowScrollBar(hwnd, SB_HORZ, horz);
    s.laying = false;
}

const std::vector<int>& Widths(HWND hwnd, State& s) {
    if (s.widths.size() != static_cast<std::size_t>(s.source->Cols())) Layout(hwnd, s);
    return s.widths;
}

// Row and column of every visible cell edge, walking fixed then scrolled ones.
template <class F>
void ForEachCell(HWND hwnd, State& s, F&& f) {
    GridSource& g = *s.source;
    const std::vector<int>& widths = Widths(hwnd, s);
    const int h = RowHeight(hwnd, s);
    RECT client;
    GetClientRect(hwnd, &client);
    int y = 0;
    for (int r = 0; r < g.Rows() && y < client.bottom; ++r) {
        if (r >= g.FixedRows() && r < g.FixedRows() + s.topRow) continue;
        int x = 0;
        for (int c = 0; c < g.Cols() && c < static_cast<int>(widths.size()) && x < client.right; ++c) {
            if (c >= g.FixedCols() && c < g.FixedCols() + s.leftCol) continue;
            const RECT cell{x, y, x + widths[static_cast<std::size_t>(c)], y + h};
            if (!f(r, c, cell)) return;
            x = cell.right;
        }
        y += h;
    }
}

void ScrollTo(HWND hwnd, State& s, int top, int left) {
    Widths(hwnd, s);
    s.topRow = std::clamp(top, 0, s.maxTop);
    s.leftCol = std::clamp(left, 0, s.maxLeft);
    SCROLLINFO pos{sizeof pos, SIF_POS, 0, 0, 0, s.topRow, 0};
    SetScrollInfo(hwnd, SB_VERT, &pos, TRUE);
    pos.nPos = s.leftCol;
    SetScrollInfo(hwnd, SB_HORZ, &pos, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls so that the cell shows whole, or at least from its left edge.
void KeepInView(HWND hwnd, State& s, int row, int col) {
    GridSource& g = *s.source;
    const std::vector<int>& widths = Widths(hwnd, s);
    const int scrolled = row - g.FixedRows();
    if (scrolled >= 0) {
        if (scrolled < s.topRow) s.topRow = scrolled;
        else if (scrolled >= s.topRow + s.visibleRows) s.topRow = scrolled - s.visibleRows + 1;
    }
    const int scrolledCol = col - g.FixedCols();
    if (scrolledCol < 0 || col >= static_cast<int>(widths.size())) return;
    if (scrolledCol < s.leftCol) {
        s.leftCol = scrolledCol;
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    const auto right = [&] {
        int x = 0;
        for (int c = 0; c <= col; ++c)
            if (c < g.FixedCols() || c >= g.FixedCols() + s.leftCol) x += widths[static_cast<std::size_t>(c)];
        return x;
    };
    while (s.leftCol < scrolledCol && right() > client.right) ++s.leftCol;
}

void Paint(HWND hwnd, State& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    GridSource& g = *s.source;
    const int current = g.CurrentRow(), currentCol = g.CurrentCol();
    const bool focused = GetFocus() == hwnd;
    ForEachCell(hwnd, s, [&](int r, int c, RECT cell) {
        const bool fixed = r < g.FixedRows() || c < g.FixedCols();
        const COLORREF back = g.BackColor(r, c);
        COLORREF ink = GetSysColor(fixed ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
        if (fixed) {
            FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            RECT edge = cell;
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
        } else {
            // The model's own colour, exactly; the text is what adapts to it.
            HBRUSH brush = back == CLR_INVALID ? nullptr : CreateSolidBrush(back);
            FillRect(dc, &cell, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
            if (brush) {
                DeleteObject(brush);
                ink = GridWindow::TextColorOn(back);
            }
            RECT line = cell;
            line.left = line.right - 1;
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            line = cell;
            line.top = line.bottom - 1;
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        SetTextColor(dc, ink);
        RECT text = cell;
        InflateRect(&text, -GridWindow::kTextMargin, 0);
        const std::wstring t = g.Text(r, c);
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (!fixed && r == current && c == currentCol) {
            // A frame two pixels wide in the cell's text colour shows on any
            // background, a grey locked row's too; the focus adds its dots inside.
            RECT mark = cell;
            mark.right -= 1;
            mark.bottom -= 1;
            HBRUSH frame = CreateSolidBrush(ink);
            FrameRect(dc, &mark, frame);
            InflateRect(&mark, -1, -1);
            FrameRect(dc, &mark, frame);
            DeleteObject(frame);
            if (focused) {
                InflateRect(&mark, -1, -1);
                SetTextColor(dc, ink);
                SetBkColor(dc, back == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : back);
                DrawFocusRect(dc, &mark);
            }
        }
        return true;
    });
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void Scroll(HWND hwnd, State& s, int bar, WPARAM request) {
    Widths(hwnd, s);
    int& pos = bar == SB_VERT ? s.topRow : s.leftCol;
    const int page = bar == SB_VERT ? s.visibleRows : 1;
    int next = pos;
    switch (LOWORD(request)) {
        case SB_LINEUP: --next; break;
        case SB_LINEDOWN: ++next; break;
        case SB_PAGEUP: next -= page; break;
        case SB_PAGEDOWN: next += page; break;
        case SB_TOP: next = 0; break;
        case SB_BOTTOM: next = bar == SB_VERT ? s.maxTop : s.maxLeft; break;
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
                if (s && s->source) Layout(hwnd, *s);
                if (l) InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
            case WM_GETDLGCODE: return DLGC_WANTARROWS;
            case WM_ERASEBKGND: return 1;
            case WM_PAINT:
                if (s && s->source) {
                    Paint(hwnd, *s);
                    return 0;
                }
                break;
            case WM_SIZE:
                if (s && s->source) Layout(hwnd, *s);
                break;
            case WM_SETFOCUS:
            case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); break;
            case WM_LBUTTONDOWN: {
                if (!s || !s->source) break;
                SetFocus(hwnd);
                int r = 0, c = 0;
                if (GridWindow{hwnd}.HitTest({GET_X_LPARAM(l), GET_Y_LPARAM(l)}, r, c)) s->source->CellPressed(r, c);
                return 0;
            }
            case WM_KEYDOWN:
                if (s && s->source) s->source->KeyDown(static_cast<int>(w));
                return 0;
            case WM_VSCROLL:
            case WM_HSCROLL:
                if (s && s->source) Scroll(hwnd, *s, message == WM_VSCROLL ? SB_VERT : SB_HORZ, w);
                return 0;
            case WM_MOUSEWHEEL:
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

// Dark text on a light cell, light text on a dark one: whichever of black
// and white has the greater lightness contrast against the cell, measured
// as APCA does (its exponents for either polarity), since a mid grey reads
// far better with white text than a plain luminance ratio suggests.
COLORREF GridWindow::TextColorOn(COLORREF back) {
    const auto linear = [](int channel) { return std::pow(channel / 255.0, 2.4); };
    // Near black, APCA softens the luminance.
    const auto soft = [](double y) { return y < 0.022 ? y + std::pow(0.022 - y, 1.414) : y; };
    const double y = soft(0.2126729 * linear(GetRValue(back)) + 0.7151522 * linear(GetGValue(back)) +
                          0.0721750 * linear(GetBValue(back)));
    const double blackText = std::pow(y, 0.56) - std::pow(soft(0.0), 0.57);
    const double whiteText = 1.0 - std::pow(y, 0.65);
    return whiteText > blackText ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void GridWindow::Create(HWND parent, int id, GridSource* source) {
    RegisterViewClass(kClass, GridProc, CS_DBLCLKS);
    hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, kClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL,
                           0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ViewInstance(), source);
}

void GridWindow::Refresh() const {
    State* s = StateOf(hwnd);
    if (!s || !s->source) return;
    Layout(hwnd, *s);
    KeepInView(hwnd, *s, s->source->CurrentRow(), s->source->CurrentCol());
    ScrollTo(hwnd, *s, s->topRow, s->leftCol);
}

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
