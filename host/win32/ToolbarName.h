// The name the stand-in gives its toolbar, as the native runner gives it.
#pragma once

#include <cstdint>
#include <string>

namespace host::win32 {

// String 1004 of the resource library the session will load from folder
// (tslGlyphwork_<LCID>.dll, else _0409); "" when there is none.
std::string ToolbarName(const std::string& folder, std::uint32_t lcid);

}  // namespace host::win32
