// The host family over CoCreateInstance, and the command control with the
// event sink we advise on it.
#include "dispatch/DispatchHost.h"

#include "dispatch/DispatchInternal.h"
#include "platform/win32/HostContract.h"

#include <ocidl.h>


namespace platform::win32 {
namespace {

namespace c = contract;
using command::Ref;

// The four session events of the command control, as one dispinterface.
class CommandEventSink : public RefCounted<IDispatch> {
public:
    explicit CommandEventSink(command::CommandEvents events) : events_(std::move(events)) {}

    // A count of zero tells callers there is no type information, which is why GetTypeInfo refuses
    // whatever index it is given.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    // No name resolves here, so the control has to fire its events by the fixed ids that Invoke
    // switches on.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO* info,
                                     UINT*) override try {
        // Emptied before the id is looked at, so the caller finds a valid VARIANT even when the id
        // is unknown or a handler throws.
        if (result) VariantInit(result);
        const std::function<void()>* handler = nullptr;
        switch (id) {
        case c::DISPID_EventInitialize: handler = &events_.Initialize; break;
        case c::DISPID_EventActivate: handler = &events_.Activate; break;
        case c::DISPID_EventDeactivate: handler = &events_.Deactivate; break;
        case c::DISPID_EventTerminate: handler = &events_.Terminate; break;
        default: return DISP_E_MEMBERNOTFOUND;
        }
        // A handler left unset is an empty std::function, and calling one throws; such an event is
        // answered with S_OK instead.
        if (*handler) (*handler)();
        return S_OK;
    } catch (...) {
        // A C++ exception must not cross the COM boundary into the control, so whatever a handler
        // throws leaves here as an HRESULT.
        return TranslateCurrentException(info);
    }

private:
    // A connection point commonly asks the sink for the event interface's own id during Advise, so
    // that id is answered as well as IDispatch; both lead to the same Invoke.
    bool Answers(REFIID iid) const override { return iid == IID_IDispatch || iid == c::DIID_tlCommandEvents; }
    command::CommandEvents events_;
};

class CommandControlAdapter : public Adapted<command::CommandControl> {
public:
    using Adapted::Adapted;
    ~CommandControlAdapter() override {
        // Not a member of the control: only breaks the link back to our handlers.
        if (point_) point_->Unadvise(cookie_);
    }

    void SetCommand(const Ref<command::BasicCommand>& command) override {
        IDispatch* d = command ? DispatchOf(command.get()) : nullptr;
        // A null command goes on as a null object. One that is not an adapter of ours has no
        // IDispatch to give and is refused before the control is touched.
        if (command && !d) base::Raise(base::kTypeMismatch);
        object_.PutRef(object_.IdOf(c::tlCommand::kCommand), Variant::Dispatch(d));
    }
    Ref<command::BasicCommand> GetBasicCommand() override {
        com_ptr<IDispatch> d = AsObject(object_.Get(c::tlCommand::BasicCommand));
        return d ? WrapBasicCommand(d.get()) : nullptr;
    }
    void SetDone(bool done) override { object_.Put(c::tlCommand::Done, Variant::Bool(done)); }

    void Connect(command::CommandEvents events) override {
        com_ptr<IConnectionPointContainer> container;
        Check(object_.get()->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
        com_ptr<IConnectionPoint> point;
        Check(container->FindConnectionPoint(c::DIID_tlCommandEvents, point.put()));
        // The sink's first reference is taken over, not added to. After Advise the connection
        // point holds its own, and this one goes when the function returns.
        com_ptr<IDispatch> sink = com_ptr<IDispatch>::attach(new CommandEventSink(std::move(events)));
        DWORD cookie = 0;
        const HRESULT hr = point->Advise(sink.get(), &cookie);
        if (FAILED(hr)) ThrowFromErrorInfo(hr);
        // The old link is cut only once the new one stands, so a failed Advise leaves the earlier
        // handlers connected. The point and its cookie are then replaced together, as Unadvise
        // needs the pair that belongs together.
        if (point_) point_->Unadvise(cookie_);
        point_ = std::move(point);
        cookie_ = cookie;
    }

private:
    com_ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

template <class T>
HRESULT Create(REFCLSID clsid, REFIID iid, com_ptr<T>& out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid, out.put_void());
}

}  // namespace

command::Ref<command::CommandControl> WrapCommandControl(IDispatch* control) {
    return control ? std::make_shared<CommandControlAdapter>(control) : nullptr;
}

command::Ref<command::AttributeSet> Win32HostFamily::NewAttributeSet() {
    com_ptr<c::IHostAttributeSet> set;
    Check(Create(c::CLSID_AttributeSet, c::IID_IHostAttributeSet, set));
    return WrapAttributeSet(set.get());
}

command::Ref<command::ResourceLocator> Win32HostFamily::NewResourceLocator() {
    com_ptr<IDispatch> locator;
    // Unlike the attribute set, a locator that cannot be created is an ordinary answer: the caller
    // gets null and must test for it.
    if (FAILED(Create(c::CLSID_ResourceLocator, IID_IDispatch, locator))) return nullptr;
    return WrapResourceLocator(locator.get());
}

command::Ref<command::CommandControl> Win32HostFamily::NewCommandControl() {
    com_ptr<IDispatch> control;
    Check(Create(c::CLSID_tlCommand, IID_IDispatch, control));
    return WrapCommandControl(control.get());
}

// No registered class: no host application is running.
command::Ref<command::HostGlobals> Win32HostFamily::Globals() {
    // The lock keeps two first callers from each creating an object. A failed creation is not
    // remembered, so the next call tries again.
    std::lock_guard lock(mutex_);
    if (!globals_) {
        com_ptr<IDispatch> globals;
        if (SUCCEEDED(Create(c::CLSID_HostGlobals, IID_IDispatch, globals))) globals_ = WrapGlobals(globals.get());
    }
    return globals_;
}

command::Ref<command::ErrorReporter> Win32HostFamily::Reporter() {
    std::lock_guard lock(mutex_);
    if (!reporter_) {
        com_ptr<IDispatch> reporter;
        Check(Create(c::CLSID_ErrorReporter, IID_IDispatch, reporter));
        reporter_ = WrapErrorReporter(reporter.get());
    }
    return reporter_;
}

// Drops just the cached references: a caller that still holds one keeps its object, and the next
// request creates a new one.
void Win32HostFamily::Reset() {
    std::lock_guard lock(mutex_);
    globals_.reset();
    reporter_.reset();
}

}  // namespace platform::win32
