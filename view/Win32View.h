// The Win32 view of a form: a real modal window with a real control for
// every control of the model, kept in step with the model both ways. Model
// changes are written into the windows at once; what a person (or a script
// through real messages) does to the windows reaches the model through the
// same user-input entry points the headless runner uses. A change the view
// writes is never taken back as a user's: its notification is suppressed.
// The view decides nothing of the dialog.
#pragma once

#include "forms/Form.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::win32::view {

class Win32View : public forms::View {
public:
    // resources: the module holding the custom cursors the model names.
    explicit Win32View(HINSTANCE resources);
    ~Win32View() override;

    void Created(forms::Form& form) override;
    void ShowModal(forms::Form& form) override;
    void Changed(forms::Control& control, forms::Prop prop) override;
    void FormChanged(forms::Form& form, forms::Prop prop) override;
    std::int64_t WindowHandle(const forms::Form& form) override;
    std::int64_t WindowHandle(const forms::Control& control) override;

    // Plays the user's part inside the modal show instead of a person; it
    // returns when its work is done (the show then ends as the model says).
    using Driver = std::function<void(forms::Form&)>;
    void SetDriver(Driver driver) { driver_ = std::move(driver); }
    // The windows of the form go; call before the form itself goes.
    void Release(const forms::Form& form);

    // ---- for the scripted input and the read-back from the windows
    HWND DialogWindow() const;
    HWND ControlWindow(const forms::Control& control) const;
    forms::Control* ControlOf(HWND hwnd) const;
    // The screen's pixels per inch, as the layout used them.
    int PixelsPerInch() const { return ppi_; }
    // A window rectangle (in its parent's client coordinates) in twips,
    // reported as the model's where the layout grew the control for its text.
    RECT TwipsOf(const forms::Control& control) const;
    // The dialog window's rectangle on the screen in twips, likewise.
    RECT FormTwips() const;
    // Runs every message waiting for the thread, as the modal loop does,
    // then writes what the model changed.
    void Pump();
    // Writes the rows and cells the model changed since the last flush.
    void Flush();
    // Whether the modal loop makes characters of key presses (TranslateMessage).
    // A script gives each key's characters itself.
    void SetTranslateKeys(bool translate) { translateKeys_ = translate; }
    // The custom cursor of that resource number in the library, or nullptr.
    HCURSOR CursorFor(int resource);
    // Saves the dialog window as it is on screen, as a 24-bit BMP file.
    bool Capture(const std::wstring& path);

    struct Item;
    struct FormWindows;

private:
    friend LRESULT CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK ControlSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    friend LRESULT CALLBACK KeyFilter(int, WPARAM, LPARAM);

    void CreateControl(forms::Control& control);
    Item* ItemOf(const forms::Control& control) const;
    Item* ItemOfWindow(HWND hwnd) const;
    void Mirror(Item& item, forms::Prop prop);
    void MirrorAll(Item& item);
    void PlaceForm();
    void FitTabRows();
    void MakeRoomForLabels(const Item& field, RECT& r);
    void Place(Item& item);
    void ApplyFont(Item& item);
    HFONT FontFor(const forms::Font& font);
    void ShowFocus();
    void UpdateCursor();
    bool NeedsName(const forms::Control& c) const;
    std::wstring AccessibleNameOf(const forms::Control& c) const;

    LRESULT OnDialogMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool& handled);
    void OnCommand(HWND from, int code);
    LRESULT OnNotify(NMHDR& header, bool& handled);
    LRESULT OnControlMessage(Item& item, HWND hwnd, UINT message, WPARAM w, LPARAM l, bool& handled);
    bool OnSetCursor(HWND over);
    // Keys before the focused control sees them; true when used up.
    bool FilterKey(MSG& msg);
    void ListMouse(Item& item, UINT message, POINT client, WPARAM w);
    void TextEdited(Item& item);
    void KeepCaret(Item& item);

    // While the view writes model state into windows, what the windows
    // report back is the view's own echo, not the user's input.
    class Writing {
    public:
        explicit Writing(Win32View& view) : view_(view) { ++view_.writing_; }
        ~Writing() { --view_.writing_; }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        Win32View& view_;
    };

    HINSTANCE resources_;
    int ppi_ = 96;
    std::unique_ptr<FormWindows> windows_;
    Driver driver_;
    int writing_ = 0;  // > 0 while a Writing lives
    bool placeLater_ = false;  // while MirrorAll writes what its last step places
    bool translateKeys_ = true;
    std::map<std::wstring, HFONT> fonts_;
    std::map<int, HCURSOR> cursors_;
};

// The smallest client size that shows the control's caption in full in its
// own font: DrawTextW with DT_CALCRECT, plus the check mark of check and
// option boxes. Zero size for a window without a caption to measure.
SIZE NeededClientSize(HWND control);

}  // namespace platform::win32::view
