// The stand-in host's objects as COM automation servers: each server holds
// one native stand-in object and forwards every Invoke to exactly one of its
// members, so the native counter counts what the library calls. The same
// native object always gets the same server, so that identity compares.
#pragma once

#include "command/HostInterface.h"
#include "platform/win32/Com.h"
#include "platform/win32/HostContract.h"

#include <oaidl.h>
#include <ocidl.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace host::win32 {

using platform::win32::com_ptr;

// {7C3D5E21-4F0A-4B8E-9C61-2D9A5B7E1F43}: answered by every server of ours,
// to find the native object behind an argument.
inline constexpr GUID IID_INativeHostObject = {0x7C3D5E21, 0x4F0A, 0x4B8E, {0x9C, 0x61, 0x2D, 0x9A, 0x5B, 0x7E, 0x1F, 0x43}};
struct INativeHostObject : IUnknown {
    virtual command::Ref<command::HostObject> STDMETHODCALLTYPE Native() = 0;
};

// A failing argument: an HRESULT of IDispatch::Invoke (with the argument's
// position for puArgErr), not a failure of the host.
struct BadCall {
    HRESULT hr;
    UINT argument = 0;
};

// The arguments of one Invoke, in the order they are written (DISPPARAMS
// holds them backwards); a by-reference argument is read through its reference.
class Args {
public:
    explicit Args(DISPPARAMS* params) : params_(params) {}
    UINT Count() const { return params_ ? params_->cArgs : 0; }
    VARIANT& At(UINT i) const;                 // as passed (maybe VT_BYREF)
    VARIANT Value(UINT i) const;               // dereferenced, not owned
    void Need(UINT count) const;               // DISP_E_BADPARAMCOUNT
    std::string Str(UINT i) const;
    std::int32_t Long(UINT i) const;
    bool Bool(UINT i) const;
    double Double(UINT i) const;
    command::Variant Var(UINT i) const;
    // The native object behind an object argument; empty for Nothing; a
    // plain HostObject for an object that is not ours.
    command::Ref<command::HostObject> Object(UINT i) const;
    // Writes back through a by-reference argument (a by-value one is left).
    void SetStr(UINT i, const std::string& value) const;
    void SetLong(UINT i, std::int32_t value) const;

private:
    VARIANT Converted(UINT i, VARTYPE type) const;
    DISPPARAMS* params_;
};

command::Ref<command::HostObject> NativeOf(IUnknown* object);

// Results of a property get or function; result may be null.
void Return(VARIANT* result, const std::string& value);
void Return(VARIANT* result, std::int32_t value);
void ReturnBool(VARIANT* result, bool value);
void Return(VARIANT* result, double value);
void Return(VARIANT* result, const command::Variant& value);
void Return(VARIANT* result, com_ptr<IDispatch> object);  // null is Nothing

// One member a server answers by name.
struct Member {
    const wchar_t* name;
    DISPID id;
};

class Bridge;

// IUnknown and IDispatch of a server whose first interface is Primary
// (IDispatch, or a dual interface built on it).
template <class Primary>
class Server : public platform::win32::RefCounted<Primary, INativeHostObject> {
public:
    Server(std::shared_ptr<Bridge> bridge, command::Ref<command::HostObject> native);
    ~Server() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* argError) override;
    // INativeHostObject
    command::Ref<command::HostObject> STDMETHODCALLTYPE Native() override { return native_; }

    IUnknown* Identity() { return static_cast<Primary*>(this); }

protected:
    // The members known by name; the rest by the contract's identifiers.
    virtual const Member* Names() const { return nullptr; }
    // One member: the native call, or BadCall. flags as in Invoke.
    virtual void Call(DISPID id, WORD flags, const Args& args, VARIANT* result) = 0;
    // Further interfaces of the server, the dual one included (without AddRef), or null.
    virtual void* Extra(REFIID) { return nullptr; }
    static bool IsPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
    [[noreturn]] static void NoMember() { throw BadCall{DISP_E_MEMBERNOTFOUND}; }

    std::shared_ptr<Bridge> bridge_;

    void* Find(REFIID iid) override;

