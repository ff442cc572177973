// Servers of the host family (global object, error reporter, resource
// locator), the basic command and the command control with their outgoing
// event interfaces.
#include "host/win32/ServersFamily.h"

#include <olectl.h>

#include <vector>

namespace host::win32 {

using namespace command;
namespace C = contract;

// ----------------------------------------------------------- connection point
HRESULT EventSource::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT EventSource::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT EventSource::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    return outer_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
}

HRESULT EventSource::Advise(IUnknown* sink, DWORD* cookie) try {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    com_ptr<IDispatch> events;
    if (FAILED(sink->QueryInterface(iid_, events.put_void())) || !events)
        if (FAILED(sink->QueryInterface(IID_IDispatch, events.put_void())) || !events) return CONNECT_E_CANNOTCONNECT;
    if (onAdvise_) onAdvise_();
    const DWORD given = ++lastCookie_;
    sinks_->push_back({given, std::move(events)});
    *cookie = given;
    return S_OK;
} catch (...) {
    return platform::win32::TranslateCurrentException();
}

HRESULT EventSource::Unadvise(DWORD cookie) {
    for (auto it = sinks_->begin(); it != sinks_->end(); ++it)
        if (it->first == cookie) {
            sinks_->erase(it);
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

void EventSource::Fire(const std::shared_ptr<Sinks>& sinks, DISPID event) {
    // A handler may unadvise: call the sinks connected when the event began.
    const Sinks now = *sinks;
    for (const auto& [cookie, sink] : now) {
        DISPPARAMS none{};
        sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
}

CommandEvents EventSource::Forwarder() const {
    auto sinks = sinks_;
    auto fire = [sinks](DISPID event) { return [sinks, event] { Fire(sinks, event); }; };
    return {fire(C::DISPID_EventInitialize), fire(C::DISPID_EventActivate), fire(C::DISPID_EventDeactivate),
            fire(C::DISPID_EventTerminate)};
}

// ------------------------------------------------------------ basic command
void* BasicCommandServer::Extra(REFIID iid) {
    return iid == IID_IConnectionPointContainer ? static_cast<IConnectionPointContainer*>(this) : nullptr;
}

HRESULT BasicCommandServer::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != C::DIID_BasicCommandEvents) return CONNECT_E_NOCONNECTION;
    events_.AddRef();
    *point = &events_;
    return S_OK;
}

const Member* BasicCommandServer::Names() const {
    static const Member names[] = {{C::BasicCommand::kApplication, kApplication}, {nullptr, 0}};
    return names;
}

void BasicCommandServer::Call(DISPID id, WORD, const Args&, VARIANT* r) {
    if (id != kApplication) NoMember();
    return Return(r, Wrap(B(), n_.Application()));
}

// ----------------------------------------------------------- command control
namespace {

class CommandControlServer : public TypedServer<CommandControl>, public IConnectionPointContainer {
public:
    CommandControlServer(std::shared_ptr<Bridge> bridge, const Ref<CommandControl>& native)
        : TypedServer(std::move(bridge), native), events_(*static_cast<IDispatch*>(this), C::DIID_tlCommandEvents) {
        // Advise is the control's Connect: the native control raises the
        // basic command's events to whoever is connected then.
        events_.OnAdvise([this] { n_.Connect(events_.Forwarder()); });
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return TypedServer::QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return TypedServer::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return TypedServer::Release(); }
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
        if (points) *points = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (!point) return E_POINTER;
        *point = nullptr;
        if (iid != C::DIID_tlCommandEvents) return CONNECT_E_NOCONNECTION;
        events_.AddRef();
        *point = &events_;
        return S_OK;
    }

protected:
    enum : DISPID { kCommand = 4 };
    const Member* Names() const override {
        static const Member names[] = {{C::tlCommand::kCommand, kCommand},
                                       {L"BasicCommand", C::tlCommand::BasicCommand},
                                       {L"Done", C::tlCommand::Done},
                                       {nullptr, 0}};
        return names;
    }
    void* Extra(REFIID iid) override {
        return iid == IID_IConnectionPointContainer ? static_cast<IConnectionPointContainer*>(this) : nullptr;
    }
    void Call(DISPID id, WORD flags, const Args& a, VARIANT* r) override {
        switch (id) {
        case kCommand: {
            if (!IsPut(flags)) NoMember();
            a.Need(1);
            const auto object = a.Object(0);
            auto command = std::dynamic_pointer_cast<BasicCommand>(object);
            // Only a basic command of this host raises events here.
            if (object && !command) throw BadCall{DISP_E_TYPEMISMATCH, 0};
            return n_.SetCommand(command);
        }
        case C::tlCommand::BasicCommand: return Return(r, Wrap(B(), n_.GetBasicCommand()));
        case C::tlCommand::Done:
            if (!IsPut(flags)) NoMember();
            a.Need(1);
            return n_.SetDone(a.Bool(0));
        }
        NoMember();
    }

private:
    EventSource events_;
};

class GlobalsServer : public TypedServer<HostGlobals> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"CurrentApplication", C::HostGlobals::CurrentApplication}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        if (id != C::HostGlobals::CurrentApplication) NoMember();
        return Return(r, Wrap(B(), n_.CurrentApplication()));
    }
};

class LocatorServer : public TypedServer<ResourceLocator> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        using namespace C::ResourceLocator;
        static const Member names[] = {{L"BaseFolder", BaseFolder}, {L"FilePrefix", FilePrefix},
                                       {L"LibraryPath", LibraryPath}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD flags, const Args& a, VARIANT* r) override {
        using namespace C::ResourceLocator;
        switch (id) {
        case BaseFolder: {
            if (!IsPut(flags)) NoMember();
            a.Need(1);
            // The host decides where the add-in's resources are.
            const std::string folder = a.Str(0);
            return n_.SetBaseFolder(B().resourcesFolder.value_or(folder));
        }
        case FilePrefix:
            if (!IsPut(flags)) NoMember();
            a.Need(1);
            return n_.SetFilePrefix(a.Str(0));
        case LibraryPath: return Return(r, n_.LibraryPath());
        }
        NoMember();
    }
};

// ReportError(source, description, helpFile*, helpContext*, number*, procedure*, style*, 0*, 0*)
class ReporterServer : public TypedServer<ErrorReporter> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"ReportError", C::ErrorReporter::ReportError}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        if (id != C::ErrorReporter::ReportError) NoMember();
        a.Need(9);
        const std::string source = a.Str(0), description = a.Str(1);
        std::string helpFile = a.Str(2), procedure = a.Str(5);
        std::int32_t helpContext = a.Long(3), number = a.Long(4), style = a.Long(6), reserved1 = a.Long(7),
                     reserved2 = a.Long(8);
        n_.ReportError(source, description, helpFile, helpContext, number, procedure, style, reserved1, reserved2);
        a.SetStr(2, helpFile);
        a.SetLong(3, helpContext);
        a.SetLong(4, number);
        a.SetStr(5, procedure);
        a.SetLong(6, style);
        a.SetLong(7, reserved1);
        a.SetLong(8, reserved2);
        Return(r, std::int32_t{0});
    }
};

}  // namespace

com_ptr<IDispatch> Wrap(Bridge& b, const Ref<BasicCommand>& n) { return b.Wrap<BasicCommandServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<CommandControl>& n) { return b.Wrap<CommandControlServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<HostGlobals>& n) { return b.Wrap<GlobalsServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<ResourceLocator>& n) { return b.Wrap<LocatorServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<ErrorReporter>& n) { return b.Wrap<ReporterServer>(n); }

}  // namespace host::win32
