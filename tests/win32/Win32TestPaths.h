// Where the Windows tests find their libraries: the resource libraries next
// to the test executable, the fixtures in ../fixtures (the build tree's layout).
#pragma once

#include "platform/win32/Com.h"

#include <string>

namespace test_paths {

inline std::string BinDir() {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring p(path, n);
    return platform::win32::Narrow(p.substr(0, p.find_last_of(L"\\/")));
}

inline std::string FixturesDir() {
    const std::string bin = BinDir();
    return bin.substr(0, bin.find_last_of("\\/")) + "\\fixtures";
}

}  // namespace test_paths
