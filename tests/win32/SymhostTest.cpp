// The stand-in host's COM servers (host/win32), driven by a client of our
// own as the library drives them: one Invoke is one counted native call, the
// same native object is always the same server, failures arrive as
// DISP_E_EXCEPTION with EXCEPINFO (or HRESULT and IErrorInfo through the
// vtable), the class objects are found by CoCreateInstance, and the command
// control's events flow. Last, whole sessions of symhost.exe: the host calls
// grow linearly with the document.
#include "host/Document.h"
#include "host/StandIn.h"
#include "host/win32/ComHost.h"
#include "platform/win32/Com.h"
#include "platform/win32/HostContract.h"

#include <gtest/gtest.h>

#include <olectl.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <sstream>

namespace {

namespace C = contract;
using host::win32::ComHost;
using platform::win32::Bstr;
using platform::win32::com_ptr;
using platform::win32::FromBstr;
using platform::win32::Variant;

// The cast gives %08lX the unsigned type it expects; E_FAIL, a negative number, prints as
// 0x80004005. Ten characters and the terminator fit the 16.
std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// The tests depend on these contents: two attributes, so that adding one makes three; a help file
// h.chm; a dimension whose id d1 shows up in the log; and a first variable named x. A change here
// has to be followed there.
constexpr char kDocument[] = R"({
  "attributes": [{"name": "Width", "type": 3, "value": 12}, {"name": "Finish", "type": 8, "value": "Matt"}],
  "symbolDefinition": {"helpFile": "h.chm", "attributeSets": {"SymbolAttr": [{"name": "Finish", "type": 8, "value": "Matt"}]}},
  "dimensions": [{"id": "d1", "name": "Dim1", "constraint": true, "dimensionType": 1, "value": 0.025, "formula": ""}],
  "variables": [{"id": "v1", "name": "x", "unitsType": 1, "value": 2.5, "formula": "Dim1*2"}]
})";

// One late-bound call; the arguments as written (DISPPARAMS gets them backwards).
struct Call {
    // Starts as a failure, so a Call that was never invoked cannot pass for a successful one.
    HRESULT hr = E_UNEXPECTED;
    Variant result;
    EXCEPINFO info{};
    UINT argError = 0;
    // The caller of IDispatch::Invoke owns the EXCEPINFO strings. SysFreeString accepts null, so a
    // call that did not fail needs no special case. A copy would free the same strings twice,
    // which is why a Call is filled through a reference.
    ~Call() {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
};

void Invoke(Call& call, IDispatch* object, DISPID id, WORD flags, std::vector<Variant> args = {}) {
    std::vector<VARIANT> reversed;
    // These are bitwise copies that own nothing; args keeps the values alive until the call
    // returns. Arguments {a, b} become rgvarg[0] = b and rgvarg[1] = a, and argError counts in
    // that reversed order.
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // Automation wants the new value of a put marked with the name DISPID_PROPERTYPUT. Named
    // arguments come first in rgvarg, and the value, written last, is at place 0 after the
    // reversal.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    call.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, call.result.put(), &call.info,
                             &call.argError);
}

com_ptr<IDispatch> Get(IDispatch* object, DISPID id, std::vector<Variant> args = {}) {
    Call call;
    // Both flags are passed, as a late-bound client does when it cannot tell a property from a
    // method without arguments.
    Invoke(call, object, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args));
    EXPECT_EQ(call.hr, S_OK) << Hex(call.hr) << " from member " << id;
    // A result that is no object gives an empty pointer. The expectation above is not fatal, so
    // the caller goes on after a failed call and has to cope with that.
    if (call.result.vt() != VT_DISPATCH) return {};
    return com_ptr<IDispatch>(V_DISPATCH(call.result.get()));
}

DISPID IdOf(IDispatch* object, const wchar_t* name, HRESULT* hr = nullptr) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // An arbitrary start value that differs from DISPID_UNKNOWN, so a test that sees
    // DISPID_UNKNOWN knows the server wrote it.
    DISPID id = 12345;
    const HRESULT got = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    // A caller that passes hr expects a possible failure and judges it itself; without hr, a
    // failed lookup is reported here.
    if (hr) *hr = got;
    else EXPECT_EQ(got, S_OK) << Hex(got) << " for " << FromBstr(Bstr(name).get());
    return id;
}

// COM promises a stable pointer only for IUnknown; pointers to other interfaces of one object may
// differ. Comparing objects therefore goes through this query. Null gives an empty pointer.
com_ptr<IUnknown> Identity(IUnknown* object) {
    com_ptr<IUnknown> unknown;
    if (object) object->QueryInterface(IID_IUnknown, unknown.put_void());
    return unknown;
}

