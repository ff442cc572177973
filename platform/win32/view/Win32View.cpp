// The Win32 view: window creation and layout, model-to-window mirroring
// with its echo suppression, and window notifications turned into the
// model's user input. Sizes are the model's twips at the real screen's
// pixels per inch; where a caption in its real font needs more room than
// the model gives, the control grows to fit it.
#include "platform/win32/view/Win32View.h"

#include "base/Text.h"
#include "platform/win32/Com.h"
#include "platform/win32/view/AccessibleName.h"
#include "platform/win32/view/ControlWindows.h"
#include "platform/win32/view/GridWindow.h"
#include "platform/win32/view/ModelInput.h"
#include "platform/win32/view/PngFile.h"
#include "platform/win32/view/WindowClasses.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace platform::win32::view {

namespace {
// Control ids run up from here in creation order: the first item gets 1000, the next 1001.
constexpr int kFirstId = 1000;
// Posted by Mirror to the dialog when rows or cells have changed, and answered by Flush.
constexpr UINT kFlushMessage = WM_APP + 0x41;
constexpr int kKeyFilterCode = 0x5350;  // our own code for CallMsgFilter
constexpr int kComboListRows = 8;
constexpr int kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

// ShowModal saves this and the hook and puts both back, so a dialog shown from inside another one
// returns the keys to the outer view.
Win32View* activeView = nullptr;  // the view whose modal loop runs
HHOOK keyHook = nullptr;

// GetKeyState gives the keys as they stood at the message being handled, not as they are now.
// Shift with Ctrl gives 1 + 2 = 3.
int ShiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? kShiftMask : 0) | (GetKeyState(VK_CONTROL) < 0 ? kCtrlMask : 0) |
           (GetKeyState(VK_MENU) < 0 ? kAltMask : 0);
}

int MouseButtons(WPARAM w) {
    return ((w & MK_LBUTTON) ? 1 : 0) | ((w & MK_RBUTTON) ? 2 : 0) | ((w & MK_MBUTTON) ? 4 : 0);
}

// The kind decides the cast, so a control must report the kind of its real class. Kinds without a
// caption give an empty text.
std::wstring CaptionOf(const forms::Control& c) {
    using forms::Kind;
    switch (c.GetKind()) {
        case Kind::CheckBox: return Wide(static_cast<const forms::CheckBox&>(c).Caption());
        case Kind::OptionButton: return Wide(static_cast<const forms::OptionButton&>(c).Caption());
        case Kind::Label: return Wide(static_cast<const forms::Label&>(c).Caption());
        case Kind::Frame: return Wide(static_cast<const forms::Frame&>(c).Caption());
        case Kind::Button: return Wide(static_cast<const forms::Button&>(c).Caption());
        default: return {};
    }
}

SIZE TextSize(HWND hwnd, const std::wstring& text, UINT flags) {
    HDC dc = GetDC(hwnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, 0, 0};
    // An empty text is measured as one blank, so that its height is still a full line, while the
    // width returned is 0.
    const std::wstring measured = text.empty() ? L" " : text;
    DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r, DT_CALCRECT | DT_SINGLELINE | flags);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return {text.empty() ? 0 : r.right - r.left, r.bottom - r.top};
}
}  // namespace

// ------------------------------------------------------------------ state

struct Win32View::Item : GridSource, forms::ListGeometry {
    // An Item joins one model control to its window. It also serves as the data source of a grid
    // window and as the row geometry of a list view, so its address must stay fixed while the
    // window lives.
    Win32View& view;
    forms::Control& control;
    HWND hwnd = nullptr;
    HWND edit = nullptr;  // the edit field of a drop-down combo
    // Layout makes the window larger than the model where a caption or the tabs need room. Keeping
    // both rectangles lets TwipsOf tell that growth from a real change of size.
    RECT model{};         // the model's rectangle in pixels
    RECT shown{};         // what the window was given
    bool dirty = false;   // rows or cells to write at the next flush
    // The state of a mouse press on a list view or the tab strip, carried from the button press to
    // its release.
    bool pressed = false, moved = false, tabPressed = false;
    POINT pressAt{};

    Item(Win32View& v, forms::Control& c) : view(v), control(c) {}
    forms::Grid& grid() const { return static_cast<forms::Grid&>(control); }
    forms::ListView& list() const { return static_cast<forms::ListView&>(control); }
    // A twip is 1/1440 inch: at 96 pixels per inch 150 twips make 10 pixels. The same resolution
    // serves both axes.
    int Px(double twips) const { return static_cast<int>(std::lround(twips * view.ppi_ / 1440.0)); }
    double Twips(int px) const { return px * 1440.0 / view.ppi_; }

    // GridSource: the model's grid, read as it is.
    int Rows() override { return grid().Rows(); }
    int Cols() override { return grid().Cols(); }
    int FixedRows() override { return grid().fixedRows; }
    int FixedCols() override { return grid().fixedCols; }
    // The at() call throws for a column without a width; the grid's window procedure catches it.
    int ColWidth(int col) override { return Px(grid().colWidths.at(static_cast<std::size_t>(col))); }
    std::wstring Text(int row, int col) override { return Wide(grid().TextMatrix(row, col)); }
    COLORREF BackColor(int row, int col) override {
        const std::uint32_t c = grid().CellBackColorAt(row, col);
        // CLR_INVALID tells the grid window to paint the cell in the system's window colour.
        return c == forms::kDefaultBackColor ? CLR_INVALID : static_cast<COLORREF>(c);
    }
    int CurrentRow() override { return grid().Row(); }
    int CurrentCol() override { return grid().Col(); }
    void CellClicked(int row, int col) override;
    void CellMoved(int row, int col) override;

