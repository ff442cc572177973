// What the library keeps for the whole process: its module handle, the
// count of live objects and locks, the cached type information, and the
// services and host family the core is wired to.
#pragma once

#include "platform/Platform.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace platform::win32::view {
class Win32View;
}

namespace library {

extern HINSTANCE moduleInstance;

// Full path of the library file, from the HINSTANCE DllMain saved.
std::wstring ModulePath();

void ObjectCreated();
void ObjectDestroyed();
void LockServer(bool lock);
bool CanUnload();

// The type information of _DefSymbolBehavior in the embedded type library,
// loaded once (no new reference).
ITypeInfo* DefSymbolBehaviorTypeInfo();

// Before the first object: platform::Current(), the host family and the
// default view. Idempotent.
void WireProcess();
// The real dialog's view, for every form of the process.
platform::win32::view::Win32View& View();
// The services WireProcess installed, to go back to after a driven session.
const platform::Services& DefaultServices();

}  // namespace library
