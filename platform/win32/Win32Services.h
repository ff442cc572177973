// The platform services over the Win32 and OLE Automation calls themselves.
//
// The service members LoadString and MessageBox share their names with
// Win32 macros; this header includes <windows.h> and removes those two, so
// that every file including it sees one name (call LoadStringW and
// MessageBoxW by their own names).
#pragma once

#include <windows.h>
#undef LoadString
#undef MessageBox

#include "platform/Locale.h"
#include "platform/Platform.h"
#include "platform/portable/PeModules.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform::win32 {

class Win32Registry : public RegistryApi {
public:
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    long CreateKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    long QueryValueSize(Handle key, const std::string& valueName, std::uint32_t& type, std::uint32_t& byteSize) override;
    long QueryValue(Handle key, const std::string& valueName, std::uint32_t& type, std::vector<std::uint8_t>& data,
                    std::uint32_t& byteSize) override;
    long SetValue(Handle key, const std::string& valueName, std::uint32_t type, const std::vector<std::uint8_t>& data) override;
    long CloseKey(Handle key) override;
};

// Resource libraries are read with the bounded PE reader, not handed to the
// system loader: a damaged library then neither crashes the process nor
// reads differently from the portable build. Handle 0 still asks the
// process's own executable, as LoadStringW does.
class Win32Modules : public ModuleApi {
public:
    Handle LoadAsData(const std::string& path) override;
    int LoadString(Handle module, std::uint32_t id, std::u16string& text, int bufferChars) override;
    bool Free(Handle module) override;
    std::string OwnFolder() override;

private:
    std::mutex mutex_;
    portable::PeModules reader_;
};

class Win32Locale : public LocaleApi {
public:
    std::uint32_t UserDefaultLcid() override;
    bool IsNumeric(const std::string& text) override;
    double TextToDouble(const std::string& text) override;
    double TextToDate(const std::string& text) override;
    std::int64_t TextToCurrency(const std::string& text) override;
    bool IsDate(const std::string& text) override;
    std::string DoubleToText(double value) override;
    std::string SingleToText(float value) override;
    std::string DateToText(double date) override;
    std::string CurrencyToText(std::int64_t scaled) override;
};

class Win32Screen : public ScreenApi {
public:
    int ScreenWidthPixels() override;
    int ScreenHeightPixels() override;
    int TwipsPerPixelX() override;
    int TwipsPerPixelY() override;
    Rect WindowRect(std::int64_t hwnd) override;
    void PlaceBehind(std::int64_t window, std::int64_t insertAfter) override;
};

class Win32Ui : public UiApi {
public:
    int MessageBox(const std::string& text, const std::string& title, int style) override;
    std::string OpenFile(const std::string& filter, const std::string& title, const std::string& initial) override;
    void HtmlHelp(std::int64_t caller, const std::string& file, int command, int topic) override;
    std::string StockGuiFontFace() override;
};

// "Pictures (*.bmp)|*.bmp" as OPENFILENAMEW wants it: pairs ended by NULs,
// the whole ended by one more.
std::wstring FileDialogFilter(const std::string& filter);

// LoadStringW itself on a module the system mapped, with the same results
// as ModuleApi::LoadString (a buffer of 0 asks for the read-only form).
int SystemLoadString(HMODULE module, std::uint32_t id, std::u16string& text, int bufferChars);

// NAME in the system folder, by its full path ("" when there is none).
std::wstring SystemLibraryPath(const wchar_t* name);

// The process-wide Win32 services (objects live for the whole process).
Services Win32Services();

}  // namespace platform::win32
