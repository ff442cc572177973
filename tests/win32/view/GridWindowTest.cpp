// The grid window over a source of the test's own: columns laid out inside
// the client area, each scroll bar only where the cells go beyond it, and
// text in a colour that reads on the cell's background.
#include "view/GridWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::win32::view::GridSource;
using platform::win32::view::GridWindow;

// Feeds a real grid window with widths and texts held in vectors, then checks the window's scroll
// bar styles and cell rectangles. The layout test fills a source, creates the grid on it under a
// hidden parent, sets font and size, and calls Refresh before it measures. The grid gets a pointer
// to the source, so the source has to outlive the window. The colour test needs no window and
// calls the grid's static colour choice directly.
struct Source : GridSource {
    std::vector<int> widths;
    std::vector<std::vector<std::wstring>> texts;  // one vector a row
    int Rows() override { return static_cast<int>(texts.size()); }
    int Cols() override { return static_cast<int>(widths.size()); }
    int FixedRows() override { return 1; }
    int FixedCols() override { return 1; }
    int ColWidth(int col) override { return widths.at(static_cast<std::size_t>(col)); }
    // Uses at(), so a row or column out of range throws instead of reading past the vectors.
    std::wstring Text(int row, int col) override {
        return texts.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
    }
    COLORREF BackColor(int, int) override { return CLR_INVALID; }
    int CurrentRow() override { return 1; }
    int CurrentCol() override { return 1; }
    void CellPressed(int, int) override {}
    void KeyDown(int) override {}
};

// Pixels at 96 per inch, at the screen's pixels per inch (the text too scales).
int Px(int pixels) {
    // A null window gives the DC of the whole screen. MulDiv rounds to the nearest pixel: 10 at
    // 120 per inch is 12.5 and becomes 13.
    HDC screen = GetDC(nullptr);
    const int ppi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return MulDiv(pixels, ppi, 96);
}

// Measures with the font the window reports, because a DC from GetDC starts with the system font
// and would give other widths.
int TextWidth(HWND hwnd, const std::wstring& text) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The old font goes back before the DC is released, so the window's font is not left selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size.cx;
}

// Widths, headings and contents run in parallel and need the same length: the column count comes
// from the widths, and the texts are looked up by column.
struct Case {
    const char* what;
    std::vector<int> widths;               // the source's at 96 per inch, fixed column first
    std::vector<std::wstring> headings;    // row 0
    std::vector<std::wstring> contents;    // every other row
    int rows;                              // with the heading row
    bool horizontalBar, verticalBar;
    int contentColumn;                     // whose contents must read whole, or -1
};

const std::wstring kLong = L"A heading far wider than any grid of this test";