    // ListGeometry: the real list view's rows.
    int HitTest(double x, double y) override {
        // Rows still waiting for the posted flush are written first, or the hit would be tested
        // against old rows. List view rows count from 0 and a miss is -1, so adding 1 gives the
        // model's row, or 0 for none.
        view.Flush();
        return ReportList{{hwnd}}.HitTest({Px(x), Px(y)}) + 1;
    }
    int FirstVisibleRow() override {
        view.Flush();
        ReportList l{{hwnd}};
        // An empty list has no first row and answers 0, since model rows start at 1.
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
    // Set only when the owner window was created here, and then it is destroyed with the dialog.
    // The host's window is left alone.
    bool ownOwner = false;
    // This vector owns the items; both maps and the tabs pointer only refer to them.
    std::vector<std::unique_ptr<Item>> items;
    std::map<HWND, Item*> byWindow;
    std::map<const forms::Control*, Item*> byControl;
    Item* tabs = nullptr;
    // Pixels the real row of tabs is taller than the model's: the pages, the
    // strip, the controls below it and the dialog grow by as much.
    int tabExtra = 0;
    RECT shownAt{};  // where the window stood once shown, before any user move
    int pendingKey = 0;  // Enter or Escape pressed, its effect due at the release
    // True while a flush message is on its way, so that a burst of changes posts just one.
    bool flushPosted = false;

    ~FormWindows() {
        // Children first, with the view's lookups already gone.
        byWindow.clear();
        // Destroying the dialog destroys the control windows too and sends them messages. The
        // items are still alive at that point, because members go only after this body has run.
        if (dialog) DestroyWindow(dialog);
        if (ownOwner && owner) DestroyWindow(owner);
    }
};

// ------------------------------------------------------- window procedures

LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        // The creation parameter is the view. Messages that arrive before this one find no view
        // and get the default handling.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (view) {
        try {
            // A message left unhandled goes on to DefWindowProcW, whatever result came back with
            // it.
            bool handled = false;
            const LRESULT result = view->OnDialogMessage(hwnd, message, w, l, handled);
            if (handled) return result;
        } catch (...) {
            // Nothing crosses a window procedure; the model reports its own failures.
            return 0;
        }
    }
    return DefWindowProcW(hwnd, message, w, l);
}

// Pages and frames: they paint their caption and border like a group box
// and hand their children's notifications to the dialog.
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            // Controls notify their direct parent, which for those on a page or frame is this
            // container. Sending straight to the root window reaches the dialog at any depth of
            // nesting.
            return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, w, l);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            const int length = GetWindowTextLengthW(hwnd);
            if (length > 0) {
                // One character more than the length leaves room for the terminating NUL; the
                // resize below then cuts the text to what was really copied.
                std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
                caption.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, caption.data(), length + 1)));
                // This window class has no storage for a font, so WM_SETFONT keeps the handle as a
                // window property, and painting reads it from there.
                HFONT font = reinterpret_cast<HFONT>(GetPropW(hwnd, L"SymPropsFont"));
                HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
                TEXTMETRICW metrics{};
                GetTextMetricsW(dc, &metrics);
                RECT client;
                GetClientRect(hwnd, &client);
                RECT edge = client;
                // The top border runs through the middle of the caption: with a text height of 16
                // it starts 8 pixels down.
                edge.top += metrics.tmHeight / 2;
                DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
                RECT text{8, 0, client.right - 8, metrics.tmHeight};
                // Only measures, and shrinks the rectangle to the caption. The fill below then
                // interrupts the border just there, with 2 pixels to spare on each side.
                DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_CALCRECT | DT_SINGLELINE);
                text.left -= 2;
                text.right += 2;
                FillRect(dc, &text, GetSysColorBrush(COLOR_BTNFACE));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
                text.left += 2;
                DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE);
                SelectObject(dc, old);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            // The default handling stores the text; the repaint must follow it, as the caption is
            // drawn by this procedure and not by the system.
            const LRESULT r = DefWindowProcW(hwnd, message, w, l);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_SETFONT:
            SetPropW(hwnd, L"SymPropsFont", reinterpret_cast<HANDLE>(w));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(GetPropW(hwnd, L"SymPropsFont"));
        // Window properties have to be removed before the window is gone.
        case WM_NCDESTROY: RemovePropW(hwnd, L"SymPropsFont"); break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

LRESULT CALLBACK ControlSubclass(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    auto* view = reinterpret_cast<Win32View*>(data);
    try {
        // While the windows are torn down the view finds no item, and messages just go through to
        // the control.
        if (Win32View::Item* item = view->ItemOfWindow(hwnd)) {
            bool handled = false;
            const LRESULT result = view->OnControlMessage(*item, hwnd, message, w, l, handled);
            if (handled) return result;
        }
    } catch (...) {
        return 0;
    }
    // The subclass is taken off at the window's last message, before that message is passed on.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlSubclass, 0);
    return DefSubclassProc(hwnd, message, w, l);
}

// Keys reach the model before the focused control: the modal loop hands
// every message to this filter first, as a dialog manager's loop does.
LRESULT CALLBACK KeyFilter(int code, WPARAM w, LPARAM l) {
    // Only calls carrying our own code are looked at; the system also calls this hook for menus
    // and message boxes, and those pass through.
    if (code == kKeyFilterCode && activeView) {
        try {
            if (activeView->FilterKey(*reinterpret_cast<MSG*>(l))) return TRUE;
        } catch (...) {
            // After a failed handler the key counts as used up, so the control doesn't act on it
            // as well.
            return TRUE;
        }
    }
    return CallNextHookEx(keyHook, code, w, l);
}

// ------------------------------------------------------------ the view

Win32View::Win32View(HINSTANCE resources) : resources_(resources) {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
}

Win32View::~Win32View() {
    // The windows go first, since they still use the fonts deleted next.
    windows_.reset();
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

void Win32View::Release(const forms::Form& form) {
    // A view holds the windows of one form at a time, so releasing any other form changes nothing.
    if (windows_ && windows_->form == &form) windows_.reset();
}

HWND Win32View::DialogWindow() const { return windows_ ? windows_->dialog : nullptr; }

Win32View::Item* Win32View::ItemOf(const forms::Control& control) const {
    if (!windows_) return nullptr;
    const auto it = windows_->byControl.find(&control);
    return it == windows_->byControl.end() ? nullptr : it->second;
}

Win32View::Item* Win32View::ItemOfWindow(HWND hwnd) const {
    if (!windows_) return nullptr;
    // Climbs from the given window to the first registered one. A window inside a control, such as
    // a list view's header, thus finds the item of that control. The dialog itself has no item.
    for (HWND h = hwnd; h && h != windows_->dialog; h = GetParent(h)) {
        const auto it = windows_->byWindow.find(h);
        if (it != windows_->byWindow.end()) return it->second;
    }
    return nullptr;
}

HWND Win32View::ControlWindow(const forms::Control& control) const {
    const Item* item = ItemOf(control);
    return item ? item->hwnd : nullptr;
}

forms::Control* Win32View::ControlOf(HWND hwnd) const {
    Item* item = ItemOfWindow(hwnd);
    return item ? &item->control : nullptr;
}

std::int64_t Win32View::WindowHandle(const forms::Form&) {
    return static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(DialogWindow()));
}

std::int64_t Win32View::WindowHandle(const forms::Control& control) {
    return static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(ControlWindow(control)));
}

