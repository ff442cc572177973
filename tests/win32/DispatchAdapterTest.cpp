// The dispatch adapters against fake host objects: which DISPID each member
// invokes, with which flags and arguments, what comes back, and failures.
// The fakes fail loudly on any member they were not told to expect.
#include "base/Text.h"
#include "platform/win32/Com.h"
#include "dispatch/DispatchHost.h"
#include "dispatch/VariantConversion.h"
#include "platform/win32/HostContract.h"

#include <gtest/gtest.h>

#include <ocidl.h>

#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace platform::win32;
namespace c = contract;

// The cast to unsigned shows a failing HRESULT, which is negative as a signed number, in its usual
// form: E_FAIL prints as 0x80004005.
std::string Hex(HRESULT hr) {
    std::ostringstream out;
    out << "0x" << std::hex << static_cast<unsigned long>(hr);
    return out.str();
}

// One Invoke as the fake saw it; arguments in declaration order.
struct Call {
    // The DISPID and flags are kept exactly as passed to Invoke, so a test can tell a method call,
    // a get, a put and a put by reference apart.
    DISPID id = 0;
    WORD flags = 0;
    std::vector<command::Variant> args;
    // The VARTYPEs as they arrived, before conversion. FromVariant reads through references, so
    // args alone cannot show whether a value came with VT_BYREF; types[i] belongs to args[i].
    std::vector<VARTYPE> types;
    bool namedPut = false;
};

// A fake host object. Members answer by DISPID; names map to DISPIDs.
class FakeDispatch : public IDispatch {
public:
    using Answer = std::function<HRESULT(const Call&, VARIANT* result, EXCEPINFO* info)>;

    // A fake with its own IUnknown identity: QueryInterface(IID_IUnknown)
    // answers `identity` instead of this pointer, as a tear-off would.
    explicit FakeDispatch(IUnknown* identity = nullptr) : identity_(identity) {}
    virtual ~FakeDispatch() = default;

    // Setting an answer for a DISPID that already has one replaces it. The answer runs inside
    // Invoke, after the call has been recorded.
    void On(DISPID id, Answer answer) { answers_[id] = std::move(answer); }
    // Answers a plain value.
    void Returns(DISPID id, const command::Variant& value) {
        On(id, [value](const Call&, VARIANT* result, EXCEPINFO*) {
            // The result pointer may be null when the caller wants no value back. Otherwise each
            // call builds a fresh VARIANT that the caller then owns, so one answer can serve
            // repeated reads.
            if (result) *result = ToVariant(value);
            return S_OK;
        });
    }
    void ReturnsObject(DISPID id, IDispatch* object) {
        On(id, [object](const Call&, VARIANT* result, EXCEPINFO*) {
            // release() takes the VARIANT out of its wrapper, so the wrapper's destructor does not
            // clear what the caller is about to receive. The object pointer is captured raw, so
            // the returned fake must outlive the calls.
            if (result) *result = Variant::Dispatch(object).release();
            return S_OK;
        });
    }
    // Names match exactly, case included, because the lookup is a plain map of wide strings. A
    // name also needs an answer under its DISPID before it can be invoked.
    void Name(const std::wstring& name, DISPID id) { names_[name] = id; }

    // Both logs keep arrival order and also include requests that then fail as unexpected, so a
    // test can check the sequence as well as the number of calls.
    std::vector<Call> calls;
    std::vector<std::wstring> lookedUp;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // This test must come before the general one below, which would answer IID_IUnknown with
        // this pointer. Only IUnknown is redirected: IDispatch still gives this object, so two
        // fakes sharing one identity look like two faces of one object.
        if (iid == IID_IUnknown && identity_) {
            *out = identity_;
            identity_->AddRef();
            return S_OK;
        }
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1 for the test's own reference and nothing is deleted at zero. Wrappers
    // must therefore be gone before the fake leaves its scope, which declaring them after the fake
    // ensures.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the test's stack
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        // Zero means no type information, in line with GetTypeInfo refusing below. Callers have to
        // work through GetIDsOfNames and Invoke.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // Only names[0] and ids[0] are handled, so a request that also asked for named argument
        // ids would not be answered in full; the count check reports such a request.
        EXPECT_EQ(count, 1u);
        // Logged before the map is consulted, so the tests that check caching see each request,
        // including a failed one.
        lookedUp.push_back(names[0]);
        const auto it = names_.find(names[0]);
        if (it == names_.end()) {
            ADD_FAILURE() << "unexpected name " << platform::win32::Narrow(names[0]);
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = it->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT*) override {
        Call call;
        call.id = id;
        call.flags = flags;
        // Automation requires the new value of a property put to be passed as a named argument
        // with the id DISPID_PROPERTYPUT. The count is tested first because rgdispidNamedArgs may
        // be null when there are no named arguments.
        call.namedPut = params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        // DISPPARAMS holds arguments last to first, so walking down from cArgs - 1 restores
        // declaration order. For SetCommandButtonState(42006, true), rgvarg[0] is true and
        // rgvarg[1] is 42006, and args becomes {42006, true}. The decrement inside the condition
        // keeps the unsigned index from wrapping when cArgs is 0.
        for (UINT i = params->cArgs; i-- > 0;) {
            call.types.push_back(V_VT(&params->rgvarg[i]));
            call.args.push_back(FromVariant(params->rgvarg[i]));
        }
        calls.push_back(call);
        // The caller's VARIANT may hold garbage. Initialising it before the answer runs means an
        // answer that ignores the result leaves VT_EMPTY behind.
        if (result) VariantInit(result);
        const auto it = answers_.find(id);
        if (it == answers_.end()) {
            ADD_FAILURE() << "unexpected DISPID " << id << " (flags " << flags << ")";
            return DISP_E_MEMBERNOTFOUND;
        }
        // The HRESULT goes back untouched, so an answer can simulate any failure, with or without
        // filling the EXCEPINFO.
        return it->second(call, result, info);
    }

private:
    // Starts at one so that balanced AddRef and Release calls from a wrapper never bring it to
    // zero.
    ULONG refs_ = 1;
    IUnknown* identity_;
    std::map<DISPID, Answer> answers_;
    std::map<std::wstring, DISPID> names_;
};

