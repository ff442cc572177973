// The name the stand-in application gives its one toolbar: the string the
// command looks its button up by, read from the resource library the
// session will load, so that the command finds its button in any locale.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// That string of tslGlyphwork_<LCID>.dll in folder (else of _0409); ""
// when there is no library. separator joins folder and file name.
std::string ToolbarName(const std::string& folder, char separator, std::uint32_t lcid);

}  // namespace host