void Win32View::Created(forms::Form& form) {
    // The windows of an earlier form go before the new ones are made. reset() empties the pointer
    // before it destroys the object, so messages sent during the teardown find no windows.
    windows_.reset();
    {
        HDC screen = GetDC(nullptr);
        // The lower bound of 48 keeps every conversion from dividing by zero if the screen reports
        // nothing usable.
        ppi_ = std::max(48, GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
    }
    RegisterViewClass(L"SymPropsDialog", DialogProc);
    RegisterViewClass(L"SymPropsContainer", ContainerProc);
    auto windows = std::make_unique<FormWindows>();
    windows->form = &form;
    // Owned by the window active when the command starts (the host's main
    // window); a hidden owner of our own otherwise, so that the dialog
    // never shows in the task bar.
    windows->owner = GetActiveWindow();
    if (!windows->owner) {
        windows->owner = CreateWindowExW(0, L"SymPropsContainer", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                         ViewInstance(), nullptr);
        windows->ownOwner = true;
    }
    // Created hidden and without a size; PlaceForm gives it its rectangle later. windows_ isn't
    // set yet, so the messages of the creation get the default handling.
    windows->dialog = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, L"SymPropsDialog", Wide(form.Caption()).c_str(),
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 0, 0, windows->owner,
                                      nullptr, ViewInstance(), this);
    windows_ = std::move(windows);
    // While this count is above 0, what the windows report is taken as an echo of our own writing
    // and not as user input.
    ++writing_;
    // A container has to come before its contents in this list: a control whose container has no
    // item yet becomes a child of the dialog instead.
    for (forms::Control* control : form.Controls()) CreateControl(*control);
    // The pages lie over the tab strip.
    if (windows_->tabs) SetWindowPos(windows_->tabs->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PlaceForm();
    // Runs once all windows exist, since placing a control can depend on the tab strip and fitting
    // the tabs places other controls.
    for (auto& item : windows_->items) MirrorAll(*item);
    --writing_;
}

void Win32View::CreateControl(forms::Control& control) {
    using forms::Kind;
    // Such a control gets no item, and later changes to it are ignored by Changed.
    if (control.GetKind() == Kind::Invisible) return;
    auto item = std::make_unique<Item>(*this, control);
    HWND parent = windows_->dialog;
    if (control.Container())
        if (Item* container = ItemOf(*control.Container())) parent = container->hwnd;
    const int id = kFirstId + static_cast<int>(windows_->items.size());
    switch (control.GetKind()) {
        case Kind::CheckBox: {
            CheckButton b;
            b.Create(parent, id);
            item->hwnd = b.hwnd;
            break;
        }
        case Kind::OptionButton: {
            RadioButton b;
            b.Create(parent, id);
            item->hwnd = b.hwnd;
            break;
        }
        case Kind::TextBox: {
            EditBox e;
            e.Create(parent, id);
            item->hwnd = e.hwnd;
            break;
        }
        case Kind::ComboBox: {
            ComboList c;
            c.Create(parent, id, static_cast<forms::ComboBox&>(control).Style() == forms::ComboStyle::DropDownCombo);
            item->hwnd = c.hwnd;
            // Null for a combo that only offers its list. The other code takes this handle as the
            // sign that there is text to edit.
            item->edit = c.EditHandle();
            break;
        }
        case Kind::Label: {
            StaticText s;
            s.Create(parent, id);
            item->hwnd = s.hwnd;
            break;
        }
        case Kind::Frame:
            item->hwnd = Window::Create(L"SymPropsContainer", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, id);
            break;
        case Kind::Button: {
            PushButton b;
            b.Create(parent, id, static_cast<forms::Button&>(control).isDefault);
            item->hwnd = b.hwnd;
            break;
        }
        case Kind::TabStrip: {
            TabControl t;
            t.Create(parent, id);
            item->hwnd = t.hwnd;
            windows_->tabs = item.get();
            break;
        }
        case Kind::ListView: {
            ReportList l;
            l.Create(parent, id);
            item->hwnd = l.hwnd;
            static_cast<forms::ListView&>(control).SetGeometry(item.get());
            break;
        }
        case Kind::Grid: {
            GridWindow g;
            g.Create(parent, id, item.get());
            item->hwnd = g.hwnd;
            break;
        }
        case Kind::Invisible: return;
    }
    if (!item->hwnd) return;
    // The subclass gets the view and looks the item up on each message, so it holds no pointer to
    // an item.
    SetWindowSubclass(item->hwnd, ControlSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
    windows_->byWindow[item->hwnd] = item.get();
    if (item->edit) {
        // The edit field is a window of its own that receives keys, focus and mouse directly, so
        // it needs the same subclass and leads to the same item.
        SetWindowSubclass(item->edit, ControlSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
        windows_->byWindow[item->edit] = item.get();
    }
    windows_->byControl[&control] = item.get();
    // The item lives on the heap, so the pointers stored in the maps stay good when the vector
    // grows.
    windows_->items.push_back(std::move(item));
}

// ---------------------------------------------------------- model to window

void Win32View::Changed(forms::Control& control, forms::Prop prop) {
    Item* item = ItemOf(control);
    if (!item) return;
    // A count and not a flag, because writes nest: hiding a control can move the focus, and that
    // counts as a write too. The catch below restores the count on failure; otherwise user input
    // would be ignored from then on.
    ++writing_;
    try {
        Mirror(*item, prop);
    } catch (...) {
        --writing_;
        throw;
    }
    --writing_;
}

void Win32View::MirrorAll(Item& item) {
    using forms::Prop;
    // The order matters: the font comes first because sizes are measured with it, the entries come
    // before the text and selection that refer to them, and the geometry is settled last.
    for (Prop p : {Prop::Font, Prop::Caption, Prop::Items, Prop::Text, Prop::Value, Prop::Rows, Prop::Selection,
                   Prop::Enabled, Prop::Visible, Prop::Geometry})
        Mirror(item, p);
}

void Win32View::Mirror(Item& item, forms::Prop prop) {
    using forms::Kind;
    using forms::Prop;
    forms::Control& c = item.control;
    const Window w{item.hwnd};
    switch (prop) {
        case Prop::Enabled: w.Enable(c.Enabled()); break;
        case Prop::Visible:
            w.Show(c.Visible());
            // The focus never stays on a window that is no longer shown.
            if (!c.Visible() && windows_->dialog && IsWindowVisible(windows_->dialog)) {
                HWND focus = GetFocus();
                // The focus may sit in an inner window, such as a combo's edit field, so children
                // are tested as well.
                if (focus && (focus == item.hwnd || IsChild(item.hwnd, focus))) ShowFocus();
            }
            break;
        case Prop::Geometry:
            Place(item);
            if (c.GetKind() == Kind::TabStrip) FitTabRows();
            break;
        case Prop::Font:
            ApplyFont(item);
            // A new font changes the room the caption needs, so the control is laid out again.
            Place(item);
            if (c.GetKind() == Kind::TabStrip) FitTabRows();
            break;
        case Prop::Caption:
            // The strip's captions belong to its tabs and are written with Prop::Items.
            if (c.GetKind() != Kind::TabStrip) {
                w.SetText(CaptionOf(c));
                Place(item);
            }
            break;
        case Prop::Text:
        case Prop::Value:
        case Prop::Items:
            switch (c.GetKind()) {
                case Kind::CheckBox:
                    // Any value other than 0 shows as checked.
                    CheckButton{{item.hwnd}}.SetCheck(static_cast<forms::CheckBox&>(c).Value() != 0);
                    break;
                case Kind::OptionButton:
                    CheckButton{{item.hwnd}}.SetCheck(static_cast<forms::OptionButton&>(c).Value());
                    break;
                case Kind::TextBox: {
                    const std::wstring text = Wide(static_cast<forms::TextBox&>(c).Text());
                    // Setting a text sends the caret to the start, so an equal text isn't written.
                    // This keeps the caret in place when the user's own typing comes back from the
                    // model.
                    if (w.Text() != text) w.SetText(text);
                    break;
                }
                case Kind::ComboBox: {
                    auto& combo = static_cast<forms::ComboBox&>(c);
                    ComboList box{{item.hwnd}};
                    if (prop == Prop::Items) {
                        // The entries are rebuilt from scratch, which also loses the selection, so
                        // it is set again below in every case.
                        box.Reset();
                        for (const auto& entry : combo.Items()) box.Add(Wide(entry));
                    }
                    box.SetCurSel(combo.ListIndex());
                    if (combo.Style() == forms::ComboStyle::DropDownCombo && item.edit) {
                        const std::wstring text = Wide(combo.Text());
                        if (Window{item.edit}.Text() != text) Window{item.edit}.SetText(text);
                    }
                    break;
                }
                case Kind::TabStrip: {
                    auto& strip = static_cast<forms::TabStrip&>(c);
                    TabControl tabs{{item.hwnd}};
                    if (prop == Prop::Items) {
                        tabs.Clear();
                        // Tabs count from 1 in the model and from 0 in the control.
                        for (int t = 1; t <= strip.TabCount(); ++t) tabs.Insert(t - 1, Wide(strip.TabAt(t).caption));
                        // Other captions can wrap into more or fewer rows of tabs, which moves the
                        // page area.
                        FitTabRows();
                    }
                    tabs.SetCurSel(strip.SelectedIndex() - 1);
                    break;
                }
                default: break;
            }
            break;
        case Prop::Rows:
        case Prop::Cells:
        case Prop::Selection:
            if (c.GetKind() == Kind::ListView || c.GetKind() == Kind::Grid) {
                // Written once the model's burst of changes is over.
                item.dirty = true;
                // However many rows change in a row, one message is posted, and Flush writes them
                // all together.
                if (!windows_->flushPosted) {
                    windows_->flushPosted = true;
                    PostMessageW(windows_->dialog, kFlushMessage, 0, 0);
                }
            } else if (c.GetKind() == Kind::TextBox && prop == Prop::Selection) {
                auto& box = static_cast<forms::TextBox&>(c);
                const std::string& text = box.Text();
                // The model counts characters, the edit control UTF-16 units, so the text before
                // each position is widened and measured. SetSel takes start and end: in "abcd",
                // start 1 with length 2 gives 1 and 3.
                const auto units = [&](int chars) {
                    return static_cast<int>(Wide(base::CharSlice(text, 0, chars)).size());
                };
                EditBox{{item.hwnd}}.SetSel(units(box.SelStart()), units(box.SelStart() + box.SelLength()));
            }
            break;
        case Prop::Pointer: UpdateCursor(); break;
        // Nothing to do for a single control; the focus is handled for the whole form in
        // FormChanged.
        case Prop::Focus: break;
    }
}

namespace {
void WriteList(forms::ListView& model, ReportList list, int ppi) {
    // Drawing is held back while rows are written, which avoids flicker and repeated layout.
    SendMessageW(list.hwnd, WM_SETREDRAW, FALSE, 0);
    // Columns are rebuilt only when their number or a heading differs; otherwise they stay as they
    // are, widths included.
    bool sameColumns = list.ColumnCount() == static_cast<int>(model.columns.size());
    for (int i = 0; sameColumns && i < list.ColumnCount(); ++i)
        sameColumns = list.ColumnText(i) == Wide(model.columns[static_cast<std::size_t>(i)].text);
    if (!sameColumns) {
        list.DeleteColumns();
        for (std::size_t i = 0; i < model.columns.size(); ++i)
            list.AddColumn(static_cast<int>(i), Wide(model.columns[i].text), MulDiv(model.columns[i].width, ppi, 1440));
    }
    // Surplus rows are cut from the end, so the rows that stay keep their places.
    const int n = model.RowCount();
    while (list.Count() > n) ListView_DeleteItem(list.hwnd, list.Count() - 1);
    for (int r = 1; r <= n; ++r) {
        const int at = r - 1;
        // Existing cells are compared first and only differing ones written. Rows aren't cleared
        // and refilled, so the list needn't lose its scroll position.
        const std::wstring text = Wide(model.RowAt(r).text);
        if (at >= list.Count()) list.Insert(at, text);
        else if (list.ItemText(at, 0) != text) list.SetItemText(at, 0, text);
        // Column 0 is the row's own text, so the sub-items start at 1.
        for (int s = 1; s < static_cast<int>(model.columns.size()); ++s) {
            const std::wstring sub = Wide(model.SubItem(r, s));
            if (list.ItemText(at, s) != sub) list.SetItemText(at, s, sub);
        }
    }
    // Model rows count from 1 and the list's from 0, so a model value of 0 becomes -1.
    list.SetMarks(model.SelectedRow() - 1, model.CurrentRow() - 1);
    SendMessageW(list.hwnd, WM_SETREDRAW, TRUE, 0);
    // Switching drawing back on doesn't repaint what was changed meanwhile.
    InvalidateRect(list.hwnd, nullptr, TRUE);
}
}  // namespace

// Handles what is waiting in the queue and returns without blocking, then writes any rows still
// pending.
void Win32View::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message is posted again, so that the message loop further out sees it too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilterW(&msg, kKeyFilterCode)) continue;
        if (translateKeys_) TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Flush();
}

void Win32View::Flush() {
    if (windows_ && windows_->flushPosted) {
        // Cleared before writing, so that a change made during the writes posts a new flush. A
        // flush message that arrives after a direct call finds the flag down and does nothing.
        windows_->flushPosted = false;
        ++writing_;
        for (auto& item : windows_->items) {
            if (!item->dirty) continue;
            item->dirty = false;
            // Mirror marks only list views and grids as dirty, so the other branch is always a
            // grid.
            if (item->control.GetKind() == forms::Kind::ListView) WriteList(item->list(), ReportList{{item->hwnd}}, ppi_);
            else GridWindow{item->hwnd}.Refresh();
        }
        --writing_;
    }
}

void Win32View::FormChanged(forms::Form& form, forms::Prop prop) {
    if (!windows_ || windows_->form != &form) return;
    ++writing_;
    switch (prop) {
        case forms::Prop::Caption: Window{windows_->dialog}.SetText(Wide(form.Caption())); break;
        case forms::Prop::Geometry: PlaceForm(); break;
        case forms::Prop::Visible:
            // Only hiding is done here; showing the dialog is left to ShowModal.
            if (!form.Visible() && IsWindowVisible(windows_->dialog)) {
                // The owner is enabled again first, so that it gets the activation.
                EnableWindow(windows_->owner, TRUE);
                ShowWindow(windows_->dialog, SW_HIDE);
            }
            break;
        case forms::Prop::Focus: ShowFocus(); break;
        case forms::Prop::Pointer: UpdateCursor(); break;
        default: break;
    }
    --writing_;
}

void Win32View::ShowFocus() {
    if (!windows_ || !IsWindowVisible(windows_->dialog)) return;
    forms::Control* active = windows_->form->ActiveControl();
    Item* item = active ? ItemOf(*active) : nullptr;
    // A hidden or disabled window can't take the focus, so the tab strip stands in for it; if that
    // isn't shown either, the focus stays where it is.
    HWND target = item && IsWindowVisible(item->hwnd) && IsWindowEnabled(item->hwnd) ? item->hwnd : nullptr;
    if (!target && windows_->tabs && IsWindowVisible(windows_->tabs->hwnd)) target = windows_->tabs->hwnd;
    if (!target) return;
    HWND focus = GetFocus();
    // With the focus already inside the target, as in a combo's edit field, setting it again would
    // disturb the caret or selection.
    if (focus == target || IsChild(target, focus)) return;
    // Marks the change as ours, so that the WM_SETFOCUS it causes isn't reported to the model as
    // the user's.
    ++writing_;
    SetFocus(target);
    --writing_;
}

HFONT Win32View::FontFor(const forms::Font& font) {
    // The size goes into the key in hundredths of a point, so 8.25 becomes 825. The resolution is
    // part of it because the pixel height depends on it.
    const std::wstring key = Wide(font.name) + L"|" + std::to_wstring(std::lround(font.size * 100)) + L"|" +
                             std::to_wstring(font.charset) + L"|" + std::to_wstring(ppi_);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading. A point is 1/72
    // inch: 8.25 points at 96 pixels per inch give -11.
    lf.lfHeight = -static_cast<LONG>(std::lround(font.size * ppi_ / 72.0));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(font.charset);
    lf.lfQuality = DEFAULT_QUALITY;
    // The name is cut to 31 characters; the zeroed structure supplies the terminator.
    const std::wstring face = Wide(font.name).substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT handle = CreateFontIndirectW(&lf);
    // The cache owns the handle until the view is destroyed. Callers only borrow it and must not
    // delete it.
    fonts_[key] = handle;
    return handle;
}

void Win32View::ApplyFont(Item& item) {
    if (!item.control.HasFont()) return;
    HFONT font = FontFor(item.control.GetFont());
    Window{item.hwnd}.SetFont(font);
    // The edit field is given the font itself, as it is a window of its own.
    if (item.control.GetKind() == forms::Kind::ComboBox && item.edit) Window{item.edit}.SetFont(font);
}

void Win32View::PlaceForm() {
    const forms::Form& form = *windows_->form;
    const auto px = [&](int twips) { return MulDiv(twips, ppi_, 1440); };
    SetWindowPos(windows_->dialog, nullptr, px(form.Left()), px(form.Top()), px(form.Width()),
                 px(form.Height()) + windows_->tabExtra, SWP_NOZORDER | SWP_NOACTIVATE);
    // Wherever the window manager lets it stand stands for the model's place.
    if (IsWindowVisible(windows_->dialog)) GetWindowRect(windows_->dialog, &windows_->shownAt);
    else windows_->shownAt = {};
}

void Win32View::FitTabRows() {
    Item* tabs = windows_->tabs;
    if (!tabs) return;
    RECT client;
    GetClientRect(tabs->hwnd, &client);
    if (client.right <= 0 || TabControl{{tabs->hwnd}}.Count() == 0) return;  // rows are known once it has a width
    const auto& strip = static_cast<const forms::TabStrip&>(tabs->control);
    // Compares where the page area really starts with where the model puts it. A strip at 10 with
    // a page area 45 pixels down starts at 55; if the model says 32, the growth is 23.
    const int realTop = tabs->Px(strip.Top()) + TabControl{{tabs->hwnd}}.PageArea().top;
    const int extra = std::max(0, realTop - tabs->Px(strip.ClientTop()));
    // Without a change nothing is moved, which spares a new layout each time the strip is touched.
    if (extra == windows_->tabExtra) return;
    windows_->tabExtra = extra;
    // Only controls lying directly on the dialog are placed again; those inside a page move along
    // with it.
    for (auto& item : windows_->items)
        if (!item->control.Container()) Place(*item);
    PlaceForm();
}

// The smallest client size in which the window's text fits in its present font. A 0 leaves that
// direction to the model, so both text and font must be set before this is asked.
SIZE NeededClientSize(HWND hwnd) {
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    const std::wstring name = cls;
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (_wcsicmp(cls, L"Button") == 0) {
        const LONG type = style & BS_TYPEMASK;
        const SIZE t = TextSize(hwnd, text, 0);
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            const int check = GetSystemMetrics(SM_CXMENUCHECK);
            // The box, a gap of 6 and the text: with a box of 15 and a text of 60 by 15 that is 81
            // by 17. Without a caption no width is asked for.
            return {t.cx == 0 ? 0 : check + 6 + t.cx, std::max<LONG>(t.cy, check) + 2};
        }
        return {t.cx == 0 ? 0 : t.cx + 12, t.cy + 6};
    }
    if (_wcsicmp(cls, L"Static") == 0) return TextSize(hwnd, text, 0);
    if (_wcsicmp(cls, L"Edit") == 0) {
        // Only the height counts, for one line with an ascender and a descender. The text may be
        // wider than the field.
        const SIZE t = TextSize(hwnd, L"Ag", 0);
        return {0, t.cy + 2};
    }
    if (name == L"SymPropsContainer" && !text.empty()) {
        const SIZE t = TextSize(hwnd, text, 0);
        return {t.cx + 20, t.cy};
    }
    return {0, 0};
}

