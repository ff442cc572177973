// QENRegisterServer / QENUnregisterServer: the type library, the class, its
// programmatic identifiers and both interface identifiers.
//
// Machine-wide under HKEY_CLASSES_ROOT first, as self-registration does: it
// is the only place Wine's COM looks (Wine 8 does not merge
// HKCU\Software\Classes into HKCR). A Windows caller that is not elevated is
// refused there; it gets the same entries per user in HKCU\Software\Classes
// (with RegisterTypeLibForUser), which Windows' COM reads first.
// Unregistering removes our entries from both places.
#include "platform/win32/Win32.h"

#include "platform/win32/Com.h"
#include "platform/win32/HostContract.h"
#include "addin/Module.h"

#include <shlwapi.h>

#include <string>

using platform::win32::com_ptr;
using platform::win32::TranslateCurrentException;
using platform::win32::unique_hkey;

namespace library {
namespace {

constexpr wchar_t kClassName[] = L"DefSymbolBehavior";
constexpr wchar_t kInterfaceName[] = L"_DefSymbolBehavior";
constexpr wchar_t kVersionIndependentProgId[] = L"tslSymbolBehavior412.DefSymbolBehavior";  // no version in ours
constexpr wchar_t kTypeLibVersion[] = L"1.1";
// The automation marshaller: interfaces described by a type library.
constexpr wchar_t kAutomationProxy[] = L"{00020424-0000-0000-C000-000000000046}";

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

void Throw(LSTATUS status) {
    if (status != ERROR_SUCCESS) platform::win32::ThrowFailure(HRESULT_FROM_WIN32(status));
}

// Where the entries go: HKCR itself, or the user's classes.
struct Classes {
    HKEY root;
    const wchar_t* prefix;
    bool perUser;
    std::wstring Path(const std::wstring& path) const { return prefix + path; }
};
const Classes kMachine{HKEY_CLASSES_ROOT, L"", false};
const Classes kUser{HKEY_CURRENT_USER, L"Software\\Classes\\", true};

// Creates the key and sets its default value (and named ones after).
void WriteKey(const Classes& classes, const std::wstring& path, const std::wstring& value,
              std::initializer_list<std::pair<const wchar_t*, std::wstring>> named = {}) {
    unique_hkey key;
    Throw(RegCreateKeyExW(classes.root, classes.Path(path).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr));
    auto set = [&](const wchar_t* name, const std::wstring& text) {
        Throw(RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
    };
    set(nullptr, value);
    for (const auto& [name, text] : named) set(name, text);
}

// Removes the key and all below it; a key that is not there is no failure.
void DeleteTree(const Classes& classes, const std::wstring& path) {
    const LSTATUS status = SHDeleteKeyW(classes.root, classes.Path(path).c_str());
    if (status != ERROR_FILE_NOT_FOUND) Throw(status);
}

// The per-user type library calls (Vista on) are not in the mingw-w64
// headers: reached by name in oleaut32.
template <class Function>
Function* Oleaut32(const char* name) {
    HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll");
    FARPROC address = oleaut ? GetProcAddress(oleaut, name) : nullptr;
    auto* function = reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
    if (!function) platform::win32::ThrowFailure(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    return function;
}
using RegisterForUserFn = HRESULT WINAPI(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUserFn = HRESULT WINAPI(REFGUID, WORD, WORD, LCID, SYSKIND);

com_ptr<ITypeLib> OwnTypeLib(const std::wstring& path) {
    com_ptr<ITypeLib> typeLib;
    platform::win32::Check(LoadTypeLibEx(path.c_str(), REGKIND_NONE, typeLib.put()));
    return typeLib;
}

const std::wstring& ClsidKey() {
    static const std::wstring key = L"CLSID\\" + GuidText(contract::CLSID_DefSymbolBehavior);
    return key;
}

std::wstring InterfaceKey(REFIID iid) { return L"Interface\\" + GuidText(iid); }

void Register(const Classes& classes) {
    const std::wstring path = ModulePath();
    const std::wstring libid = GuidText(contract::LIBID_tslSymbolBehavior412);
    const std::wstring clsid = GuidText(contract::CLSID_DefSymbolBehavior);

    com_ptr<ITypeLib> typeLib = OwnTypeLib(path);
    wchar_t* file = const_cast<wchar_t*>(path.c_str());
    if (classes.perUser)
        platform::win32::Check(Oleaut32<RegisterForUserFn>("RegisterTypeLibForUser")(typeLib.get(), file, nullptr));
    else
        platform::win32::Check(RegisterTypeLib(typeLib.get(), file, nullptr));

    WriteKey(classes, ClsidKey(), kClassName);
    WriteKey(classes, ClsidKey() + L"\\InprocServer32", path, {{L"ThreadingModel", L"Apartment"}});
    WriteKey(classes, ClsidKey() + L"\\ProgID", contract::kProgId);
    WriteKey(classes, ClsidKey() + L"\\VersionIndependentProgID", kVersionIndependentProgId);
    WriteKey(classes, ClsidKey() + L"\\TypeLib", libid);

    WriteKey(classes, contract::kProgId, kClassName);
    WriteKey(classes, std::wstring(contract::kProgId) + L"\\CLSID", clsid);

    for (REFIID iid : {contract::IID__DefSymbolBehavior, contract::IID_DefSymbolBehavior___v0}) {
        const std::wstring key = InterfaceKey(iid);
        WriteKey(classes, key, kInterfaceName);
        WriteKey(classes, key + L"\\ProxyStubClsid32", kAutomationProxy);
        WriteKey(classes, key + L"\\TypeLib", libid, {{L"Version", kTypeLibVersion}});
    }
}

// The entries of one place; the type library's own entries first (they
// include _DefSymbolBehavior's interface key). What is not there is no failure.
void Unregister(const Classes& classes, const TLIBATTR& lib) {
    // QueryPathOfRegTypeLib reads HKCR, which on Windows shows the user's
    // classes over the machine's; the unregistering call of each place
    // only finds its own.
    BSTR registered = nullptr;
    if (SUCCEEDED(QueryPathOfRegTypeLib(lib.guid, lib.wMajorVerNum, lib.wMinorVerNum, lib.lcid, &registered))) {
        SysFreeString(registered);
        auto* unregister = classes.perUser ? Oleaut32<UnregisterForUserFn>("UnRegisterTypeLibForUser") : &UnRegisterTypeLib;
        const HRESULT hr = unregister(lib.guid, lib.wMajorVerNum, lib.wMinorVerNum, lib.lcid, lib.syskind);
        if (FAILED(hr) && hr != TYPE_E_REGISTRYACCESS && hr != E_INVALIDARG && hr != E_ACCESSDENIED)
            platform::win32::Check(hr);
    }
    DeleteTree(classes, ClsidKey());
    DeleteTree(classes, contract::kProgId);
    DeleteTree(classes, InterfaceKey(contract::IID__DefSymbolBehavior));
    DeleteTree(classes, InterfaceKey(contract::IID_DefSymbolBehavior___v0));
}

bool AccessDenied(HRESULT hr) { return hr == E_ACCESSDENIED || hr == TYPE_E_REGISTRYACCESS; }

void Register() {
    try {
        Register(kMachine);
    } catch (const base::Failure& failure) {
        if (!AccessDenied(platform::win32::HresultFromNumber(failure.number))) throw;
        Register(kUser);
    }
}

void Unregister() {
    com_ptr<ITypeLib> typeLib = OwnTypeLib(ModulePath());
    TLIBATTR* attr = nullptr;
    platform::win32::Check(typeLib->GetLibAttr(&attr));
    const TLIBATTR lib = *attr;
    typeLib->ReleaseTLibAttr(attr);
    Unregister(kUser, lib);
    try {
        Unregister(kMachine, lib);
    } catch (const base::Failure& failure) {
        // Not elevated: the machine's entries, if any, are not ours to remove.
        if (!AccessDenied(platform::win32::HresultFromNumber(failure.number))) throw;
    }
}

}  // namespace
}  // namespace library

extern "C" HRESULT STDAPICALLTYPE QENRegisterServer() try {
    library::Register();
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

extern "C" HRESULT STDAPICALLTYPE QENUnregisterServer() try {
    library::Unregister();
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}
