// Thin wrappers over the messages of the Win32 controls the dialog uses:
// one struct a kind, each holding its window handle and nothing else. The
// documented results that matter are noted where they are used.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "view/WindowClasses.h"

#include <string>

namespace platform::win32::view {

// A plain copyable handle: nothing here destroys the window, so copies refer to the same control
// and its lifetime follows the parent's. The methods are const because they change the window, not
// the struct. hwnd is null until a derived Create has run.
struct Window {
    HWND hwnd = nullptr;

    // Returns the handle without storing it; the derived Create functions do that. The window
    // starts hidden and with no size, so it needs both Move and Show before it can be seen. For a
    // child window the menu argument carries the control id.
    static HWND Create(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parent, int id) {
        return CreateWindowExW(exStyle, windowClass, L"", style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ViewInstance(), nullptr);
    }
    void SetText(const std::wstring& text) const { SetWindowTextW(hwnd, text.c_str()); }
    std::wstring Text() const {
        // One unit is added for the terminator, which GetWindowTextW counts in the buffer size but
        // not in its result. For "Name" the buffer is 5 long, 4 is returned and the string is cut
        // to 4. The length asked for first may exceed the real one, so the second result decides.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    void Enable(bool enabled) const { EnableWindow(hwnd, enabled); }
    // SW_SHOWNA shows the window without activating it.
    void Show(bool visible) const { ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE); }
    // The control uses the font but does not own it, so the font must outlive that use.
    void SetFont(HFONT font) const { SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }
    // r is in the parent's client coordinates, with right and bottom exclusive: {10, 20, 110, 45}
    // gives a window 100 wide and 25 high.
    void Move(const RECT& r) const { MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE); }
};

struct PushButton : Window {
    void Create(HWND parent, int id, bool isDefault) {
        // BS_NOTIFY adds the focus notifications, which a button otherwise does not send.
        hwnd = Window::Create(L"BUTTON", WS_TABSTOP | BS_NOTIFY | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
                              parent, id);
    }
};

// Not an auto check box: the model decides the value, the window shows it.
struct CheckButton : Window {
    // A click only notifies the parent; the mark stays as it was until SetCheck is called.
    void Create(HWND parent, int id) { hwnd = Window::Create(L"BUTTON", WS_TABSTOP | BS_CHECKBOX | BS_NOTIFY, 0, parent, id); }
    void SetCheck(bool checked) const { SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }
    bool Checked() const { return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

// Not an auto radio button, for the same reason.
struct RadioButton : CheckButton {
    // Hides the Create of CheckButton rather than overriding it, so call it on a RadioButton.
    // Setting one button does not clear its neighbours: SetCheck has to be called for those too.
    void Create(HWND parent, int id) { hwnd = Window::Create(L"BUTTON", WS_TABSTOP | BS_RADIOBUTTON | BS_NOTIFY, 0, parent, id); }
};

struct EditBox : Window {
    void Create(HWND parent, int id) {
        // Without ES_AUTOHSCROLL, typing would stop at the width of the box.
        hwnd = Window::Create(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent, id);
    }
    // Characters here are UTF-16 units, as EM_SETSEL counts them.
    void SetSel(int start, int end) const { SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(start), end); }
    void ReplaceSel(const std::wstring& text) const {
        // TRUE lets the user undo the replacement. With nothing selected the text goes in at the
        // caret.
        SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
};

struct ComboList : Window {
    void Create(HWND parent, int id, bool editable) {
        hwnd = Window::Create(L"COMBOBOX",
                              WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST), 0,
                              parent, id);
    }
    // This also clears the edit field of an editable combo, so text to be kept must be read first.
    void Reset() const { SendMessageW(hwnd, CB_RESETCONTENT, 0, 0); }
    // Without CBS_SORT the text goes to the end, so indexes follow the order of the Add calls.
    void Add(const std::wstring& text) const { SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())); }
    // CB_SETCURSEL sends no notification.
    void SetCurSel(int index) const { SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    int CurSel() const { return static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0)); }  // CB_ERR (-1) for none
    int Count() const { return static_cast<int>(SendMessageW(hwnd, CB_GETCOUNT, 0, 0)); }
    std::wstring Item(int index) const {
        const LRESULT n = SendMessageW(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        // An index out of range ends here, so Item(CurSel()) with nothing selected gives an empty
        // string.
        if (n == CB_ERR) return {};
        // The length excludes the terminator that CB_GETLBTEXT writes, hence one unit more now and
        // the cut back to n afterwards.
        std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
        SendMessageW(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(n));
        return text;
    }
    // Its list, written apart from the edit field: LB_SETCURSEL and
    // LB_SETCARETINDEX there leave the field's text and caret alone.
    HWND ListHandle() const {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        return GetComboBoxInfo(hwnd, &info) ? info.hwndList : nullptr;
    }
    // The edit field of a drop-down combo; nullptr for a drop-down list.
    HWND EditHandle() const {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        // A drop-down list has no edit field and reports the combo itself as its item window,
        // which the comparison rules out.
        return GetComboBoxInfo(hwnd, &info) && info.hwndItem != hwnd ? info.hwndItem : nullptr;
    }
};

struct StaticText : Window {
    // SS_NOTIFY makes the label report clicks; without it the mouse passes through to the parent.
    void Create(HWND parent, int id) { hwnd = Window::Create(L"STATIC", SS_LEFT | SS_NOTIFY, 0, parent, id); }
};

