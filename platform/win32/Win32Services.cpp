#include "platform/win32/Win32Services.h"

#include "base/Failure.h"
#include "base/Files.h"
#include "base/Text.h"
#include "platform/portable/LocaleData.h"
#include "platform/win32/Com.h"
#include "platform/win32/Win32Clipboard.h"

#include <windows.h>
#include <commdlg.h>
#include <oleauto.h>

#include <cstring>

namespace platform::win32 {
namespace {

HKEY KeyOf(Handle key) { return reinterpret_cast<HKEY>(key); }

// Predefined roots are 32-bit values that HKEY sign-extends.
HKEY RootOf(std::uint32_t root) {
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(root))));
}

const wchar_t* NameOrNull(const std::wstring& name) { return name.c_str(); }

}  // namespace

// --------------------------------------------------------------- registry
long Win32Registry::OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) {
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExW(RootOf(root), Wide(subKey).c_str(), 0, access, &opened);
    key = result == ERROR_SUCCESS ? reinterpret_cast<Handle>(opened) : 0;
    return result;
}

// The caller's access is not used: keys are created for every access, as
// the position writer has always done.
long Win32Registry::CreateKey(std::uint32_t root, const std::string& subKey, std::uint32_t, Handle& key) {
    HKEY created = nullptr;
    wchar_t emptyClass[] = L"";
    const LONG result = RegCreateKeyExW(RootOf(root), Wide(subKey).c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &created, nullptr);
    key = result == ERROR_SUCCESS ? reinterpret_cast<Handle>(created) : 0;
    return result;
}

long Win32Registry::QueryValueSize(Handle key, const std::string& valueName, std::uint32_t& type, std::uint32_t& byteSize) {
    DWORD t = 0, size = 0;
    const std::wstring name = Wide(valueName);
    const LONG result = RegQueryValueExW(KeyOf(key), NameOrNull(name), nullptr, &t, nullptr, &size);
    type = t;
    byteSize = size;
    return result;
}

long Win32Registry::QueryValue(Handle key, const std::string& valueName, std::uint32_t& type, std::vector<std::uint8_t>& data,
                               std::uint32_t& byteSize) {
    DWORD t = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const std::wstring name = Wide(valueName);
    const LONG result = RegQueryValueExW(KeyOf(key), NameOrNull(name), nullptr, &t, data.empty() ? nullptr : data.data(), &size);
    type = t;
    byteSize = size;
    return result;
}

long Win32Registry::SetValue(Handle key, const std::string& valueName, std::uint32_t type, const std::vector<std::uint8_t>& data) {
    const std::wstring name = Wide(valueName);
    return RegSetValueExW(KeyOf(key), NameOrNull(name), 0, type, data.empty() ? nullptr : data.data(),
                          static_cast<DWORD>(data.size()));
}

long Win32Registry::CloseKey(Handle key) { return RegCloseKey(KeyOf(key)); }

// ---------------------------------------------------------------- modules
// Only a full path is ever loaded: a relative one is made full against the
// current folder, so the loader's search path is never consulted.
Handle Win32Modules::LoadAsData(const std::string& path) {
    if (path.empty()) return 0;
    const std::wstring wide = Wide(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return 0;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return 0;
    full.resize(length);
    std::string bytes;
    try {
        bytes = base::ReadRegularFile(Narrow(full), portable::PeModules::kMaxFileBytes);
    } catch (const base::FileError&) {
        return 0;  // missing, not a file or too large: no library, as for the loader
    }
    std::lock_guard<std::mutex> hold(mutex_);
    return reader_.LoadFromMemory(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

int Win32Modules::LoadString(Handle module, std::uint32_t id, std::u16string& text, int bufferChars) {
    text.clear();
    if (bufferChars < 0) return 0;
    if (module != 0) {
        std::lock_guard<std::mutex> hold(mutex_);
        return reader_.LoadString(module, id, text, bufferChars);
    }
    // The executable of the process, mapped by the system itself.
    return SystemLoadString(nullptr, id, text, bufferChars);
}

int SystemLoadString(HMODULE module, std::uint32_t id, std::u16string& text, int bufferChars) {
    text.clear();
    if (bufferChars < 0) return 0;
    if (bufferChars == 0) {
        // The read-only form: a pointer into the resource and its length.
        const wchar_t* resource = nullptr;
        const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&resource), 0);
        if (length > 0 && resource) text.assign(reinterpret_cast<const char16_t*>(resource), static_cast<std::size_t>(length));
        return length > 0 ? length : 0;
    }
    std::wstring buffer(static_cast<std::size_t>(bufferChars), L'\0');
    const int length = LoadStringW(module, id, buffer.data(), bufferChars);
    if (length <= 0) return 0;
    text.assign(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(length));
    return length;
}

bool Win32Modules::Free(Handle module) {
    std::lock_guard<std::mutex> hold(mutex_);
    return reader_.Free(module);
}


namespace {
// Any function of this file: its address names the module that holds it.
void OwnModuleMarker() {}
}  // namespace

std::string Win32Modules::OwnFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnModuleMarker), &self))
        return {};
    return Narrow(ModuleFolder(self));
}

