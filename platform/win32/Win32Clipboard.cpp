/*
 * Reads and replaces the system clipboard's text and its named private formats. Each operation
 * opens the clipboard through a guard that closes it on every return path. Reads lock the block
 * they are given and copy out of it before the guards unwind; Set empties the clipboard first,
 * then builds one global block per entry and hands it over. Private data written by Set carries a
 * length prefix that Data checks on the way back.
 */
#include "platform/win32/Win32Clipboard.h"

#include "platform/win32/Com.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace platform::win32 {

namespace {

// Another program may hold the clipboard open for a moment.
bool OpenWithRetries(HWND owner) {
    // Up to twenty tries with 10 ms pauses, so a clipboard that stays busy blocks the calling
    // thread for about 200 ms before false.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(10);
    }
    return false;
}

struct Opened {
    explicit Opened(HWND owner) : open(OpenWithRetries(owner)) {}
    ~Opened() {
        if (open) CloseClipboard();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    const bool open;
};

// Declared after Opened, so it unlocks before the clipboard closes. It never frees the handle,
// which still belongs to the clipboard.
struct Locked {
    explicit Locked(HANDLE handle) : handle(handle), data(handle ? GlobalLock(handle) : nullptr) {}
    ~Locked() {
        if (data) GlobalUnlock(handle);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    HANDLE handle;
    void* data;
};

// A private format's data: its length in 8 bytes, then the bytes, since a
// global block may be larger than what was put in it.
HGLOBAL Block(const void* bytes, std::size_t size, bool lengthFirst) {
    const std::size_t total = size + (lengthFirst ? 8 : 0);
    // SetClipboardData needs a moveable block; a size of zero would yield a discarded one that
    // cannot be locked, hence at least one byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, total ? total : 1);
    if (!block) return nullptr;
    auto* out = static_cast<unsigned char*>(GlobalLock(block));
    if (!out) {
        GlobalFree(block);
        return nullptr;
    }
    if (lengthFirst) {
        const std::uint64_t length = size;
        std::memcpy(out, &length, 8);
        out += 8;
    }
    if (size) std::memcpy(out, bytes, size);
    GlobalUnlock(block);
    return block;
}

bool Put(UINT format, HGLOBAL block) {
    if (!block) return false;
    if (SetClipboardData(format, block)) return true;  // the system owns it now
    GlobalFree(block);
    return false;
}

}  // namespace

void* Win32Clipboard::Owner() {
    if (!owner_ || !IsWindow(static_cast<HWND>(owner_)))
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return owner_;
}

std::optional<std::string> Win32Clipboard::Text() {
    Opened clipboard(nullptr);
    if (!clipboard.open) return std::nullopt;
    Locked text(GetClipboardData(CF_UNICODETEXT));
    if (!text.data) return std::nullopt;
    // To its NUL, and never past the block's end.
    const std::size_t units = GlobalSize(text.handle) / sizeof(wchar_t);
    const auto* wide = static_cast<const wchar_t*>(text.data);
    std::size_t n = 0;
    while (n < units && wide[n] != L'\0') ++n;
    return Narrow(wide, n);
}

std::optional<std::string> Win32Clipboard::Data(const std::string& format) {
    const UINT id = RegisterClipboardFormatW(Wide(format).c_str());
    // Asked before opening, so an absent format costs no waiting.
    if (!id || !IsClipboardFormatAvailable(id)) return std::nullopt;
    Opened clipboard(nullptr);
    if (!clipboard.open) return std::nullopt;
    Locked data(GetClipboardData(id));
    if (!data.data) return std::nullopt;
    const std::size_t size = GlobalSize(data.handle);
    std::uint64_t length = 0;
    if (size < 8) return std::nullopt;
    std::memcpy(&length, data.data, 8);
    // The size test above keeps this subtraction from wrapping. In a 16-byte block a length of 5
    // returns bytes 8 to 12, while 9 exceeds the 8 available and is refused.
    if (length > size - 8) return std::nullopt;
    return std::string(static_cast<const char*>(data.data) + 8, static_cast<std::size_t>(length));
}

bool Win32Clipboard::Set(const std::string& text, const std::vector<Item>& items) {
    Opened clipboard(static_cast<HWND>(Owner()));
    if (!clipboard.open || !EmptyClipboard()) return false;
    bool all = true;
    if (!text.empty()) {
        const std::wstring wide = Wide(text);
        // The size counts the closing NUL: "ab" takes 6 bytes.
        all = Put(CF_UNICODETEXT, Block(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t), false)) && all;
    }
    for (const Item& item : items) {
        const UINT id = RegisterClipboardFormatW(Wide(item.format).c_str());
        // Put stands before "&& all", so one failed entry does not keep later ones off the
        // clipboard; the result is still false.
        all = id && Put(id, Block(item.data.data(), item.data.size(), true)) && all;
    }
    return all;
}

}  // namespace platform::win32
