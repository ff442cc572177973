// The real library's class over the stand-in host's COM servers registered
// in this process: HelpFileName read late-bound from the real registry, and
// a class whose construction failed (no command control to be had) taking
// Command_Initialize without anything reaching the caller.
#include "tests/win32/AddInLibrary.h"

#include "host/Document.h"
#include "host/StandIn.h"
#include "host/win32/ComHost.h"
#include "platform/win32/HostContract.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace C = contract;
using host::win32::ComHost;
using platform::win32::com_ptr;
using platform::win32::FromBstr;
using platform::win32::Narrow;
using platform::win32::unique_hkey;
using platform::win32::Variant;
using wintest::Hex;

using DllGetClassObjectFn = HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT STDAPICALLTYPE();

// An application key name no other test uses, so its registry keys are ours.
constexpr wchar_t kKeyName[] = L"CommandClassUnderWine.Application";
// The parents of the test's own key may already be on the machine, so TearDown removes only those
// SetUp found absent.
constexpr wchar_t kVendor[] = L"Software\\Tessaly";
constexpr wchar_t kApplications[] = L"Software\\Tessaly\\Applications";
const std::wstring kOwnKey = std::wstring(kApplications) + L"\\" + kKeyName;
const std::wstring kHelpKey = kOwnKey + L"\\Help\\HelpFile";

// True only if the key opens for reading; every failure, a refused access included, counts as
// absent.
bool KeyExists(const wchar_t* path) {
    unique_hkey key;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// A class factory of the test's own for one host-family class.
class OneClassFactory final : public platform::win32::RefCounted<IClassFactory> {
public:
    // The maker runs at each CreateInstance, not here, so whatever it captures must live until the
    // class object is revoked.
    explicit OneClassFactory(std::function<com_ptr<IDispatch>()> make) : make_(std::move(make)) {}
    // The out pointer is nulled first, so a refused aggregation or an empty maker leaves the
    // caller null. QueryInterface takes the caller's own reference before made lets go of its one.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        com_ptr<IDispatch> made = make_();
        return made ? made->QueryInterface(iid, out) : E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    bool Answers(REFIID iid) const override { return iid == IID_IClassFactory; }
    std::function<com_ptr<IDispatch>()> make_;
};

class CommandClassUnderWine : public wintest::AddInTest {
protected:
    void SetUp() override {
        AddInTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so the failure has to be
        // looked for here before going on.
        if (HasFatalFailure()) return;
        // Looked up before any case runs, because creating the help key also creates its missing
        // parents.
        hadVendor_ = KeyExists(kVendor);
        hadApplications_ = KeyExists(kApplications);
        // Clears what an interrupted earlier run may have left; a missing key is no error here.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOwnKey.c_str());
        standIn_ = std::make_unique<host::StandIn>(
            host::ParseDocument(R"({"attributes": [], "symbolDefinition": {}})", "test.sym"), counter_, log_,
            host::StandInOptions{Narrow(kKeyName), "Toolbar", 42006, 0x10010, true});
        host_ = std::make_unique<ComHost>(*standIn_);
    }

    // Before CoUninitialize: our class objects revoked, the host gone, the
    // registry as it was.
    void TearDown() override {
        for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
        cookies_.clear();
        host_.reset();
        standIn_.reset();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOwnKey.c_str());
        // Innermost first: RegDeleteKeyW refuses a key that still has subkeys, so the vendor key
        // could not go while Applications stood under it.
        if (!hadApplications_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kApplications);  // only if empty
        if (!hadVendor_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kVendor);
        AddInTest::TearDown();
    }

    // Makes CoCreateInstance in this process find the test's own factory for clsid. COM keeps its
    // own reference to the factory, so the local one may go; the cookie is kept for TearDown to
    // revoke. A failed ASSERT leaves only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void RegisterOwn(REFCLSID clsid, std::function<com_ptr<IDispatch>()> make) {
        com_ptr<IClassFactory> factory = com_ptr<IClassFactory>::attach(new OneClassFactory(std::move(make)));
        DWORD cookie = 0;
        const HRESULT hr = CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        ASSERT_EQ(hr, S_OK) << "CoRegisterClassObject: " << Hex(hr);
        cookies_.push_back(cookie);
    }

    // A new DefSymbolBehavior from the library's class factory, by its dispatch interface.
    com_ptr<IDispatch> NewClass() {
        // Asks the loaded library directly, so it need not be registered. ASSERT needs a void
        // function, hence the EXPECTs and a null result on failure, which callers must test.
        auto* getClassObject = Export<DllGetClassObjectFn>("DllGetClassObject");
        EXPECT_NE(getClassObject, nullptr);
        if (!getClassObject) return {};
        com_ptr<IClassFactory> factory;
        HRESULT hr = getClassObject(C::CLSID_DefSymbolBehavior, IID_IClassFactory, factory.put_void());
        EXPECT_EQ(hr, S_OK) << "DllGetClassObject: " << Hex(hr);
        com_ptr<IDispatch> object;
        if (factory) {
            // The pointer is stored as an IDispatch through a void pointer, which holds only
            // because the interface asked for derives from IDispatch.
            hr = factory->CreateInstance(nullptr, C::IID__DefSymbolBehavior, object.put_void());
            EXPECT_EQ(hr, S_OK) << "CreateInstance: " << Hex(hr);
        }
        return object;
    }

    static DISPID IdOf(IDispatch* object, const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // Stays unknown if the look-up fails, so the caller's comparison with the contract's
        // number stops the test.
        DISPID id = DISPID_UNKNOWN;
        const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        EXPECT_EQ(hr, S_OK) << "GetIDsOfNames(" << Narrow(name) << "): " << Hex(hr);
        return id;
    }

    // The procedure of every report the stand-in's reporter logged, in order.
    std::vector<std::string> Reports() const {
        std::vector<std::string> procedures;
        std::istringstream lines(logText_.str());
        const std::string tag = "\"procedure\":\"";
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\"event\":\"report\"") == std::string::npos) continue;
            const auto at = line.find(tag);
            // The name runs from behind the tag to the next quote: with the 13-character tag at 20
            // and that quote at 36, it is the 3 characters from 33. A report without the tag gives
            // its whole line, so the comparison fails and shows it.
            procedures.push_back(at == std::string::npos ? line
                                                         : line.substr(at + tag.size(), line.find('"', at + tag.size()) - at - tag.size()));
        }
        return procedures;
    }

    // After the last class is gone: the library holds nothing of the host
    // and may be unloaded.
    void ExpectLibraryLetGo() {
        const HRESULT hr = Export<DllCanUnloadNowFn>("DllCanUnloadNow")();
        EXPECT_EQ(hr, S_OK) << "DllCanUnloadNow: " << Hex(hr);
        EXPECT_EQ(host_->LiveServers(), 0u) << "host servers the library still holds";
    }

    host::CallCounter counter_;
    std::ostringstream logText_;
    session::SessionLog log_{&logText_};
    std::unique_ptr<host::StandIn> standIn_;
    std::unique_ptr<ComHost> host_;
    std::vector<DWORD> cookies_;
    bool hadVendor_ = false, hadApplications_ = false;
};

