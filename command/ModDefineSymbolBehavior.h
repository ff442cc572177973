// modDefineSymbolBehavior: plain procedures shared by the dialog.
#pragma once

#include "ground/HostInterface.h"

#include <cstdint>

namespace command {

// Sets the pressed state of the command's button on every host toolbar that
// bears the name of string 1004.
void ToggleButton(const Ref<HostApplication>& application, std::int32_t buttonIndex, bool state);

}  // namespace command