// Automation clients commonly send both flags when they want a value, since the syntax of a call
// does not tell a property read from a method that returns something. Calls whose result is not
// used are expected with DISPATCH_METHOD alone.
constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// Compares one recorded call in full. The named argument is derived from the flags: both kinds of
// put must carry it and nothing else may. These are EXPECT checks, so one mismatch does not hide
// the others, but the caller must make sure the call exists before indexing it.
void ExpectCall(const Call& call, DISPID id, WORD flags, std::vector<command::Variant> args = {}) {
    EXPECT_EQ(call.id, id);
    EXPECT_EQ(call.flags, flags) << "DISPID " << id;
    EXPECT_EQ(call.args, args) << "DISPID " << id;
    EXPECT_EQ(call.namedPut, (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) << "DISPID " << id;
}

using V = command::Variant;

// ---------------------------------------------------------- application
TEST(DispatchAdapterTest, ApplicationMembersUseTheirDispids) {
    FakeDispatch app;
    // These two have no answers, so any member invoked on them while they are being wrapped would
    // fail the test. They only need to arrive as non-null objects.
    FakeDispatch document, highlight;
    app.On(c::HostApplication::DismissNotice, [](const Call&, VARIANT*, EXCEPINFO*) { return S_OK; });
    app.Returns(c::HostApplication::MainWindowHandle, V::I4(0x10010));
    app.ReturnsObject(c::HostApplication::ActiveDocument, &document);
    app.On(c::HostApplication::RefreshDisplay, [](const Call&, VARIANT*, EXCEPINFO*) { return S_OK; });
    app.ReturnsObject(c::HostApplication::HighlightSet, &highlight);
    app.On(c::HostApplication::SetCommandButtonState, [](const Call&, VARIANT*, EXCEPINFO*) { return S_OK; });
    app.Returns(c::HostApplication::RegistryKeyName, V::Str("Planform.Application"));

    // Declared after the fakes, so it is destroyed before them and its final Release still reaches
    // a live object.
    auto a = WrapApplication(&app);
    a->SetDismissNotice(true);
    EXPECT_EQ(a->MainWindowHandle(), 0x10010);
    EXPECT_TRUE(a->ActiveDocument());
    a->RefreshDisplay();
    EXPECT_TRUE(a->GetHighlightSet(0));
    a->SetCommandButtonState(42006, true);
    EXPECT_EQ(a->RegistryKeyName(), "Planform.Application");

    // ASSERT stops the test here if the count is off, because the indexing below would otherwise
    // run past the end. It also shows that each of the seven adapter calls made exactly one
    // Invoke.
    ASSERT_EQ(app.calls.size(), 7u);
    ExpectCall(app.calls[0], c::HostApplication::DismissNotice, DISPATCH_PROPERTYPUT, {V::Bool(true)});
    // The type is checked apart from the value: a put of true must travel as VT_BOOL, not as an
    // integer.
    EXPECT_EQ(app.calls[0].types[0], VT_BOOL);
    ExpectCall(app.calls[1], c::HostApplication::MainWindowHandle, kGet);
    ExpectCall(app.calls[2], c::HostApplication::ActiveDocument, kGet);
    ExpectCall(app.calls[3], c::HostApplication::RefreshDisplay, DISPATCH_METHOD);
    ExpectCall(app.calls[4], c::HostApplication::HighlightSet, kGet, {V::I4(0)});
    ExpectCall(app.calls[5], c::HostApplication::SetCommandButtonState, DISPATCH_METHOD, {V::I4(42006), V::Bool(true)});
    ExpectCall(app.calls[6], c::HostApplication::RegistryKeyName, kGet);
}

// "May give no object": empty, null and a null object all give an empty Ref.
TEST(DispatchAdapterTest, NoObjectGivesAnEmptyRef) {
    // VT_DISPATCH with a null pointer differs from the other two: the type promises an object and
    // the pointer has to be looked at as well.
    for (VARTYPE vt : {VT_EMPTY, VT_NULL, VT_DISPATCH}) {
        SCOPED_TRACE(vt);
        FakeDispatch app;
        app.On(c::HostApplication::ActiveDocument, [vt](const Call&, VARIANT* result, EXCEPINFO*) {
            V_VT(result) = vt;
            V_DISPATCH(result) = nullptr;
            return S_OK;
        });
        EXPECT_FALSE(WrapApplication(&app)->ActiveDocument());
    }
}

// Mixes puts, a method call and reads on one object. ProgId is invoked on the separate action
// fake, which is why def records six calls although the test makes seven member reads and writes.
TEST(DispatchAdapterTest, SymbolDefinitionPutsAndCalls) {
    FakeDispatch def, action;
    auto ok = [](const Call&, VARIANT*, EXCEPINFO*) { return S_OK; };
    def.On(c::SymbolDefinition::HelpFile, ok);
    def.On(c::SymbolDefinition::HelpContext, ok);
    def.On(c::SymbolDefinition::SetStandardAction, ok);
    def.ReturnsObject(c::SymbolDefinition::GetStandardAction, &action);
    def.Returns(c::SymbolDefinition::HasAttributeSet, V::Bool(false));
    // A null must come through as a null Variant. Turning it into false would lose the difference
    // between "no answer" and "no".
    def.Returns(c::SymbolDefinition::HonorLayerDisplay, V::Null());
    action.Returns(c::ActionCommand::ProgId, V::Str("My.PropChange"));

    auto d = WrapSymbolDefinition(&def);
    d->SetHelpFile("help.chm");
    d->SetHelpContext(42017);
    d->SetStandardAction(2, 0, "My.PropChange");
    EXPECT_EQ(d->GetStandardAction(2)->ProgId(), "My.PropChange");
    EXPECT_FALSE(d->HasAttributeSet("SymbolAttr"));
    EXPECT_EQ(d->HonorLayerDisplay(), V::Null());

    ASSERT_EQ(def.calls.size(), 6u);
    ExpectCall(def.calls[0], c::SymbolDefinition::HelpFile, DISPATCH_PROPERTYPUT, {V::Str("help.chm")});
    ExpectCall(def.calls[1], c::SymbolDefinition::HelpContext, DISPATCH_PROPERTYPUT, {V::I4(42017)});
    ExpectCall(def.calls[2], c::SymbolDefinition::SetStandardAction, DISPATCH_METHOD,
               {V::I4(2), V::I4(0), V::Str("My.PropChange")});
    ExpectCall(def.calls[3], c::SymbolDefinition::GetStandardAction, kGet, {V::I4(2)});
    ExpectCall(def.calls[4], c::SymbolDefinition::HasAttributeSet, kGet, {V::Str("SymbolAttr")});
    ExpectCall(def.calls[5], c::SymbolDefinition::HonorLayerDisplay, kGet);
}

// ------------------------------------------------------------- by name
TEST(DispatchAdapterTest, ByNameMembersAreLookedUpOncePerObject) {
    FakeDispatch basic, app;
    basic.Name(L"qenapplication", 0x60020007);
    basic.ReturnsObject(0x60020007, &app);
    auto command = WrapBasicCommand(&basic);
    EXPECT_TRUE(command->Application());
    EXPECT_TRUE(command->Application());
    // Two Application() calls give one lookup but two invokes: the DISPID is remembered by the
    // wrapper, while the value is fetched anew each time.
    EXPECT_EQ(basic.lookedUp, std::vector<std::wstring>{L"qenapplication"});
    ASSERT_EQ(basic.calls.size(), 2u);
    ExpectCall(basic.calls[1], 0x60020007, kGet);

    // Dimensions and variables: each object asks for its own names.
    FakeDispatch doc, container, collection, dim1, dim2;
    doc.ReturnsObject(c::HostDocument::DimensionContainer, &container);
    container.ReturnsObject(c::DimensionContainer::DimensionCollection, &collection);
    // One answer serves both positions by looking at its argument: 1 gives dim1, any other index
    // gives dim2. The fakes are captured by reference and live until the end of the test.
    collection.On(c::DimensionCollection::Item, [&](const Call& call, VARIANT* result, EXCEPINFO*) {
        *result = Variant::Dispatch(call.args[0].i == 1 ? &dim1 : &dim2).release();
        return S_OK;
    });
    for (FakeDispatch* dim : {&dim1, &dim2}) {
        dim->Name(L"Type", 7);
        dim->Name(L"Value", 8);
        dim->Name(L"Constraint", 9);
        dim->Returns(7, V::I4(command::kDimensionTypeCode));
        dim->Returns(8, V::R8(0.025));
        dim->Returns(9, V::Bool(true));
    }
    auto dims = WrapDocument(&doc)->GetDimensionContainer()->Dimensions();
    auto first = dims->Item(1), second = dims->Item(2);
    EXPECT_EQ(first->Type(), command::kDimensionTypeCode);
    EXPECT_EQ(first->Value(), 0.025);
    EXPECT_EQ(first->Value(), 0.025);
    EXPECT_TRUE(second->Constraint());
    // Value was read twice but looked up once. Constraint is missing from this list because names
    // are resolved on first use, not when the object is wrapped, and the lookup on dim2 below did
    // not touch dim1.
    EXPECT_EQ(dim1.lookedUp, (std::vector<std::wstring>{L"Type", L"Value"}));
    EXPECT_EQ(dim2.lookedUp, std::vector<std::wstring>{L"Constraint"});
    ExpectCall(collection.calls[0], c::DimensionCollection::Item, kGet, {V::I4(1)});
    // dim1 received Type, Value, Value, so index 2 is the second read of Value. It goes straight
    // to DISPID 8 without another lookup.
    ExpectCall(dim1.calls[2], 8, kGet);
}

// ------------------------------------------------------------- failures
HRESULT Fails(EXCEPINFO* info, SCODE scode, WORD wCode = 0) {
    info->bstrSource = SysAllocString(L"Host.Document");
    info->bstrDescription = SysAllocString(L"Subscript out of range");
    info->bstrHelpFile = SysAllocString(L"host.chm");
    info->dwHelpContext = 1009;
    info->scode = scode;
    info->wCode = wCode;
    return DISP_E_EXCEPTION;
}

// Runs the call and hands back the failure it throws, so a test can check each field. If nothing
// is thrown the test is marked failed and a failure with number 0 is returned; an exception of
// another type passes through.
base::Failure FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const base::Failure& f) {
        return f;
    }
    ADD_FAILURE() << "no failure";
    return base::Failure(0, "", "");
}

