/*
 * Wraps the standard accessible object of a window's client area in a COM object that replaces one
 * answer and forwards the rest. AccessibleWithName creates the standard object, hands it to a
 * NamedAccessible and turns the wrapper into the LRESULT that a WM_GETOBJECT handler returns. From
 * then on reference counting alone decides how long the wrapper lives, and the wrapper in turn
 * keeps the standard object alive. The name callback is stored, not evaluated, so it runs later,
 * when a client asks.
 */
#include "view/AccessibleName.h"

#include <oleacc.h>

#include <atomic>

namespace platform::win32::view {
namespace {

// Every member but the name goes to the standard object.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to inner without adding one; the destructor gives it back.
    // Whatever the callback captures must stay valid for as long as a client can hold this object.
    NamedAccessible(IAccessible* inner, std::function<std::wstring()> name) : inner_(inner), name_(std::move(name)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // These three interfaces must lead to the wrapper, or a client would get the standard
        // object and its name. Other interfaces come from the standard object, which also does its
        // own counting for them.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return inner_->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because refs_ no longer exists once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return inner_->GetTypeInfo(i, l, t); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
        return inner_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e, UINT* a) override {
        return inner_->Invoke(d, r, l, f, p, v, e, a);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return inner_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return inner_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return inner_->get_accChild(c, p); }
    // The try block spans the whole body, as the callback or a string allocation may throw and no
    // exception may cross a COM call; the client gets E_FAIL instead.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override try {
        if (!name) return E_POINTER;
        // Only the control itself is renamed. A child element, such as a single tab, keeps the
        // name the standard object gives it.
        if (V_VT(&child) != VT_I4 || V_I4(&child) != CHILDID_SELF) return inner_->get_accName(child, name);
        const std::wstring text = name_();
        *name = text.empty() ? nullptr : SysAllocString(text.c_str());
        // An empty text is reported as a null string with S_FALSE, the convention for an object
        // that has no name.
        return text.empty() ? S_FALSE : S_OK;
    } catch (...) {
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return inner_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override { return inner_->get_accDescription(c, d); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override { return inner_->get_accRole(c, r); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return inner_->get_accState(c, s); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return inner_->get_accHelp(c, h); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override { return inner_->get_accHelpTopic(f, c, t); }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override { return inner_->get_accKeyboardShortcut(c, k); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override { return inner_->get_accFocus(c); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override { return inner_->get_accSelection(c); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override { return inner_->get_accDefaultAction(c, a); }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return inner_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return inner_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override { return inner_->accNavigate(d, s, e); }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override { return inner_->accHitTest(x, y, c); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return inner_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return inner_->put_accName(c, n); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return inner_->put_accValue(c, v); }

private:
    // Private, so that the object can end only through Release.
    ~NamedAccessible() { inner_->Release(); }
    IAccessible* inner_;
    std::function<std::wstring()> name_;
    // Starts at one, the reference of whoever called new; AccessibleWithName drops it.
    std::atomic<ULONG> refs_{1};
};

}  // namespace

// w must be the WPARAM of the WM_GETOBJECT message unchanged, since LresultFromObject needs its
// flags. A result of 0 means that no object was provided.
LRESULT AccessibleWithName(HWND hwnd, WPARAM w, std::function<std::wstring()> name) {
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(hwnd, static_cast<LONG>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))) || !standard)
        return 0;
    auto* named = new NamedAccessible(standard, std::move(name));
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), w, named);
    // LresultFromObject holds its own references where it succeeds, so this drops only the
    // creator's. If it failed, the count reaches zero here and both objects go.
    named->Release();
    return result;
}

}  // namespace platform::win32::view
