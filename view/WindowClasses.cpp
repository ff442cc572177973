/*
 * Remembers the name of each class Windows accepted, so a repeated registration returns early and
 * cleanup removes just those.
 */
#include "view/WindowClasses.h"

#include <string>
#include <vector>

namespace platform::win32::view {
namespace {
std::vector<std::wstring>& Registered() {
    static std::vector<std::wstring> names;
    return names;
}
}  // namespace

HINSTANCE& ViewInstance() {
    static HINSTANCE instance = GetModuleHandleW(nullptr);
    return instance;
}

void RegisterViewClass(const wchar_t* name, WNDPROC proc, UINT style) {
    for (const auto& n : Registered())
        if (n == name) return;
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    // Unregistering reads ViewInstance() again, so the library must set it before the first
    // registration and keep it.
    wc.hInstance = ViewInstance();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    // A refused class stays off the list, so the next call tries again.
    if (RegisterClassW(&wc)) Registered().emplace_back(name);
}

void UnregisterViewClasses() {
    for (const auto& n : Registered()) UnregisterClassW(n.c_str(), ViewInstance());
    Registered().clear();
}

}  // namespace platform::win32::view