TEST_F(CommandClassUnderWine, HelpFileNameLateBoundFromTheRegistry) {
    // Needed before NewClass: the class makes host objects while it is constructed, and the next
    // test shows what a missing one does.
    ASSERT_NO_THROW(host_->RegisterClasses());
    {
        // The block ends the object's life before ExpectLibraryLetGo asks whether the library can
        // be unloaded.
        com_ptr<IDispatch> object = NewClass();
        ASSERT_TRUE(object);
        const DISPID id = IdOf(object.get(), L"HelpFileName");
        ASSERT_EQ(id, C::DISPID_HelpFileName) << std::hex << id;

        struct Case {
            const char* what;
            bool key;
            const wchar_t* value;  // the key's default value; null: none
            const char* expected;
        };
        // The extension is added only when the value has no point anywhere: a missing value gives
        // just .chm, and a point in the folder name is enough to leave the path as it is.
        const Case cases[] = {
            {"no key", false, nullptr, ".chm"},
            {"key without a value", true, nullptr, ".chm"},
            {"no point", true, L"C:\\Help\\symbols", "C:\\Help\\symbols.chm"},
            {"another extension", true, L"C:\\Help\\symbols.hlp", "C:\\Help\\symbols.hlp"},
            {"point in a folder name", true, L"C:\\Help.d\\symbols", "C:\\Help.d\\symbols"},
        };
        // One class for all: the value is read afresh at every get.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case starts without the key, so no value carries over from the one before.
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOwnKey.c_str());
            if (c.key) {
                unique_hkey key;
                LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHelpKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, key.put(), nullptr);
                ASSERT_EQ(status, ERROR_SUCCESS) << "RegCreateKeyEx: " << Hex(HRESULT_FROM_WIN32(status));
                if (c.value) {
                    // The registry counts bytes and wants the ending null included: the 15
                    // characters of the "no point" path make (15 + 1) * 2 = 32.
                    const DWORD bytes = static_cast<DWORD>((wcslen(c.value) + 1) * sizeof(wchar_t));
                    status = RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.value), bytes);
                    ASSERT_EQ(status, ERROR_SUCCESS) << "RegSetValueEx: " << Hex(HRESULT_FROM_WIN32(status));
                }
            }
            // Taken just before the call, so the difference below belongs to this one get.
            const long calls = counter_.Count();
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            Variant result;
            EXCEPINFO info = {};
            UINT argError = 0;
            const HRESULT hr =
                object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.put(), &info, &argError);
            ASSERT_EQ(hr, S_OK) << "Invoke(HelpFileName): " << Hex(hr) << " " << FromBstr(info.bstrDescription);
            ASSERT_EQ(result.vt(), VT_BSTR) << "Invoke(HelpFileName): " << Hex(hr);
            EXPECT_EQ(FromBstr(V_BSTR(result.get())), c.expected) << "Invoke(HelpFileName): " << Hex(hr);
            // CurrentApplication and RegistryKeyName; the globals' creation is no host call.
            EXPECT_EQ(counter_.Count() - calls, 2) << "host calls of one HelpFileName, Invoke: " << Hex(hr);
        }
    }
    EXPECT_EQ(Reports(), std::vector<std::string>{}) << logText_.str();
    EXPECT_EQ(standIn_->Reports(), 0);
    ExpectLibraryLetGo();
}