// Counts the events it is sent; fails loudly on anything else.
class EventSink : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // The event interface is a dispinterface, called only through Invoke, so the plain
        // IDispatch pointer answers for it.
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != C::DIID_tlCommandEvents) return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Nothing is deleted at zero, because the sinks live on the test's stack. The count is there
    // for the tests to read.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        ADD_FAILURE() << "the event source asked a sink for names";
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        EXPECT_EQ(flags, DISPATCH_METHOD);
        // The events carry no arguments; a null params counts as none.
        EXPECT_EQ(params ? params->cArgs : 0u, 0u);
        ++events[id];
        return S_OK;
    }
    // Starts at 0 rather than 1, so a source that gives back every reference it took brings it to
    // 0 again.
    ULONG refs = 0;
    // Looking up an event that never came inserts a zero, so a test for no events at all has to
    // look at the size before it indexes.
    std::map<DISPID, int> events;
};

class SymhostServers : public testing::Test {
protected:
    void SetUp() override {
        // Anything but S_OK stops the test, even S_FALSE, which means that the thread already had
        // an apartment. TearDown still runs after a fatal failure here, with the pointers below it
        // empty.
        ASSERT_EQ(apartment_, S_OK) << Hex(apartment_);
        standIn_ = std::make_unique<host::StandIn>(host::ParseDocument(kDocument, "test.sym"), counter_, log_,
                                                   host::StandInOptions{"App", "Toolbar", 42006, 0x10010, true});
        host_ = std::make_unique<ComHost>(*standIn_);
        host_->RegisterClasses();
        // Taking the application this way is not counted, so each test starts with a count of 0.
        app_ = host_->Application();
        ASSERT_TRUE(app_);
    }
    void TearDown() override {
        app_.reset();
        host_.reset();
        standIn_.reset();
        // Each successful CoInitializeEx, S_FALSE included, needs one CoUninitialize; a failed one
        // must have none.
        if (SUCCEEDED(apartment_)) CoUninitialize();
    }
    // Costs one counted call, which the tests that compare counts have to include.
    com_ptr<IDispatch> Document() { return Get(app_.get(), C::HostApplication::ActiveDocument); }

    // Runs as the fixture is constructed, before SetUp makes any COM object.
    HRESULT apartment_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    host::CallCounter counter_;
    std::ostringstream logText_;
    // Writes into logText_, which therefore has to be declared before it: members are constructed
    // in the order of their declaration and destroyed in reverse.
    session::SessionLog log_{&logText_};
    std::unique_ptr<host::StandIn> standIn_;
    std::unique_ptr<ComHost> host_;
    com_ptr<IDispatch> app_;
};

TEST_F(SymhostServers, EachInvokeIsOneCountedCall) {
    com_ptr<IDispatch> document = Document();
    EXPECT_EQ(counter_.Count(), 1);
    com_ptr<IDispatch> definition = Get(document.get(), C::HostDocument::SymbolDefinition);
    EXPECT_EQ(counter_.Count(), 2);
    Call help;
    Invoke(help, definition.get(), C::SymbolDefinition::HelpFile, DISPATCH_PROPERTYGET);
    ASSERT_EQ(help.hr, S_OK) << Hex(help.hr);
    EXPECT_EQ(FromBstr(V_BSTR(help.result.get())), "h.chm");
    Call put;
    Invoke(put, definition.get(), C::SymbolDefinition::HelpFile, DISPATCH_PROPERTYPUT, {Variant::Str("new.chm")});
    ASSERT_EQ(put.hr, S_OK) << Hex(put.hr);
    // Read from the native document, not through COM, to show that the put went all the way
    // through.
    EXPECT_EQ(standIn_->Document().symbolDefinition->helpFile, "new.chm");
    // Names, wrapping and a missing member are no host calls.
    IdOf(app_.get(), L"RegistryKeyName");
    Call missing;
    // 777 is no member of the application, so the call is turned away before it reaches the host.
    Invoke(missing, app_.get(), 777, DISPATCH_METHOD);
    EXPECT_EQ(missing.hr, DISP_E_MEMBERNOTFOUND) << Hex(missing.hr);
    // The four are ActiveDocument, SymbolDefinition, and the get and the put of HelpFile.
    EXPECT_EQ(counter_.Count(), 4);
}

