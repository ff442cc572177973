// The system's clipboard: its text as CF_UNICODETEXT, and each private
// format registered by its name (RegisterClipboardFormatW).
#pragma once

#include "platform/Platform.h"

namespace platform::win32 {

class Win32Clipboard : public ClipboardApi {
public:
    std::optional<std::string> Text() override;
    std::optional<std::string> Data(const std::string& format) override;
    bool Set(const std::string& text, const std::vector<Item>& items) override;

private:
    // The window that owns what Set puts on the clipboard: without an owner
    // the system takes no data after EmptyClipboard. It lasts as long as
    // its thread, never destroyed from a library's unloading, and what it
    // put on the clipboard stays there after it.
    // (An HWND: this header leaves <windows.h> and its macros out.)
    void* Owner();
    void* owner_ = nullptr;
};

}  // namespace platform::win32
