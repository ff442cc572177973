// A screenshot of part of the screen as a PNG file (uncompressed deflate
// blocks: no image library in the Windows build).
#pragma once

#include <windows.h>

#include <string>

namespace platform::win32::view {

bool SaveScreenPng(const RECT& screenRect, const std::wstring& path);

}  // namespace platform::win32::view