TEST(DispatchAdapterTest, ExcepinfoBecomesTheFailure) {
    // Each row gives the scode and wCode the host reports and the number expected from them. In
    // 0x800A0009 the facility is 0x00A and the low word is 9, so the result is 9. E_FAIL has a
    // different facility and is kept whole.
    struct Case {
        SCODE scode;
        WORD wCode;
        std::int32_t number;
    } cases[] = {
        {static_cast<SCODE>(0x800A0009), 0, 9},        // a classic run-time number
        {9, 0, 9},                                     // the number as it is
        {E_FAIL, 0, base::kEFail},                 // an HRESULT stays one
        {0, 1001, 1001},                               // wCode when there is no scode
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Hex(k.scode));
        FakeDispatch app;
        app.On(c::HostApplication::RegistryKeyName,
               [&](const Call&, VARIANT*, EXCEPINFO* info) { return Fails(info, k.scode, k.wCode); });
        const base::Failure f = FailureOf([&] { WrapApplication(&app)->RegistryKeyName(); });
        EXPECT_EQ(f.number, k.number);
        EXPECT_EQ(f.source, "Host.Document");
        EXPECT_EQ(f.description, "Subscript out of range");
        EXPECT_EQ(f.helpFile, "host.chm");
        EXPECT_EQ(f.helpContext, 1009);
    }
}

