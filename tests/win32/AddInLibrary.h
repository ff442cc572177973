// The built add-in library next to win_tests.exe, and COM set up per test.
#pragma once

#include "platform/win32/Win32.h"

#include "platform/win32/Com.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace wintest {

// "0x80004005": the form every failure message shows an HRESULT in.
inline std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

inline std::wstring ExeFolder() { return platform::win32::ModuleFolder(nullptr) + L"\\"; }

inline std::wstring AddInPath() { return ExeFolder() + L"tslSymbolBehavior412.dll"; }

// A single-threaded apartment for the test's duration, and the library
// loaded from its file.
class AddInTest : public ::testing::Test {
protected:
    void SetUp() override {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(SUCCEEDED(hr)) << Hex(hr);
        module_ = LoadLibraryW(AddInPath().c_str());
        ASSERT_NE(module_, nullptr) << "LoadLibrary failed: " << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
        CoUninitialize();
    }

    template <class Function>
    Function* Export(const char* name) {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    HMODULE module_ = nullptr;
};

}  // namespace wintest