TEST(GridWindow, ColumnsAndScrollBarsFitTheClientArea) {
    // Widths are weighed against a grid of about 300. The second case adds up to exactly 300, so
    // the vertical bar leaves too little and the columns must give way. The third adds up to 610
    // and still expects no horizontal bar, because the columns can shrink to their short headings.
    // The last is just 310, but its headings cannot shrink enough, so the bar must appear.
    const Case cases[] = {
        {"all fit", {10, 60, 60, 60}, {L"", L"Name", L"Value", L"Formula"}, {L"", L"a", L"b", L"c"}, 4, false, false, -1},
        {"rows beyond the bottom, columns that then need the bar's room", {10, 100, 100, 90},
         {L"", L"Name", L"Value", L"Formula"}, {L"", L"a", L"b", L"c"}, 60, false, true, -1},
        {"model wider than the grid, headings narrower", {10, 150, 150, 150, 150}, {L"", L"Name", L"Value", L"Formula", L"Symbol parameter"},
         {L"", L"a", L"b", L"c", L"d"}, 3, false, false, -1},
        {"the room from columns wider than their contents", {10, 150, 250}, {L"", L"Name", L"Id"},
         {L"", L"Door.Open.Handle", L"x"}, 3, false, false, 1},
        {"headings that cannot fit side by side", {10, 100, 100, 100}, {L"", kLong, kLong, kLong}, {L"", L"a", L"b", L"c"}, 3,
         true, false, -1},
    };
    // Created without WS_VISIBLE and not shown later, so the test puts no window on the screen.
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, Px(600), Px(400), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const Case& c : cases) {
        // Declared before the grid, so it is destroyed after it.
        Source source;
        for (int width : c.widths) source.widths.push_back(Px(width));
        source.texts.push_back(c.headings);
        for (int r = 1; r < c.rows; ++r) source.texts.push_back(c.contents);
        GridWindow grid;
        grid.Create(parent, 100, &source);
        ASSERT_NE(grid.hwnd, nullptr);
        // Sets the font before Refresh, so the layout and TextWidth work with the same one.
        SendMessageW(grid.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        SetWindowPos(grid.hwnd, nullptr, 0, 0, Px(300) + 4, Px(200) + 4, SWP_NOZORDER);
        grid.Refresh();
        // Windows keeps these two style bits in step with the bars it shows, so the style tells
        // which bars the layout chose.
        const LONG style = GetWindowLongW(grid.hwnd, GWL_STYLE);
        EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontalBar) << c.what;
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.verticalBar) << c.what;
        RECT client{};
        GetClientRect(grid.hwnd, &client);
        if (!c.horizontalBar) {
            for (int col = 0; col < source.Cols(); ++col) {
                const RECT cell = grid.CellRect(0, col);
                // The heading needs the margin on both sides, hence twice kTextMargin.
                const int need = TextWidth(grid.hwnd, c.headings[static_cast<std::size_t>(col)]) + 2 * GridWindow::kTextMargin;
                EXPECT_GE(cell.right - cell.left, need) << c.what << ": column " << col;
                EXPECT_LE(cell.right, client.right) << c.what << ": column " << col;
            }
        } else {
            // Scrolled to the end, the last column shows from its left edge.
            SendMessageW(grid.hwnd, WM_HSCROLL, SB_BOTTOM, 0);
            const RECT last = grid.CellRect(0, source.Cols() - 1);
            EXPECT_FALSE(IsRectEmpty(&last)) << c.what;
            EXPECT_LT(last.left, client.right) << c.what;
        }
        // Row 1 is the first row below the headings. In the one case that sets this, column 1 must
        // keep room for "Door.Open.Handle" while the wider column 2, holding "x", gives up its
        // spare width.
        if (c.contentColumn >= 0) {
            const RECT cell = grid.CellRect(1, c.contentColumn);
            const auto at = static_cast<std::size_t>(c.contentColumn);
            EXPECT_GE(cell.right - cell.left, TextWidth(grid.hwnd, c.contents[at]) + 2 * GridWindow::kTextMargin) << c.what;
        }
        DestroyWindow(grid.hwnd);
    }
    DestroyWindow(parent);
}

TEST(GridWindow, TextReadsOnTheCellsColour) {
    // Black is expected on light backgrounds and white on dark ones. Among the greys, 126 still
    // takes white and 192 takes black, so the change must lie between them.
    const struct {
        COLORREF back, text;
    } cases[] = {
        {RGB(255, 255, 255), RGB(0, 0, 0)},
        {RGB(192, 192, 192), RGB(0, 0, 0)},
        {RGB(255, 255, 0), RGB(0, 0, 0)},
        {RGB(126, 126, 126), RGB(255, 255, 255)},
        {RGB(0, 0, 128), RGB(255, 255, 255)},
        {RGB(0, 0, 0), RGB(255, 255, 255)},
    };
    // A failure prints the background as a hex COLORREF, with blue in the high byte: RGB(0, 0,
    // 128) shows as 800000.
    for (const auto& c : cases)
        EXPECT_EQ(GridWindow::TextColorOn(c.back), c.text) << std::hex << c.back;
}

}  // namespace
