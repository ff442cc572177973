/*
 * Prints a timestamped line on standard error as a stage is reached. Callers report their own
 * stages through MarkStage, while WatchWindowStages hooks the thread's messages so that the two
 * callbacks report the window's. The callbacks share three variables that are never reset, so each
 * window stage is printed at most once a process, also in a batch.
 */
#include "runner/win32/StageTimes.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace host::win32 {

namespace {

bool Enabled() {
    static const bool enabled = std::getenv("SYMHOST_TIMES") != nullptr;
    return enabled;
}

bool TopLevel(HWND window) { return window && !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD); }

HWND firstWindow = nullptr;
bool painted = false;
bool gone = false;

// Sees messages taken from the queue, the usual way of WM_PAINT; OnCall catches one sent straight
// to the window, as UpdateWindow does.
LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && !painted && message->message == WM_PAINT && IsWindowVisible(message->hwnd)) {
        painted = true;
        MarkStage("first-paint");
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK OnCall(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && !painted && call->message == WM_PAINT && IsWindowVisible(call->hwnd)) {
        painted = true;
        MarkStage("first-paint");
    }
    if (code == HC_ACTION && !gone) {
        if (!firstWindow && call->message == WM_SHOWWINDOW && call->wParam && TopLevel(call->hwnd)) {
            firstWindow = call->hwnd;
            MarkStage("window-shown");
        } else if (call->hwnd == firstWindow && (call->message == WM_DESTROY ||
                                                 (call->message == WM_SHOWWINDOW && !call->wParam))) {
            // Hiding counts as the end as well as destruction; the flag keeps a WM_DESTROY after
            // the hiding from being reported again.
            gone = true;
            MarkStage("window-gone");
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void MarkStage(const char* stage) {
    if (!Enabled()) return;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const unsigned long long sinceEpoch = ticks - 116444736000000000ULL;  // 1601 to 1970, in 100 ns
    // The fraction is padded to seven digits: 10000025 ticks print as 1.0000025, not 1.25.
    std::fprintf(stderr, "symhost-time %s %llu.%07llu\n", stage, sinceEpoch / 10000000ULL, sinceEpoch % 10000000ULL);
    std::fflush(stderr);
}

void WatchWindowStages() {
    static bool watching = false;  // once a process: a batch comes here once a session
    if (!Enabled() || watching) return;
    watching = true;
    const DWORD thread = GetCurrentThreadId();
    // No module handle is needed, as the callbacks are in this process and the hook covers only
    // its own thread.
    SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, thread);
    SetWindowsHookExW(WH_CALLWNDPROC, OnCall, nullptr, thread);
}

}  // namespace host::win32