// What every member table keeps: a member that can only be put is not read,
// a put takes one value and runs a get whose result nobody takes, a call
// takes its own count, and a value that does not convert names its place.
TEST_F(SymhostServers, MembersCheckTheirKindCountAndTypes) {
    com_ptr<IDispatch> document = Document();
    com_ptr<IDispatch> definition = Get(document.get(), C::HostDocument::SymbolDefinition);
    com_ptr<IDispatch> toolbars = Get(app_.get(), C::HostApplication::Toolbars);
    constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    constexpr WORD kPut = DISPATCH_PROPERTYPUT;
    struct Case {
        const char* what;
        // Borrowed from the pointers above, which outlive the table.
        IDispatch* object;
        DISPID member;
        WORD flags;
        std::vector<Variant> args;
        HRESULT hr;
        // A place in the reversed rgvarg, compared only for a type mismatch. The first of two
        // values has place 1; a lone value has place 0.
        UINT argError;
    };
    const Case cases[] = {
        {"a put-only member read", app_.get(), C::HostApplication::DismissNotice, kGet, {}, DISP_E_MEMBERNOTFOUND, 0},
        {"a put-only member put", app_.get(), C::HostApplication::DismissNotice, kPut, {Variant::Bool(true)}, S_OK, 0},
        {"a put of two values", definition.get(), C::SymbolDefinition::HelpFile, kPut,
         {Variant::Str("a"), Variant::Str("b")}, DISP_E_BADPARAMCOUNT, 0},
        {"a method short of a value", definition.get(), C::SymbolDefinition::SetIconBitmaps, DISPATCH_METHOD,
         {Variant::Str("a")}, DISP_E_BADPARAMCOUNT, 0},
        {"a put to a member only read", toolbars.get(), C::Toolbars::Count, kPut, {Variant::I4(3)}, S_OK, 0},
        {"a text for a position", toolbars.get(), C::Toolbars::Item, kGet, {Variant::Str("first")}, DISP_E_TYPEMISMATCH,
         0},
        {"the first of two values wrong", app_.get(), C::HostApplication::SetCommandButtonState, DISPATCH_METHOD,
         {Variant::Str("first"), Variant::Bool(true)}, DISP_E_TYPEMISMATCH, 1},
        {"an unknown member put", definition.get(), 777, kPut, {Variant::I4(1)}, DISP_E_MEMBERNOTFOUND, 0},
    };
    for (const auto& c : cases) {
        Call call;
        Invoke(call, c.object, c.member, c.flags, c.args);
        EXPECT_EQ(call.hr, c.hr) << Hex(call.hr) << " for " << c.what;
        // Only a type mismatch is expected to name a place, so argError is not looked at for other
        // outcomes.
        if (c.hr == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(call.argError, c.argError) << c.what;
        }
        // Holds for the failed puts as well as for the put to Count, where a get runs behind the
        // put and its result must not come back.
        if (c.flags == kPut) {
            EXPECT_EQ(call.result.vt(), VT_EMPTY) << c.what;
        }
    }
}

TEST_F(SymhostServers, TheSameNativeObjectIsTheSameServer) {
    com_ptr<IDispatch> first = Get(app_.get(), C::HostApplication::HighlightSet, {Variant::I4(0)});
    com_ptr<IDispatch> second = Get(app_.get(), C::HostApplication::HighlightSet, {Variant::I4(0)});
    EXPECT_EQ(Identity(first.get()).get(), Identity(second.get()).get());

    // A command reaches the application by a path of its own, by name, and must still arrive at
    // the server that SetUp obtained.
    ComHost::Command basic = host_->NewBasicCommand();
    com_ptr<IDispatch> viaCommand = Get(basic.server.get(), IdOf(basic.server.get(), C::BasicCommand::kApplication));
    EXPECT_EQ(Identity(viaCommand.get()).get(), Identity(app_.get()).get());

    // Dimensions keep their identity between collections; a fresh
    // collection is a fresh server, released with its last reference.
    com_ptr<IDispatch> document = Document();
    // Each run walks through a container and a collection whose references end with the lambda, so
    // only the dimension outlives it.
    auto dimension = [&] {
        com_ptr<IDispatch> container = Get(document.get(), C::HostDocument::DimensionContainer);
        com_ptr<IDispatch> collection = Get(container.get(), C::DimensionContainer::DimensionCollection);
        return Get(collection.get(), C::DimensionCollection::Item, {Variant::I4(1)});
    };
    com_ptr<IDispatch> d1 = dimension();
    // Counted while d1 is held. The second walk makes a container and a collection again, but they
    // are gone by the end of the statement and the dimension is shared, so the number must come
    // out the same.
    const std::size_t live = host_->LiveServers();
    EXPECT_EQ(Identity(dimension().get()).get(), Identity(d1.get()).get());
    EXPECT_EQ(host_->LiveServers(), live);

    // Passed back, it is the native object again: the highlight log names it.
    Call add;
    Invoke(add, first.get(), C::HighlightSet::Add, DISPATCH_METHOD, {Variant::Dispatch(d1.get())});
    ASSERT_EQ(add.hr, S_OK) << Hex(add.hr);
    // The id d1 comes from kDocument. Finding it shows that the server passed as an argument was
    // traced back to its native dimension.
    EXPECT_NE(logText_.str().find(R"("member":"HighlightSet.Add","object":"d1")"), std::string::npos) << logText_.str();
}

