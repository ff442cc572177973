// The layout of the Win32 view: fonts at the screen's pixels per inch, the
// model's twips as pixels, the growth a caption in its real font needs
// (a second row of tabs moves the pages, the buttons and the dialog's
// bottom down by as much), and the way back from pixels to the model's
// twips for the read-back.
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

HFONT Win32View::FontFor(const forms::Font& font) {
    const std::wstring key = Wide(font.name) + L"|" + std::to_wstring(std::lround(font.size * 100)) + L"|" +
                             std::to_wstring(font.charset) + L"|" + std::to_wstring(ppi_);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(font.size * ppi_ / 72.0));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(font.charset);
    lf.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = Wide(font.name).substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT handle = CreateFontIndirectW(&lf);
    fonts_[key] = handle;
    return handle;
}

void Win32View::ApplyFont(Item& item) {
    if (!item.control.HasFont()) return;
    HFONT font = FontFor(item.control.GetFont());
    Window{item.hwnd}.SetFont(font);
    if (item.control.GetKind() == forms::Kind::ComboBox && item.edit) Window{item.edit}.SetFont(font);
}

void Win32View::PlaceForm() {
    const forms::Form& form = *windows_->form;
    const auto px = [&](int twips) { return MulDiv(twips, ppi_, 1440); };
    const RECT wanted{px(form.Left()), px(form.Top()), px(form.Left()) + px(form.Width()),
                      px(form.Top()) + px(form.Height()) + windows_->tabExtra};
    RECT now{};
    GetWindowRect(windows_->dialog, &now);
    if (!EqualRect(&now, &wanted))
        SetWindowPos(windows_->dialog, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                     wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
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
    const int realTop = tabs->Px(strip.Top()) + TabControl{{tabs->hwnd}}.PageArea().top;
    const int extra = std::max(0, realTop - tabs->Px(strip.ClientTop()));
    if (extra == windows_->tabExtra) return;
    windows_->tabExtra = extra;
    for (auto& item : windows_->items)
        if (!item->control.Container()) Place(*item);
    PlaceForm();
}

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
            // Fixed for the process (the system's pixels per inch); Wine makes
            // and measures three fonts for it at every call.
            static const int check = GetSystemMetrics(SM_CXMENUCHECK);
            return {t.cx == 0 ? 0 : check + 6 + t.cx, std::max<LONG>(t.cy, check) + 2};
        }
        return {t.cx == 0 ? 0 : t.cx + 12, t.cy + 6};
    }
    if (_wcsicmp(cls, L"Static") == 0) return TextSize(hwnd, text, 0);
    if (_wcsicmp(cls, L"Edit") == 0) {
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
    item.model = {item.Px(c.Left()), item.Px(c.Top()), item.Px(c.Left() + c.Width()), item.Px(c.Top() + c.Height())};
    RECT r = item.model;
    if (!c.Container() && windows_->tabs && windows_->tabExtra > 0) {
        const forms::Control& strip = windows_->tabs->control;
        const int extra = windows_->tabExtra;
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
        r.bottom = r.top + std::max<LONG>(r.bottom - r.top, field.cy + 8) * (kComboListRows + 1);
    } else {
        RECT window, client;
        GetWindowRect(item.hwnd, &window);
        GetClientRect(item.hwnd, &client);
        const SIZE frame{(window.right - window.left) - client.right, (window.bottom - window.top) - client.bottom};
        const SIZE need = NeededClientSize(item.hwnd);
        if (need.cx + frame.cx > r.right - r.left) r.right = r.left + need.cx + frame.cx;
        if (need.cy + frame.cy > r.bottom - r.top) r.bottom = r.top + need.cy + frame.cy;
    }
    if (c.GetKind() == Kind::TextBox || c.GetKind() == Kind::ComboBox) MakeRoomForLabels(item, r);
    // The rectangle it was given last moves nothing again: a move gives the
    // window a new frame, for which Wine makes and measures three fonts.
    const bool moved = !EqualRect(&item.shown, &r);
    item.shown = r;
    if (moved) Window{item.hwnd}.Move(r);
    // A label that grew may push the field beside it.
    if (c.GetKind() == Kind::Label)
        for (auto& other : windows_->items)
            if (other->control.Container() == c.Container() &&
                (other->control.GetKind() == Kind::TextBox || other->control.GetKind() == Kind::ComboBox))
                Place(*other);
}

// A field keeps its right edge and gives up its left part to a label on its
// row that its text made wider than the model's twips. The fields of one
// column (one container, one left edge in the model) give up as much as the
// widest of their labels needs, so that they still line up.
void Win32View::MakeRoomForLabels(const Item& field, RECT& r) {
    const int gap = MulDiv(4, ppi_, 96);
    const auto isField = [](const Item& i) {
        return i.control.GetKind() == forms::Kind::TextBox || i.control.GetKind() == forms::Kind::ComboBox;
    };
    const LONG left = r.left;
    for (const auto& column : windows_->items) {
        const Item& box = *column;
        if (!isField(box) || box.control.Container() != field.control.Container() || box.model.left != field.model.left)
            continue;
        for (const auto& other : windows_->items) {
            const Item& label = *other;
            if (label.control.GetKind() != forms::Kind::Label || label.control.Container() != field.control.Container())
                continue;
            const bool sameRow = label.model.top < box.model.bottom && box.model.top < label.model.bottom;
            if (!sameRow || label.model.right > box.model.left) continue;
            const LONG needed = label.shown.right + gap;
            if (needed > r.left && needed < r.right - (r.right - left) / 2) r.left = needed;
        }
    }
}

RECT Win32View::TwipsOf(const forms::Control& control) const {
    Item* item = ItemOf(control);
    if (!item) return {};
    RECT r{};
    GetWindowRect(item->hwnd, &r);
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
        OffsetRect(&out, form.Left() - out.left, form.Top() - out.top);
    }
    // Sized as PlaceForm sized it: the model's size, growth left out.
    if (r.right - r.left == px(form.Width()) && r.bottom - r.top == px(form.Height()) + windows_->tabExtra) {
        out.right = out.left + form.Width();
        out.bottom = out.top + form.Height();
    }
    return out;
}

}  // namespace platform::win32::view
