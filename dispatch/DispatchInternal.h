// Private to the dispatch adapters: the base that holds the host object.
#pragma once

#include "ground/HostInterface.h"
#include "platform/win32/Dispatch.h"

#include <utility>
#include <vector>

namespace platform::win32 {

class DispatchHolder {
public:
    explicit DispatchHolder(IDispatch* object) : object_(object) {}
    virtual ~DispatchHolder() = default;
    const DispatchObject& Object() const { return object_; }
    const void* HeldIdentity() const;

protected:
    DispatchObject object_;
};

template <class T>
class Adapted : public T, public DispatchHolder {
public:
    using Interface = T;
    explicit Adapted(IDispatch* object) : DispatchHolder(object) {}
    const void* Identity() const override { return HeldIdentity(); }
};

template <class... A>
std::vector<Variant> Args(A&&... args) {
    std::vector<Variant> out;
    out.reserve(sizeof...(args));
    (out.push_back(std::forward<A>(args)), ...);
    return out;
}

// A failing vtable call: IErrorInfo, else the HRESULT.
void Vtable(HRESULT hr);
// Every object an IEnumVARIANT gives, one Next at a time.
std::vector<com_ptr<IDispatch>> EnumerateObjects(IUnknown* enumerator);

}  // namespace platform::win32
