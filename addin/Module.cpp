#include "platform/win32/Win32.h"

#include "addin/Module.h"

#include "ground/HostInterface.h"
#include "forms/Form.h"
#include "platform/win32/Com.h"
#include "dispatch/DispatchHost.h"
#include "platform/win32/HostContract.h"
#include "platform/win32/Win32Services.h"
#include "view/Win32View.h"
#include "view/WindowClasses.h"

#include <atomic>

namespace library {

HINSTANCE moduleInstance = nullptr;

namespace {
std::atomic<long> objects{0};
std::atomic<long> locks{0};
platform::win32::com_ptr<ITypeInfo> typeInfo;
platform::Services defaults;
bool wired = false;

platform::win32::Win32HostFamily& Family() {
    static platform::win32::Win32HostFamily family;
    return family;
}

}  // namespace

platform::win32::view::Win32View& View() {
    static platform::win32::view::Win32View view(moduleInstance);
    return view;
}

std::wstring ModulePath() {
    std::wstring path = platform::win32::ModuleFileName(moduleInstance);
    if (path.empty()) platform::win32::ThrowFailure(HRESULT_FROM_WIN32(GetLastError()));
    return path;
}

void ObjectCreated() { ++objects; }

void ObjectDestroyed() {
    // The last object gone: the host-family objects the family cached are
    // let go, so an unloaded library holds nothing of the host.
    // The type information goes too: nothing is released at unload time.
    // The window classes go too, before the library may be unloaded.
    if (--objects == 0) {
        Family().Reset();
        typeInfo.reset();
        platform::win32::view::UnregisterViewClasses();
    }
}

void LockServer(bool lock) {
    if (lock)
        ++locks;
    else
        --locks;
}

bool CanUnload() { return objects == 0 && locks == 0; }

ITypeInfo* DefSymbolBehaviorTypeInfo() {
    if (!typeInfo) {
        platform::win32::com_ptr<ITypeLib> typeLib;
        platform::win32::Check(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, typeLib.put()));
        platform::win32::com_ptr<ITypeInfo> info;
        platform::win32::Check(typeLib->GetTypeInfoOfGuid(contract::IID__DefSymbolBehavior, info.put()));
        typeInfo = info;
    }
    return typeInfo.get();
}

void WireProcess() {
    if (wired) return;
    defaults = platform::win32::Win32Services();
    platform::Current() = defaults;
    command::SetHostFamily(&Family());
    platform::win32::view::ViewInstance() = moduleInstance;
    forms::Form::DefaultView() = &View();
    wired = true;
}

const platform::Services& DefaultServices() { return defaults; }

}  // namespace library
