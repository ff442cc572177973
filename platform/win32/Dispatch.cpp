/*
 * Makes late-bound calls on an IDispatch object and converts what comes back. A member name
 * becomes a DISPID through IdOf; Get, Call, CallVoid, Put and PutRef then pass the id and
 * arguments to Invoke, which returns the result or throws a base::Failure. The As functions turn a
 * resulting Variant into a C++ value or object pointer, most of them through Coerce.
 */
#include "platform/win32/Dispatch.h"

#include <algorithm>

namespace platform::win32 {

DispatchObject::DispatchObject(IDispatch* object) : object_(object) {
    if (!object) throw base::Failure(base::kObjectNotSet, {}, "Object variable or With block variable not set");
    // The IUnknown's address stays valid while object_ holds the object.
    com_ptr<IUnknown> unknown = object_.query<IUnknown>(IID_IUnknown);
    // COM gives the same IUnknown pointer for an object whichever interface is asked, so this
    // address can tell whether two wrappers hold one object. The pointer passed in stands in when
    // the query yields nothing.
    identity_ = unknown ? static_cast<const void*>(unknown.get()) : static_cast<const void*>(object);
}

Variant DispatchObject::Invoke(DISPID id, WORD flags, std::vector<Variant>& args) {
    // DISPPARAMS holds the arguments last to first.
    std::vector<VARIANT> reversed;
    reversed.reserve(args.size());
    // These are bitwise copies that own nothing: args keeps the contents and must outlive the
    // call, and reversed must not be cleared. Arguments (a, b, c) are laid out as c, b, a.
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    // A property assignment must name its new value DISPID_PROPERTYPUT, for PUTREF as well. Named
    // arguments come first in rgvarg, which is where the reversal puts the last argument.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO info{};
    UINT argError = 0;
    const bool wantsResult = !(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF));
    const HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, wantsResult ? result.put() : nullptr,
                                       &info, &argError);
    if (FAILED(hr)) {
        // The failure copies the texts, so the BSTRs the callee allocated can be freed before it
        // is thrown.
        base::Failure failure = FailureFrom(hr, &info);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        throw failure;
    }
    return result;
}

Variant DispatchObject::Get(DISPID id, std::vector<Variant> args) {
    // Both flags are set because a late-bound caller cannot tell a property from a method that
    // returns a value; the object accepts whichever applies.
    return Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

Variant DispatchObject::Call(DISPID id, std::vector<Variant> args) {
    return Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

// Invoke still asks for a result here, and the temporary Variant it returns frees it at once.
void DispatchObject::CallVoid(DISPID id, std::vector<Variant> args) { Invoke(id, DISPATCH_METHOD, args); }

void DispatchObject::Put(DISPID id, Variant value) {
    std::vector<Variant> args;
    args.push_back(std::move(value));
    Invoke(id, DISPATCH_PROPERTYPUT, args);
}

void DispatchObject::PutRef(DISPID id, Variant value) {
    std::vector<Variant> args;
    args.push_back(std::move(value));
    Invoke(id, DISPATCH_PROPERTYPUTREF, args);
}

DISPID DispatchObject::IdOf(const wchar_t* name) {
    // A name already resolved is answered without another call to the object. Failed lookups throw
    // before the emplace below, so they are asked again each time.
    const auto found = names_.find(name);
    if (found != names_.end()) return found->second;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        if (hr == DISP_E_UNKNOWNNAME)
            throw base::Failure(438, {}, "Object doesn't support this property or method");
        ThrowFailure(hr);
    }
    names_.emplace(name, id);
    return id;
}

// ------------------------------------------------------------ coercions
namespace {

Variant Coerce(const Variant& v, VARTYPE vt) {
    Variant out;
    // The user's locale governs conversions to and from text, so "1,5" as a number depends on the
    // decimal separator set in Windows.
    const HRESULT hr = VariantChangeTypeEx(out.put(), const_cast<VARIANT*>(v.get()), LOCALE_USER_DEFAULT, 0, vt);
    if (FAILED(hr)) {
        if (hr == DISP_E_TYPEMISMATCH) base::Raise(base::kTypeMismatch);
        if (hr == DISP_E_OVERFLOW) base::Raise(base::kOverflow);
        ThrowFailure(hr);
    }
    return out;
}

}  // namespace

// The temporary from Coerce lives until the end of the full expression, so the value is read
// before it is cleared. AsText relies on this too, copying the BSTR before it is freed.
std::int32_t AsLong(const Variant& v) { return V_I4(Coerce(v, VT_I4).get()); }
bool AsBool(const Variant& v) { return V_BOOL(Coerce(v, VT_BOOL).get()) != VARIANT_FALSE; }
double AsDouble(const Variant& v) { return V_R8(Coerce(v, VT_R8).get()); }
std::string AsText(const Variant& v) { return FromBstr(V_BSTR(Coerce(v, VT_BSTR).get())); }
std::int64_t AsHandle(const Variant& v) {
    if (v.vt() == VT_I8) return V_I8(v.get());
    if (v.vt() == VT_UI8) return static_cast<std::int64_t>(V_UI8(v.get()));
    // 32-bit values are read as signed and so sign-extended, as Windows does when widening
    // handles: a VT_UI4 of 0xFFFFFFFF gives -1, not 4294967295.
    if (v.vt() == VT_I4 || v.vt() == VT_UI4 || v.vt() == VT_INT || v.vt() == VT_UINT) return V_I4(v.get());
    return V_I8(Coerce(v, VT_I8).get());
}

com_ptr<IDispatch> AsObject(const Variant& v) {
    VARIANT const* p = v.get();
    Variant deref;
    if (V_VT(p) & VT_BYREF) {
        // Follows the reference into a local copy. deref releases that copy on return, but the
        // returned com_ptr holds a reference of its own.
        Check(VariantCopyInd(deref.get(), const_cast<VARIANT*>(p)));
        p = deref.get();
    }
    switch (V_VT(p)) {
    case VT_EMPTY:
    case VT_NULL: return nullptr;
    case VT_DISPATCH: return com_ptr<IDispatch>(V_DISPATCH(p));
    case VT_UNKNOWN: {
        if (!V_UNKNOWN(p)) return nullptr;
        com_ptr<IDispatch> d;
        // QueryInterface has already added the reference that d owns, unlike the VT_DISPATCH case,
        // where the com_ptr constructor adds it.
        if (SUCCEEDED(V_UNKNOWN(p)->QueryInterface(IID_IDispatch, d.put_void()))) return d;
        break;
    }
    default: break;
    }
    // Reached by values that are not objects and by objects without IDispatch. No return follows,
    // so Raise must not come back.
    base::Raise(base::kTypeMismatch);
}

}  // namespace platform::win32
