/*
 * Moves text, values and errors across the COM boundary in both directions. UTF-8 strings become
 * wide strings or BSTRs and back, and the Bstr and Variant members here decide who owns and frees
 * each system allocation. On the client side a failing HRESULT becomes a base::Failure in
 * FailureFrom and is thrown. On the server side TranslateCurrentException catches what was thrown
 * and passes a Failure to ReturnFailure, which stores it in an EXCEPINFO or in the thread's error
 * object. NumberFromHresult and HresultFromNumber translate the error number for the two
 * directions.
 */
#include "platform/win32/Com.h"

#include "base/Text.h"

#include <new>

namespace platform::win32 {

// wchar_t is UTF-16 on Windows; base::ToUtf8/base::ToUtf16 keep lone surrogates.
std::wstring Wide(const std::string& utf8) {
    const std::u16string u = base::ToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string Narrow(const wchar_t* text, std::size_t length) {
    if (!text) return {};
    return base::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), length));
}

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

std::string FromBstr(BSTR text) { return Narrow(text, SysStringLen(text)); }

std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    // The returned length leaves out the terminator, so a path that fits always gives less than
    // the buffer size. With MAX_PATH at 260, a 300-character path fills the first buffer, returns
    // 260, and fits on the second pass with 520.
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A full buffer means the path was cut: try again with more room.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ModuleFolder(HMODULE module) {
    const std::wstring path = ModuleFileName(module);
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// ------------------------------------------------------------------- Bstr
namespace {
BSTR AllocBstr(const std::wstring& w) {
    // The length is passed explicitly, so embedded NULs survive. A null result here can only mean
    // failed allocation, as even empty text gets a BSTR of its own.
    BSTR b = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    if (!b) throw std::bad_alloc();
    return b;
}

}  // namespace

Bstr::Bstr(const std::string& utf8) : b_(AllocBstr(Wide(utf8))) {}

// A null pointer stays a null BSTR rather than becoming an allocated empty one. Other text is read
// up to its first NUL.
Bstr::Bstr(const wchar_t* text) : b_(text ? AllocBstr(text) : nullptr) {}

Bstr::Bstr(const Bstr& other) {
    if (other.b_) {
        b_ = SysAllocStringLen(other.b_, SysStringLen(other.b_));
        if (!b_) throw std::bad_alloc();
    }
}

Bstr& Bstr::operator=(const Bstr& other) {
    // The copy is made in a temporary before anything is released, so a failed allocation leaves
    // this object with its old text.
    if (this != &other) *this = Bstr(other);
    return *this;
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
    if (this != &other) {
        reset();
        b_ = std::exchange(other.b_, nullptr);
    }
    return *this;
}

void Bstr::reset() {
    if (BSTR old = std::exchange(b_, nullptr)) SysFreeString(old);
}

// ---------------------------------------------------------------- Variant
Variant::Variant(const Variant& other) {
    // VariantCopy clears its destination first, so v_ must already be a valid VT_EMPTY; otherwise
    // it would try to free whatever bytes happened to be there.
    VariantInit(&v_);
    const HRESULT hr = VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));
    if (FAILED(hr)) ThrowFailure(hr);
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) *this = Variant(other);
    return *this;
}

// The bits are taken over without copying the contents. The source must then become VT_EMPTY, or
// both destructors would free the same BSTR or release the same object.
Variant::Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        VariantClear(&v_);
        v_ = other.v_;
        VariantInit(&other.v_);
    }
    return *this;
}

Variant Variant::attach(VARIANT& v) {
    Variant r;
    // r is still VT_EMPTY, so overwriting it without a clear loses nothing.
    r.v_ = v;
    VariantInit(&v);
    return r;
}

Variant Variant::I4(std::int32_t value) {
    Variant r;
    V_VT(&r.v_) = VT_I4;
    V_I4(&r.v_) = value;
    return r;
}

Variant Variant::Bool(bool value) {
    Variant r;
    V_VT(&r.v_) = VT_BOOL;
    // Automation's true is VARIANT_TRUE, which is -1 with all bits set, not the 1 a C++ bool would
    // give.
    V_BOOL(&r.v_) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}

Variant Variant::Str(const std::string& utf8) {
    Variant r;
    // The allocation comes before the type tag: if it throws, r is still VT_EMPTY and its
    // destructor does not treat an unset pointer as a BSTR.
    V_BSTR(&r.v_) = AllocBstr(Wide(utf8));
    V_VT(&r.v_) = VT_BSTR;
    return r;
}

Variant Variant::R8(double value) {
    Variant r;
    V_VT(&r.v_) = VT_R8;
    V_R8(&r.v_) = value;
    return r;
}

Variant Variant::Dispatch(IDispatch* object) {
    Variant r;
    V_VT(&r.v_) = VT_DISPATCH;
    V_DISPATCH(&r.v_) = object;
    // The destructor's VariantClear releases one reference, so one has to be taken here.
    if (object) object->AddRef();
    return r;
}

VARIANT Variant::release() {
    VARIANT out = v_;
    VariantInit(&v_);
    return out;
}

// --------------------------------------------------- failures, as a client
namespace {

constexpr const char* kAutomationError = "Automation error";

std::string SystemMessage(HRESULT hr) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system writes a pointer to its own buffer, hence the cast of the
    // pointer's address and the LocalFree below. IGNORE_INSERTS is needed because no arguments are
    // supplied for placeholders in the message.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text.empty() ? kAutomationError : Narrow(text);
}

}  // namespace

