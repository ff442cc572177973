// The COM object of the class DefSymbolBehavior: the dual interface over
// command::DefSymbolBehavior, and the private session driver.
#pragma once

#include "command/DefSymbolBehavior.h"
#include "platform/win32/HostContract.h"
#include "addin/DefSymbolBehaviorInterface.h"

#include <atomic>
#include <memory>

namespace library {

struct DrivenSession;

class DefSymbolBehaviorObject final : public IDefSymbolBehavior, public contract::ISessionDriver {
public:
    DefSymbolBehaviorObject();  // Class_Initialize

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argError) override;

    // IDefSymbolBehavior
    HRESULT STDMETHODCALLTYPE Command_Initialize(IDispatch** BasicCmd) override;
    HRESULT STDMETHODCALLTYPE get_HelpFileName(BSTR* HelpFileName) override;

    // ISessionDriver
    HRESULT STDMETHODCALLTYPE DriveWith(BSTR scriptText, BSTR scriptName, contract::ISessionLogSink* sink) override;

private:
    ~DefSymbolBehaviorObject();  // Class_Terminate, at the last Release

    std::atomic<ULONG> refs_{1};
    std::unique_ptr<DrivenSession> session_;  // outlives the class, see the destructor
    std::unique_ptr<command::DefSymbolBehavior> class_;
};

}  // namespace library