private:
    command::Ref<command::HostObject> native_;
};

// A server with its native object's own type at hand.
template <class NativeT, class Primary = IDispatch>
class TypedServer : public Server<Primary> {
public:
    TypedServer(std::shared_ptr<Bridge> bridge, const command::Ref<NativeT>& native)
        : Server<Primary>(std::move(bridge), native), n_(*native) {}

protected:
    Bridge& B() { return *this->bridge_; }
    NativeT& n_;
};

// The identity map of one session: native identity to its server.
class Bridge : public std::enable_shared_from_this<Bridge> {
public:
    // Where the resource locator looks, whatever base folder it is told.
    std::optional<std::string> resourcesFolder;

    template <class ServerT, class NativeT>
    com_ptr<IDispatch> Wrap(const command::Ref<NativeT>& native) {
        if (!native) return {};
        if (IUnknown* known = Find(native->Identity())) {
            com_ptr<IDispatch> out;
            known->QueryInterface(IID_IDispatch, out.put_void());
            return out;
        }
        auto* server = new ServerT(shared_from_this(), native);
        return com_ptr<IDispatch>::attach(static_cast<IDispatch*>(server));
    }

    IUnknown* Find(const void* identity) const;
    void Add(const void* identity, IUnknown* server) { servers_[identity] = server; }
    void Remove(const void* identity) { servers_.erase(identity); }
    std::size_t Size() const { return servers_.size(); }

private:
    std::map<const void*, IUnknown*> servers_;
};

// The server of every kind of native host object.
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::HostApplication>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::HostDocument>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::HostObject>& native);  // no members
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::Toolbars>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::Toolbar>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::ToolbarButtons>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::ToolbarButton>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::HighlightSet>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::DimensionContainer>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::DimensionCollection>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::DimensionOrVariable>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::VariableTable>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::SymbolDefinition>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::ActionCommand>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::CustomActionCollection>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::SymbolParameter>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::SymbolParameterCollection>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::DefinitionAttributeSets>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::DefinitionAttributeSet>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::DefinitionAttribute>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::AttributeSet>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::Attribute>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::BasicCommand>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::CommandControl>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::HostGlobals>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::ResourceLocator>& native);
com_ptr<IDispatch> Wrap(Bridge& bridge, const command::Ref<command::ErrorReporter>& native);

// An IEnumVARIANT over a snapshot of objects (VT_DISPATCH each).
com_ptr<IEnumVARIANT> MakeEnumerator(std::vector<com_ptr<IDispatch>> items);

// ---------------------------------------------------------------- template
template <class Primary>
Server<Primary>::Server(std::shared_ptr<Bridge> bridge, command::Ref<command::HostObject> native)
    : bridge_(std::move(bridge)), native_(std::move(native)) {
    bridge_->Add(native_->Identity(), Identity());
}

template <class Primary>
Server<Primary>::~Server() {
    bridge_->Remove(native_->Identity());
}

template <class Primary>
void* Server<Primary>::Find(REFIID iid) {
    if (iid == IID_IDispatch) return static_cast<Primary*>(this);
    if (iid == IID_INativeHostObject) return static_cast<INativeHostObject*>(this);
    return Extra(iid);
}

template <class Primary>
HRESULT Server<Primary>::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

template <class Primary>
HRESULT Server<Primary>::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

template <class Primary>
HRESULT Server<Primary>::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (count == 0) return S_OK;
    for (const Member* m = Names(); m && m->name; ++m)
        if (_wcsicmp(m->name, names[0]) == 0) {
            ids[0] = m->id;
            // Named arguments are not used by any member.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    return DISP_E_UNKNOWNNAME;
}

template <class Primary>
HRESULT Server<Primary>::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* info, UINT* argError) try {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (result) VariantInit(result);
    // A put hands the whole result to nobody.
    Call(id, flags, Args(params), IsPut(flags) ? nullptr : result);
    return S_OK;
} catch (const BadCall& bad) {
    if (argError) *argError = bad.argument;
    return bad.hr;
} catch (...) {
    return platform::win32::TranslateCurrentException(info);
}

}  // namespace host::win32
