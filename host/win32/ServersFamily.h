// The outgoing event interfaces of the basic command and the command
// control, and the basic command's server (the session raises its events).
#pragma once

#include "host/win32/ServerBase.h"

#include <olectl.h>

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
    const IID& Iid() const { return iid_; }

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

// A server with one outgoing event interface.
template <class NativeT>
class EventServer : public Server<NativeT, IDispatch, IConnectionPointContainer> {
public:
    EventServer(std::shared_ptr<Bridge> bridge, const command::Ref<NativeT>& native, const IID& events)
        : Server<NativeT, IDispatch, IConnectionPointContainer>(std::move(bridge), native),
          events_(*static_cast<IDispatch*>(this), events) {}

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
        if (points) *points = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (!point) return E_POINTER;
        *point = nullptr;
        if (iid != events_.Iid()) return CONNECT_E_NOCONNECTION;
        events_.AddRef();
        *point = &events_;
        return S_OK;
    }

protected:
    void* Extra(REFIID iid) override {
        return iid == IID_IConnectionPointContainer ? static_cast<IConnectionPointContainer*>(this) : nullptr;
    }

    EventSource events_;
};

class BasicCommandServer : public EventServer<command::BasicCommand> {
public:
    BasicCommandServer(std::shared_ptr<Bridge> bridge, const command::Ref<command::BasicCommand>& native)
        : EventServer(std::move(bridge), native, contract::DIID_BasicCommandEvents) {}

    // The host raising an event: not a call of the library's.
    void Raise(DISPID event) const { events_.Fire(event); }

private:
    enum : DISPID { kApplication = 1 };
    Members Table() const override;
};

}  // namespace host::win32
