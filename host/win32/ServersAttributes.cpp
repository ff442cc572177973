// The document's attribute set and its attributes: called through the
// vtable interfaces IHostAttributeSet and IHostAttribute (dual, so IDispatch
// answers too). A vtable method's failure travels as its HRESULT with the
// thread's IErrorInfo set.
#include "host/win32/ServerBase.h"

#include "dispatch/VariantConversion.h"

#include "host/CallCounter.h"

namespace host::win32 {

using namespace command;
using contract::IHostAttribute;
using contract::IHostAttributeSet;
using platform::win32::Bstr;
using platform::win32::FromBstr;
using platform::win32::TranslateCurrentException;

namespace {

// Our own identifiers for the dual interfaces' IDispatch side.
enum : DISPID { kItem = DISPID_VALUE, kCount = 1, kAdd = 3, kRemove = 4, kAttachDocument = 5 };
// kValue shares DISPID_VALUE with kItem above, and kName shares 1 with kCount. They do not clash,
// since each enum serves the IDispatch of a different class: the default member of the set is
// Item, that of an attribute is Value.
enum : DISPID { kValue = DISPID_VALUE, kName = 1, kValueType = 3 };

// A vtable getter: no place for the result is E_POINTER; the place is
// cleared before the native call, whose failure travels as its HRESULT.
template <class T, class Get>
HRESULT Give(T* out, Get&& get) try {
    // T{} is a null pointer, 0 or, for a VARIANT, VT_EMPTY. get() finishes before its result is
    // assigned, so a throw leaves the caller with that cleared value and nothing to free.
    if (!out) return E_POINTER;
    *out = T{};
    *out = get();
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

template <class Primary, const GUID& PrimaryIid, class NativeT>
class DualServer : public Server<NativeT, Primary, ISupportErrorInfo> {
public:
    using Server<NativeT, Primary, ISupportErrorInfo>::Server;

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        // A COM client asks this before it reads the thread's IErrorInfo. S_FALSE is a success
        // code, so the answer must be compared with S_OK, not tested with FAILED.
        return iid == PrimaryIid ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Unused() override { return E_NOTIMPL; }

protected:
    void* Extra(REFIID iid) override {
        // The casts matter because the result is a void pointer: each interface base has its own
        // vtable pointer at its own address, and a plain this could point to the wrong one. No
        // reference is added here.
        if (iid == PrimaryIid) return static_cast<Primary*>(this);
        if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
        return nullptr;
    }
};

class AttributeServer : public DualServer<IHostAttribute, contract::IID_IHostAttribute, Attribute> {
public:
    using DualServer::DualServer;

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
        // release() passes the string to the caller, who frees it; otherwise the temporary Bstr
        // would free it at the end of the statement.
        return Give(name, [&] { return Bstr(n_.Name()).release(); });
    }
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) override {
        return Give(value, [&] { return platform::win32::ToVariant(n_.Value()); });
    }
    HRESULT STDMETHODCALLTYPE get_ValueType(long* type) override {
        return Give(type, [&] { return static_cast<long>(n_.ValueType()); });
    }

private:
    Members Table() const override {
        static const Member<Attribute> members[] = {
            {L"Value", kValue, [](auto& c) { Return(c.r, c.n.Value()); }},
            {L"Name", kName, [](auto& c) { Return(c.r, c.n.Name()); }},
            {L"ValueType", kValueType, [](auto& c) { Return(c.r, static_cast<std::int32_t>(c.n.ValueType())); }},
        };
        return members;
    }
};

// Stands for an object that is not a document of ours; never called.
struct ForeignDocument : HostDocument {
    std::string DocumentFileName() override { return {}; }
    Ref<SymbolDefinition> GetSymbolDefinition() override { return nullptr; }
    Ref<DimensionContainer> GetDimensionContainer() override { return nullptr; }
    Ref<VariableTable> GetVariableTable() override { return nullptr; }
    std::string FormatValue(std::int32_t, double) override { return {}; }
};

// A native object that is not a document becomes a ForeignDocument, so the attribute set sees a
// non-null document that it does not know. Null is kept for the case where NativeOf gives nothing.
Ref<HostDocument> DocumentOf(IUnknown* object) {
    const auto native = NativeOf(object);
    if (!native) return nullptr;
    auto document = std::dynamic_pointer_cast<HostDocument>(native);
    return document ? document : std::make_shared<ForeignDocument>();
}

class AttributeSetServer : public DualServer<IHostAttributeSet, contract::IID_IHostAttributeSet, AttributeSet> {
public:
    using DualServer::DualServer;