// Stands for a host that postpones the details until somebody asks. The caller has to run it
// before reading the EXCEPINFO, since until then both scode and description are still empty.
HRESULT STDMETHODCALLTYPE FillLater(EXCEPINFO* info) {
    info->bstrDescription = SysAllocString(L"filled in later");
    info->scode = E_ACCESSDENIED;
    return S_OK;
}

TEST(DispatchAdapterTest, DeferredFillInAndPlainHresults) {
    FakeDispatch app;
    app.On(c::HostApplication::RegistryKeyName, [](const Call&, VARIANT*, EXCEPINFO* info) {
        info->pfnDeferredFillIn = &FillLater;
        return DISP_E_EXCEPTION;
    });
    // A failure other than DISP_E_EXCEPTION comes with no EXCEPINFO content. The number is then
    // the HRESULT itself, and the description checked at the end must come from somewhere other
    // than the host.
    app.On(c::HostApplication::MainWindowHandle, [](const Call&, VARIANT*, EXCEPINFO*) { return E_OUTOFMEMORY; });
    auto a = WrapApplication(&app);
    const base::Failure deferred = FailureOf([&] { a->RegistryKeyName(); });
    EXPECT_EQ(deferred.number, static_cast<std::int32_t>(E_ACCESSDENIED));
    EXPECT_EQ(deferred.description, "filled in later");
    const base::Failure plain = FailureOf([&] { a->MainWindowHandle(); });
    EXPECT_EQ(plain.number, static_cast<std::int32_t>(E_OUTOFMEMORY));
    EXPECT_FALSE(plain.description.empty());
}