// ----------------------------------------------------------------- locale
namespace {

[[noreturn]] void RaiseConversion(HRESULT hr) {
    switch (hr) {
    case DISP_E_TYPEMISMATCH: base::Raise(base::kTypeMismatch);
    case DISP_E_OVERFLOW: base::Raise(base::kOverflow);
    case E_INVALIDARG: base::Raise(base::kInvalidProcedureCall);
    case E_OUTOFMEMORY: throw std::bad_alloc();
    default: ThrowFailure(hr);
    }
}

void CheckConversion(HRESULT hr) {
    if (FAILED(hr)) RaiseConversion(hr);
}

HRESULT ParseDouble(const std::string& text, double& out) {
    Bstr b(text);
    return VarR8FromStr(b.get() ? b.get() : const_cast<OLECHAR*>(L""), LOCALE_USER_DEFAULT, 0, &out);
}

HRESULT ParseDate(const std::string& text, double& out) {
    Bstr b(text);
    return VarDateFromStr(b.get() ? b.get() : const_cast<OLECHAR*>(L""), LOCALE_USER_DEFAULT, 0, &out);
}

std::string Text(HRESULT hr, BSTR produced) {
    Bstr owned = Bstr::attach(produced);
    CheckConversion(hr);
    return owned.Utf8();
}

// oleaut32 writes the exponent form with a point whatever the locale (it
// localises through GetNumberFormat, which refuses that form), and reading
// it back in a locale whose decimal separator is a comma then takes the
// point for a group separator or refuses it. Text written for the user must
// read back to the same value, so that form gets the locale's separator too.
std::string NumberText(HRESULT hr, BSTR produced) {
    std::string text = Text(hr, produced);
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.find('E') == std::string::npos) return text;
    wchar_t decimal[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8) <= 1) return text;
    std::u16string separator;
    for (const wchar_t* c = decimal; *c; ++c) separator += static_cast<char16_t>(*c);
    return text.replace(point, 1, base::ToUtf8(separator));
}

}  // namespace

std::uint32_t Win32Locale::UserDefaultLcid() { return GetUserDefaultLCID(); }

bool Win32Locale::IsNumeric(const std::string& text) {
    double d = 0;
    return SUCCEEDED(ParseDouble(text, d));
}

double Win32Locale::TextToDouble(const std::string& text) {
    double d = 0;
    CheckConversion(ParseDouble(text, d));
    return d;
}

double Win32Locale::TextToDate(const std::string& text) {
    double d = 0;
    CheckConversion(ParseDate(text, d));
    return d;
}

// oleaut32's reading of the text, but not its arithmetic: VarCyFromStr goes
// through a double, which loses the last digits of large amounts and
// overflows at both limits. The digits it parsed make the amount exactly.
std::int64_t Win32Locale::TextToCurrency(const std::string& text) {
    Bstr b(text);
    OLECHAR* wide = b.get() ? b.get() : const_cast<OLECHAR*>(L"");
    BYTE digits[1024];
    NUMPARSE number{};
    number.cDig = sizeof digits;
    number.dwInFlags = NUMPRS_STD;
    CheckConversion(VarParseNumFromStr(wide, LOCALE_USER_DEFAULT, 0, &number, digits));
    if (number.dwOutFlags & NUMPRS_HEX_OCT) {
        // Its own answer for these (no currency type takes them).
        CY cy{};
        CheckConversion(VarCyFromStr(wide, LOCALE_USER_DEFAULT, 0, &cy));
        return cy.int64;
    }
    std::int64_t scaled = 0;
    if (platform::portable::ScaleCurrency(digits, number.cDig, number.nPwr10, (number.dwOutFlags & NUMPRS_NEG) != 0,
                                          scaled) != platform::portable::Parsed::kOk)
        base::Raise(base::kOverflow);
    return scaled;
}

bool Win32Locale::IsDate(const std::string& text) {
    double d = 0;
    return SUCCEEDED(ParseDate(text, d));
}

std::string Win32Locale::DoubleToText(double value) {
    BSTR out = nullptr;
    const HRESULT hr = VarBstrFromR8(value, LOCALE_USER_DEFAULT, 0, &out);
    return NumberText(hr, out);
}

std::string Win32Locale::SingleToText(float value) {
    BSTR out = nullptr;
    const HRESULT hr = VarBstrFromR4(value, LOCALE_USER_DEFAULT, 0, &out);
    return NumberText(hr, out);
}

