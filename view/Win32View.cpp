// The Win32 view: window creation and layout, model-to-window mirroring
// with its echo suppression, and window notifications turned into the
// model's user input. Sizes are the model's twips at the real screen's
// pixels per inch; where a caption in its real font needs more room than
// the model gives, the control grows to fit it.
#include "view/Win32View.h"

#include "base/Text.h"
#include "platform/win32/Com.h"
#include "view/AccessibleName.h"
#include "view/ControlWindows.h"
#include "view/GridWindow.h"
#include "view/PngFile.h"
#include "view/WindowClasses.h"
#include "view/Win32ViewParts.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace platform::win32::view {

namespace {
Win32View* activeView = nullptr;  // the view whose modal loop runs
// The hook of the innermost ShowModal, kept here because KeyFilter has to pass it to
// CallNextHookEx.
HHOOK keyHook = nullptr;
}  // namespace

// ------------------------------------------------------- window procedures

LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // Created passes the view as the creation parameter. It is stored with this message, so that
    // later messages find it; until then the window gets default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (view) {
        try {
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
            // GA_ROOT climbs past nested frames straight to the dialog, and the dialog's answer
            // goes back to the control that sent the notification.
            return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, w, l);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            const int length = GetWindowTextLengthW(hwnd);
            if (length > 0) {
                std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
                caption.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, caption.data(), length + 1)));
                HFONT font = reinterpret_cast<HFONT>(GetPropW(hwnd, L"SymPropsFont"));
                HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
                TEXTMETRICW metrics{};
                GetTextMetricsW(dc, &metrics);
                RECT client;
                GetClientRect(hwnd, &client);
                RECT edge = client;
                // The border starts half a text height down, so that its top line runs through the
                // middle of the caption: with a height of 16 it lies at 8.
                edge.top += metrics.tmHeight / 2;
                DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
                RECT text{8, 0, client.right - 8, metrics.tmHeight};
                // DT_CALCRECT draws nothing and shrinks the rectangle to the caption's size.
                // Widened by 2 pixels on both sides, it is then filled to break the border line
                // behind the text, and the left edge moves back before the real drawing.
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
            // The default procedure stores the text that WM_PAINT reads back, but the client area
            // has to be invalidated for the new caption to show.
            const LRESULT r = DefWindowProcW(hwnd, message, w, l);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_SETFONT:
            // The window has no font of its own to select, so the handle is kept as a window
            // property for WM_PAINT and WM_GETFONT. Only the handle is stored; the font must
            // outlive its use here.
            SetPropW(hwnd, L"SymPropsFont", reinterpret_cast<HANDLE>(w));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(GetPropW(hwnd, L"SymPropsFont"));
        // A window's properties have to be removed before it is gone.
        case WM_NCDESTROY: RemovePropW(hwnd, L"SymPropsFont"); break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

// Sits in front of a control's own procedure, and of the edit field inside an editable combo. The
// view sees the message first; what it doesn't mark as handled goes on down the subclass chain.
LRESULT CALLBACK ControlSubclass(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    auto* view = reinterpret_cast<Win32View*>(data);
    try {
        if (Win32View::Item* item = view->ItemOfWindow(hwnd)) {
            bool handled = false;
            const LRESULT result = view->OnControlMessage(*item, hwnd, message, w, l, handled);
            if (handled) return result;
        }
    } catch (...) {
        return 0;
    }
    // The subclass has to come off before the window is gone; DefSubclassProc still passes this
    // last message on.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlSubclass, 0);
    return DefSubclassProc(hwnd, message, w, l);
}