TEST_F(SymhostServers, HostFailuresArriveAsExceptionWithExcepInfo) {
    struct Case {
        // The number of the counted call that is to fail, or 0 to inject nothing and let the host
        // fail by itself.
        long failAt;
        DISPID member;
        std::vector<Variant> args;
        HRESULT scode;
        const char* description;
    };
    // Fetched before the table is built, because the table computes its failing call from the
    // count at that moment. This Get is call 1, so Count() + 1 is 2, the read of Toolbars::Count
    // in the first case.
    com_ptr<IDispatch> toolbars = Get(app_.get(), C::HostApplication::Toolbars);
    const Case cases[] = {
        {counter_.Count() + 1, C::Toolbars::Count, {}, E_FAIL, "Injected failure of host call"},
        {0, C::Toolbars::Item, {Variant::I4(2)}, MAKE_HRESULT(1, FACILITY_CONTROL, 9), "Subscript out of range"},
    };
    for (const auto& c : cases) {
        if (c.failAt) counter_.SetFailAt(c.failAt, E_FAIL);
        Call call;
        Invoke(call, toolbars.get(), c.member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, c.args);
        // Invoke gives the same result for each host failure; the code that tells them apart is in
        // scode. For the subscript error that is 0x800A0009: severity 1, facility 10, code 9.
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << Hex(call.hr) << " for " << c.description;
        EXPECT_EQ(call.info.scode, c.scode) << Hex(call.info.scode);
        EXPECT_EQ(FromBstr(call.info.bstrSource), "symhost");
        // Looked for as a part, so the description may say more than the expected words.
        EXPECT_NE(FromBstr(call.info.bstrDescription).find(c.description), std::string::npos)
            << FromBstr(call.info.bstrDescription);
    }
}

TEST_F(SymhostServers, MembersKnownByName) {
    ComHost::Command basic = host_->NewBasicCommand();
    EXPECT_NE(IdOf(basic.server.get(), L"QENApplication"), DISPID_UNKNOWN);  // names compare without case

    com_ptr<IDispatch> document = Document();
    com_ptr<IDispatch> table = Get(document.get(), C::HostDocument::VariableTable);
    com_ptr<IDispatch> variable = Get(table.get(), C::VariableTable::Item, {Variant::I4(1)});
    Call name;
    Invoke(name, variable.get(), IdOf(variable.get(), L"name"), DISPATCH_PROPERTYGET);
    ASSERT_EQ(name.hr, S_OK) << Hex(name.hr);
    EXPECT_EQ(FromBstr(V_BSTR(name.result.get())), "x");
    Call type;
    Invoke(type, variable.get(), IdOf(variable.get(), L"Type"), DISPATCH_PROPERTYGET);
    ASSERT_EQ(type.hr, S_OK) << Hex(type.hr);
    // Clients tell a variable from a dimension by this code, so the two must differ.
    EXPECT_NE(V_I4(type.result.get()), command::kDimensionTypeCode);

    HRESULT hr = S_OK;
    // Passing hr keeps IdOf from reporting the failure that is wanted here.
    const DISPID unknown = IdOf(variable.get(), L"NoSuchMember", &hr);
    EXPECT_EQ(hr, DISP_E_UNKNOWNNAME) << Hex(hr);
    EXPECT_EQ(unknown, DISPID_UNKNOWN);
}