std::int32_t NumberFromHresult(HRESULT hr) {
    // For example, 0x800A01B6 has facility 10 (FACILITY_CONTROL) and code 0x1B6, so it gives 438.
    // A failure of another facility, such as 0x80020009, stays the negative number -2147352567.
    if (FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_CONTROL) return HRESULT_CODE(hr);
    return static_cast<std::int32_t>(hr);
}

HRESULT HresultFromNumber(std::int32_t number) {
    if (number < 0) return static_cast<HRESULT>(number);
    // Zero would read as S_OK and hide the failure from the caller.
    if (number == 0) return E_FAIL;
    // The inverse of NumberFromHresult: 13 becomes 0x800A000D, which that function turns back into
    // 13.
    if (number <= 0xFFFF) return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number);
    return static_cast<HRESULT>(number);
}

base::Failure FailureFrom(HRESULT hr, EXCEPINFO* info) {
    if (hr == DISP_E_EXCEPTION && info) {
        // A server may put off filling in the fields until asked, so this has to run before any of
        // them is read. Clearing the pointer keeps a second use of the same structure from running
        // it again.
        if (info->pfnDeferredFillIn) {
            info->pfnDeferredFillIn(info);
            info->pfnDeferredFillIn = nullptr;
        }
        const std::int32_t number = info->scode != 0 ? NumberFromHresult(info->scode)
                                    : info->wCode != 0 ? static_cast<std::int32_t>(info->wCode)
                                                       : NumberFromHresult(hr);
        // The texts are copied; the BSTRs in info still belong to the caller, who must free them.
        base::Failure failure(number, FromBstr(info->bstrSource), FromBstr(info->bstrDescription),
                                  FromBstr(info->bstrHelpFile), static_cast<std::int32_t>(info->dwHelpContext));
        return failure;
    }
    return base::Failure(NumberFromHresult(hr), {}, SystemMessage(hr));
}

void ThrowFailure(HRESULT hr, EXCEPINFO* info) { throw FailureFrom(hr, info); }

void ThrowFromErrorInfo(HRESULT hr) {
    com_ptr<IErrorInfo> error;
    // GetErrorInfo takes the error object off the thread, so it can be read just once. It returns
    // S_FALSE, which is also a success code, when there is none; hence the comparison with S_OK.
    if (GetErrorInfo(0, error.put()) == S_OK && error) {
        Bstr source, description, helpFile;
        DWORD context = 0;
        // The getters' results are not checked: one that writes nothing leaves its empty text or
        // zero context in place. IErrorInfo carries no number, so that comes from hr.
        error->GetSource(source.put());
        error->GetDescription(description.put());
        error->GetHelpFile(helpFile.put());
        error->GetHelpContext(&context);
        throw base::Failure(NumberFromHresult(hr), source.Utf8(), description.Utf8(), helpFile.Utf8(),
                                static_cast<std::int32_t>(context));
    }
    ThrowFailure(hr);
}

// --------------------------------------------------- failures, as a server
void FillExcepInfo(const base::Failure& failure, EXCEPINFO* info) {
    if (!info) return;
    // These frees require the three fields to be null or valid BSTRs on entry.
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
    // Each release hands the BSTR to whoever owns info. If a later allocation throws, the fields
    // not yet reached are still null from the reset above.
    info->bstrSource = Bstr(failure.source).release();
    info->bstrDescription = Bstr(failure.description).release();
    info->bstrHelpFile = Bstr(failure.helpFile).release();
    info->dwHelpContext = static_cast<DWORD>(failure.helpContext);
    // wCode and scode are exclusive; scode carries every number.
    info->scode = HresultFromNumber(failure.number);
}

namespace {
void SetThreadErrorInfo(const base::Failure& failure) {
    com_ptr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) return;
    create->SetSource(Bstr(failure.source).get());
    create->SetDescription(Bstr(failure.description).get());
    create->SetHelpFile(Bstr(failure.helpFile).get());
    create->SetHelpContext(static_cast<DWORD>(failure.helpContext));
    // SetErrorInfo wants the IErrorInfo side of the object just filled and keeps its own
    // reference, so both local pointers can let go on return.
    com_ptr<IErrorInfo> error = create.query<IErrorInfo>(IID_IErrorInfo);
    SetErrorInfo(0, error.get());
}
}  // namespace

HRESULT ReturnErrorInfo(const base::Failure& failure) {
    // Building the texts can throw. The details are then given up, but the caller still gets the
    // HRESULT and no exception crosses the COM call.
    try {
        SetThreadErrorInfo(failure);
    } catch (...) {
    }
    return HresultFromNumber(failure.number);
}

HRESULT ReturnFailure(const base::Failure& failure, EXCEPINFO* info) {
    if (!info) return ReturnErrorInfo(failure);
    try {
        FillExcepInfo(failure, info);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return DISP_E_EXCEPTION;
}

HRESULT TranslateCurrentException(EXCEPINFO* info) {
    try {
        // Rethrows the exception being handled so the clauses below can sort it by type. Called
        // outside a catch block, this would end the process through std::terminate.
        throw;
    } catch (const base::Failure& failure) {
        return ReturnFailure(failure, info);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace platform::win32
