// Where the Windows tests find their libraries: the resource libraries next
// to the test executable, the fixtures in ../fixtures (the build tree's layout).
#pragma once

#include "platform/win32/Com.h"

#include <string>

namespace test_paths {

inline std::string BinDir() {
    return platform::win32::Narrow(platform::win32::ModuleFolder(nullptr));
}

inline std::string FixturesDir() {
    const std::string bin = BinDir();
    return bin.substr(0, bin.find_last_of("\\/")) + "\\fixtures";
}

}  // namespace test_paths