void Win32View::Place(Item& item) {
    using forms::Kind;
    const forms::Control& c = item.control;
    // Right and bottom are converted from the model's edges, not from width and height. Controls
    // that meet in twips therefore still meet in pixels after rounding.
    item.model = {item.Px(c.Left()), item.Px(c.Top()), item.Px(c.Left() + c.Width()), item.Px(c.Top() + c.Height())};
    RECT r = item.model;
    if (!c.Container() && windows_->tabs && windows_->tabExtra > 0) {
        const forms::Control& strip = windows_->tabs->control;
        const int extra = windows_->tabExtra;
        // The strip takes the extra tab rows into its own height, while the pages and whatever
        // lies below the strip move down by as much. Controls beside or above it stay.
        if (&c == &strip) {
            r.bottom += extra;
        } else if (c.GetKind() == Kind::Frame || c.Top() >= strip.Top() + strip.Height()) {
            OffsetRect(&r, 0, extra);
        }
    }
    if ((c.GetKind() == Kind::Frame && !c.Container()) || c.GetKind() == Kind::TabStrip) {
        // Pages and the strip: the model's size, with the growth above.
    } else if (c.GetKind() == Kind::ComboBox) {
        // The height of a combo is its field and its dropped list.
        const SIZE field = TextSize(item.hwnd, L"Ag", 0);
        // Field height times nine, for the field and eight rows of the list: a model height of 21
        // with a text height of 15 takes 23, so the window gets 207.
        r.bottom = r.top + std::max<LONG>(r.bottom - r.top, field.cy + 8) * (kComboListRows + 1);
    } else {
        RECT window, client;
        GetWindowRect(item.hwnd, &window);
        GetClientRect(item.hwnd, &client);
        // What the borders add around the client area, so that the needed client size can be
        // compared with the window's outer size.
        const SIZE frame{(window.right - window.left) - client.right, (window.bottom - window.top) - client.bottom};
        const SIZE need = NeededClientSize(item.hwnd);
        // Grows only to the right and downwards and never shrinks, so the top left corner stays
        // where the model put it.
        if (need.cx + frame.cx > r.right - r.left) r.right = r.left + need.cx + frame.cx;
        if (need.cy + frame.cy > r.bottom - r.top) r.bottom = r.top + need.cy + frame.cy;
    }
    item.shown = r;
    Window{item.hwnd}.Move(r);
}

