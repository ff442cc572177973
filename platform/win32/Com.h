// RAII for the Win32 handles and COM types we use, texts between UTF-8 and
// BSTR, and the translations between HRESULT/EXCEPINFO and base::Failure
// in both directions (clients of host objects, and servers).
#pragma once

#include "base/Failure.h"

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace platform::win32 {

// ------------------------------------------------------------- unique_any
// One owned handle with its close function; put() closes before handing out
// the address, so an out-parameter never leaks the previous handle.
template <class T, auto Close, T Invalid = T{}>
class unique_any {
public:
    unique_any() = default;
    explicit unique_any(T value) : value_(value) {}
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    unique_any(unique_any&& other) noexcept : value_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~unique_any() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Invalid; }
    T release() { return std::exchange(value_, Invalid); }
    void reset(T value = Invalid) {
        const T old = std::exchange(value_, value);
        if (old != Invalid) Close(old);
    }
    T* put() {
        reset();
        return &value_;
    }

private:
    T value_ = Invalid;
};

namespace detail {
inline void CloseKey(HKEY key) { RegCloseKey(key); }
inline void CloseModule(HMODULE module) { FreeLibrary(module); }
inline void CloseFont(HFONT font) { DeleteObject(font); }
inline void ReleaseScreenDc(HDC dc) { ReleaseDC(nullptr, dc); }
}  // namespace detail

using unique_hkey = unique_any<HKEY, &detail::CloseKey>;
using unique_hmodule = unique_any<HMODULE, &detail::CloseModule>;
using unique_hfont = unique_any<HFONT, &detail::CloseFont>;
// A device context of the whole screen, from GetDC(nullptr).
using unique_screen_dc = unique_any<HDC, &detail::ReleaseScreenDc>;

// ----------------------------------------------------------------- com_ptr
template <class T>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(std::nullptr_t) {}
    // Takes a new reference.
    explicit com_ptr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    com_ptr(const com_ptr& other) : com_ptr(other.p_) {}
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~com_ptr() { reset(); }

    // Adopts a reference already owned by the caller.
    static com_ptr attach(T* p) {
        com_ptr r;
        r.p_ = p;
        return r;
    }
    T* detach() { return std::exchange(p_, nullptr); }
    void reset() {
        if (T* old = std::exchange(p_, nullptr)) old->Release();
    }
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    template <class U>
    com_ptr<U> query(REFIID iid) const {
        com_ptr<U> out;
        if (p_) p_->QueryInterface(iid, out.put_void());
        return out;
    }

private:
    T* p_ = nullptr;
};

// ------------------------------------------------------------ RefCounted
// IUnknown of an object made with new: it starts with one reference and its
// last Release deletes it. Primary is its identity (what IUnknown gives);
// Find gives every other interface it answers, More are further bases.
template <class Primary, class... More>
class RefCounted : public Primary, public More... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == IID_IUnknown ? static_cast<Primary*>(this) : Find(iid);
        if (!*out) return E_NOINTERFACE;
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;
    // The interface pointer for iid (not IUnknown), without AddRef, or null.
    virtual void* Find(REFIID iid) { return Answers(iid) ? static_cast<Primary*>(this) : nullptr; }
    // For an object of one interface: whether iid names it.
    virtual bool Answers(REFIID) const { return false; }

private:
    std::atomic<ULONG> refs_{1};
};

// -------------------------------------------------------------- texts
std::wstring Wide(const std::string& utf8);
std::string Narrow(const wchar_t* text, std::size_t length);
std::string Narrow(const std::wstring& text);

// The full path of a loaded module's file (the process's own executable for
// nullptr), however long; empty when the system cannot give it.
std::wstring ModuleFileName(HMODULE module);
// The folder of that file, without a trailing separator.
std::wstring ModuleFolder(HMODULE module);
// A BSTR's whole text (SysStringLen: embedded NULs kept); "" for null.
std::string FromBstr(BSTR text);

// ------------------------------------------------------------------- Bstr
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::string& utf8);
    explicit Bstr(const wchar_t* text);
    Bstr(const Bstr& other);
    Bstr& operator=(const Bstr& other);
    Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept;
    ~Bstr() { reset(); }

    static Bstr attach(BSTR b) {
        Bstr r;
        r.b_ = b;
        return r;
    }
    BSTR get() const { return b_; }
    BSTR release() { return std::exchange(b_, nullptr); }
    void reset();
    BSTR* put() {
        reset();
        return &b_;
    }
    // The held BSTR's address for an in/out argument: the callee may free
    // and replace it, and this then owns the replacement.
    BSTR* inout() { return &b_; }
    std::string Utf8() const { return FromBstr(b_); }
    UINT Length() const { return SysStringLen(b_); }

private:
    BSTR b_ = nullptr;
};

// ---------------------------------------------------------------- Variant
class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { VariantClear(&v_); }

    // Takes over the contents of v (v is left VT_EMPTY).
    static Variant attach(VARIANT& v);
    static Variant I4(std::int32_t value);
    static Variant Bool(bool value);
    static Variant Str(const std::string& utf8);
    static Variant R8(double value);
    // VT_DISPATCH, with a new reference (null gives VT_DISPATCH null).
    static Variant Dispatch(IDispatch* object);

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARIANT* operator->() { return &v_; }
    const VARIANT* operator->() const { return &v_; }
    VARTYPE vt() const { return V_VT(&v_); }
    // Clears, then gives the address for an out-parameter.
    VARIANT* put() {
        VariantClear(&v_);
        return &v_;
    }
    // Leaves this VT_EMPTY and hands the contents to the caller.
    VARIANT release();

private:
    VARIANT v_;
};

// --------------------------------------------------- failures, as a client
// The failure a host call reported. EXCEPINFO (after its deferred fill-in)
// gives source, description, help file and context; the number is scode
// (else wCode, else the HRESULT), with the classic run-time numbers that
// travel as MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, n) given back as n.
base::Failure FailureFrom(HRESULT hr, EXCEPINFO* info = nullptr);
[[noreturn]] void ThrowFailure(HRESULT hr, EXCEPINFO* info = nullptr);
// After a failing vtable call: the thread's IErrorInfo, when there is one.
[[noreturn]] void ThrowFromErrorInfo(HRESULT hr);
// The number a failure carries for an HRESULT or scode.
std::int32_t NumberFromHresult(HRESULT hr);
// The HRESULT a failure's number travels as: a failing HRESULT as it is, a
// classic run-time number n as MAKE_HRESULT(1, FACILITY_CONTROL, n), 0 as E_FAIL.
HRESULT HresultFromNumber(std::int32_t number);
// Throws when hr failed.
inline void Check(HRESULT hr) {
    if (FAILED(hr)) ThrowFailure(hr);
}

// --------------------------------------------------- failures, as a server
// Fills EXCEPINFO from the failure (any earlier contents are cleared).
void FillExcepInfo(const base::Failure& failure, EXCEPINFO* info);
// For IDispatch::Invoke: EXCEPINFO filled and DISP_E_EXCEPTION; without an
// EXCEPINFO, the failure's HRESULT with IErrorInfo set.
HRESULT ReturnFailure(const base::Failure& failure, EXCEPINFO* info);
// For vtable methods: IErrorInfo set, the failure's HRESULT returned.
HRESULT ReturnErrorInfo(const base::Failure& failure);
// Inside catch (...): the current exception as an HRESULT (a Failure as
// above, bad_alloc as E_OUTOFMEMORY, anything else E_UNEXPECTED).
HRESULT TranslateCurrentException(EXCEPINFO* info = nullptr);

}  // namespace platform::win32
