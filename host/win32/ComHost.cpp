#include "host/win32/ComHost.h"

#include "host/win32/ServersFamily.h"

#include <functional>

namespace host::win32 {

namespace C = contract;

namespace {

// Every instance it makes is the server of a native object the stand-in
// gives: a new one, or the process-wide one (globals, reporter).
class ClassFactory : public platform::win32::RefCounted<IClassFactory> {
public:
    explicit ClassFactory(std::function<com_ptr<IDispatch>()> make) : make_(std::move(make)) {}

    // An exception must not cross the COM boundary, so the function-level try turns whatever make_
    // throws into an HRESULT.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override try {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        com_ptr<IDispatch> made = make_();
        if (!made) return E_UNEXPECTED;
        // QueryInterface takes the caller's own reference; the local one goes at return, so a new
        // server that lacks iid is destroyed here.
        return made->QueryInterface(iid, out);
    } catch (...) {
        return platform::win32::TranslateCurrentException();
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    bool Answers(REFIID iid) const override { return iid == IID_IClassFactory; }
    std::function<com_ptr<IDispatch>()> make_;
};

}  // namespace

ComHost::ComHost(StandIn& standIn, std::optional<std::string> resourcesFolder)
    : standIn_(standIn), bridge_(std::make_shared<Bridge>()) {
    bridge_->resourcesFolder = std::move(resourcesFolder);
}

ComHost::~ComHost() { RevokeClasses(); }

void ComHost::RegisterClasses(DWORD context) {
    // Registering again replaces the earlier registrations, so that no class is registered twice
    // and every live cookie is in cookies_.
    RevokeClasses();
    Bridge& b = *bridge_;
    StandIn& s = standIn_;
    const std::pair<const GUID*, std::function<com_ptr<IDispatch>()>> classes[] = {
        {&C::CLSID_HostGlobals, [&b, &s] { return Wrap(b, s.Globals()); }},
        {&C::CLSID_ErrorReporter, [&b, &s] { return Wrap(b, s.Reporter()); }},
        {&C::CLSID_ResourceLocator, [&b, &s] { return Wrap(b, s.NewResourceLocator()); }},
        {&C::CLSID_AttributeSet, [&b, &s] { return Wrap(b, s.NewAttributeSet()); }},
        {&C::CLSID_tlCommand, [&b, &s] { return Wrap(b, s.NewCommandControl()); }},
    };
    for (const auto& [clsid, make] : classes) {
        com_ptr<IClassFactory> factory = com_ptr<IClassFactory>::attach(new ClassFactory(make));
        DWORD cookie = 0;
        const HRESULT hr = CoRegisterClassObject(*clsid, factory.get(), context, REGCLS_MULTIPLEUSE, &cookie);
        if (FAILED(hr)) {
            // A failure part way takes back the classes registered so far before it throws.
            RevokeClasses();
            platform::win32::ThrowFailure(hr);
        }
        cookies_.push_back(cookie);
    }
}

void ComHost::RevokeClasses() {
    for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
    cookies_.clear();
}

com_ptr<IDispatch> ComHost::Application() { return Wrap(*bridge_, standIn_.Application()); }

ComHost::Command ComHost::NewBasicCommand() {
    Command command;
    command.native = standIn_.NewBasicCommand();
    command.server = Wrap(*bridge_, command::Ref<command::BasicCommand>(command.native));
    return command;
}

// An event other than these four returns early and reaches neither the native command nor its
// server.
void ComHost::Raise(const Command& command, DISPID event) {
    switch (event) {
    case C::DISPID_EventInitialize: command.native->RaiseInitialize(); break;
    case C::DISPID_EventActivate: command.native->RaiseActivate(); break;
    case C::DISPID_EventDeactivate: command.native->RaiseDeactivate(); break;
    case C::DISPID_EventTerminate: command.native->RaiseTerminate(); break;
    default: return;
    }
    // The server of a basic command is a BasicCommandServer, its IDispatch first.
    auto* server = static_cast<BasicCommandServer*>(command.server.get());
    server->Raise(event);
}

}  // namespace host::win32