RECT Win32View::TwipsOf(const forms::Control& control) const {
    Item* item = ItemOf(control);
    if (!item) return {};
    RECT r{};
    GetWindowRect(item->hwnd, &r);
    // Turns the two corners from screen into parent coordinates, the system in which the layout
    // placed the window.
    MapWindowPoints(nullptr, GetParent(item->hwnd), reinterpret_cast<POINT*>(&r), 2);
    // Where the window is as the layout put it, its rectangle is the
    // model's: the layout's own growth is no change of the control's size.
    // A combo's window is its field alone, as tall as its font makes it.
    const bool combo = control.GetKind() == forms::Kind::ComboBox;
    if (r.left == item->shown.left && r.top == item->shown.top && r.right == item->shown.right &&
        (combo || r.bottom == item->shown.bottom))
        r = item->model;
    const auto twips = [&](LONG px) { return static_cast<LONG>(std::lround(px * 1440.0 / ppi_)); };
    return {twips(r.left), twips(r.top), twips(r.right), twips(r.bottom)};
}

RECT Win32View::FormTwips() const {
    if (!windows_) return {};
    const forms::Form& form = *windows_->form;
    RECT r{};
    GetWindowRect(windows_->dialog, &r);
    const auto px = [&](int twips) { return MulDiv(twips, ppi_, 1440); };
    const auto twips = [&](LONG p) { return static_cast<LONG>(std::lround(p * 1440.0 / ppi_)); };
    RECT out{twips(r.left), twips(r.top), twips(r.right), twips(r.bottom)};
    // Where it stood when shown, it is where the model put it.
    if (r.left == windows_->shownAt.left && r.top == windows_->shownAt.top) {
        // The model's own values are used because pixels round: at 96 per inch 100 twips become 7
        // pixels, which would read back as 105.
        OffsetRect(&out, form.Left() - out.left, form.Top() - out.top);
    }
    // Sized as PlaceForm sized it: the model's size, growth left out.
    if (r.right - r.left == px(form.Width()) && r.bottom - r.top == px(form.Height()) + windows_->tabExtra) {
        out.right = out.left + form.Width();
        out.bottom = out.top + form.Height();
    }
    return out;
}

