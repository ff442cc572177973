#include <windows.h>

#include <gtest/gtest.h>

TEST(Library, Loads) {
    HMODULE module = LoadLibraryW(L"tslSymbolBehavior412.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    FreeLibrary(module);
}
