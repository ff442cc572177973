// symhost.exe: runs one command session of the real add-in library on a
// symbol document, the stand-in host's objects served over COM. The same
// arguments, log and document as the native runner's:
//
//   symhost.exe run DOCUMENT... [--script FILE] [--log FILE] [--out FILE]
//               [--registry FILE] [--resources DIR] [--locale LCID]
//               [--app-key NAME] [--fail-at N[:HRESULT][,...]] [--no-document] [--dry-run]
//
// - Several documents, or a folder, are a batch as natively, its sessions
//   run one after another.
// - The library is loaded from the folder of symhost.exe.
// - --resources DIR: the resource locator looks in DIR whatever base folder
//   the library gives it (the library's own folder otherwise).
// - --registry FILE: the file is carried into the real registry before the
//   session (Software\Tessaly of both roots removed first) and the keys
//   below Software\Tessaly back into the file after it.
// - --locale LCID: the locator picks the library of that locale. Wine fixes
//   a process's user locale when the process starts, from LC_ALL/LANG (no
//   call changes GetUserDefaultLCID in-process), so the caller starts wine
//   with the matching LC_ALL; a mismatch is said on standard error.
#include "runner/Arguments.h"
#include "runner/Batch.h"
#include "base/Files.h"
#include "host/Document.h"
#include "runner/MemoryReserve.h"
#include "session/Script.h"
#include "session/SessionLog.h"
#include "host/StandIn.h"
#include "host/ToolbarName.h"
#include "host/win32/ComHost.h"
#include "runner/win32/SessionRegistry.h"
#include "runner/win32/StageTimes.h"
#include "base/Text.h"
#include "platform/win32/Com.h"
#include "platform/win32/HostContract.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

namespace C = contract;
using platform::win32::Bstr;
using platform::win32::com_ptr;
using platform::win32::Narrow;
using platform::win32::Wide;

constexpr wchar_t kLibraryFile[] = L"tslSymbolBehavior412.dll";

std::wstring OwnFolder() { return platform::win32::ModuleFolder(nullptr); }

// Concurrent sessions in one Wine prefix (or on one desktop) share the
// registry: one would unregister the library another has just registered,
// or replace the Software\Tessaly keys another is reading. Each session
// holds this mutex from the registry import to the unregistration.
class SessionLock {
public:
    SessionLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\tslSymbolBehavior412.symhost.session")) {
        if (!mutex_) throw std::runtime_error("the session lock cannot be made");
        const DWORD waited = WaitForSingleObject(mutex_, INFINITE);
        // An abandoned lock (its holder died) is ours all the same.
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            CloseHandle(mutex_);
            throw std::runtime_error("the session lock cannot be taken");
        }
    }
    ~SessionLock() {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

private:
    HANDLE mutex_;
};

// A sink the library calls back during one session: it lives on the
// session's stack, so its count serves only the checks.
template <class Interface, const IID& kIid>
class StackSink : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != kIid) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }

private:
    std::atomic<ULONG> refs_{0};
};

// The library's log lines go into the session log as they come, between the
// host's own lines.
class LogSink : public StackSink<C::ISessionLogSink, C::IID_ISessionLogSink> {
public:
    explicit LogSink(std::ostream& log) : log_(log) {}

    HRESULT STDMETHODCALLTYPE WriteLine(BSTR line) override try {
        log_ << platform::win32::FromBstr(line) << '\n';
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ScriptFailed(BSTR message) override try {
        if (!failure_) failure_ = platform::win32::FromBstr(message);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
    const std::optional<std::string>& Failure() const { return failure_; }

private:
    std::ostream& log_;
    std::optional<std::string> failure_;
};

// Keeps the document each time the library says it is whole, to be saved
// should a later Apply not complete.
class SaveSink : public StackSink<C::ISessionSaveSink, C::IID_ISessionSaveSink> {
public:
    SaveSink(const host::StandIn& standIn, host::SaveState& save) : standIn_(standIn), save_(save) {}

    HRESULT STDMETHODCALLTYPE KeepDocument() override try {
        save_.kept = standIn_.Document();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }

private:
    const host::StandIn& standIn_;
    host::SaveState& save_;
};

struct ComApartment {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComApartment() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

struct Library {
    HMODULE module = nullptr;
    explicit Library(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {}
    ~Library() {
        if (module) FreeLibrary(module);
    }
    HRESULT Call(const char* exportName) const {
        using Entry = HRESULT(STDAPICALLTYPE*)();
        auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, exportName)));
        return entry ? entry() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
};

void Check(HRESULT hr, const char* what) {
    if (FAILED(hr)) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
        throw std::runtime_error(std::string(what) + " failed: " + text);
    }
}

// Command_Initialize(BasicCmd) as a host calls it: late-bound, the basic
// command by reference.
void CommandInitialize(IDispatch* instance, IDispatch* basicCommand) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Command_Initialize")};
    DISPID id = DISPID_UNKNOWN;
    Check(instance->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), "GetIDsOfNames(Command_Initialize)");
    IDispatch* byReference = basicCommand;
    byReference->AddRef();
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&argument) = &byReference;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    EXCEPINFO info{};
    UINT argError = 0;
    const HRESULT hr = instance->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, &info, &argError);
    if (byReference) byReference->Release();
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    Check(hr, "Command_Initialize");
}