TEST_F(CommandClassUnderWine, CommandInitializeAfterAFailedConstructionReportsAndReturnsOk) {
    // The reporter and the globals, but no command control to be made.
    host::win32::Bridge& servers = host_->Servers();
    host::StandIn& standIn = *standIn_;
    ASSERT_NO_FATAL_FAILURE(RegisterOwn(C::CLSID_HostGlobals, [&] { return host::win32::Wrap(servers, standIn.Globals()); }));
    ASSERT_NO_FATAL_FAILURE(RegisterOwn(C::CLSID_ErrorReporter, [&] { return host::win32::Wrap(servers, standIn.Reporter()); }));
    {
        // Checks the test's own premise: on a machine where a command control can be created,
        // construction would not fail in the way tested here.
        com_ptr<IUnknown> control;
        const HRESULT hr =
            CoCreateInstance(C::CLSID_tlCommand, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown, control.put_void());
        ASSERT_TRUE(FAILED(hr)) << "a command control is to be had here: " << Hex(hr);
    }

    const std::string formInitialize = "tslSymbolBehavior.DefineSymBehavior Form_Initialize";
    const std::string classInitialize = "tslSymbolBehavior.DefSymbolBehavior Class_Initialize";
    const std::string commandInitialize = "tslSymbolBehavior.DefSymbolBehavior Command_Initialize";
    {
        com_ptr<IDispatch> object = NewClass();
        ASSERT_TRUE(object);
        // One failure is reported twice, by the form and then by the class around it, yet NewClass
        // still got S_OK and a live object.
        EXPECT_EQ(Reports(), (std::vector<std::string>{formInitialize, classInitialize})) << logText_.str();

        ComHost::Command basic = host_->NewBasicCommand();
        const DISPID id = IdOf(object.get(), L"Command_Initialize");
        ASSERT_EQ(id, C::DISPID_Command_Initialize) << std::hex << id;
        // BasicCmd is in/out: passed by reference, as a host passes it.
        IDispatch* basicCmd = basic.server.get();
        // The callee may release and replace an in/out pointer, so the variable needs a reference
        // of its own beside the one basic.server holds. It is released below, whichever pointer
        // came back.
        basicCmd->AddRef();
        VARIANT arg;
        VariantInit(&arg);
        // A by-reference VARIANT owns nothing, so arg needs no clearing.
        V_VT(&arg) = VT_BYREF | VT_DISPATCH;
        V_DISPATCHREF(&arg) = &basicCmd;
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        Variant result;
        EXCEPINFO info = {};
        UINT argError = 0;
        const HRESULT hr =
            object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.put(), &info, &argError);
        EXPECT_EQ(hr, S_OK) << "Invoke(Command_Initialize): " << Hex(hr) << " " << FromBstr(info.bstrDescription);
        EXPECT_EQ(result.vt(), VT_EMPTY) << "Invoke(Command_Initialize): " << Hex(hr);
        EXPECT_EQ(basicCmd, basic.server.get()) << "the command came back changed; Invoke: " << Hex(hr);
        if (basicCmd) basicCmd->Release();
        // The strings of an EXCEPINFO are the caller's to free; it began zeroed, and SysFreeString
        // ignores null.
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);

        // The log is never emptied, so the two reports of the construction stand before the new
        // one.
        EXPECT_EQ(Reports(), (std::vector<std::string>{formInitialize, classInitialize, commandInitialize}))
            << "Invoke: " << Hex(hr) << "\n" << logText_.str();
        // Nothing started: the three reports are all the host saw.
        EXPECT_EQ(counter_.Count(), 3) << "Invoke: " << Hex(hr);
        EXPECT_FALSE(basic.native->done);
    }
    // The resource library was never loaded: freeing its zero handle is quiet.
    EXPECT_EQ(standIn_->Reports(), 3) << logText_.str();
    ExpectLibraryLetGo();
}

}  // namespace
