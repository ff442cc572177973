// The name a screen reader reads for a control that has no caption of its
// own (an edit box or combo named by its label, the tab strip by its
// selected tab): the platform's standard accessible object of the window,
// with that one property answered by us.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace platform::win32::view {

// The answer to WM_GETOBJECT for OBJID_CLIENT; name() is asked each time.
LRESULT AccessibleWithName(HWND hwnd, WPARAM w, std::function<std::wstring()> name);

}  // namespace platform::win32::view