// The session proper: the library loaded, its class created and driven as
// the host drives it, then released and the library unregistered.
int RunThroughCom(const host::SessionOptions& options, host::StandIn& standIn, LogSink& sink, std::ostream& err,
                  host::SaveState& save) {
    try {
        ComApartment apartment;
        Check(apartment.hr, "CoInitializeEx");
        host::win32::MarkStage("com-started");
        host::win32::WatchWindowStages();
        host::win32::ComHost comHost(standIn, options.resources);
        comHost.RegisterClasses(CLSCTX_INPROC_SERVER);

        Library library(OwnFolder() + L"\\" + kLibraryFile);
        if (!library.module) Check(HRESULT_FROM_WIN32(GetLastError()), "LoadLibrary(tslSymbolBehavior412.dll)");
        host::win32::MarkStage("library-loaded");
        Check(library.Call("QENRegisterServer"), "QENRegisterServer");
        host::win32::MarkStage("library-registered");
        {
            CLSID clsid;
            Check(CLSIDFromProgID(C::kProgId, &clsid), "CLSIDFromProgID");
            SaveSink saveSink(standIn, save);  // outlives the class, which holds it
            com_ptr<IDispatch> instance;
            Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, instance.put_void()), "CoCreateInstance");
            auto driver = instance.query<C::ISessionDriver>(C::IID_ISessionDriver);
            if (!driver) Check(E_NOINTERFACE, "QueryInterface(ISessionDriver)");
            Check(driver->WatchSaves(&saveSink), "WatchSaves");
            host::win32::MarkStage("class-created");
            if (options.script) {
                Bstr text(base::ReadRegularFile(*options.script, session::kMaxScriptBytes)), name(*options.script);
                const HRESULT hr = driver->DriveWith(text.get(), name.get(), &sink);
                if (sink.Failure()) {
                    err << *sink.Failure() << '\n';
                    return 2;
                }
                Check(hr, "DriveWith");
            } else {
                // A person at the dialog: the library's own log lines still reach the log.
                auto driver = instance.query<C::ISessionDriver>(C::IID_ISessionDriver);
                if (!driver) Check(E_NOINTERFACE, "QueryInterface(ISessionDriver)");
                Check(driver->DriveWith(nullptr, nullptr, &sink), "DriveWith");
            }

            host::win32::ComHost::Command basic = comHost.NewBasicCommand();
            CommandInitialize(instance.get(), basic.server.get());
            comHost.Raise(basic, C::DISPID_EventInitialize);
            if (!basic.native->done) {
                comHost.Raise(basic, C::DISPID_EventActivate);
                comHost.Raise(basic, C::DISPID_EventDeactivate);
            }
            comHost.Raise(basic, C::DISPID_EventTerminate);
            // What of the session may be saved: the document as it is, the copy kept, or nothing.
            long choice = C::kSaveNothing;
            Check(driver->WhatMayBeSaved(&choice), "WhatMayBeSaved");
            if (choice < C::kSaveCurrent || choice > C::kSaveNothing) Check(E_UNEXPECTED, "WhatMayBeSaved");
            save.choice = static_cast<host::SaveChoice>(choice);
            driver.reset();
            instance.reset();  // the class's end: the script's leftovers are logged here
            host::win32::MarkStage("class-released");
        }
        library.Call("QENUnregisterServer");
        comHost.RevokeClasses();
        CoFreeUnusedLibraries();
        host::win32::MarkStage("library-unregistered");
    } catch (const std::exception& e) {
        err << "symhost: " << e.what() << '\n';
        return 2;
    }
    host::win32::MarkStage("com-ended");
    return 0;

}

