// The class factory of DefSymbolBehavior and the standard exports.
#include "platform/win32/Win32.h"

#include "platform/win32/HostContract.h"
#include "platform/win32/Com.h"
#include "addin/DefSymbolBehaviorObject.h"
#include "addin/Module.h"

using platform::win32::TranslateCurrentException;

namespace library {
namespace {

// One static factory: it does not count as an object, only its locks do.
class ClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override try {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    } catch (...) {
        return TranslateCurrentException();
    }
    // The factory has static storage and is not deleted through a count, so both methods return
    // fixed non-zero values and QueryInterface hands out the pointer without calling AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override try {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        WireProcess();
        // If the constructor throws, the handler below turns the exception into an HRESULT and
        // *out stays null.
        auto* object = new DefSymbolBehaviorObject();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();  // the creation reference; a failed query destroys it
        return hr;
    } catch (...) {
        return TranslateCurrentException();
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override try {
        // The qualifier picks the namespace function; without it the name would resolve to this
        // member and recurse without end.
        library::LockServer(lock != FALSE);
        return S_OK;
    } catch (...) {
        return TranslateCurrentException();
    }
};

ClassFactory factory;

}  // namespace
}  // namespace library

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // DllMain runs under the loader lock, so it just stores the handle; WireProcess waits for
    // CreateInstance.
    if (reason == DLL_PROCESS_ATTACH) library::moduleInstance = instance;
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() try {
    // S_FALSE tells COM to keep the library loaded.
    return library::CanUnload() ? S_OK : S_FALSE;
} catch (...) {
    return TranslateCurrentException();
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) try {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The class is checked before the interface: the right class asked for IID_IDispatch, say,
    // gets E_NOINTERFACE from the factory instead.
    if (clsid != contract::CLSID_DefSymbolBehavior) return CLASS_E_CLASSNOTAVAILABLE;
    return library::factory.QueryInterface(iid, out);
} catch (...) {
    return TranslateCurrentException();
}
