/*
 * Converts values between OLE Automation's VARIANT and the host interface's Variant, one switch
 * for each direction. FromVariant first resolves a reference, then copies the scalar or falls back
 * to type plus text. ToVariant builds into a self-clearing local and gives it up only at the end,
 * so an exception on the way leaks nothing.
 */
#include "dispatch/VariantConversion.h"

namespace platform::win32 {

command::Variant FromVariant(const VARIANT& in) {
    Variant copy;
    const VARIANT* v = &in;
    if (V_VT(&in) & VT_BYREF) {
        // The copy owns what VariantCopyInd allocates and outlives the switch, so v can point into
        // it until the function returns.
        const HRESULT hr = VariantCopyInd(copy.get(), const_cast<VARIANT*>(&in));
        if (FAILED(hr)) ThrowFailure(hr);
        v = copy.get();
    }
    switch (V_VT(v)) {
    case VT_EMPTY: return command::Variant::Empty();
    case VT_NULL: return command::Variant::Null();
    case VT_I2: return command::Variant::I2(V_I2(v));
    case VT_I4: return command::Variant::I4(V_I4(v));
    case VT_R4: return command::Variant::R4(V_R4(v));
    case VT_R8: return command::Variant::R8(V_R8(v));
    // A currency crosses as its raw integer, scaled by 10000, so 1.5 travels as 15000 and no
    // rounding occurs.
    case VT_CY: return command::Variant::Cy(V_CY(v).int64);
    case VT_DATE: return command::Variant::Date(V_DATE(v));
    case VT_BSTR: return command::Variant::Str(FromBstr(V_BSTR(v)));
    case VT_BOOL: return command::Variant::Bool(V_BOOL(v) != VARIANT_FALSE);
    default: break;
    }
    const VARTYPE vt = V_VT(v);
    if (vt & VT_ARRAY || vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_VARIANT)
        return command::Variant::Other(vt, {});
    Variant text;
    if (SUCCEEDED(VariantChangeTypeEx(text.get(), const_cast<VARIANT*>(v), LOCALE_INVARIANT, 0, VT_BSTR)))
        return command::Variant::Other(vt, FromBstr(V_BSTR(text.get())));
    return command::Variant::Other(vt, {});
}

VARIANT ToVariant(const command::Variant& in) {
    Variant out;
    VARIANT* v = out.get();
    switch (in.vt) {
    case command::vtEmpty: break;
    case command::vtNull: V_VT(v) = VT_NULL; break;
    case command::vtI2: V_VT(v) = VT_I2; V_I2(v) = static_cast<SHORT>(in.i); break;
    case command::vtI4: V_VT(v) = VT_I4; V_I4(v) = static_cast<LONG>(in.i); break;
    case command::vtR4: V_VT(v) = VT_R4; V_R4(v) = static_cast<float>(in.d); break;
    case command::vtR8: V_VT(v) = VT_R8; V_R8(v) = in.d; break;
    case command::vtCy: V_VT(v) = VT_CY; V_CY(v).int64 = in.i; break;
    case command::vtDate: V_VT(v) = VT_DATE; V_DATE(v) = in.d; break;
    case command::vtBstr: out = Variant::Str(in.s); break;
    case command::vtBool: V_VT(v) = VT_BOOL; V_BOOL(v) = in.i ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: {
        // Opaque: the stored text turned back into its type where oleaut32
        // can; otherwise the text itself.
        Variant text = Variant::Str(in.s);
        Variant typed;
        const auto vt = static_cast<VARTYPE>(in.vt);
        // Arrays and references cannot be made from text, so they skip the conversion and leave as
        // a string.
        if (!(vt & (VT_ARRAY | VT_BYREF)) &&
            SUCCEEDED(VariantChangeTypeEx(typed.get(), text.get(), LOCALE_INVARIANT, 0, vt)))
            out = std::move(typed);
        else
            out = std::move(text);
        break;
    }
    }
    // Giving up ownership here keeps the local's destructor from clearing the value the caller
    // receives.
    return out.release();
}

}  // namespace platform::win32
