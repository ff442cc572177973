// The outgoing event interfaces of the basic command and the command
// control, and the basic command's server (the session raises its events).
#pragma once

#include "host/win32/ServerBase.h"

#include <functional>
#include <utility>
#include <vector>

namespace host::win32 {

// One connection point, living as long as the object that holds it.
class EventSource : public IConnectionPoint {
public:
    using Sinks = std::vector<std::pair<DWORD, com_ptr<IDispatch>>>;
    EventSource(IUnknown& outer, const IID& iid) : outer_(outer), iid_(iid) {}

    // Runs first at every Advise; a failure refuses the connection.
    void OnAdvise(std::function<void()> hook) { onAdvise_ = std::move(hook); }
    // The four session events, raised to the sinks connected at that moment.
    command::CommandEvents Forwarder() const;
    void Fire(DISPID event) const { Fire(sinks_, event); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return outer_.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return outer_.Release(); }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
        if (connections) *connections = nullptr;
        return E_NOTIMPL;
    }

private:
    static void Fire(const std::shared_ptr<Sinks>& sinks, DISPID event);

    IUnknown& outer_;
    IID iid_;
    std::function<void()> onAdvise_;
    std::shared_ptr<Sinks> sinks_ = std::make_shared<Sinks>();
    DWORD lastCookie_ = 0;
};

class BasicCommandServer : public TypedServer<command::BasicCommand>, public IConnectionPointContainer {
public:
    BasicCommandServer(std::shared_ptr<Bridge> bridge, const command::Ref<command::BasicCommand>& native)
        : TypedServer(std::move(bridge), native), events_(*static_cast<IDispatch*>(this), contract::DIID_BasicCommandEvents) {}

    // The host raising an event: not a call of the library's.
    void Raise(DISPID event) const { events_.Fire(event); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return TypedServer::QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return TypedServer::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return TypedServer::Release(); }
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
        if (points) *points = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

protected:
    enum : DISPID { kApplication = 1 };
    const Member* Names() const override;
    void* Extra(REFIID iid) override;
    void Call(DISPID id, WORD flags, const Args& args, VARIANT* result) override;

private:
    EventSource events_;
};

}  // namespace host::win32
