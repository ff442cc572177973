/*
 * Carries values between COM automation and the native host: Args reads and writes back the
 * arguments of one Invoke, and the Return functions fill its result. Unusable arguments leave as
 * BadCall, which Invoke turns into an HRESULT and an argument position. Objects cross in both
 * directions, inwards through NativeOf and outwards as servers kept unique by the Bridge's map.
 * Collections are handed out as enumerators over a fixed list of servers.
 */
#include "host/win32/ServerBase.h"

#include "dispatch/VariantConversion.h"

#include <vector>

namespace host::win32 {

using platform::win32::Bstr;
using platform::win32::FromBstr;
using platform::win32::Variant;

// COM stores arguments last first: of three, argument 0 is rgvarg[2]. The range check also covers
// null params, whose Count is 0.
VARIANT& Args::At(UINT i) const {
    if (i >= Count()) throw BadCall{DISP_E_BADPARAMCOUNT};
    return params_->rgvarg[params_->cArgs - 1 - i];
}

// Only a reference to a whole VARIANT is followed; typed ones such as VT_BYREF | VT_DISPATCH come
// back as they are. The result is a shallow copy, so the caller must not clear it.
VARIANT Args::Value(UINT i) const {
    VARIANT& v = At(i);
    if (V_VT(&v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&v)) return *V_VARIANTREF(&v);
    return v;
}

void Args::Need(UINT count) const {
    if (Count() != count) throw BadCall{DISP_E_BADPARAMCOUNT};
}

// The caller owns the result and must clear it when the type holds memory, as Str does for its
// BSTR; numbers and booleans need no clearing. The error position counts in rgvarg order: a bad
// argument 0 of three is reported as 2.
VARIANT Args::Converted(UINT i, VARTYPE type) const {
    VARIANT out;
    VariantInit(&out);
    // VariantChangeType reads through a reference itself.
    if (FAILED(VariantChangeType(&out, &At(i), 0, type))) throw BadCall{DISP_E_TYPEMISMATCH, Count() - 1 - i};
    return out;
}

std::string Args::Str(UINT i) const {
    VARIANT v = Converted(i, VT_BSTR);
    std::string text = FromBstr(V_BSTR(&v));
    VariantClear(&v);
    return text;
}

std::int32_t Args::Long(UINT i) const {
    VARIANT v = Converted(i, VT_I4);
    return V_I4(&v);
}

bool Args::Bool(UINT i) const {
    VARIANT v = Converted(i, VT_BOOL);
    return V_BOOL(&v) != VARIANT_FALSE;
}

double Args::Double(UINT i) const {
    VARIANT v = Converted(i, VT_R8);
    return V_R8(&v);
}

command::Variant Args::Var(UINT i) const { return platform::win32::FromVariant(At(i)); }

// Empty, Null and a null object pointer all give an empty Ref; any other value that is not an
// object is a type mismatch.
command::Ref<command::HostObject> Args::Object(UINT i) const {
    VARIANT v = Value(i);
    IUnknown* object = nullptr;
    switch (V_VT(&v)) {
    case VT_DISPATCH: object = V_DISPATCH(&v); break;
    case VT_UNKNOWN: object = V_UNKNOWN(&v); break;
    case VT_BYREF | VT_DISPATCH: object = V_DISPATCHREF(&v) ? *V_DISPATCHREF(&v) : nullptr; break;
    case VT_BYREF | VT_UNKNOWN: object = V_UNKNOWNREF(&v) ? *V_UNKNOWNREF(&v) : nullptr; break;
    case VT_EMPTY:
    case VT_NULL: return nullptr;
    default: throw BadCall{DISP_E_TYPEMISMATCH, Count() - 1 - i};
    }
    return NativeOf(object);
}

// Writes only through a reference to a BSTR or to a VARIANT. Any other argument is left alone
// without an error.
void Args::SetStr(UINT i, const std::string& value) const {
    VARIANT& v = At(i);
    if (V_VT(&v) == (VT_BYREF | VT_BSTR)) {
        SysFreeString(*V_BSTRREF(&v));
        *V_BSTRREF(&v) = Bstr(value).release();
    } else if (V_VT(&v) == (VT_BYREF | VT_VARIANT)) {
        VariantClear(V_VARIANTREF(&v));
        *V_VARIANTREF(&v) = Variant::Str(value).release();
    }
}

void Args::SetLong(UINT i, std::int32_t value) const {
    VARIANT& v = At(i);
    if (V_VT(&v) == (VT_BYREF | VT_I4)) {
        *V_I4REF(&v) = value;
    } else if (V_VT(&v) == (VT_BYREF | VT_VARIANT)) {
        VariantClear(V_VARIANTREF(&v));
        *V_VARIANTREF(&v) = Variant::I4(value).release();
    }
}

// An object of someone else gives a new plain HostObject at each call, so it stays distinct from
// Nothing, which is empty.
command::Ref<command::HostObject> NativeOf(IUnknown* object) {
    if (!object) return nullptr;
    com_ptr<INativeHostObject> ours;
    if (SUCCEEDED(object->QueryInterface(IID_INativeHostObject, ours.put_void())) && ours) return ours->Native();
    // Not one of ours: an object no stand-in member recognises.
    return std::make_shared<command::HostObject>();
}

// The Return functions overwrite the result without clearing it, so it must hold nothing yet;
// Invoke initialises it before dispatching.
void Return(VARIANT* result, const std::string& value) {
    if (result) *result = Variant::Str(value).release();
}
void Return(VARIANT* result, std::int32_t value) {
    if (result) *result = Variant::I4(value).release();
}
// Has its own name because a bool passed to Return would be promoted to the std::int32_t overload
// and arrive as VT_I4.
void ReturnBool(VARIANT* result, bool value) {
    if (result) *result = Variant::Bool(value).release();
}
void Return(VARIANT* result, double value) {
    if (result) *result = Variant::R8(value).release();
}
void Return(VARIANT* result, const command::Variant& value) {
    if (result) *result = platform::win32::ToVariant(value);
}
// The reference held by object passes to the caller through detach, with no further AddRef.
void Return(VARIANT* result, com_ptr<IDispatch> object) {
    if (!result) return;
    V_VT(result) = VT_DISPATCH;
    V_DISPATCH(result) = object.detach();
}
void Return(VARIANT* result, com_ptr<IEnumVARIANT> enumerator) {
    if (!result) return;
    V_VT(result) = VT_UNKNOWN;
    V_UNKNOWN(result) = enumerator.detach();
}

// The pointer is borrowed, without AddRef: the map owns no server, and each one enters itself when
// constructed and leaves when destroyed.
IUnknown* Bridge::Find(const void* identity) const {
    const auto it = servers_.find(identity);
    return it == servers_.end() ? nullptr : it->second;
}

namespace {

// Enumerates a snapshot taken when the enumeration began.
class Enumerator : public platform::win32::RefCounted<IEnumVARIANT> {
public:
    Enumerator(std::vector<com_ptr<IDispatch>> items, std::size_t next = 0) : items_(std::move(items)), next_(next) {}

