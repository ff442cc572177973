// The scripted gestures as real input to the real windows of the dialog:
// mouse presses, moves and releases, keystrokes and typed characters posted
// to the windows under them, selection changes made as the user makes them,
// the close box; each gesture runs until every message it caused is done.
// The dump reads the state back from the windows. With
// SYMPROPS_SCREENSHOTS=DIR in the environment, each tab a gesture shows is
// saved as DIR/tab-N.png.
#pragma once

#include "session/Gestures.h"

#include <windows.h>

#include <string>

namespace platform::win32::view {
class Win32View;
}

namespace library {

class WindowGestures : public session::GestureTarget {
public:
    WindowGestures(forms::Form& form, platform::win32::view::Win32View& view);
    ~WindowGestures() override;
    void Click(forms::Control& control) override;
    void Focus(forms::Control& control) override;
    void Key(int keyCode, int shift) override;
    void Type(forms::Control& control, const std::string& text) override;
    void Paste(forms::Control& control, const std::string& text) override;
    void SelectEntry(forms::ComboBox& combo, int index) override;
    void SelectTab(forms::TabStrip& strip, int index) override;
    void ClickRow(forms::ListView& list, int row) override;
    void Drag(forms::ListView& list, int fromRow, const forms::DropPoint& to) override;
    void ClickCell(forms::Grid& grid, int row, int col) override;
    void Close() override;
    nlohmann::ordered_json Dump() override;

private:
    HWND WindowOf(const forms::Control& control) const;
    void PressAndRelease(HWND hwnd, POINT client);
    // One key as the keyboard gives it: down, its character, up; the
    // modifier keys held meanwhile.
    void PostKey(HWND target, int keyCode, int shift, const std::wstring& characters);
    void Settle();
    void Screenshot();

    forms::Form& form_;
    platform::win32::view::Win32View& view_;
    std::wstring screenshots_;
};

}  // namespace library
