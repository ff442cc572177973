// <windows.h> first in every file of the library: the core's members named
// MessageBox and LoadString must not meet the Win32 macros of those names.
#pragma once

#include <windows.h>

#undef MessageBox
#undef LoadString