// Keys reach the model before the focused control: the modal loop hands
// every message to this filter first, as a dialog manager's loop does.
LRESULT CALLBACK KeyFilter(int code, WPARAM w, LPARAM l) {
    // The hook also sees messages from the system's own menu and dialog loops under other codes;
    // these go on to the next hook. With our code, l points to the MSG that Pump or ShowModal has
    // just fetched.
    if (code == kKeyFilterCode && activeView) {
        try {
            if (activeView->FilterKey(*reinterpret_cast<MSG*>(l))) return TRUE;
        } catch (...) {
            // A key whose handling failed counts as used up, so the focused control doesn't act on
            // it as well.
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
    // The windows are let go before the fonts they draw with are deleted.
    windows_.reset();
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

void Win32View::Release(const forms::Form& form) {
    // Releasing a form whose windows were already replaced by another form's must not take down
    // the newer ones.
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
    // Climbs from the window to the nearest registered parent, so that an inner window, such as a
    // list's header, leads to its control. The dialog itself and windows outside it give null.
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

// The form is not looked at: the result is the handle of the dialog that exists now, or 0 when
// there is none.
std::int64_t Win32View::WindowHandle(const forms::Form&) {
    return static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(DialogWindow()));
}

std::int64_t Win32View::WindowHandle(const forms::Control& control) {
    return static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(ControlWindow(control)));
}

// Builds the windows for a form, replacing those of the form before. The order matters: the dialog
// first, then the controls inside it, then the placing, and last the whole state of the model.
void Win32View::Created(forms::Form& form) {
    windows_.reset();
    {
        HDC screen = GetDC(nullptr);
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
    // Created hidden and without a size; PlaceForm gives it its place and ShowModal shows it. The
    // messages sent during this call reach the view while windows_ is still empty.
    windows->dialog = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, L"SymPropsDialog", Wide(form.Caption()).c_str(),
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 0, 0, windows->owner,
                                      nullptr, ViewInstance(), this);
    windows_ = std::move(windows);
    const Writing writing(*this);
    // A container has to come before its contents in this list: CreateControl looks up the
    // container's item, and without one the control lands directly on the dialog.
    for (forms::Control* control : form.Controls()) CreateControl(*control);
    // The pages lie over the tab strip.
    if (windows_->tabs) SetWindowPos(windows_->tabs->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PlaceForm();
    for (auto& item : windows_->items) MirrorAll(*item);
}

void Win32View::CreateControl(forms::Control& control) {
    using forms::Kind;
    if (control.GetKind() == Kind::Invisible) return;
    auto item = std::make_unique<Item>(*this, control);
    HWND parent = windows_->dialog;
    if (control.Container())
        if (Item* container = ItemOf(*control.Container())) parent = container->hwnd;
    // Items are appended only once their window exists, so an id minus kFirstId is the index in
    // items: the third window made gets kFirstId + 2, even when a control before it got none.
    const int id = kFirstId + static_cast<int>(windows_->items.size());
    // Gives the different wrapper types one way of creation: parent and id are common, and what a
    // single kind needs, such as the combo's style, follows as extra arguments.
    const auto make = [&](auto window, auto... args) {
        window.Create(parent, id, args...);
        return window.hwnd;
    };
    switch (control.GetKind()) {
        case Kind::CheckBox: item->hwnd = make(CheckButton{}); break;
        case Kind::OptionButton: item->hwnd = make(RadioButton{}); break;
        case Kind::TextBox: item->hwnd = make(EditBox{}); break;
        case Kind::ComboBox:
            item->hwnd = make(ComboList{}, static_cast<forms::ComboBox&>(control).Style() == forms::ComboStyle::DropDownCombo);
            item->edit = ComboList{{item->hwnd}}.EditHandle();
            break;
        case Kind::Label: item->hwnd = make(StaticText{}); break;
        case Kind::Frame:
            item->hwnd = Window::Create(L"SymPropsContainer", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, id);
            break;
        case Kind::Button: item->hwnd = make(PushButton{}, static_cast<forms::Button&>(control).isDefault); break;
        case Kind::TabStrip:
            item->hwnd = make(TabControl{});
            windows_->tabs = item.get();
            break;
        case Kind::ListView:
            item->hwnd = make(ReportList{});
            static_cast<forms::ListView&>(control).SetGeometry(item.get());
            break;
        case Kind::Grid: {
            GridWindow g;
            // The item itself is the grid's GridSource: the grid asks it for texts and sizes and
            // reports presses and keys to it.
            g.Create(parent, id, item.get());
            item->hwnd = g.hwnd;
            break;
        }
        case Kind::Invisible: return;
    }
    // Without a window the control enters neither map, so that ItemOf gives null and later changes
    // to it are ignored.
    if (!item->hwnd) return;
    SetWindowSubclass(item->hwnd, ControlSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
    // The maps hold plain pointers. They stay good while items grows, because the vector moves the
    // unique_ptr and not the Item it owns.
    windows_->byWindow[item->hwnd] = item.get();
    if (item->edit) {
        SetWindowSubclass(item->edit, ControlSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
        // The combo's inner field is registered under the same item, so its messages are handled
        // as the combo's.
        windows_->byWindow[item->edit] = item.get();
    }
    windows_->byControl[&control] = item.get();
    windows_->items.push_back(std::move(item));
}

// ---------------------------------------------------------- model to window

void Win32View::Changed(forms::Control& control, forms::Prop prop) {
    Item* item = ItemOf(control);
    // A control without a window, such as one of Kind::Invisible, has nothing to mirror.
    if (!item) return;
    const Writing writing(*this);
    Mirror(*item, prop);
}

void Win32View::MirrorAll(Item& item) {
    using forms::Prop;
    // Placed once, by the geometry at the end, in the font and caption given before.
    placeLater_ = true;
    // Items come before Text and Value because refilling a combo empties it, and Selection comes
    // after the text whose positions it counts.
    for (Prop p : {Prop::Font, Prop::Caption, Prop::Items, Prop::Text, Prop::Value, Prop::Rows, Prop::Selection,
                   Prop::Enabled, Prop::Visible})
        Mirror(item, p);
    placeLater_ = false;
    Mirror(item, Prop::Geometry);
}

// Writes one property of the model into its window. Where the window can be asked for its present
// state, it is compared first and left alone if equal, which spares the caret, the selection and
// needless repainting. Callers hold a Writing guard around it.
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
                if (focus && (focus == item.hwnd || IsChild(item.hwnd, focus))) ShowFocus();
            }
            break;
        case Prop::Geometry:
            Place(item);
            if (c.GetKind() == Kind::TabStrip) FitTabRows();
            // The grid fits its columns to its client area, so a new size calls for a new layout.
            if (c.GetKind() == Kind::Grid) GridWindow{item.hwnd}.Refresh();
            break;
        case Prop::Font:
            // A form gives every control its font again as it loads: the font
            // the window has already changes nothing.
            if (c.HasFont() && reinterpret_cast<HFONT>(SendMessageW(item.hwnd, WM_GETFONT, 0, 0)) == FontFor(c.GetFont()))
                break;
            ApplyFont(item);
            if (placeLater_) break;
            // A control may grow to fit its caption, so a new font can change its size too.
            Place(item);
            if (c.GetKind() == Kind::TabStrip) FitTabRows();
            break;
        case Prop::Caption:
            if (c.GetKind() != Kind::TabStrip) {
                const std::wstring caption = CaptionOf(c);
                if (w.Text() == caption) break;
                w.SetText(caption);
                if (!placeLater_) Place(item);
            }
            break;
        case Prop::Text:
        case Prop::Value:
        case Prop::Items:
            switch (c.GetKind()) {
                case Kind::CheckBox:
                case Kind::OptionButton: {
                    // Any nonzero value of a check box shows as checked: both 1 and 2 set the
                    // mark.
                    const bool checked = c.GetKind() == Kind::CheckBox ? static_cast<forms::CheckBox&>(c).Value() != 0
                                                                       : static_cast<forms::OptionButton&>(c).Value();
                    const CheckButton box{{item.hwnd}};
                    if (box.Checked() == checked) break;
                    box.SetCheck(checked);
                    // The check is drawn again whole, its focus rectangle with it.
                    InvalidateRect(item.hwnd, nullptr, TRUE);
                    break;
                }
                case Kind::TextBox: {
                    const std::wstring text = Wide(static_cast<forms::TextBox&>(c).Text());
                    // Writing an equal text again would disturb the caret of someone typing, so
                    // only a real difference is written.
                    if (w.Text() != text) SetTextKeepingSelection(item.hwnd, text);
                    break;
                }
                case Kind::ComboBox: {
                    auto& combo = static_cast<forms::ComboBox&>(c);
                    ComboList box{{item.hwnd}};
                    if (prop == Prop::Items) {
                        box.Reset();
                        for (const auto& entry : combo.Items()) box.Add(Wide(entry));
                    }
                    if (!item.edit) {
                        // Refilling has dropped the list's selection, so after Items it is written
                        // in any case. The index goes over unconverted, and -1 clears the
                        // selection.
                        if (prop == Prop::Items || box.CurSel() != combo.ListIndex()) box.SetCurSel(combo.ListIndex());
                        break;
                    }
                    // An editable combo's list and field are written apart: CB_SETCURSEL
                    // would write the field anew and lose the user's caret.
                    if (HWND list = box.ListHandle()) {
                        if (SendMessageW(list, LB_GETCURSEL, 0, 0) != combo.ListIndex())
                            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(combo.ListIndex()), 0);
                        // The caret entry is the list's focus mark and can differ from the
                        // selected one; an empty list has no entry to carry it.
                        if (combo.ListCount() > 0 && SendMessageW(list, LB_GETCARETINDEX, 0, 0) != combo.ListCaret())
                            SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(combo.ListCaret()), FALSE);
                    }
                    const std::wstring text = Wide(combo.Text());
                    if (Window{item.edit}.Text() == text) break;
                    // The user's caret stays where it can while the field has the focus;
                    // a choice selects the entry as the model does, and a field without
                    // the focus takes the text as a window does, its caret at the start.
                    if (GetFocus() == item.edit && prop != Prop::Value) {
                        SetTextKeepingSelection(item.edit, text);
                    } else {
                        Window{item.edit}.SetText(text);
                        // The model counts characters, the edit field UTF-16 units. The start of
                        // the text is widened and measured: if one of the first 3 characters takes
                        // two units, position 3 becomes 4.
                        const auto units = [&](int chars) {
                            return static_cast<int>(Wide(base::CharSlice(combo.Text(), 0, chars)).size());
                        };
                        EditBox{{item.edit}}.SetSel(units(combo.SelStart()), units(combo.SelStart() + combo.SelLength()));
                    }
                    break;
                }
                case Kind::TabStrip: {
                    auto& strip = static_cast<forms::TabStrip&>(c);
                    TabControl tabs{{item.hwnd}};
                    if (prop == Prop::Items) {
                        tabs.Clear();
                        // The model counts tabs from 1, the control from 0: tab 1 goes in at 0,
                        // and the selected index is shifted the same way below.
                        for (int t = 1; t <= strip.TabCount(); ++t) tabs.Insert(t - 1, Wide(strip.TabAt(t).caption));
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
                if (!windows_->flushPosted) {
                    windows_->flushPosted = true;
                    PostMessageW(windows_->dialog, kFlushMessage, 0, 0);
                }
            } else if (prop == Prop::Selection && (c.GetKind() == Kind::TextBox || (c.GetKind() == Kind::ComboBox && item.edit))) {
                int start = 0, length = 0;
                std::string text;
                if (auto* box = dynamic_cast<forms::TextBox*>(&c)) {
                    text = box->Text();
                    start = box->SelStart();
                    length = box->SelLength();
                } else {
                    auto& combo = static_cast<forms::ComboBox&>(c);
                    text = combo.Text();
                    start = combo.SelStart();
                    length = combo.SelLength();
                }
                const auto units = [&](int chars) {
                    return static_cast<int>(Wide(base::CharSlice(text, 0, chars)).size());
                };
                // The model gives a start and a length, the field wants a start and an end: start
                // 2 with length 3 selects from 2 to 5. Both ends are converted on their own, since
                // a wide character may lie inside the selection.
                EditBox{{item.edit ? item.edit : item.hwnd}}.SetSel(units(start), units(start + length));
            }
            break;
        case Prop::Pointer: UpdateCursor(); break;
        // Nothing to write for a single control; the focus is moved when the form reports the
        // change, through FormChanged and ShowFocus.
        case Prop::Focus: break;
    }
}

// A text written into an edit field leaves the user's caret and selection
// where they were, as far as the new text reaches.
void SetTextKeepingSelection(HWND edit, const std::wstring& text) {
    // Read before the text is written, because SetWindowTextW puts the caret back to the start.
    // Both ends are then cut to the new length: a selection from 4 to 9 becomes 4 to 6 in a text
    // of 6 units.
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetWindowTextW(edit, text.c_str());
    const auto n = static_cast<DWORD>(text.size());
    SendMessageW(edit, EM_SETSEL, std::min(start, n), static_cast<LPARAM>(std::min(end, n)));
}

namespace {
// Brings the list window in line with the model by writing only the cells that differ, with
// redrawing off meanwhile. Columns are rebuilt only when their number or headings change;
// otherwise their widths stay as they are on the screen.
void WriteList(forms::ListView& model, ReportList list, int ppi) {
    SendMessageW(list.hwnd, WM_SETREDRAW, FALSE, 0);
    bool sameColumns = list.ColumnCount() == static_cast<int>(model.columns.size());
    for (int i = 0; sameColumns && i < list.ColumnCount(); ++i)
        sameColumns = list.ColumnText(i) == Wide(model.columns[static_cast<std::size_t>(i)].text);
    if (!sameColumns) {
        list.DeleteColumns();
        // Model widths are twips, 1440 to the inch: 2000 twips at 96 pixels per inch make 133
        // pixels.
        for (std::size_t i = 0; i < model.columns.size(); ++i)
            list.AddColumn(static_cast<int>(i), Wide(model.columns[i].text), MulDiv(model.columns[i].width, ppi, 1440));
        // Columns that share out the control's width fit inside its border.
        RECT client{};
        GetClientRect(list.hwnd, &client);
        int total = 0;
        for (int i = 0; i < list.ColumnCount(); ++i) total += ListView_GetColumnWidth(list.hwnd, i);
        // Room for a vertical scroll bar is kept free. With a client width of 300, a bar of 17 and
        // columns of 290 in total, the last column loses 7. An excess of a quarter of the total or
        // more is left alone, and the list scrolls sideways.
        const int over = total - (client.right - GetSystemMetrics(SM_CXVSCROLL));
        if (list.ColumnCount() > 0 && over > 0 && over < total / 4) {
            const int last = list.ColumnCount() - 1;
            ListView_SetColumnWidth(list.hwnd, last, ListView_GetColumnWidth(list.hwnd, last) - over);
        }
    }
    // Surplus rows go from the end and the others are overwritten in place; emptying the list
    // first would lose its scroll position.
    const int n = model.RowCount();
    while (list.Count() > n) ListView_DeleteItem(list.hwnd, list.Count() - 1);
    for (int r = 1; r <= n; ++r) {
        const int at = r - 1;
        const std::wstring text = Wide(model.RowAt(r).text);
        // Rows are visited in order and each insertion raises the count, so a new row is always
        // appended right after the last one.
        if (at >= list.Count()) list.Insert(at, text);
        else if (list.ItemText(at, 0) != text) list.SetItemText(at, 0, text);
        for (int s = 1; s < static_cast<int>(model.columns.size()); ++s) {
            const std::wstring sub = Wide(model.SubItem(r, s));
            if (list.ItemText(at, s) != sub) list.SetItemText(at, s, sub);
        }
    }
    // Rows count from 1 in the model and from 0 in the list; 0 in the model becomes -1 here.
    list.SetMarks(model.SelectedRow() - 1, model.CurrentRow() - 1);
    SendMessageW(list.hwnd, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on again paints nothing by itself, so the whole list is invalidated.
    InvalidateRect(list.hwnd, nullptr, TRUE);
}
}  // namespace

// Handles the messages that are waiting and returns without waiting for more, then writes what the
// model changed meanwhile.
void Win32View::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // WM_QUIT is posted again for the loop further out that it is meant for; going on here
            // would only fetch it again.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Runs KeyFilter if ShowModal has installed it; a key the model has used goes no further.
        if (CallMsgFilterW(&msg, kKeyFilterCode)) continue;
        // With translation off, key presses produce no character messages.
        if (translateKeys_) TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Flush();
}

void Win32View::Flush() {
    if (windows_ && windows_->flushPosted) {
        // Both marks are cleared before the writing, so that a change made while it runs is marked
        // and posted anew and not lost.
        windows_->flushPosted = false;
        const Writing writing(*this);
        for (auto& item : windows_->items) {
            if (!item->dirty) continue;
            item->dirty = false;
            if (item->control.GetKind() == forms::Kind::ListView) WriteList(item->list(), ReportList{{item->hwnd}}, ppi_);
            else GridWindow{item->hwnd}.Refresh();
        }
    }
}

void Win32View::FormChanged(forms::Form& form, forms::Prop prop) {
    if (!windows_ || windows_->form != &form) return;
    const Writing writing(*this);
    switch (prop) {
        case forms::Prop::Caption: Window{windows_->dialog}.SetText(Wide(form.Caption())); break;
        case forms::Prop::Geometry: PlaceForm(); break;
        case forms::Prop::Visible:
            // Only hiding is acted on; the window is shown by ShowModal.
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
}

// Moves the keyboard focus to the model's active control. If that one has no window, is hidden or
// disabled, the tab strip takes it; without a visible strip the focus stays where it is.
void Win32View::ShowFocus() {
    if (!windows_ || !IsWindowVisible(windows_->dialog)) return;
    forms::Control* active = windows_->form->ActiveControl();
    Item* item = active ? ItemOf(*active) : nullptr;
    HWND target = item && IsWindowVisible(item->hwnd) && IsWindowEnabled(item->hwnd) ? item->hwnd : nullptr;
    if (!target && windows_->tabs && IsWindowVisible(windows_->tabs->hwnd)) target = windows_->tabs->hwnd;
    if (!target) return;
    HWND focus = GetFocus();
    // The focus may be in an inner window, such as a combo's edit field. That counts as being
    // there, and setting it again would pull the user out of the field.
    if (focus == target || IsChild(target, focus)) return;
    const Writing writing(*this);
    SetFocus(target);
}

// ---------------------------------------------------------- the modal show

void Win32View::ShowModal(forms::Form& form) {
    if (!windows_ || windows_->form != &form) return;
    HWND dialog = windows_->dialog;
    // Lists and grids still waiting to be written are filled before the dialog can be seen.
    Flush();
    // The disabled owner takes no input, which is what makes the dialog modal.
    EnableWindow(windows_->owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    UpdateWindow(dialog);
    // A window manager may place the window itself when it first shows (openbox
    // keeps a title bar on the screen): that place stands for the model's.
    for (int i = 0; i < 5; ++i) {
        // Five rounds that wait up to 10 ms for messages, so a quiet start costs about 50 ms.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    GetWindowRect(dialog, &windows_->shownAt);
    ShowFocus();

    Win32View* outer = activeView;
    activeView = this;
    HHOOK outerHook = keyHook;
    keyHook = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
    try {
        // A driver takes the place of the message loop. The key filter is already installed, so
        // messages it runs through Pump are filtered as in the loop below.
        if (driver_) {
            driver_(form);
        } else {
            MSG msg;
            // Handlers run inside DispatchMessageW or the filter; once one of them hides the form,
            // this test ends the loop.
            while (form.Visible()) {
                const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
                if (got <= 0) {
                    // 0 stands for WM_QUIT, which is posted again so that the host's loop ends
                    // too; -1 is an error and just leaves.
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
    // Handlers may have released the form or had another one created meanwhile, so the windows are
    // checked again before they are touched.
    if (windows_ && windows_->form == &form) {
        // The owner has to be enabled before the dialog disappears; a disabled window can't take
        // the activation, and another program's would come forward.
        EnableWindow(windows_->owner, TRUE);
        // Still visible after WM_QUIT, an exception or a driver that returned early: the model has
        // to learn that the dialog is closed.
        if (form.Visible()) form.Hide();
        ShowWindow(windows_->dialog, SW_HIDE);
    }
}

// Saves a picture of the dialog as it stands on the screen. Waiting changes are written first,
// then the dialog and its children are repainted at once, so the picture shows the model's latest
// state.
bool Win32View::Capture(const std::wstring& path) {
    if (!windows_) return false;
    Pump();
    RedrawWindow(windows_->dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // What was painted reaches the screen once the thread waits for messages.
    for (int i = 0; i < 4; ++i) {
        // Sends the drawing calls the thread has batched up; the four rounds then wait up to 40 ms
        // each while messages are handled.
        GdiFlush();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT);
        Pump();
    }
    RECT r;
    // The whole window with title bar and frame, in the screen coordinates SaveScreenPng expects.
    GetWindowRect(windows_->dialog, &r);
    return SaveScreenPng(r, path);
}

}  // namespace platform::win32::view