// Server side and back: what a failure becomes in EXCEPINFO reads back the same.
TEST(DispatchAdapterTest, FailureTravelsThroughExcepinfoUnchanged) {
    // Covers plain run-time numbers and full HRESULTs, because the two take different forms in
    // scode and must still come back as they were sent.
    for (std::int32_t number : {9, 438, 91, base::kEFail, static_cast<std::int32_t>(0x80070005)}) {
        SCOPED_TRACE(number);
        // The bytes ED A0 80 encode U+D800, half of a surrogate pair, which strict UTF-8 rejects.
        // The text crosses into a UTF-16 BSTR and back, so a converter that substituted a
        // replacement character would change the description.
        const base::Failure sent(number, "tslHost", "Text with é and \xED\xA0\x80 (a lone surrogate)", "a.chm", 7);
        EXCEPINFO info{};
        try {
            throw sent;
        } catch (...) {
            // Must be called inside the catch block: it takes no exception argument and works on
            // the one currently being handled.
            ASSERT_EQ(TranslateCurrentException(&info), DISP_E_EXCEPTION);
        }
        // Even a small number such as 9 has to be sent as a failing HRESULT. wCode stays 0 because
        // EXCEPINFO carries its code in one of the two fields, not both.
        EXPECT_TRUE(FAILED(info.scode)) << Hex(info.scode);
        EXPECT_EQ(info.wCode, 0);
        const base::Failure back = FailureFrom(DISP_E_EXCEPTION, &info);
        EXPECT_EQ(back.number, sent.number);
        EXPECT_EQ(back.source, sent.source);
        EXPECT_EQ(back.description, sent.description);
        EXPECT_EQ(back.helpFile, sent.helpFile);
        EXPECT_EQ(back.helpContext, sent.helpContext);
        // The strings belong to whoever receives the EXCEPINFO, here the test. SysFreeString
        // accepts null, so a field left empty needs no check.
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
}

// ------------------------------------------------------------- identity
class Identity : public IUnknown {
public:
    // Answers any interface id with itself, and the constant counts below never reach zero, so
    // instances can live on the stack with no bookkeeping.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

TEST(DispatchAdapterTest, IdentityIsTheObjectsIUnknown) {
    Identity one, other;
    // Two interface pointers of one object, and a different object.
    FakeDispatch face1(&one), face2(&one), stranger(&other);
    // COM promises one IUnknown pointer per object, whichever interface is asked, so sameness is
    // decided by that pointer. The addresses of face1 and face2 differ, yet both lead to one.
    auto a = WrapApplication(&face1), b = WrapApplication(&face2), s = WrapApplication(&stranger);
    EXPECT_EQ(a->Identity(), static_cast<const void*>(static_cast<IUnknown*>(&one)));
    EXPECT_TRUE(command::SameObject(a, b));
    EXPECT_FALSE(command::SameObject(a, s));
    // The dispatch pointer handed back is the face that was wrapped, not the identity object
    // behind it.
    EXPECT_EQ(DispatchOf(a.get()), &face1);
}

// ------------------------------------------------------------- reporter
TEST(DispatchAdapterTest, ReportErrorPassesNineArgumentsByReferenceWhereDue) {
    FakeDispatch reporter;
    std::vector<VARTYPE> types;
    // Copies the argument types out of the call. The values alone would look the same by value or
    // by reference, since the fake reads through references when it converts them.
    reporter.On(c::ErrorReporter::ReportError, [&](const Call& call, VARIANT*, EXCEPINFO*) {
        types = call.types;
        return S_OK;
    });
    std::string helpFile = "h.chm", procedure = "tslSymbolBehavior.DefineSymBehavior cmdOK_Click";
    std::int32_t context = 5, number = 9, style = 48, r1 = 0, r2 = 0;
    WrapErrorReporter(&reporter)->ReportError("src", "desc", helpFile, context, number, procedure, style, r1, r2);
    ASSERT_EQ(reporter.calls.size(), 1u);
    ExpectCall(reporter.calls[0], c::ErrorReporter::ReportError, DISPATCH_METHOD,
               {V::Str("src"), V::Str("desc"), V::Str("h.chm"), V::I4(5), V::I4(9),
                V::Str("tslSymbolBehavior.DefineSymBehavior cmdOK_Click"), V::I4(48), V::I4(0), V::I4(0)});
    // The first two strings go by value and the other seven by reference, in declaration order. A
    // parameter declared by reference must arrive with VT_BYREF, so a plain VT_I4 in one of these
    // places would fail here.
    const std::vector<VARTYPE> expected = {VT_BSTR, VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_I4, VT_BYREF | VT_I4,
                                           VT_BYREF | VT_BSTR, VT_BYREF | VT_I4, VT_BYREF | VT_I4, VT_BYREF | VT_I4};
    EXPECT_EQ(types, expected);
}

// ------------------------------------------------------- attribute set
class FakeAttribute : public c::IHostAttribute {
public:
    // An attribute reached only through its vtable: the IDispatch members all report a failure,
    // which proves that the adapter does not fall back to late binding.
    FakeAttribute(std::wstring name, command::Variant value) : name_(std::move(name)), value_(std::move(value)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == c::IID_IHostAttribute) {
            *out = static_cast<c::IHostAttribute*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Constant counts, because the attribute is a member of the fake set and lives and dies with
    // it. A wrapper's Release must not destroy it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return Unexpected("GetTypeInfoCount"); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return Unexpected("GetTypeInfo"); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return Unexpected("GetIDsOfNames");
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return Unexpected("Invoke");
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
        *name = SysAllocString(name_.c_str());
        return S_OK;
    }
    // Holds its place among the virtual methods. A call that arrives here fails the test instead
    // of returning made-up data.
    HRESULT STDMETHODCALLTYPE Unused() override { return Unexpected("Unused"); }
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) override {
        *value = ToVariant(value_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ValueType(long* type) override {
        *type = value_.vt;
        return S_OK;
    }
    // Static so that the fake set below can report through it too. It both marks the test failed
    // and returns a failing HRESULT, so the adapter sees an error as well.
    static HRESULT Unexpected(const char* what) {
        ADD_FAILURE() << "attribute: unexpected " << what;
        return E_UNEXPECTED;
    }

private:
    std::wstring name_;
    command::Variant value_;
};

class FakeEnum : public IEnumVARIANT {
public:
    // The items are raw pointers that the enumerator does not own, so they must outlive it.
    explicit FakeEnum(std::vector<IDispatch*> items) : items_(std::move(items)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
            *out = static_cast<IEnumVARIANT*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Follows the IEnumVARIANT contract: S_OK only when all n items were delivered, S_FALSE when
    // fewer were. With two items and n = 8, the call stores two, sets fetched to 2 and returns
    // S_FALSE, so a reader must take the delivered items before stopping. fetched may be null.
    HRESULT STDMETHODCALLTYPE Next(ULONG n, VARIANT* out, ULONG* fetched) override {
        ULONG k = 0;
        for (; k < n && next_ < items_.size(); ++k, ++next_) out[k] = Variant::Dispatch(items_[next_]).release();
        if (fetched) *fetched = k;
        return k == n ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    // The position only moves forward and cannot be reset, so one FakeEnum supports a single pass
    // over its items.
    HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

private:
    std::vector<IDispatch*> items_;
    std::size_t next_ = 0;
};

class FakeAttributeSet : public c::IHostAttributeSet {
public:
    // Each set member that the test expects adds one line here, in order. Calls on the attributes
    // themselves are not logged.
    std::vector<std::string> calls;
    FakeAttribute glue{L"_GlueToTarget", V::Bool(true)}, width{L"Width", V::I4(12)};
    // Holds the addresses of glue and width, which are members of this same object. A copy of the
    // set would therefore enumerate the attributes of the original.
    FakeEnum enumerator{{&glue, &width}};
    IDispatch* attached = nullptr;
    // Read by Remove only; every other member succeeds whatever it is set to.
    HRESULT failWith = S_OK;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == c::IID_IHostAttributeSet) {
            *out = static_cast<c::IHostAttributeSet*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return FakeAttribute::Unexpected("set GetTypeInfoCount"); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return FakeAttribute::Unexpected("set GetTypeInfo"); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return FakeAttribute::Unexpected("set GetIDsOfNames");
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return FakeAttribute::Unexpected("set Invoke");
    }
    HRESULT STDMETHODCALLTYPE get_Count(long* count) override {
        calls.push_back("Count");
        *count = 2;
        return S_OK;
    }
    // The index is read as VT_I4 without checking its type, but Describe logs the type, so the
    // expected "Item 3:1" covers that. Index 1 gives glue, any other gives width.
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, c::IHostAttribute** item) override {
        calls.push_back("Item " + Describe(index));
        *item = V_I4(&index) == 1 ? &glue : &width;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unused() override { return FakeAttribute::Unexpected("set Unused"); }
    HRESULT STDMETHODCALLTYPE Add(BSTR name, VARIANT value, c::IHostAttribute** added) override {
        calls.push_back("Add " + FromBstr(name) + " " + Describe(value));
        *added = &width;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Remove(VARIANT what) override {
        calls.push_back("Remove " + Describe(what));
        if (FAILED(failWith)) {
            // An HRESULT has room for a number only. The source and description travel separately
            // as COM error information, which has to be set before the failing code is returned.
            ReturnErrorInfo(base::Failure(base::kSubscriptOutOfRange, "Host.AttributeSet", "no such position"));
            return failWith;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AttachDocument(IDispatch* document) override {
        calls.push_back("AttachDocument");
        attached = document;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** out) override {
        calls.push_back("_NewEnum");
        *out = &enumerator;
        return S_OK;
    }

    // Writes the type number, a colon and the value, so a string and a position cannot be
    // confused: "Finish" becomes 8:Finish (VT_BSTR is 8) and position 2 becomes 3:2 (VT_I4 is 3).
    static std::string Describe(const VARIANT& v) {
        const command::Variant c = FromVariant(v);
        return std::to_string(c.vt) + ":" + (c.vt == command::vtBstr ? c.s : std::to_string(c.i));
    }
};

TEST(DispatchAdapterTest, AttributeSetGoesThroughTheVtable) {
    FakeAttributeSet fake;
    FakeDispatch document;
    auto set = WrapAttributeSet(&fake);
    set->AttachDocument(WrapDocument(&document));
    EXPECT_EQ(set->Count(), 2);
    EXPECT_EQ(set->Item(1)->Name(), "_GlueToTarget");
    EXPECT_EQ(set->Add("Width", V::I4(12))->ValueType(), command::vtI4);
    // Remove by name and RemoveAt by position both end in the one Remove slot. The type of the
    // VARIANT is what tells them apart in the log.
    set->Remove("Finish");
    set->RemoveAt(2);
    // The expected log has a single _NewEnum for this and no further Count or Item, so the whole
    // list must come from the enumerator.
    const auto all = set->Enumerate();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Value(), V::Bool(true));
    EXPECT_EQ(all[1]->Name(), "Width");
    EXPECT_EQ(fake.attached, &document);
    const std::vector<std::string> expected = {"AttachDocument", "Count", "Item 3:1", "Add Width 3:12",
                                               "Remove 8:Finish", "Remove 3:2", "_NewEnum"};
    EXPECT_EQ(fake.calls, expected);
}

TEST(DispatchAdapterTest, FailingVtableCallCarriesTheErrorInfo) {
    FakeAttributeSet fake;
    // The run-time number goes out as a failing HRESULT and has to return as the same number, now
    // with the source and description set inside Remove.
    fake.failWith = HresultFromNumber(base::kSubscriptOutOfRange);
    const base::Failure f = FailureOf([&] { WrapAttributeSet(&fake)->RemoveAt(9); });
    EXPECT_EQ(f.number, base::kSubscriptOutOfRange);
    EXPECT_EQ(f.source, "Host.AttributeSet");
    EXPECT_EQ(f.description, "no such position");
}

// ------------------------------------------------------ command control
class FakeConnectionPoint : public IConnectionPoint, public IConnectionPointContainer {
public:
    // The adapter's event sink, held between Advise and Unadvise. Tests fire events by invoking it
    // directly, as the control would.
    IDispatch* sink = nullptr;
    int advised = 0, unadvised = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IConnectionPointContainer) {
            *out = static_cast<IConnectionPointContainer*>(this);
            // Both bases derive from IUnknown, so the cast chooses the vtable that matches the
            // requested interface. IUnknown itself is answered through IConnectionPoint, because a
            // direct conversion would be ambiguous.
            return S_OK;
        }
        if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
            *out = static_cast<IConnectionPoint*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (iid != c::DIID_tlCommandEvents) {
            ADD_FAILURE() << "unexpected connection point";
            return E_NOINTERFACE;
        }
        *point = this;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* unknown, DWORD* cookie) override {
        ++advised;
        // Takes two references: QueryInterface adds one for sink and the AddRef below adds
        // another. Unadvise gives both back.
        EXPECT_EQ(unknown->QueryInterface(c::DIID_tlCommandEvents, reinterpret_cast<void**>(&sink)), S_OK);
        unknown->AddRef();
        *cookie = 77;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        EXPECT_EQ(cookie, 77u);
        ++unadvised;
        // Two releases match the two references from Advise. The second may destroy the sink, so
        // the pointer is cleared at once and must not be used afterwards.
        sink->Release();
        sink->Release();
        sink = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
};

// The control: a dispatch fake that also answers the connection point container.
class FakeControl : public FakeDispatch {
public:
    FakeConnectionPoint point;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // The container request goes to the separate connection point member; everything else,
        // including Invoke recording, stays with FakeDispatch.
        if (iid == IID_IConnectionPointContainer) return point.QueryInterface(iid, out);
        return FakeDispatch::QueryInterface(iid, out);
    }
};

TEST(DispatchAdapterTest, CommandControlConnectsTheFourEvents) {
    FakeControl control;
    FakeDispatch basic;
    control.Name(L"Command", 0x68030000);
    auto ok = [](const Call&, VARIANT*, EXCEPINFO*) { return S_OK; };
    control.On(0x68030000, ok);
    control.On(c::tlCommand::Done, ok);
    control.ReturnsObject(c::tlCommand::BasicCommand, &basic);

    // Declared outside the block because the handlers capture it by reference and live as long as
    // the adapter does.
    std::string raised;
    {
        auto adapter = WrapCommandControl(&control);
        // The handlers are given in event order, and the test ties DISPIDs 1 to 4 to them: after
        // 1, 2 and 3 the string reads "IAD". The fourth throws, to see what the sink does with a
        // C++ exception.
        adapter->Connect({[&] { raised += "I"; }, [&] { raised += "A"; }, [&] { raised += "D"; },
                          [&] { throw base::Failure(5, "x", "from a handler"); }});
        ASSERT_EQ(control.point.advised, 1);
        ASSERT_NE(control.point.sink, nullptr);
        DISPPARAMS none{};
        EXCEPINFO info{};
        for (DISPID id : {1, 2, 3}) {
            // Result, EXCEPINFO and argument error are all null here, which the sink has to accept
            // from a caller with no interest in them.
            HRESULT hr = control.point.sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
            EXPECT_EQ(hr, S_OK) << Hex(hr);
        }
        // No exception leaves the sink.
        HRESULT hr = control.point.sink->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr);
        EXPECT_EQ(hr, DISP_E_EXCEPTION) << Hex(hr);
        EXPECT_EQ(FromBstr(info.bstrDescription), "from a handler");
        // An event number outside the four is refused instead of being passed to some handler.
        EXPECT_EQ(control.point.sink->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND);
        EXPECT_EQ(raised, "IAD");

        auto command = adapter->GetBasicCommand();
        ASSERT_TRUE(command);
        adapter->SetCommand(command);
        adapter->SetDone(true);
        // Only the adapter's own calls count. The events above went from the test to the sink and
        // never touched the control's Invoke.
        ASSERT_EQ(control.calls.size(), 3u);
        ExpectCall(control.calls[0], c::tlCommand::BasicCommand, kGet);
        EXPECT_EQ(control.calls[1].id, 0x68030000);
        // An object is assigned by reference, so the flag is PROPERTYPUTREF, where the boolean
        // Done below uses PROPERTYPUT. The argument is compared by type only.
        EXPECT_EQ(control.calls[1].flags, DISPATCH_PROPERTYPUTREF);
        EXPECT_TRUE(control.calls[1].namedPut);
        EXPECT_EQ(control.calls[1].types, std::vector<VARTYPE>{VT_DISPATCH});
        ExpectCall(control.calls[2], c::tlCommand::Done, DISPATCH_PROPERTYPUT, {V::Bool(true)});
        EXPECT_EQ(control.lookedUp, std::vector<std::wstring>{L"Command"});
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    // The adapter went out of scope with the block, and its destruction must have disconnected the
    // sink exactly once. Left connected, the control would go on calling handlers whose captures
    // may be gone.
    EXPECT_EQ(control.point.unadvised, 1);
}

// ------------------------------------------------------------- variants
TEST(DispatchAdapterTest, VariantsConvertBothWays) {
    const command::Variant values[] = {
        V::Empty(), V::Null(), V::I2(-7), V::I4(123456), V::R4(1.5f), V::R8(0.1), V::Cy(125000),
        V::Date(45000.5), V::Str("Matt \xED\xA0\x80"), V::Bool(true), V::Bool(false), V::Other(VT_UI1, "200"),
        V::Other(VT_I8, "-9000000000"),
    };
    for (const command::Variant& v : values) {
        SCOPED_TRACE(v.vt);
        VARIANT raw = ToVariant(v);
        // attach takes ownership of the raw VARIANT, so its string, if any, is freed at the end of
        // each round. raw must not be cleared separately.
        Variant owned = Variant::attach(raw);
        EXPECT_EQ(owned.vt(), static_cast<VARTYPE>(v.vt));
        EXPECT_EQ(FromVariant(*owned.get()), v);
    }
    VARIANT t = ToVariant(V::Bool(true));
    // VARIANT_TRUE is -1, not 1, and code that compares against it would take a plain 1 for
    // something else.
    EXPECT_EQ(V_BOOL(&t), VARIANT_TRUE);
    // By reference: read through the reference.
    LONG target = 42;
    VARIANT ref;
    // A by-reference VARIANT only points at target and owns nothing, so it needs no clearing, but
    // target has to outlive it.
    V_VT(&ref) = VT_BYREF | VT_I4;
    V_I4REF(&ref) = &target;
    EXPECT_EQ(FromVariant(ref), V::I4(42));
}

// ------------------------------------------------------------ RAII bits
TEST(ComRaiiTest, PutReleasesWhatWasHeld) {
    Identity unknownObject;
    struct Counted : IUnknown {
        int releases = 0;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        // The comma expression counts the release and still returns 1, so the object never looks
        // destroyed and can stay on the stack.
        ULONG STDMETHODCALLTYPE Release() override { return ++releases, 1; }
    } counted;
    com_ptr<IUnknown> p = com_ptr<IUnknown>::attach(&counted);
    // put() gives the address to use as an out parameter. It must drop the held pointer first,
    // since the callee overwrites the slot without looking at it and the old reference would leak.
    IUnknown** slot = p.put();
    EXPECT_EQ(counted.releases, 1);
    EXPECT_EQ(*slot, nullptr);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    // owned now closes the key, while key keeps the bare handle value so the test can probe it
    // after put().
    unique_hkey owned(key);
    HKEY* out = owned.put();
    EXPECT_EQ(*out, nullptr);
    // The old handle is closed: it no longer reads.
    DWORD subKeys = 0;
    EXPECT_NE(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);

    Bstr b("a\xED\xB0\x80z");  // a lone low surrogate survives the round trip
    // The length counts UTF-16 units: a, the surrogate U+DC00 and z make 3, although the UTF-8
    // text takes 5 bytes.
    EXPECT_EQ(b.Length(), 3u);
    EXPECT_EQ(b.Utf8(), "a\xED\xB0\x80z");
}

}  // namespace