// Tabs that do not fit in one row take a second one.
struct TabControl : Window {
    void Create(HWND parent, int id) {
        hwnd = Window::Create(WC_TABCONTROLW, WS_TABSTOP | TCS_TABS | TCS_MULTILINE, 0, parent, id);
    }
    int Count() const { return TabCtrl_GetItemCount(hwnd); }
    void Clear() const { TabCtrl_DeleteAllItems(hwnd); }
    void Insert(int index, const std::wstring& text) const {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The field is not const because the same struct serves for reading; inserting only reads
        // the text.
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    std::wstring ItemText(int index) const {
        // Holds 255 units and a terminator; a longer caption comes back cut. For an index that
        // does not exist the zeroed buffer yields an empty string.
        wchar_t buffer[256] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessageW(hwnd, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    // TCM_SETCURSEL sends no notification; TCM_SETCURFOCUS does.
    void SetCurSel(int index) const { TabCtrl_SetCurSel(hwnd, index); }
    int CurSel() const { return TabCtrl_GetCurSel(hwnd); }
    int HitTest(POINT client) const {
        // The point is in the tab control's own client coordinates.
        TCHITTESTINFO info{client, 0};
        return TabCtrl_HitTest(hwnd, &info);  // -1 off the tabs
    }
    RECT ItemRect(int index) const {
        RECT r{};
        TabCtrl_GetItemRect(hwnd, index, &r);
        return r;
    }
    // The page area inside the strip, in the strip's client coordinates.
    RECT PageArea() const {
        RECT r{};
        GetClientRect(hwnd, &r);
        // FALSE converts from the outer rectangle to the page area. The result depends on how many
        // rows the tabs take, so ask after the tabs are in and the control has its size.
        TabCtrl_AdjustRect(hwnd, FALSE, &r);
        return r;
    }
};

// Report mode, three columns, full-row selection, one row selected at most.
struct ReportList : Window {
    void Create(HWND parent, int id) {
        // LVS_SHOWSELALWAYS keeps the selected row marked while the focus is elsewhere, and
        // LVS_NOSORTHEADER keeps the headings from acting as buttons.
        hwnd = Window::Create(WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                              WS_EX_CLIENTEDGE, parent, id);
        // List view extended styles are set by message after creation; they are separate from the
        // window's exStyle.
        ListView_SetExtendedListViewStyle(hwnd, LVS_EX_FULLROWSELECT);
    }
    int ColumnCount() const { return Header_GetItemCount(ListView_GetHeader(hwnd)); }
    // Deletes at index 0 because the remaining columns move down after each deletion.
    void DeleteColumns() const {
        while (ColumnCount() > 0) ListView_DeleteColumn(hwnd, 0);
    }
    void AddColumn(int index, const std::wstring& text, int width) const {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(text.c_str());
        column.cx = width;
        // Ties the column to the sub index that SetItemText and ItemText use.
        column.iSubItem = index;
        SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    }
    std::wstring ColumnText(int index) const {
        wchar_t buffer[256] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = buffer;
        column.cchTextMax = 256;
        SendMessageW(hwnd, LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
        return buffer;
    }
    int Count() const { return ListView_GetItemCount(hwnd); }
    void Clear() const { ListView_DeleteAllItems(hwnd); }
    // Creates the row with the text of column 0 only. The other columns are filled by SetItemText
    // afterwards, which needs the row to exist.
    void Insert(int index, const std::wstring& text) const {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    void SetItemText(int index, int sub, const std::wstring& text) const {
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    std::wstring ItemText(int index, int sub) const {
        // Cell texts get more room than headings: up to 1023 units, the rest cut off.
        wchar_t buffer[1024] = {};
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = 1024;
        SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    // -1 when no row is selected, or for the focus mark when there is none.
    int Selected() const { return ListView_GetNextItem(hwnd, -1, LVNI_SELECTED); }
    int Focused() const { return ListView_GetNextItem(hwnd, -1, LVNI_FOCUSED); }
    // Selection and focus mark are independent: SetMarks(-1, 2) puts the focus mark on row 2 and
    // selects nothing. The list reports state changes made from code as well, so the parent's
    // LVN_ITEMCHANGED handler can run during this call.
    void SetMarks(int selected, int focused) const {
        // Index -1 addresses all rows, so earlier marks are gone before new ones are set.
        ListView_SetItemState(hwnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (focused >= 0) ListView_SetItemState(hwnd, focused, LVIS_FOCUSED, LVIS_FOCUSED);
        if (selected >= 0) ListView_SetItemState(hwnd, selected, LVIS_SELECTED, LVIS_SELECTED);
    }
    int HitTest(POINT client) const {
        LVHITTESTINFO info{};
        info.pt = client;
        return ListView_HitTest(hwnd, &info);  // -1 off the rows
    }
    RECT ItemRect(int index) const {
        RECT r{};
        // LVIR_BOUNDS covers the whole row, not just its first cell. For a row scrolled out of
        // view the rectangle lies outside the visible area.
        ListView_GetItemRect(hwnd, index, &r, LVIR_BOUNDS);
        return r;
    }
    RECT HeaderRect() const {
        RECT r{};
        GetWindowRect(ListView_GetHeader(hwnd), &r);
        // Converts from screen to list coordinates, treating the rectangle as its two corner
        // points. With the list's client area at (100, 200), a header at {100, 200, 400, 224}
        // becomes {0, 0, 300, 24}.
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    int TopIndex() const { return ListView_GetTopIndex(hwnd); }
    // FALSE means a partly visible row does not count as visible and is scrolled in whole.
    void EnsureVisible(int index) const { ListView_EnsureVisible(hwnd, index, FALSE); }
};

}  // namespace platform::win32::view