// ---------------------------------------------------------- the modal show

void Win32View::ShowModal(forms::Form& form) {
    if (!windows_ || windows_->form != &form) return;
    HWND dialog = windows_->dialog;
    // Rows waiting for the posted flush are written now, so that the first painting already shows
    // them.
    Flush();
    // Disabling the owner is what makes the dialog modal.
    EnableWindow(windows_->owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    UpdateWindow(dialog);
    // A window manager may place the window itself when it first shows (openbox
    // keeps a title bar on the screen): that place stands for the model's.
    for (int i = 0; i < 5; ++i) {
        // Waits at most 10 milliseconds a round, less when a message arrives, and lets the window
        // settle before its place is recorded.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    GetWindowRect(dialog, &windows_->shownAt);
    // Has to follow the showing, since ShowFocus does nothing for a hidden dialog.
    ShowFocus();

    Win32View* outer = activeView;
    activeView = this;
    HHOOK outerHook = keyHook;
    // The hook covers this thread only. Both loops hand it their messages through CallMsgFilterW.
    keyHook = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
    try {
        // A driver takes the place of the message loop, and the dialog is closed as soon as it
        // returns.
        if (driver_) {
            driver_(form);
        } else {
            MSG msg;
            // Hiding the form is what ends the loop: a handler that hides it lets the current
            // message finish, and then the test fails.
            while (form.Visible()) {
                const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
                if (got <= 0) {
                    // 0 means WM_QUIT, which is posted again for the host's own loop; a negative
                    // value is an error and just ends this one.
                    if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
                    break;
                }
                if (CallMsgFilterW(&msg, kKeyFilterCode)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    } catch (...) {
        // The model reports its own failures; nothing more to do here.
    }
    if (keyHook) UnhookWindowsHookEx(keyHook);
    keyHook = outerHook;
    activeView = outer;
    // A handler may have released this form or created another during the loop, so the windows are
    // checked again before they are touched.
    if (windows_ && windows_->form == &form) {
        EnableWindow(windows_->owner, TRUE);
        // The form is still visible when the loop ended through a quit message, a failure or the
        // driver, so the model is brought into line.
        if (form.Visible()) form.Hide();
        ShowWindow(windows_->dialog, SW_HIDE);
    }
}

// ------------------------------------------------------- window to model

LRESULT Win32View::OnDialogMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool& handled) {
    // Messages sent while the dialog is being created or destroyed find no matching windows and
    // are left to the default.
    if (!windows_ || windows_->dialog != hwnd) return 0;
    forms::Form& form = *windows_->form;
    switch (message) {
        case kFlushMessage:
            handled = true;
            Flush();
            return 0;
        case WM_COMMAND:
            // The second parameter is the control's window; it is 0 for menus and accelerators,
            // which have no control to act on.
            if (l) OnCommand(reinterpret_cast<HWND>(l), HIWORD(w));
            handled = true;
            return 0;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<NMHDR*>(l), handled);
        case WM_CLOSE:
            // Marked as handled because the default would destroy the window, while here the model
            // decides whether the form closes.
            handled = true;
            input::Close(form);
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
                    ++writing_;
                    form.Move(twips.left, twips.top);
                    --writing_;
                }
            }
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(w) != WA_INACTIVE) {
                // The default would put the focus on the dialog window itself instead of on the
                // active control.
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
    // Notifications caused by our own writing stop here; without this test a mirrored value would
    // come back as user input.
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
                // The model may change the text and send it back to the window, so the caret is
                // read only after that.
                input::TextEdited(c, Narrow(Window{item->hwnd}.Text()));
                KeepCaret(*item);
            }
            break;
        case Kind::ComboBox: {
            auto& combo = static_cast<forms::ComboBox&>(c);
            // The control counts entries from 0 and reports -1 for none; EntryChosen takes both as
            // they are.
            if (code == CBN_SELCHANGE) input::EntryChosen(combo, ComboList{{item->hwnd}}.CurSel());
            else if (code == CBN_EDITCHANGE && item->edit) {
                input::TextEdited(c, Narrow(Window{item->edit}.Text()));
                KeepCaret(*item);
            }
            break;
        }
        default: break;
    }
}

