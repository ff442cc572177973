// Services the dialog needs from the operating system. Each has a portable
// implementation (platform/portable) and a Win32 one (platform/win32).
#pragma once

#include "base/ThreadOwn.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using Handle = std::uintptr_t;

// Win32 result codes the callers test for.
constexpr long kErrorSuccess = 0;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorMoreData = 234;

constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
constexpr std::uint32_t kRegSz = 1;

// Text as REG_SZ data: UTF-16LE with its terminating NUL.
std::vector<std::uint8_t> RegSzData(const std::string& text);

// The registry, in the shape of the Win32 calls. Value data is raw bytes; a
// string value is UTF-16LE with its terminating NUL, as RegSetValueExW stores it.
class RegistryApi {
public:
    virtual ~RegistryApi() = default;
    virtual long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) = 0;
    virtual long CreateKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) = 0;
    // Size query without reading: RegQueryValueExW with no buffer.
    virtual long QueryValueSize(Handle key, const std::string& valueName, std::uint32_t& type, std::uint32_t& byteSize) = 0;
    // Reads at most data.size() bytes; byteSize receives the size stored.
    virtual long QueryValue(Handle key, const std::string& valueName, std::uint32_t& type, std::vector<std::uint8_t>& data,
                            std::uint32_t& byteSize) = 0;
    virtual long SetValue(Handle key, const std::string& valueName, std::uint32_t type, const std::vector<std::uint8_t>& data) = 0;
    virtual long CloseKey(Handle key) = 0;
};

// Loading a module as data and reading its string table.
class ModuleApi {
public:
    virtual ~ModuleApi() = default;
    virtual Handle LoadAsData(const std::string& path) = 0;
    // LoadStringW: copies at most bufferChars - 1 UTF-16 units and returns the
    // count copied, 0 when there is no such string (or no module).
    virtual int LoadString(Handle module, std::uint32_t id, std::u16string& text, int bufferChars) = 0;
    // The same string as UTF-8 (the count is still of UTF-16 units).
    virtual int LoadStringUtf8(Handle module, std::uint32_t id, std::string& text, int bufferChars);
    virtual bool Free(Handle module) = 0;
    // The folder that holds the add-in's own library file.
    virtual std::string OwnFolder() = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class ScreenApi {
public:
    virtual ~ScreenApi() = default;
    virtual int ScreenWidthPixels() = 0;
    virtual int ScreenHeightPixels() = 0;
    virtual int TwipsPerPixelX() = 0;
    virtual int TwipsPerPixelY() = 0;
    // All zeros when the handle names no window.
    virtual Rect WindowRect(std::int64_t hwnd) = 0;
    // SetWindowPos(window, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE).
    virtual void PlaceBehind(std::int64_t window, std::int64_t insertAfter) = 0;
};

class UiApi {
public:
    virtual ~UiApi() = default;
    virtual int MessageBox(const std::string& text, const std::string& title, int style) = 0;
    // The file-open dialog with its title and the file name it starts with;
    // the file name it reports ("" when cancelled).
    virtual std::string OpenFile(const std::string& filter, const std::string& title, const std::string& initial) = 0;
    virtual void HtmlHelp(std::int64_t caller, const std::string& file, int command, int topic) = 0;
    // Face name of the stock default user-interface font.
    virtual std::string StockGuiFontFace() = 0;
};

// The clipboard: a text (CF_UNICODETEXT under Win32) and, beside it, data
// in private formats registered by name. Each call opens and closes it.
class ClipboardApi {
public:
    virtual ~ClipboardApi() = default;
    // The text it holds; nothing when it holds none.
    virtual std::optional<std::string> Text() = 0;
    // What it holds in the private format of that name; nothing when none.
    virtual std::optional<std::string> Data(const std::string& format) = 0;
    struct Item {
        std::string format, data;
    };
    // Empties it, then puts the text and each private item on it; false
    // when the clipboard could not be had.
    virtual bool Set(const std::string& text, const std::vector<Item>& items) = 0;
};

class LocaleApi;

struct Services {
    RegistryApi* registry = nullptr;
    ModuleApi* modules = nullptr;
    LocaleApi* locale = nullptr;
    ScreenApi* screen = nullptr;
    UiApi* ui = nullptr;
    ClipboardApi* clipboard = nullptr;
};

// The process-wide services, set once by the runner or the library's entry;
// a thread that runs a session of its own sees its ThreadServices instead.
Services& Current();
using ThreadServices = base::ThreadOwn<Services>;

// One service of the process; a failure (error 91, object not set) when the
// process has none of that kind.
RegistryApi& Registry();
ModuleApi& Modules();
LocaleApi& Locale();
ScreenApi& Screen();
UiApi& Ui();
ClipboardApi& Clipboard();

}  // namespace platform