int RunComSessionOnce(const host::SessionOptions& options, std::ostream& logStream, std::ostream& err,
                      host::SessionOutcome* outcome) {
    host::DocumentData document;
    std::optional<std::string> registryAsFound;  // a dry run on the real registry puts it back
    std::optional<SessionLock> lock;
    try {
        if (!options.document.empty() || !options.noDocument) document = host::LoadDocument(options.document);
        if (options.script) session::LoadScript(*options.script);  // a bad script stops before the session, as natively
        lock.emplace();
        if (options.registry) host::win32::ImportRegistryFile(*options.registry);
        else if (options.dryRun) registryAsFound = host::win32::SaveVendorKeys();
        if (host::RanShortOfMemory()) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        err << host::OutOfMemory(options.document) << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 2;
    }
    const std::string before = host::SerializeDocument(document);

    const std::wstring ownFolder = OwnFolder();
    if (options.locale != GetUserDefaultLCID())
        err << "symhost: the process's user locale is " << GetUserDefaultLCID() << ", not " << options.locale
            << " (start wine with the matching LC_ALL)\n";

    session::SessionLog log(&logStream);
    host::CallCounter counter;
    host::SetUpFailure(counter, options);

    host::StandInOptions standInOptions;
    standInOptions.registryKeyName = options.appKey;
    standInOptions.toolbarName = host::ToolbarName(options.resources.value_or(Narrow(ownFolder)), '\\', options.locale);
    standInOptions.hasDocument = !options.noDocument;
    host::StandIn standIn(std::move(document), counter, log, standInOptions);
    standIn.SetLocale(options.locale);

    LogSink sink(logStream);
    host::SaveState save;
    int status = RunThroughCom(options, standIn, sink, err, save);
    if (status == 0 && sink.Failure()) {
        err << *sink.Failure() << '\n';
        status = 2;
    }
    if (status == 0) status = host::FinishSession(options, before, standIn, counter, save, log, err, outcome);
    try {
        // What the session wrote stays written, as in the file registry.
        if (options.registry && !options.dryRun) host::win32::ExportRegistryFile(*options.registry);
        if (registryAsFound) host::win32::RestoreVendorKeys(*registryAsFound);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        status = 2;
    }
    return status;
}

int RunComSession(const host::SessionOptions& options, std::ostream& logStream, std::ostream& err,
                  host::SessionOutcome* outcome = nullptr) {
    host::KeepMemoryReserve();
    try {
        return RunComSessionOnce(options, logStream, err, outcome);
    } catch (const std::bad_alloc&) {
        err << host::OutOfMemory(options.document) << '\n';
        host::KeepMemoryReserve();
        return 2;
    }
}

// Several documents, or a folder: the native batch's plan, lines and count,
// one COM session after another in this process (sessions in one prefix
// take turns at its registry anyway).
int RunComBatch(const host::SessionOptions& options) {
    std::vector<host::SessionOptions> sessions;
    try {
        sessions = host::PlanBatch(options);
    } catch (const std::exception& e) {
        std::cerr << host::EscapeControls(e.what()) << '\n';
        return 2;
    }
    host::BatchTally tally(options.dryRun);
    host::DiscardBuffer nowhere;
    std::ostream discard(&nowhere);
    for (const host::SessionOptions& one : sessions) {
        std::ostringstream problems;
        host::SessionOutcome outcome;
        int status = 2;
        try {
            // The log is made whole under its name, or not at all.
            std::optional<base::NewFile> logFile;
            if (one.log) logFile.emplace(*one.log);
            status = RunComSession(one, logFile ? logFile->Stream() : discard, problems, &outcome);
            if (logFile) logFile->Commit();
        } catch (const std::bad_alloc&) {
            problems << host::OutOfMemory(one.document) << '\n';
            status = 2;
        } catch (const std::exception& e) {
            problems << e.what() << '\n';
            status = 2;
        }
        if (const auto line = tally.Finished(one.document, status, problems.str(), outcome)) std::cout << *line << '\n' << std::flush;
    }
    std::cout << tally.Closing() << '\n' << std::flush;
    return tally.Refused() ? 2 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    host::win32::MarkStage("main");
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
    int status = 0;
    const auto options = host::ParseRunArguments(args, std::cerr, status);
    if (!options) return status;
    if (host::IsBatch(*options)) return RunComBatch(*options);

    if (!options->log) std::cout.setf(std::ios::unitbuf);
    const int ended = host::RunWithLog(*options, std::cout, std::cerr,
                                       [&](std::ostream& log, host::SessionOutcome& outcome) {
                                           return RunComSession(*options, log, std::cerr, &outcome);
                                       });
    host::win32::MarkStage("exiting");
    return ended;
}
