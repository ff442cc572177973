// Servers of the host family (global object, error reporter, resource
// locator), the basic command and the command control with their outgoing
// event interfaces.
#include "host/win32/ServersFamily.h"

#include <vector>

namespace host::win32 {

using namespace command;
namespace C = contract;

// ----------------------------------------------------------- connection point
HRESULT EventSource::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The connection point answers for itself only. The container is another object and is reached
    // through GetConnectionPointContainer.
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
    // Without a place for the cookie the caller could not disconnect later, so a null one is
    // refused like a null sink.
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    com_ptr<IDispatch> events;
    // A sink may know the event interface by its own IID or offer IDispatch alone, as script sinks
    // do. Events go out through Invoke, so either will do.
    if (FAILED(sink->QueryInterface(iid_, events.put_void())) || !events)
        if (FAILED(sink->QueryInterface(IID_IDispatch, events.put_void())) || !events) return CONNECT_E_CANNOTCONNECT;
    // Runs before the sink is stored: if it throws, no half-made connection stays behind and the
    // cookie is still 0. An event raised during this call does not reach the new sink.
    if (onAdvise_) onAdvise_();
    // Unadvise does not hand a number back. After cookies 1 and 2, with 1 dropped, the next is 3,
    // so an old cookie does not come to mean a newer sink.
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
            // Erasing releases the list's reference to the sink and makes the iterator invalid, so
            // the loop is left at once.
            sinks_->erase(it);
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

void EventSource::Fire(const std::shared_ptr<Sinks>& sinks, DISPID event) {
    // A handler may unadvise: call the sinks connected when the event began.
    const Sinks now = *sinks;
    // The copy holds a reference to each sink, so one that disconnects in its own handler lives at
    // least until its call returns.
    for (const auto& [cookie, sink] : now) {
        DISPPARAMS none{};
        // The events carry no arguments. The HRESULT is dropped, so a sink that reports a failure
        // does not keep the next ones from being called.
        sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
}

CommandEvents EventSource::Forwarder() const {
    // The callbacks share the list and do not hold this, so they see sinks that connect later and
    // stay valid if the EventSource is gone.
    auto sinks = sinks_;
    auto fire = [sinks](DISPID event) { return [sinks, event] { Fire(sinks, event); }; };
    // Filled in by position: the order must be that of the fields in CommandEvents.
    return {fire(C::DISPID_EventInitialize), fire(C::DISPID_EventActivate), fire(C::DISPID_EventDeactivate),
            fire(C::DISPID_EventTerminate)};
}

// ------------------------------------------------------------ basic command
BasicCommandServer::Members BasicCommandServer::Table() const {
    static const Member<BasicCommand> members[] = {
        {C::BasicCommand::kApplication, kApplication, [](auto& c) { Return(c.r, Wrap(c.b, c.n.Application())); }},
    };
    return members;
}

// ----------------------------------------------------------- command control
namespace {

// Each Advise calls Connect again with a new forwarder. The forwarders share the one list of sinks
// in events_, so it makes no difference to a sink which of them raises an event.
class CommandControlServer : public EventServer<CommandControl> {
public:
    CommandControlServer(std::shared_ptr<Bridge> bridge, const Ref<CommandControl>& native)
        : EventServer(std::move(bridge), native, C::DIID_tlCommandEvents) {
        // Advise is the control's Connect: the native control raises the
        // basic command's events to whoever is connected then.
        events_.OnAdvise([this] { n_.Connect(events_.Forwarder()); });
    }

private:
    enum : DISPID { kCommand = 4 };
    Members Table() const override {
        static const Member<CommandControl> members[] = {
            {C::tlCommand::kCommand, kCommand, nullptr,
             [](auto& c) {
                 const auto object = c.a.Object(0);
                 // Null is let through and reaches SetCommand as null. An object of another kind
                 // becomes null only by this cast and is refused before the control is changed.
                 auto command = std::dynamic_pointer_cast<BasicCommand>(object);
                 // Only a basic command of this host raises events here.
                 if (object && !command) throw BadCall{DISP_E_TYPEMISMATCH, 0};
                 c.n.SetCommand(command);
             }},
            {L"BasicCommand", C::tlCommand::BasicCommand, [](auto& c) { Return(c.r, Wrap(c.b, c.n.GetBasicCommand())); }},
            {L"Done", C::tlCommand::Done, nullptr, [](auto& c) { c.n.SetDone(c.a.Bool(0)); }},
        };
        return members;
    }
};

// The way in for a caller that has no application object yet: the one row wraps the current
// application.
class GlobalsServer : public Server<HostGlobals> {
    using Server::Server;
    Members Table() const override {
        static const Member<HostGlobals> members[] = {
            {L"CurrentApplication", C::HostGlobals::CurrentApplication,
             [](auto& c) { Return(c.r, Wrap(c.b, c.n.CurrentApplication())); }},
        };
        return members;
    }
};

class LocatorServer : public Server<ResourceLocator> {
    using Server::Server;
    Members Table() const override {
        using namespace C::ResourceLocator;
        static const Member<ResourceLocator> members[] = {
            {L"BaseFolder", BaseFolder, nullptr,
             [](auto& c) {
                 // The host decides where the add-in's resources are.
                 const std::string folder = c.a.Str(0);
                 // With resourcesFolder set to "A", a put of "B" gives the locator "A"; unset, it
                 // gives "B". An empty string that has been set still wins over the caller's
                 // folder.
                 c.n.SetBaseFolder(c.b.resourcesFolder.value_or(folder));
             }},
            {L"FilePrefix", FilePrefix, nullptr, [](auto& c) { c.n.SetFilePrefix(c.a.Str(0)); }},
            {L"LibraryPath", LibraryPath, [](auto& c) { Return(c.r, c.n.LibraryPath()); }},
        };
        return members;
    }
};

// ReportError(source, description, helpFile*, helpContext*, number*, procedure*, style*, 0*, 0*)
class ReporterServer : public Server<ErrorReporter> {
    using Server::Server;
    Members Table() const override {
        static const Member<ErrorReporter> members[] = {
            {L"ReportError", C::ErrorReporter::ReportError, [](auto& c) { Report(c.n, c.a, c.r); }},
        };
        return members;
    }
    static void Report(ErrorReporter& n, const Args& a, VARIANT* r) {
        a.Need(9);
        const std::string source = a.Str(0), description = a.Str(1);
        // Arguments 2 to 8 go in and out: each is copied to a local, given to the native call and
        // written back. Source and description go in only.
        std::string helpFile = a.Str(2), procedure = a.Str(5);
        std::int32_t helpContext = a.Long(3), number = a.Long(4), style = a.Long(6), reserved1 = a.Long(7),
                     reserved2 = a.Long(8);
        n.ReportError(source, description, helpFile, helpContext, number, procedure, style, reserved1, reserved2);
        // Reached only if the native call did not throw, so a failed report leaves the caller's
        // variables as they were. All seven are written, changed or not.
        a.SetStr(2, helpFile);
        a.SetLong(3, helpContext);
        a.SetLong(4, number);
        a.SetStr(5, procedure);
        a.SetLong(6, style);
        a.SetLong(7, reserved1);
        a.SetLong(8, reserved2);
        // The result is 0 for each report that returns; what the native side decided is in the
        // arguments written back above.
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