// The caret the user left in the edit field is the model's selection too.
void Win32View::KeepCaret(Item& item) {
    HWND edit = item.edit ? item.edit : item.hwnd;
    // Both offsets and the text are read before the model is written, so nothing that comes back
    // from it can disturb them.
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Window{edit}.Text();
    // The reverse of the conversion in Mirror: UTF-16 units to the model's characters. The bound
    // keeps substr from starting a cut beyond the text's end.
    const auto chars = [&](DWORD units) {
        return base::CharCount(Narrow(text.substr(0, std::min<std::size_t>(units, text.size()))));
    };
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
    // The list's header leads to the same item, so the sender is checked before the header is read
    // as a list view's.
    if (item->control.GetKind() == forms::Kind::ListView && header.code == LVN_ITEMCHANGED && header.hwndFrom == item->hwnd) {
        // The keyboard's selection; the mouse's is taken at the press.
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        // Counts only the step from unselected to selected; a row losing its selection or a mere
        // change of focus is ignored.
        if (!item->pressed && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
            auto& list = item->list();
            input::RowChosen(list, change.iItem + 1);
            if (list.Click) list.Click();
        }
    }
    return 0;
}

void Win32View::ListMouse(Item& item, UINT message, POINT client, WPARAM w) {
    auto& list = item.list();
    const auto argsIn = [&](const Item& at, POINT pt) {
        // At the release the message no longer lists the left button, so it is added for the
        // handler.
        return forms::MouseArgs{MouseButtons(w) | (message == WM_LBUTTONUP ? 1 : 0), ShiftState(), at.Twips(pt.x),
                                at.Twips(pt.y)};
    };
    // During a press, moves and the release go to the control under the pointer.
    const auto under = [&](POINT& pt) -> Item* {
        // The point goes through screen coordinates into those of the control found, since its
        // handler expects positions relative to itself. Null when no control lies there.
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
            // The list's own handling of the press is skipped, so taking the focus and choosing
            // the row are both done here.
            SetFocus(item.hwnd);
            item.pressed = true;
            item.moved = false;
            item.pressAt = client;
            const int row = ReportList{{item.hwnd}}.HitTest(client) + 1;
            if (row > 0) input::RowChosen(list, row);
            // Shows the new selection at once, so that the MouseDown handler runs with the window
            // and the model in step.
            Flush();
            // With the capture, moves and the release still arrive when the pointer has left the
            // list.
            SetCapture(item.hwnd);
            input::MouseDown(list, argsIn(item, client));
            break;
        }
        case WM_MOUSEMOVE: {
            if (!item.pressed) {
                input::MouseMove(list, argsIn(item, client));
                break;
            }
            // Beyond the system's drag distance on either axis the press counts as a drag until
            // its end, even if the pointer comes back.
            if (std::abs(client.x - item.pressAt.x) > GetSystemMetrics(SM_CXDRAG) ||
                std::abs(client.y - item.pressAt.y) > GetSystemMetrics(SM_CYDRAG))
                item.moved = true;
            POINT pt = client;
            Item* over = under(pt);
            if (!over || over == &item) input::MouseMove(list, argsIn(item, client));
            else input::MouseMove(over->control, argsIn(*over, pt));
            break;
        }
        case WM_LBUTTONUP: {
            // A release whose press went elsewhere is ignored.
            if (!item.pressed) break;
            item.pressed = false;
            if (GetCapture() == item.hwnd) ReleaseCapture();
            POINT pt = client;
            Item* over = under(pt);
            if (!over || over == &item) {
                input::MouseUp(list, argsIn(item, client));
                // Click comes after MouseUp, and only for a press that wasn't a drag.
                if (!item.moved && list.Click) list.Click();
            } else {
                // Dropped on another control: that one gets the release, and the list gets no
                // Click.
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
    const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    switch (message) {
        case WM_SETFOCUS: {
            // The control takes the focus first, so that the model's handlers see it already
            // there.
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
            // Both sides are cut to 32 bits because the object id is negative and may arrive
            // widened in either way. The edit field inside a combo isn't answered for.
            if (static_cast<LONG>(l) == static_cast<LONG>(OBJID_CLIENT) && hwnd == item.hwnd && NeedsName(c)) {
                handled = true;
                // The name is worked out through the callback, so it can follow later changes of
                // captions or of the selected tab.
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
                    // A press beside the tabs keeps the control's own handling.
                    if (hit < 0) return 0;
                    // The whole gesture is played at the press, as MouseDown, tab change and
                    // MouseUp; the flag then lets the real release be swallowed.
                    handled = item.tabPressed = true;
                    const forms::MouseArgs args{1, ShiftState(), item.Twips(pt.x), item.Twips(pt.y)};
                    input::MouseDown(c, args);
                    input::TabClicked(static_cast<forms::TabStrip&>(c), hit + 1);
                    input::MouseUp(c, args);
                    return 0;
                }
                if (message == WM_LBUTTONUP && item.tabPressed) {
                    item.tabPressed = false;
                    handled = true;
                }
                return 0;
            }
            // The grid handles its presses in its own window procedure, and moves over the
            // remaining controls aren't reported to the model.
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
                // MouseUp goes first because a button sends its click notification from its own
                // handling of the release. The model thus sees MouseDown, MouseUp, Click.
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
    for (const forms::Control* other : windows_->form->Controls()) {
        // Only controls listed before this one can name it, so the walk stops here.
        if (other == &c) break;
        if (other->Container() != c.Container()) continue;
        // The first variable holds a label only while nothing but invisible controls has followed
        // it; the second remembers the last label whatever came after.
        if (auto* l = dynamic_cast<const forms::Label*>(other)) label = above = l;
        else if (other->GetKind() != forms::Kind::Invisible) label = nullptr;
    }
    const auto plain = [](const forms::Label* l) {
        std::wstring text;
        // Drops the ampersands that mark mnemonics, so "&Name" reads as "Name".
        for (wchar_t ch : Wide(l ? l->Caption() : std::string()))
            if (ch != L'&') text.push_back(ch);
        return text;
    };
    std::wstring name = plain(label);
    if (auto* grid = dynamic_cast<const forms::Grid*>(&c); grid && name.empty()) {
        // Takes row 0 and leaves out empty cells: "Name", "" and "Value" give "Name, Value".
        for (int col = 0; grid->Rows() > 0 && col < grid->Cols(); ++col)
            if (!grid->TextMatrix(0, col).empty()) name += (name.empty() ? L"" : L", ") + Wide(grid->TextMatrix(0, col));
        if (name.empty()) name = plain(above);
    }
    return name;
}

void Win32View::Item::CellClicked(int row, int col) { input::CellChosen(grid(), row, col, true); }
void Win32View::Item::CellMoved(int row, int col) { input::CellChosen(grid(), row, col, false); }

// True means that the key is used up: the loop then neither translates nor dispatches it, so a
// swallowed key press yields no character either.
bool Win32View::FilterKey(MSG& msg) {
    if (!windows_ || writing_ > 0) return false;
    const UINT m = msg.message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_CHAR && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return false;
    // Keys meant for other top-level windows of this thread pass through untouched.
    if (!msg.hwnd || (msg.hwnd != windows_->dialog && GetAncestor(msg.hwnd, GA_ROOT) != windows_->dialog)) return false;
    forms::Form& form = *windows_->form;
    Item* item = ItemOfWindow(msg.hwnd);
    forms::Control* target = item ? &item->control : nullptr;
    const int code = static_cast<int>(msg.wParam);
    const int shift = ShiftState();
    // In a multi-line text box Enter starts a new line and must reach the control.
    const bool multiline = item && item->control.GetKind() == forms::Kind::TextBox &&
                           (GetWindowLongW(item->hwnd, GWL_STYLE) & ES_MULTILINE);
    // Tab without Ctrl is the dialog's own: it moves the focus and reaches no handler.
    const bool plainTab = code == VK_TAB && !(shift & kCtrlMask);
    switch (m) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (plainTab) {
                input::TabKey(form, (shift & kShiftMask) != 0);
                return true;
            }
            input::KeyDown(form, target, code, shift);
            // Ctrl+Tab does reach the handlers, but the control never sees it.
            if (code == VK_TAB) return true;
            if ((code == VK_RETURN && !multiline) || code == VK_ESCAPE) {
                // Enter and Escape act at their release, so the key is only remembered here; its
                // KeyDown event has already run.
                windows_->pendingKey = code;
                return true;
            }
            // F1 stops here after its event; the default handling would turn it into a help
            // request.
            return code == VK_F1;
        case WM_CHAR: {
            if (code == '\t') return true;
            // With Ctrl or Alt a key has no KeyPress character.
            if (shift & (kCtrlMask | kAltMask)) return false;
            const bool ascii7 = msg.wParam < 128;
            // A character beyond 127 is shown to the handler as 0 and its answer isn't used, so it
            // can be neither changed nor swallowed.
            int keyAscii = ascii7 ? code : 0;
            input::KeyPress(target, keyAscii);
            if (ascii7 && keyAscii == 0) return true;
            if (ascii7) msg.wParam = static_cast<WPARAM>(keyAscii);
            // A single-line edit box would beep at these two characters.
            return keyAscii == 27 || (keyAscii == '\r' && !multiline);
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (plainTab) return true;
            input::KeyUp(form, target, code, shift);
            // The KeyUp handler may have closed and released the form, so the windows are tested
            // again. A release whose press wasn't seen here clicks nothing.
            if (windows_ && windows_->pendingKey == code) {
                windows_->pendingKey = 0;
                if (!(shift & (kCtrlMask | kAltMask))) input::DialogKey(form, code);
                return true;
            }
            return code == VK_TAB;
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
    // False leaves the pointer to the window's own handling; the caller must then not report the
    // message as handled.
    if (icon == 0) return false;
    // The model's icon number is the id of a cursor in the resource module given to the
    // constructor.
    HCURSOR cursor = LoadCursorW(resources_, MAKEINTRESOURCEW(icon));
    if (!cursor) return false;
    SetCursor(cursor);
    return true;
}

// Windows asks for a cursor only when the mouse moves, so a pointer changed by the model is
// applied here at once.
void Win32View::UpdateCursor() {
    if (!windows_ || !IsWindowVisible(windows_->dialog)) return;
    POINT pt;
    GetCursorPos(&pt);
    // During a press the capturing window decides the pointer, wherever the mouse is.
    HWND over = GetCapture();
    if (!over) over = WindowFromPoint(pt);
    // Over anything but this dialog the cursor is left alone.
    if (!over || (over != windows_->dialog && GetAncestor(over, GA_ROOT) != windows_->dialog)) return;
    if (!OnSetCursor(over)) SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

bool Win32View::Capture(const std::wstring& path) {
    if (!windows_) return false;
    Pump();
    RedrawWindow(windows_->dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // What was painted reaches the screen once the thread waits for messages.
    for (int i = 0; i < 4; ++i) {
        // Four rounds of at most 40 milliseconds each; Pump also writes rows that became pending
        // in between.
        GdiFlush();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT);
        Pump();
    }
    RECT r;
    GetWindowRect(windows_->dialog, &r);
    return SaveScreenPng(r, path);
}

}  // namespace platform::win32::view