TEST_F(SymhostServers, ClassObjectsAnswerCoCreateInstanceUncounted) {
    constexpr DWORD kContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;  // as the library asks
    // Naming the local server context as well must not keep the class objects in this process from
    // being found.
    com_ptr<IDispatch> globals1, globals2, locator1, locator2;
    HRESULT hr = CoCreateInstance(C::CLSID_HostGlobals, nullptr, kContext, IID_IDispatch, globals1.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    hr = CoCreateInstance(C::CLSID_HostGlobals, nullptr, kContext, IID_IDispatch, globals2.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    // HostGlobals is shared: creating it twice gives one object. The locator below is made anew
    // each time.
    EXPECT_EQ(Identity(globals1.get()).get(), Identity(globals2.get()).get());
    hr = CoCreateInstance(C::CLSID_ResourceLocator, nullptr, kContext, IID_IDispatch, locator1.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    hr = CoCreateInstance(C::CLSID_ResourceLocator, nullptr, kContext, IID_IDispatch, locator2.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    // Both locators are still held here, so a second object cannot have reused the address of the
    // first.
    EXPECT_NE(Identity(locator1.get()).get(), Identity(locator2.get()).get());
    for (const GUID* clsid : {&C::CLSID_ErrorReporter, &C::CLSID_AttributeSet, &C::CLSID_tlCommand}) {
        com_ptr<IDispatch> made;
        hr = CoCreateInstance(*clsid, nullptr, kContext, IID_IDispatch, made.put_void());
        EXPECT_EQ(hr, S_OK) << Hex(hr);
    }
    // Creating objects is not a host call; the first counted one is the read of CurrentApplication
    // below.
    EXPECT_EQ(counter_.Count(), 0);

    // The way a client without any pointer gets to the host; it has to end at the same application
    // server.
    com_ptr<IDispatch> app = Get(globals1.get(), C::HostGlobals::CurrentApplication);
    EXPECT_EQ(Identity(app.get()).get(), Identity(app_.get()).get());
    EXPECT_EQ(counter_.Count(), 1);
}

TEST_F(SymhostServers, AttributeSetThroughItsVtable) {
    com_ptr<C::IHostAttributeSet> set;
    HRESULT hr = CoCreateInstance(C::CLSID_AttributeSet, nullptr, CLSCTX_INPROC_SERVER, C::IID_IHostAttributeSet,
                                  set.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    long count = -1;
    hr = set->get_Count(&count);
    // Code 91 makes the HRESULT 0x800A005B, the classic number for an object that is not set. The
    // set exists but has no document behind it yet.
    EXPECT_EQ(hr, MAKE_HRESULT(1, FACILITY_CONTROL, 91)) << "before AttachDocument: " << Hex(hr);
    com_ptr<IDispatch> document = Document();
    ASSERT_EQ(set->AttachDocument(document.get()), S_OK);
    ASSERT_EQ(set->get_Count(&count), S_OK);
    // Width and Finish from the attributes of kDocument.
    EXPECT_EQ(count, 2);

    com_ptr<C::IHostAttribute> added;
    Variant five = Variant::I4(5);
    // The interface takes the VARIANT by value; five still owns it and clears it afterwards.
    hr = set->Add(Bstr("Depth").get(), *five.get(), added.put());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    Variant value;
    ASSERT_EQ(added->get_Value(value.put()), S_OK);
    EXPECT_EQ(value.vt(), VT_I4);
    EXPECT_EQ(V_I4(value.get()), 5);

    // Out of range: the classic number as the HRESULT, the text in IErrorInfo.
    com_ptr<C::IHostAttribute> item;
    Variant ninetyNine = Variant::I4(99);
    hr = set->get_Item(*ninetyNine.get(), item.put());
    EXPECT_EQ(hr, MAKE_HRESULT(1, FACILITY_CONTROL, 9)) << Hex(hr);
    com_ptr<IErrorInfo> error;
    // S_OK means that an error object was waiting; with none set the call returns S_FALSE. It also
    // takes the object off the thread, so it can be fetched only once per failure.
    ASSERT_EQ(GetErrorInfo(0, error.put()), S_OK);
    Bstr description;
    error->GetDescription(description.put());
    EXPECT_EQ(description.Utf8(), "Subscript out of range");

    // The enumeration counts once, its Next not at all.
    const long before = counter_.Count();
    com_ptr<IUnknown> unknown;
    ASSERT_EQ(set->get__NewEnum(unknown.put()), S_OK);
    com_ptr<IEnumVARIANT> items = unknown.query<IEnumVARIANT>(IID_IEnumVARIANT);
    ASSERT_TRUE(items);
    VARIANT got[4];
    ULONG fetched = 0;
    // Four are asked for and three exist, Width, Finish and the added Depth. Next reports a short
    // batch with S_FALSE, which is no error.
    EXPECT_EQ(items->Next(4, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    // Only the first fetched entries hold anything; the rest of got was never initialized and must
    // not be cleared.
    for (ULONG i = 0; i < fetched; ++i) {
        com_ptr<C::IHostAttribute> attribute;
        EXPECT_EQ(V_DISPATCH(&got[i])->QueryInterface(C::IID_IHostAttribute, attribute.put_void()), S_OK);
        // The variants Next hands out belong to the caller, along with the object reference in
        // each.
        VariantClear(&got[i]);
    }
    EXPECT_EQ(counter_.Count(), before + 1);
}

TEST_F(SymhostServers, CommandControlRaisesTheBasicCommandsEvents) {
    com_ptr<IDispatch> control;
    HRESULT hr = CoCreateInstance(C::CLSID_tlCommand, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    com_ptr<IConnectionPointContainer> container = control.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_TRUE(container);
    com_ptr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(C::DIID_tlCommandEvents, point.put()), S_OK);

    // A failing Connect refuses the connection.
    EventSink refused;
    // Neither creating the control nor finding the connection point is counted, so call 1 is the
    // Connect made inside Advise.
    counter_.SetFailAt(1, E_FAIL);
    DWORD cookie = 0;
    hr = point->Advise(&refused, &cookie);
    EXPECT_EQ(hr, E_FAIL) << Hex(hr);
    // A refused sink must not be kept, so any reference taken during Advise has been given back.
    EXPECT_EQ(refused.refs, 0u);

    EventSink sink;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    ComHost::Command basic = host_->NewBasicCommand();
    Call put;
    // An object is assigned by reference, hence PROPERTYPUTREF. From here on the control stands
    // between the command and the sink.
    Invoke(put, control.get(), IdOf(control.get(), C::tlCommand::kCommand), DISPATCH_PROPERTYPUTREF,
           {Variant::Dispatch(basic.server.get())});
    ASSERT_EQ(put.hr, S_OK) << Hex(put.hr);
    EXPECT_EQ(counter_.Count(), 3);  // the refused Connect, Connect, Command

    host_->Raise(basic, C::DISPID_EventInitialize);
    host_->Raise(basic, C::DISPID_EventActivate);
    EXPECT_EQ(sink.events[C::DISPID_EventInitialize], 1);
    EXPECT_EQ(sink.events[C::DISPID_EventActivate], 1);
    // The size is compared because any event at all would have left an entry in the map.
    EXPECT_EQ(refused.events.size(), 0u);

    Call done;
    Invoke(done, control.get(), C::tlCommand::Done, DISPATCH_PROPERTYPUT, {Variant::Bool(true)});
    ASSERT_EQ(done.hr, S_OK) << Hex(done.hr);
    // Done is put on the control but has to show up on the native command behind it.
    EXPECT_TRUE(basic.native->done);

    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    // The cookie is spent after the first Unadvise, so a second one has to be refused.
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    host_->Raise(basic, C::DISPID_EventTerminate);
    EXPECT_EQ(sink.events[C::DISPID_EventTerminate], 0);
    // The control outlives the sink, which is a local declared later, so it must hold no reference
    // any more when the sink goes.
    EXPECT_EQ(sink.refs, 0u);
}

TEST_F(SymhostServers, ReportErrorLogsTheReportAndWritesBack) {
    com_ptr<IDispatch> reporter;
    HRESULT hr = CoCreateInstance(C::CLSID_ErrorReporter, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reporter.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    BSTR helpFile = SysAllocString(L"app.chm"), procedure = SysAllocString(L"tslSymbolBehavior.Test Proc");
    // Each argument passed by reference needs a variable of its own to point to, including the two
    // that are zero.
    LONG context = 7, number = 9, style = 48, zero1 = 0, zero2 = 0;
    std::vector<Variant> args(9);
    // Makes a variant that points at the caller's variable instead of holding a value. The
    // variable has to match vt: a LONG for VT_I4, a BSTR for VT_BSTR.
    auto byRef = [](Variant& v, VARTYPE vt, void* p) {
        V_VT(v.get()) = VT_BYREF | vt;
        V_BYREF(v.get()) = p;
    };
    args[0] = Variant::Str("src");
    args[1] = Variant::Str("it broke");
    byRef(args[2], VT_BSTR, &helpFile);
    byRef(args[3], VT_I4, &context);
    byRef(args[4], VT_I4, &number);
    byRef(args[5], VT_BSTR, &procedure);
    byRef(args[6], VT_I4, &style);
    byRef(args[7], VT_I4, &zero1);
    byRef(args[8], VT_I4, &zero2);
    Call call;
    Invoke(call, reporter.get(), C::ErrorReporter::ReportError, DISPATCH_METHOD, args);
    for (auto& a : args) V_VT(a.get()) = VT_EMPTY;  // the references are ours, not the variants'
    EXPECT_EQ(call.hr, S_OK) << Hex(call.hr);
    EXPECT_EQ(standIn_->Reports(), 1);
    // The whole line is compared, so the order of its fields matters. The two zero arguments do
    // not appear in it.
    EXPECT_NE(logText_.str().find(
                  R"({"event":"report","procedure":"tslSymbolBehavior.Test Proc","source":"src","description":"it broke","number":9,"helpFile":"app.chm","helpContext":7,"style":48})"),
              std::string::npos)
        << logText_.str();
    // The server may write through the reference, so the variable is read again after the call.
    // For the same reason the strings are freed through the variables, which frees whatever they
    // hold by then.
    EXPECT_EQ(FromBstr(procedure), "tslSymbolBehavior.Test Proc");
    SysFreeString(helpFile);
    SysFreeString(procedure);
}

// ------------------------------------------------- whole sessions of symhost.exe
std::filesystem::path OwnFolder() { return platform::win32::ModuleFolder(nullptr); }

// The summary's hostCalls of one session, or -1 (with a failure added).
long SessionHostCalls(const std::filesystem::path& folder, int attributes) {
    // The number of attributes is part of the names, so sessions of different sizes share neither
    // document, log nor registry file. The script is the same for each and is just written again.
    const auto document = folder / ("doc" + std::to_string(attributes) + ".sym");
    const auto script = folder / "script";
    const auto log = folder / ("log" + std::to_string(attributes));
    const auto registry = folder / ("registry" + std::to_string(attributes) + ".json");
    {
        // The enclosing block closes the stream, so the document is completely on disk before the
        // process starts.
        std::ofstream out(document, std::ios::binary);
        out << R"({"attributes": [)";
        // The first entry comes out as {"name": "Custom0", "type": 8, "value": "value 0"}; a comma
        // goes before each later one, and with no attributes the list is empty.
        for (int i = 0; i < attributes; ++i)
            out << (i ? ", " : "") << R"({"name": "Custom)" << i << R"(", "type": 8, "value": "value )" << i << R"("})";
        out << R"(], "symbolDefinition": {}})";
        std::ofstream(script, std::ios::binary) << "tab 2\nclick cmdOK\n";
    }
    // A registry file of its own: the window position must not carry over.
    std::wstring command = L"\"" + (OwnFolder() / L"symhost.exe").wstring() + L"\" run \"" + document.wstring() +
                           L"\" --script \"" + script.wstring() + L"\" --log \"" + log.wstring() + L"\" --registry \"" +
                           registry.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, so it gets the string's own buffer rather
    // than a constant.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "symhost.exe did not start: " << GetLastError();
        return -1;
    }
    // Waits two minutes at most. A session still running then has the exit code STILL_ACTIVE, 259,
    // and so fails the check of the status.
    WaitForSingleObject(process.hProcess, 120000);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u) << "symhost.exe on " << attributes << " attributes";
    std::ifstream in(log, std::ios::binary);
    std::string line, last;
    // Keeps the last line that is not empty, which is where the summary is expected.
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const auto at = last.find("\"hostCalls\":");
    if (last.find("\"summary\"") == std::string::npos || at == std::string::npos) {
        ADD_FAILURE() << "no summary in the log of " << attributes << " attributes: " << last;
        return -1;
    }
    // The searched text, quotes and colon included, is 12 characters long. The conversion stops at
    // the first character that is no digit, so "hostCalls":57, gives 57.
    return std::stol(last.substr(at + 12));
}

TEST(SymhostSession, HostCallsGrowLinearlyWithTheDocument) {
    if (!std::filesystem::exists(OwnFolder() / L"symhost.exe")) GTEST_SKIP() << "symhost.exe is not beside the tests";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test runs that go on at the same time out of each other's folders.
    const auto folder = std::filesystem::path(temp) / ("symhost-linear-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const long c10 = SessionHostCalls(folder, 10), c100 = SessionHostCalls(folder, 100), c1000 = SessionHostCalls(folder, 1000);
    std::error_code ec;
    // Removed before the first assertion, so a failure leaves no files behind. With the error_code
    // a failed removal does not throw.
    std::filesystem::remove_all(folder, ec);
    ASSERT_GT(c10, 0);
    // Calls per attribute are the same from 10 to 100 as from 100 to 1000.
    EXPECT_GT(c100, c10);
    // With a fixed cost of 40 and 3 calls per attribute the counts would be 70, 340 and 3040: 270
    // / 90 and 2700 / 900 are both 3 with no remainder. The remainders are checked because integer
    // division alone would hide a small deviation.
    EXPECT_EQ((c100 - c10) % 90, 0) << c10 << " " << c100;
    EXPECT_EQ((c100 - c10) / 90, (c1000 - c100) / 900) << c10 << " " << c100 << " " << c1000;
    EXPECT_EQ((c1000 - c100) % 900, 0) << c100 << " " << c1000;
}

// Runs symhost.exe with the arguments, its standard output into the file out; the exit status.
DWORD RunSymhost(const std::wstring& arguments, const std::filesystem::path& out) {
    // The child can write to the file only if the handle is inheritable and CreateProcessW is told
    // to inherit, the TRUE in its call; both are needed.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The flag replaces all three standard handles, so input and error output are handed on
    // explicitly.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + (OwnFolder() / L"symhost.exe").wstring() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    // Stays 1 when the process does not start, so the caller does not take that for success.
    DWORD status = 1;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 240000);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "symhost.exe did not start: " << GetLastError();
    }
    CloseHandle(file);
    return status;
}

// Binary mode keeps line ends as they are, so that comparing two results compares the files byte
// for byte.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder is a batch under Wine too: one COM session after another in one
// process, each document saved as a lone session saves it, a malformed one
// refused alone, and the native batch's lines and count.
TEST(SymhostSession, AFolderIsABatchOfSessionsInOneProcess) {
    if (!std::filesystem::exists(OwnFolder() / L"symhost.exe")) GTEST_SKIP() << "symhost.exe is not beside the tests";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto folder = std::filesystem::path(temp) / ("symhost-batch-" + std::to_string(GetCurrentProcessId()));
    const auto library = folder / "library";
    std::filesystem::create_directories(library);
    const std::string document = R"({"attributes": [{"name": "Width", "type": 5, "value": 900}], "symbolDefinition": {}})";
    // Three equal documents: two go into the library, while alone.sym stays outside it and is not
    // part of the batch.
    for (const char* name : {"a.sym", "b.sym", "alone.sym"})
        std::ofstream(folder / name, std::ios::binary) << document;
    std::filesystem::rename(folder / "a.sym", library / "a.sym");
    std::filesystem::rename(folder / "b.sym", library / "b.sym");
    // The text ends inside the list, so it cannot be parsed and this document is refused.
    std::ofstream(library / "broken.sym", std::ios::binary) << R"({"attributes": [)";
    // Adds an attribute and confirms with OK, so each session has a change to save.
    std::ofstream(folder / "script", std::ios::binary) << "tab 2\nset txtAttrName Finish\nselect cboType #0\nset txtValue Oak\nclick cmdAttrAdd\nclick cmdOK\n";
    const std::wstring common = L" --script \"" + (folder / "script").wstring() + L"\" --registry \"" +
                                (folder / "registry.json").wstring() + L"\"";

    // Without --out the document is saved in place; the result is the model for the batch's two
    // files.
    EXPECT_EQ(RunSymhost(L"run \"" + (folder / "alone.sym").wstring() + L"\"" + common, folder / "alone.out"), 0u);
    const DWORD status = RunSymhost(L"run \"" + library.wstring() + L"\" --out \"" + (folder / "out").wstring() + L"\"" + common,
                                    folder / "batch.out");
    EXPECT_EQ(status, 2u) << "a refused document makes the batch's status 2";
    const std::string printed = ReadAll(folder / "batch.out");
    EXPECT_NE(printed.find("broken.sym"), std::string::npos) << printed;
    // The three are a.sym, b.sym and broken.sym; only the first two are written.
    EXPECT_NE(printed.find("3 documents: 2 ran (2 written, 0 with reports), 1 refused"), std::string::npos) << printed;
    const std::string alone = ReadAll(folder / "alone.sym");
    EXPECT_NE(alone, document) << "the lone session saves its edit";
    // Both documents began with the same bytes as alone.sym, so anything carried over from one
    // session to the next would show as a difference here.
    EXPECT_EQ(ReadAll(folder / "out" / "a.sym"), alone);
    EXPECT_EQ(ReadAll(folder / "out" / "b.sym"), alone);
    EXPECT_EQ(ReadAll(library / "a.sym"), document) << "--out leaves the library as it was";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A dry run with no registry file leaves the real registry as it found it:
// the position OK saves is taken back, as is the document's every byte.
TEST(SymhostSession, ADryRunLeavesTheRealRegistryAndTheDocumentAsTheyWere) {
    if (!std::filesystem::exists(OwnFolder() / L"symhost.exe")) GTEST_SKIP() << "symhost.exe is not beside the tests";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto folder = std::filesystem::path(temp) / ("symhost-dry-run-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string document = R"({"attributes": [{"name": "Width", "type": 3, "value": 12}], "symbolDefinition": {}})";
    std::ofstream(folder / "door.sym", std::ios::binary) << document;
    // Selects the first attribute, sets its value to 14 and confirms, which should be reported as
    // the change 12 -> 14 without being saved.
    std::ofstream(folder / "script", std::ios::binary) << "tab 2\nrow 1\nset txtValue 14\nclick cmdAttrModify\nclick cmdOK\n";
    // An application key of its own: another session's import never makes it.
    const wchar_t kApplication[] = L"Software\\Tessaly\\Applications\\DryRun.Check";
    // Clears what an earlier, broken-off run may have left, so the check at the end speaks of this
    // run alone.
    SHDeleteKeyW(HKEY_CURRENT_USER, kApplication);

    // No --registry is passed, so the session works on the real registry, under the application
    // key made for this test.
    EXPECT_EQ(RunSymhost(L"run \"" + (folder / "door.sym").wstring() + L"\" --dry-run --app-key DryRun.Check --script \"" +
                             (folder / "script").wstring() + L"\"",
                         folder / "out"),
              0u);
    const std::string printed = ReadAll(folder / "out");
    EXPECT_NE(printed.find("door.sym: attributes/Width changed: 12 -> 14"), std::string::npos) << printed;
    EXPECT_NE(printed.find("changes; nothing written"), std::string::npos) << printed;
    EXPECT_EQ(ReadAll(folder / "door.sym"), document);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kApplication, 0, KEY_READ, &key), ERROR_SUCCESS)
        << "the dialog's position stayed in the registry";
    // Reached with a key only when the expectation above has failed; the handle is closed then
    // too.
    if (key) RegCloseKey(key);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
