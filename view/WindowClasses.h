// The window classes of the view, registered under the module that holds
// the view's code (the add-in library), and removed again before that
// module goes: a class left behind would point into unloaded code.
#pragma once

#include <windows.h>

namespace platform::win32::view {

// The module the view's classes and resources belong to; the process's
// executable until the library sets its own.
HINSTANCE& ViewInstance();
// Registers the class once per module load.
void RegisterViewClass(const wchar_t* name, WNDPROC proc, UINT style = 0);
// Before the module is unloaded, with no window of these classes left.
void UnregisterViewClasses();

}  // namespace platform::win32::view
