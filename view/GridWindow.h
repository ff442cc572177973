// A small owner-drawn grid of our own: a fixed header row and column, cell
// texts and backgrounds, the current cell, scrolling and the keyboard. It
// holds no data: it asks its source, and tells it what the user did.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace platform::win32::view {

class GridSource {
public:
    virtual ~GridSource() = default;
    virtual int Rows() = 0;
    virtual int Cols() = 0;
    virtual int FixedRows() = 0;
    virtual int FixedCols() = 0;
    // The width the column asks for, in pixels; the grid widens a column to
    // its headings and narrows the others to fit them in its client area.
    virtual int ColWidth(int col) = 0;
    virtual std::wstring Text(int row, int col) = 0;
    // CLR_INVALID where the cell keeps the grid's background.
    virtual COLORREF BackColor(int row, int col) = 0;
    virtual int CurrentRow() = 0;
    virtual int CurrentCol() = 0;
    // The user pressed a cell, or a key while the grid has the focus: what
    // they do to the current cell is the model's to say.
    virtual void CellPressed(int row, int col) = 0;
    virtual void KeyDown(int keyCode) = 0;
};

struct GridWindow {
    HWND hwnd = nullptr;

    static constexpr const wchar_t* kClass = L"SymPropsGrid";
    // Pixels between a cell's text and its left and right edges.
    static constexpr int kTextMargin = 3;
    void Create(HWND parent, int id, GridSource* source);
    // Lays out and repaints after a change of the source; keeps the current
    // cell in view.
    void Refresh() const;
    // The cell under a point of the client area; false off the cells.
    bool HitTest(POINT client, int& row, int& col) const;
    // The rectangle of a cell in client coordinates (empty when scrolled out).
    RECT CellRect(int row, int col) const;
    // Black or white, whichever reads better on a cell of that colour.
    static COLORREF TextColorOn(COLORREF back);
};

}  // namespace platform::win32::view