    HRESULT STDMETHODCALLTYPE get_Count(long* count) override {
        return Give(count, [&] { return static_cast<long>(n_.Count()); });
    }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHostAttribute** item) override {
        // Position may throw. Because it runs inside the lambda, Give catches the failure and
        // turns it into the HRESULT.
        return Give(item, [&] { return AsAttribute(Wrap(B(), n_.Item(Position(index)))); });
    }
    HRESULT STDMETHODCALLTYPE Add(BSTR name, VARIANT value, IHostAttribute** added) override try {
        // The result is optional: with a null added the attribute is still stored. The place is
        // cleared and the value converted before n_.Add is called, so a conversion that throws
        // leaves the set unchanged.
        if (added) *added = nullptr;
        const command::Variant stored = platform::win32::FromVariant(value);
        auto attribute = Wrap(B(), n_.Add(FromBstr(name), stored));
        if (added) *added = AsAttribute(std::move(attribute));
        return S_OK;
    } catch (...) {
        return TranslateCurrentException();
    }
    HRESULT STDMETHODCALLTYPE Remove(VARIANT nameOrPosition) override try {
        // A string means a name and everything else a position: the string "7" removes the
        // attribute named 7, the number 7 removes position 7. Script clients may pass a variable
        // as a reference to a VARIANT, so one such level is taken off before the type is tested.
        VARIANT* v = &nameOrPosition;
        if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
        if (V_VT(v) == VT_BSTR) n_.Remove(FromBstr(V_BSTR(v)));
        else if (V_VT(v) == (VT_BYREF | VT_BSTR)) n_.Remove(FromBstr(*V_BSTRREF(v)));
        else n_.RemoveAt(Position(*v));
        return S_OK;
    } catch (...) {
        return TranslateCurrentException();
    }
    HRESULT STDMETHODCALLTYPE AttachDocument(IDispatch* document) override try {
        n_.AttachDocument(DocumentOf(document));
        return S_OK;
    } catch (...) {
        return TranslateCurrentException();
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** enumerator) override {
        // detach() gives the caller the enumerator's reference, which the com_ptr would otherwise
        // release here.
        return Give(enumerator, [&]() -> IUnknown* { return EnumeratorOf(B(), n_.Enumerate()).detach(); });
    }

private:
    Members Table() const override {
        static const Member<AttributeSet> members[] = {
            ItemMember<AttributeSet>(kItem),
            CountMember<AttributeSet>(kCount),
            {L"Add", kAdd, [](auto& c) { c.a.Need(2); Return(c.r, Wrap(c.b, c.n.Add(c.a.Str(0), c.a.Var(1)))); }},
            {L"Remove", kRemove,
             [](auto& c) {
                 c.a.Need(1);
                 const VARIANT v = c.a.Value(0);
                 // The same rule as in the vtable Remove: a string is a name. The return keeps
                 // such a call from going on to RemoveAt.
                 if (V_VT(&v) == VT_BSTR || V_VT(&v) == (VT_BYREF | VT_BSTR)) return c.n.Remove(c.a.Str(0));
                 c.n.RemoveAt(c.a.Long(0));
             }},
            {L"AttachDocument", kAttachDocument,
             [](auto& c) { c.a.Need(1); c.n.AttachDocument(std::dynamic_pointer_cast<HostDocument>(c.a.Object(0))); }},
            {L"_NewEnum", DISPID_NEWENUM, [](auto& c) { if (c.r) Return(c.r, EnumeratorOf(c.b, c.n.Enumerate())); }},
        };
        return members;
    }

    // Converts by the rules of VariantChangeType: 2.0 and the string "2" both give 2, and an empty
    // VARIANT gives 0. A failed conversion, overflow included, is thrown as a type mismatch, so a
    // vtable method must call this where the exception is caught.
    static std::int32_t Position(const VARIANT& index) {
        platform::win32::Variant position;
        const HRESULT hr = VariantChangeType(position.get(), const_cast<VARIANT*>(&index), 0, VT_I4);
        if (FAILED(hr)) throw base::Failure(base::kTypeMismatch, kHostSource, "Type mismatch");
        return V_I4(position.get());
    }
    static IHostAttribute* AsAttribute(com_ptr<IDispatch> attribute) {
        IHostAttribute* out = nullptr;
        // QueryInterface adds the caller's reference and the parameter drops its own on return, so
        // one is left for the caller. A null attribute or a refused interface gives null.
        if (attribute) attribute->QueryInterface(contract::IID_IHostAttribute, reinterpret_cast<void**>(&out));
        return out;
    }
};

}  // namespace

com_ptr<IDispatch> Wrap(Bridge& b, const Ref<Attribute>& n) { return b.Wrap<AttributeServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<AttributeSet>& n) { return b.Wrap<AttributeSetServer>(n); }

}  // namespace host::win32