std::string Win32Locale::DateToText(double date) {
    BSTR out = nullptr;
    const HRESULT hr = VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &out);
    return Text(hr, out);
}

std::string Win32Locale::CurrencyToText(std::int64_t scaled) {
    CY cy{};
    cy.int64 = scaled;
    BSTR out = nullptr;
    const HRESULT hr = VarBstrFromCy(cy, LOCALE_USER_DEFAULT, 0, &out);
    return Text(hr, out);
}

// ----------------------------------------------------------------- screen
int Win32Screen::ScreenWidthPixels() { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Screen::ScreenHeightPixels() { return GetSystemMetrics(SM_CYSCREEN); }

namespace {
int TwipsPerPixel(int index) {
    unique_screen_dc dc(GetDC(nullptr));
    const int dpi = dc ? GetDeviceCaps(dc.get(), index) : 0;
    return dpi > 0 ? 1440 / dpi : 15;
}
}  // namespace

int Win32Screen::TwipsPerPixelX() { return TwipsPerPixel(LOGPIXELSX); }
int Win32Screen::TwipsPerPixelY() { return TwipsPerPixel(LOGPIXELSY); }

Rect Win32Screen::WindowRect(std::int64_t hwnd) {
    RECT r{};
    if (!GetWindowRect(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwnd)), &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

void Win32Screen::PlaceBehind(std::int64_t window, std::int64_t insertAfter) {
    SetWindowPos(reinterpret_cast<HWND>(static_cast<INT_PTR>(window)), reinterpret_cast<HWND>(static_cast<INT_PTR>(insertAfter)),
                 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// --------------------------------------------------------------------- ui
int Win32Ui::MessageBox(const std::string& text, const std::string& title, int style) {
    return MessageBoxW(GetActiveWindow(), Wide(text).c_str(), Wide(title).c_str(), static_cast<UINT>(style));
}

std::wstring FileDialogFilter(const std::string& filter) {
    std::wstring out = Wide(filter);
    for (wchar_t& c : out)
        if (c == L'|') c = L'\0';
    // Each pair ends in a NUL, the list in one more.
    out.push_back(L'\0');
    out.push_back(L'\0');
    return out;
}

std::string Win32Ui::OpenFile(const std::string& filter, const std::string& title, const std::string& initial) {
    const std::wstring filters = FileDialogFilter(filter);
    const std::wstring caption = Wide(title);
    std::wstring file(MAX_PATH * 4, L'\0');
    const std::wstring start = Wide(initial);
    if (start.size() < file.size()) std::copy(start.begin(), start.end(), file.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameW(&ofn)) return {};
    return Narrow(file.c_str(), std::wcslen(file.c_str()));
}

// hhctrl.ocx is loaded on the first help call only, and its absence is no
// failure: the help is simply not shown. It is loaded from the system
// folder by its full path, never found along the search order, where a
// planted copy beside the host or in the current folder would win.
std::wstring SystemLibraryPath(const wchar_t* name) {
    const UINT needed = GetSystemDirectoryW(nullptr, 0);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), needed);
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return folder + L"\\" + name;
}

void Win32Ui::HtmlHelp(std::int64_t caller, const std::string& file, int command, int topic) {
    using HtmlHelpW = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    static HtmlHelpW function = [] {
        const std::wstring path = SystemLibraryPath(L"hhctrl.ocx");
        HMODULE library = path.empty() ? nullptr : LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        return library ? reinterpret_cast<HtmlHelpW>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW"))) : nullptr;
    }();
    if (!function) return;
    function(reinterpret_cast<HWND>(static_cast<INT_PTR>(caller)), Wide(file).c_str(), static_cast<UINT>(command),
             static_cast<DWORD_PTR>(static_cast<std::uint32_t>(topic)));
}

std::string Win32Ui::StockGuiFontFace() {
    unique_screen_dc dc(GetDC(nullptr));
    if (!dc) return {};
    // Stock objects need no DeleteObject.
    const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    const HGDIOBJ old = SelectObject(dc.get(), font);
    wchar_t face[80] = {};
    const int length = GetTextFaceW(dc.get(), 80, face);
    if (old) SelectObject(dc.get(), old);
    if (length <= 0) return {};
    std::size_t n = 0;
    while (n < 80 && face[n] != L'\0') ++n;
    return Narrow(face, n);
}

Services Win32Services() {
    static Win32Registry registry;
    static Win32Modules modules;
    static Win32Locale locale;
    static Win32Screen screen;
    static Win32Ui ui;
    static Win32Clipboard clipboard;
    Services services;
    services.registry = &registry;
    services.modules = &modules;
    services.locale = &locale;
    services.screen = &screen;
    services.ui = &ui;
    services.clipboard = &clipboard;
    return services;
}

}  // namespace platform::win32