    // Returns S_FALSE when fewer than count are left: with three items, Next(2) gives two and
    // S_OK, and a second Next(2) gives one and S_FALSE.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        ULONG n = 0;
        for (; n < count && next_ < items_.size(); ++n, ++next_) {
            VariantInit(&out[n]);
            V_VT(&out[n]) = VT_DISPATCH;
            // The temporary copy adds a reference and detach hands it to the caller, while the
            // snapshot keeps its own.
            V_DISPATCH(&out[n]) = com_ptr<IDispatch>(items_[next_]).detach();
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    // Stops at the end instead of passing it: at position 1 of three, Skip(5) moves to 3 and
    // returns S_FALSE.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const std::size_t left = items_.size() - next_;
        next_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    // The clone starts at the current position with its own copy of the list, and the two then
    // advance independently.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override try {
        if (!out) return E_POINTER;
        *out = new Enumerator(items_, next_);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }

private:
    bool Answers(REFIID iid) const override { return iid == IID_IEnumVARIANT; }
    std::vector<com_ptr<IDispatch>> items_;
    std::size_t next_;
};

}  // namespace

com_ptr<IEnumVARIANT> MakeEnumerator(std::vector<com_ptr<IDispatch>> items) {
    return com_ptr<IEnumVARIANT>::attach(new Enumerator(std::move(items)));
}

}  // namespace host::win32
