// The stand-in host's objects as COM automation servers: each server holds
// one native stand-in object and forwards every Invoke to exactly one of its
// members, so the native counter counts what the library calls. The same
// native object always gets the same server, so that identity compares.
#pragma once

#include "ground/HostInterface.h"
#include "platform/win32/Com.h"
#include "platform/win32/HostContract.h"

#include <oaidl.h>
#include <ocidl.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
void Return(VARIANT* result, com_ptr<IEnumVARIANT> enumerator);  // as VT_UNKNOWN

class Bridge;

// One call of a member as its entry sees it: the native object, the
// session's identity map, the arguments, and where the result goes (null
// for a put, or when the caller takes none).
template <class NativeT>
struct Call {
    NativeT& n;
    Bridge& b;
    const Args& a;
    VARIANT* r;
};

// One member a server answers: its name (any case), its dispatch identifier,
// what a get or method call does (null: the member can only be put) and what
// a put does (null: a put runs the get and nobody takes its result). A put
// has its one value checked first. Either call may throw BadCall.
template <class NativeT>
struct Member {
    const wchar_t* name;
    DISPID id;
    void (*get)(const Call<NativeT>&);
    void (*put)(const Call<NativeT>&) = nullptr;
};

// IUnknown and IDispatch of the server of one native object of type NativeT,
// whose first interface is Primary (IDispatch, or a dual interface built on
// it), More its further interfaces. A server states its members in one table;
// GetIDsOfNames and Invoke both read it.
template <class NativeT, class Primary = IDispatch, class... More>
class Server : public platform::win32::RefCounted<Primary, INativeHostObject, More...> {
public:
    Server(std::shared_ptr<Bridge> bridge, const command::Ref<NativeT>& native);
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
    using Members = std::span<const Member<NativeT>>;
    // Everything the server answers; each server states only this.
    virtual Members Table() const = 0;
    // One member by its table, or BadCall. flags as in Invoke.
    virtual void Dispatch(DISPID id, WORD flags, const Args& args, VARIANT* result);
    // Further interfaces of the server, the dual one included (without AddRef), or null.
    virtual void* Extra(REFIID) { return nullptr; }
    static bool IsPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
    [[noreturn]] static void NoMember() { throw BadCall{DISP_E_MEMBERNOTFOUND}; }

    Bridge& B() { return *bridge_; }
    void* Find(REFIID iid) override;

    NativeT& n_;

private:
    std::shared_ptr<Bridge> bridge_;
    command::Ref<command::HostObject> native_;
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

// The two members of a collection: its item by position and its count.
template <class NativeT>
Member<NativeT> ItemMember(DISPID id) {
    return {L"Item", id, [](auto& c) { c.a.Need(1); Return(c.r, Wrap(c.b, c.n.Item(c.a.Long(0)))); }};
}
template <class NativeT>
Member<NativeT> CountMember(DISPID id) {
    return {L"Count", id, [](auto& c) { Return(c.r, static_cast<std::int32_t>(c.n.Count())); }};
}

// An IEnumVARIANT over a snapshot of objects (VT_DISPATCH each).
com_ptr<IEnumVARIANT> MakeEnumerator(std::vector<com_ptr<IDispatch>> items);
// One over the servers of a snapshot of native objects.
template <class Natives>
com_ptr<IEnumVARIANT> EnumeratorOf(Bridge& bridge, const Natives& natives) {
    std::vector<com_ptr<IDispatch>> items;
    for (const auto& item : natives) items.push_back(Wrap(bridge, item));
    return MakeEnumerator(std::move(items));
}

// ---------------------------------------------------------------- template
template <class NativeT, class Primary, class... More>
Server<NativeT, Primary, More...>::Server(std::shared_ptr<Bridge> bridge, const command::Ref<NativeT>& native)
    : n_(*native), bridge_(std::move(bridge)), native_(native) {
    bridge_->Add(native_->Identity(), Identity());
}

template <class NativeT, class Primary, class... More>
Server<NativeT, Primary, More...>::~Server() {
    bridge_->Remove(native_->Identity());
}

template <class NativeT, class Primary, class... More>
void* Server<NativeT, Primary, More...>::Find(REFIID iid) {
    if (iid == IID_IDispatch) return static_cast<Primary*>(this);
    if (iid == IID_INativeHostObject) return static_cast<INativeHostObject*>(this);
    return Extra(iid);
}

template <class NativeT, class Primary, class... More>
HRESULT Server<NativeT, Primary, More...>::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

template <class NativeT, class Primary, class... More>
HRESULT Server<NativeT, Primary, More...>::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

template <class NativeT, class Primary, class... More>
HRESULT Server<NativeT, Primary, More...>::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (count == 0) return S_OK;
    for (const Member<NativeT>& m : Table())
        if (_wcsicmp(m.name, names[0]) == 0) {
            ids[0] = m.id;
            // Named arguments are not used by any member.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    return DISP_E_UNKNOWNNAME;
}

template <class NativeT, class Primary, class... More>
HRESULT Server<NativeT, Primary, More...>::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* info, UINT* argError) try {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (result) VariantInit(result);
    // A put hands the whole result to nobody.
    Dispatch(id, flags, Args(params), IsPut(flags) ? nullptr : result);
    return S_OK;
} catch (const BadCall& bad) {
    if (argError) *argError = bad.argument;
    return bad.hr;
} catch (...) {
    return platform::win32::TranslateCurrentException(info);
}

template <class NativeT, class Primary, class... More>
void Server<NativeT, Primary, More...>::Dispatch(DISPID id, WORD flags, const Args& args, VARIANT* result) {
    for (const Member<NativeT>& m : Table()) {
        if (m.id != id) continue;
        const Call<NativeT> call{n_, *bridge_, args, result};
        if (IsPut(flags) && m.put) {
            args.Need(1);
            return m.put(call);
        }
        if (m.get) return m.get(call);
        break;
    }
    NoMember();
}

}  // namespace host::win32
