// The COM object of the class DefSymbolBehavior: the dual interface over
// command::DefSymbolBehavior, and the private session driver.
#pragma once

#include "command/DefSymbolBehavior.h"
#include "platform/win32/Com.h"
#include "platform/win32/HostContract.h"
#include "addin/DefSymbolBehaviorInterface.h"

#include <atomic>
#include <memory>

namespace library {

struct DrivenSession;
struct PersonSession;
struct PersonSession;

class DefSymbolBehaviorObject final
    : public platform::win32::RefCounted<IDefSymbolBehavior, contract::ISessionDriver> {
public:
    DefSymbolBehaviorObject();  // Class_Initialize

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
    HRESULT STDMETHODCALLTYPE WatchSaves(contract::ISessionSaveSink* sink) override;
    HRESULT STDMETHODCALLTYPE WhatMayBeSaved(long* choice) override;

protected:
    void* Find(REFIID iid) override;

private:
    ~DefSymbolBehaviorObject() override;  // Class_Terminate, at the last Release

    std::unique_ptr<DrivenSession> session_;  // outlives the class, see the destructor
    std::unique_ptr<PersonSession> person_;   // a person's session, its log lines for the runner
    std::unique_ptr<command::DefSymbolBehavior> class_;
    platform::win32::com_ptr<contract::ISessionSaveSink> saveSink_;
};

}  // namespace library
