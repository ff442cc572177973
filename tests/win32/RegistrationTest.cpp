// QENRegisterServer and QENUnregisterServer: what a host finds in the
// registry after each, and that creation by programmatic identifier
// follows them.
#include "tests/win32/AddInLibrary.h"

#include "platform/win32/HostContract.h"

#include <string>

using platform::win32::com_ptr;
using platform::win32::unique_hkey;
using wintest::Hex;

namespace {

using ServerFn = HRESULT STDAPICALLTYPE();

// StringFromGUID2 writes 38 characters, braces included, and a terminator, so 40 is enough. The
// braced form is what the registry uses, so the result serves both as a key name and as an
// expected value.
std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// The default (or named) value of HKCR\path; nullopt-like "<absent>" when
// the key or the value is not there.
std::string ReadValue(const std::wstring& path, const wchar_t* name = nullptr) {
    unique_hkey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return "<absent>";
    wchar_t text[1024];
    // The size goes in and comes back in bytes, not characters, hence the division by
    // sizeof(wchar_t) below.
    DWORD size = sizeof text, type = 0;
    // A text that does not fit the 1024 characters fails with ERROR_MORE_DATA, so it too reads as
    // "<absent>", as does a value of another type.
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return "<absent>";
    // The stored size usually includes the terminator. Going through c_str() cuts the text at the
    // first null, so the result compares equal to a plain literal, and a value stored without a
    // terminator still gets one from the wstring.
    return platform::win32::Narrow(std::wstring(text, size / sizeof(wchar_t)).c_str());
}

// True only when the key opens for reading; every failure to open counts as not there.
bool KeyExists(const std::wstring& path) {
    unique_hkey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

const std::wstring kClsidKey = L"CLSID\\" + GuidText(contract::CLSID_DefSymbolBehavior);

class Registration : public wintest::AddInTest {
protected:
    void SetUp() override {
        AddInTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // look before it asks for exports.
        if (HasFatalFailure()) return;
        registerServer_ = Export<ServerFn>("QENRegisterServer");
        unregisterServer_ = Export<ServerFn>("QENUnregisterServer");
        // Register and Unregister call through these pointers without a check of their own; a
        // missing export has to stop the test here.
        ASSERT_NE(registerServer_, nullptr);
        ASSERT_NE(unregisterServer_, nullptr);
    }
    // Whatever a test did, the prefix is left without the registration.
    void TearDown() override {
        // The pointer is still null when SetUp stopped early. The result is ignored, since a test
        // may have unregistered already. The call comes before the base class tears down, because
        // the function belongs to the add-in.
        if (unregisterServer_) unregisterServer_();
        AddInTest::TearDown();
    }

    // The assertion ends only this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE so that the
    // test itself stops as well.
    void Register() {
        const HRESULT hr = registerServer_();
        ASSERT_EQ(hr, S_OK) << "QENRegisterServer: " << Hex(hr);
    }
    void Unregister() {
        const HRESULT hr = unregisterServer_();
        ASSERT_EQ(hr, S_OK) << "QENUnregisterServer: " << Hex(hr);
    }

    ServerFn* registerServer_ = nullptr;
    ServerFn* unregisterServer_ = nullptr;
};

TEST_F(Registration, CreatesByProgIdOnceRegistered) {
    ASSERT_NO_FATAL_FAILURE(Register());
    CLSID clsid = {};
    HRESULT hr = CLSIDFromProgID(contract::kProgId, &clsid);
    ASSERT_EQ(hr, S_OK) << "CLSIDFromProgID: " << Hex(hr);
    EXPECT_TRUE(IsEqualGUID(clsid, contract::CLSID_DefSymbolBehavior));

    com_ptr<IDispatch> object;
    // The class is created with the identifier just looked up, not with the constant, so both
    // steps a host takes depend on what was registered.
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, contract::IID__DefSymbolBehavior, object.put_void());
    ASSERT_EQ(hr, S_OK) << "CoCreateInstance: " << Hex(hr);
    // The earlier interface identifier has to be answered with the very same pointer as the
    // current one.
    com_ptr<IDispatch> earlier = object.query<IDispatch>(contract::IID_DefSymbolBehavior___v0);
    EXPECT_EQ(earlier.get(), object.get());
}

TEST_F(Registration, WritesClassProgIdAndInterfaces) {
    ASSERT_NO_FATAL_FAILURE(Register());
    const std::string path = platform::win32::Narrow(wintest::AddInPath());
    const std::string libid = platform::win32::Narrow(GuidText(contract::LIBID_tslSymbolBehavior412));
    const std::string clsid = platform::win32::Narrow(GuidText(contract::CLSID_DefSymbolBehavior));

    // The server path is the full path of the file; compare without case
    // as the file system does.
    EXPECT_EQ(CompareStringOrdinal(platform::win32::Wide(ReadValue(kClsidKey + L"\\InprocServer32")).c_str(), -1,
                                   platform::win32::Wide(path).c_str(), -1, TRUE),
              CSTR_EQUAL)
        << ReadValue(kClsidKey + L"\\InprocServer32");
    EXPECT_EQ(ReadValue(kClsidKey + L"\\InprocServer32", L"ThreadingModel"), "Apartment");
    EXPECT_EQ(ReadValue(kClsidKey + L"\\ProgID"), "tslSymbolBehavior412.DefSymbolBehavior");
    EXPECT_EQ(ReadValue(kClsidKey + L"\\TypeLib"), libid);
    EXPECT_EQ(ReadValue(std::wstring(contract::kProgId) + L"\\CLSID"), clsid);

    // Both the current interface and the earlier one need their own key, as a host may hold either
    // identifier.
    for (REFIID iid : {contract::IID__DefSymbolBehavior, contract::IID_DefSymbolBehavior___v0}) {
        const std::wstring key = L"Interface\\" + GuidText(iid);
        SCOPED_TRACE(platform::win32::Narrow(key));
        // This is the class of Automation's own marshaler, which works from a type library; the
        // TypeLib value checked next tells it which one.
        EXPECT_EQ(ReadValue(key + L"\\ProxyStubClsid32"), "{00020424-0000-0000-C000-000000000046}");
        EXPECT_EQ(ReadValue(key + L"\\TypeLib"), libid);
    }

    // The type library is found through the registry, at the library file.
    BSTR registered = nullptr;
    // Asks for version 1.1 in language 0x0409, US English. The path comes back as a BSTR that the
    // caller frees, which is done once it is copied.
    const HRESULT hr = QueryPathOfRegTypeLib(contract::LIBID_tslSymbolBehavior412, 1, 1, 0x0409, &registered);
    ASSERT_EQ(hr, S_OK) << "QueryPathOfRegTypeLib: " << Hex(hr);
    const std::string registeredPath = platform::win32::FromBstr(registered);
    SysFreeString(registered);
    EXPECT_EQ(CompareStringOrdinal(platform::win32::Wide(registeredPath).c_str(), -1,
                                   platform::win32::Wide(path).c_str(), -1, TRUE),
              CSTR_EQUAL)
        << registeredPath;
}

TEST_F(Registration, UnregisterRemovesWhatRegisterWrote) {
    ASSERT_NO_FATAL_FAILURE(Register());
    ASSERT_NO_FATAL_FAILURE(Unregister());
    // Each element has to be a std::wstring for the braced list to have one type, hence the
    // conversion of kProgId. Only the top keys are tried, since a key that is gone has no subkeys
    // left.
    for (const std::wstring& key :
         {kClsidKey, std::wstring(contract::kProgId), L"Interface\\" + GuidText(contract::IID__DefSymbolBehavior),
          L"Interface\\" + GuidText(contract::IID_DefSymbolBehavior___v0),
          L"TypeLib\\" + GuidText(contract::LIBID_tslSymbolBehavior412)})
        EXPECT_FALSE(KeyExists(key)) << platform::win32::Narrow(key);

    CLSID clsid = {};
    HRESULT hr = CLSIDFromProgID(contract::kProgId, &clsid);
    EXPECT_EQ(hr, CO_E_CLASSSTRING) << "CLSIDFromProgID: " << Hex(hr);
    com_ptr<IUnknown> object;
    // Created by the class identifier itself, because the lookup above gave none; this shows that
    // the CLSID entry is gone too, not just the name.
    hr = CoCreateInstance(contract::CLSID_DefSymbolBehavior, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          object.put_void());
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG) << "CoCreateInstance: " << Hex(hr);
}

TEST_F(Registration, UnregisterTwiceAndRegisterTwiceSucceed) {
    ASSERT_NO_FATAL_FAILURE(Register());
    ASSERT_NO_FATAL_FAILURE(Register());
    ASSERT_NO_FATAL_FAILURE(Unregister());
    // The second call finds nothing to remove and must still return S_OK. TearDown relies on the
    // same, as it unregisters once more after this.
    ASSERT_NO_FATAL_FAILURE(Unregister());
    EXPECT_FALSE(KeyExists(kClsidKey));
}

}  // namespace
