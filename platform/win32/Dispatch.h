// Late-bound calls on one host object, as a VB client makes them: a value
// asked for is DISPATCH_METHOD | DISPATCH_PROPERTYGET, a statement call
// DISPATCH_METHOD, an assignment DISPATCH_PROPERTYPUT (PUTREF for an object
// set by reference) with the DISPID_PROPERTYPUT named argument. A failing
// call throws base::Failure from EXCEPINFO or the HRESULT.
#pragma once

#include "platform/win32/Com.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace platform::win32 {

class DispatchObject {
public:
    explicit DispatchObject(IDispatch* object);

    IDispatch* get() const { return object_.get(); }
    // The object's IUnknown, as COM compares identity.
    const void* Identity() const { return identity_; }

    // Arguments in the order of the member's declaration.
    Variant Get(DISPID id, std::vector<Variant> args = {});
    Variant Call(DISPID id, std::vector<Variant> args = {});
    void CallVoid(DISPID id, std::vector<Variant> args = {});
    void Put(DISPID id, Variant value);
    void PutRef(DISPID id, Variant value);
    Variant Invoke(DISPID id, WORD flags, std::vector<Variant>& args);

    // GetIDsOfNames once per name and object.
    DISPID IdOf(const wchar_t* name);

private:
    com_ptr<IDispatch> object_;
    const void* identity_ = nullptr;
    std::map<std::wstring, DISPID> names_;
};

// Results of host members, coerced as VB coerces them (VariantChangeType in
// the user's locale); a type that does not convert is a type mismatch.
std::int32_t AsLong(const Variant& v);
bool AsBool(const Variant& v);
double AsDouble(const Variant& v);
std::string AsText(const Variant& v);
std::int64_t AsHandle(const Variant& v);
// VT_DISPATCH (or VT_UNKNOWN answering IDispatch); null for VT_EMPTY,
// VT_NULL and a null object.
com_ptr<IDispatch> AsObject(const Variant& v);

}  // namespace platform::win32
