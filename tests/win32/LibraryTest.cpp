// The library file as a host and the run time see it: exports, the class
// factory and the object's interfaces, the embedded type library, the
// resources, and when the library may be unloaded.
#include "tests/win32/AddInLibrary.h"

#include "platform/win32/HostContract.h"
#include "addin/DefSymbolBehaviorInterface.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

using platform::win32::Bstr;
using platform::win32::com_ptr;
using wintest::Hex;

namespace {

using DllGetClassObjectFn = HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT STDAPICALLTYPE();

// The helpers here return values, so they check with EXPECT_ macros: the ASSERT_ ones need a
// function returning void. A failed step is recorded and the helper goes on, so a caller gets an
// empty pointer or vector and must test it before use.
class Library : public wintest::AddInTest {
protected:
    // A new object straight from the library's class factory.
    com_ptr<IUnknown> NewObject() {
        auto* getClassObject = Export<DllGetClassObjectFn>("DllGetClassObject");
        EXPECT_NE(getClassObject, nullptr);
        com_ptr<IClassFactory> factory;
        HRESULT hr = getClassObject(contract::CLSID_DefSymbolBehavior, IID_IClassFactory, factory.put_void());
        EXPECT_EQ(hr, S_OK) << "DllGetClassObject: " << Hex(hr);
        com_ptr<IUnknown> object;
        // Without a factory the object stays empty, and the caller's own ASSERT ends the test. The
        // factory reference is local, so after the return the caller holds just the object, which
        // the unloading test relies on when it counts references.
        if (factory) {
            hr = factory->CreateInstance(nullptr, IID_IUnknown, object.put_void());
            EXPECT_EQ(hr, S_OK) << "CreateInstance: " << Hex(hr);
        }
        return object;
    }

    // Works from the library's path rather than from the loaded module: LoadTypeLib opens the file
    // and finds the type library embedded in it as a resource.
    com_ptr<ITypeLib> TypeLib() {
        com_ptr<ITypeLib> typeLib;
        const HRESULT hr = LoadTypeLib(wintest::AddInPath().c_str(), typeLib.put());
        EXPECT_EQ(hr, S_OK) << "LoadTypeLib: " << Hex(hr);
        return typeLib;
    }

    // Accepts the identifier of an interface, a coclass or an alias, since GetTypeInfoOfGuid looks
    // through the types of the library by GUID. The result is empty when the library does not load
    // or has no such type.
    com_ptr<ITypeInfo> TypeInfo(REFGUID guid) {
        com_ptr<ITypeInfo> info;
        if (com_ptr<ITypeLib> typeLib = TypeLib()) {
            const HRESULT hr = typeLib->GetTypeInfoOfGuid(guid, info.put());
            EXPECT_EQ(hr, S_OK) << "GetTypeInfoOfGuid: " << Hex(hr);
        }
        return info;
    }

    // The raw bytes of one resource of the loaded library, in one language.
    std::vector<unsigned char> Resource(const wchar_t* type, const wchar_t* name, WORD language) {
        HRSRC found = FindResourceExW(module_, type, name, language);
        // A resource that is not there gives an empty vector and no test failure here, so callers
        // check empty() or the size before they read bytes.
        if (!found) return {};
        // Resource memory belongs to the module and needs no unlocking or freeing. The bytes are
        // copied, so the result does not depend on the module staying loaded.
        const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
        return std::vector<unsigned char>(data, data + SizeofResource(module_, found));
    }
};

constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
// Works out as 0x0409: sublanguage 1 shifted left by ten bits is 0x0400, plus 9 for English. The
// type library's lcid and the version block's translation are checked against the same number.
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Pairs a TYPEATTR with the ITypeInfo that lent it. The structure must go back through that same
// interface, so a reference to it is held here; tests also use info for further calls on the type.
struct TypeAttr {
    com_ptr<ITypeInfo> info;
    TYPEATTR* attr = nullptr;
    // An empty pointer is accepted, so the result of TypeInfo or VtableSide can be passed in
    // directly. One ASSERT_TRUE on the object then covers both a failed lookup and a failed
    // GetTypeAttr.
    explicit TypeAttr(const com_ptr<ITypeInfo>& i) : info(i) {
        if (info) {
            EXPECT_EQ(info->GetTypeAttr(&attr), S_OK);
        }
    }
    ~TypeAttr() {
        // The destructor body runs before the members are destroyed, so info still holds its
        // reference when the attributes are given back.
        if (attr) info->ReleaseTypeAttr(attr);
    }
    // Returns null when there are no attributes, so test the object as a bool before the first use
    // of the arrow.
    const TYPEATTR* operator->() const { return attr; }
    explicit operator bool() const { return attr != nullptr; }
};

// ---------------------------------------------------------------- exports

// The names in the export directory of the file itself (PE32+), not of the
// image the loader made.
std::vector<std::string> ExportNames(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    // The whole file is read at once. If it cannot be opened the vector is empty, and the first
    // header read below throws instead of giving an empty list of names.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Turns a file offset into a pointer after checking that size bytes from there lie within the
    // file. A range that ends exactly at the last byte is accepted. The exception ends the test as
    // a failure.
    auto at = [&](std::size_t offset, std::size_t size) {
        if (offset + size > bytes.size()) throw std::out_of_range("past the end of the file");
        return bytes.data() + offset;
    };
    IMAGE_DOS_HEADER dos;
    // Headers are copied out with memcpy because their offsets in the byte buffer need not suit
    // the alignment of the structures.
    std::memcpy(&dos, at(0, sizeof dos), sizeof dos);
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, at(dos.e_lfanew, sizeof nt), sizeof nt);
    const IMAGE_DATA_DIRECTORY dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // The section table follows the optional header, whose length is taken from the file header.
    // With the usual 240 bytes, the table starts 4 + 20 + 240 = 264 bytes after e_lfanew.
    const std::size_t sections = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    // Addresses in the headers are relative to the loaded image, while the bytes here are laid out
    // as on disk, so each one is translated through its section. For a section at address 0x5000
    // with its data at file offset 0x3400, address 0x5010 becomes 0x3410.
    auto fileOffset = [&](DWORD rva) -> std::size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER s;
            std::memcpy(&s, at(sections + i * sizeof s, sizeof s), sizeof s);
            // The two sizes differ: the size on disk is rounded up to the file alignment, and the
            // size in memory can exceed it where the rest is zero-filled. Taking the larger
            // accepts an address that falls within either.
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        throw std::out_of_range("address in no section");
    };
    std::vector<std::string> names;
    // A zero address in the directory entry means that the image has no export directory. It must
    // be caught here, since address 0 lies in no section and fileOffset would throw.
    if (dir.VirtualAddress == 0) return names;
    IMAGE_EXPORT_DIRECTORY exports;
    std::memcpy(&exports, at(fileOffset(dir.VirtualAddress), sizeof exports), sizeof exports);
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        DWORD nameRva;
        // AddressOfNames leads to an array of 4-byte addresses, one for each name, and each of
        // these leads to a zero-terminated string. Two translations are therefore needed: one for
        // the array and one for the text.
        std::memcpy(&nameRva, at(fileOffset(exports.AddressOfNames) + i * 4, 4), 4);
        names.emplace_back(at(fileOffset(nameRva), 1));
    }
    // The first count covers the address table, the second the names. An export that has just an
    // ordinal would make the first one larger and would be missing from the returned list.
    EXPECT_EQ(exports.NumberOfFunctions, exports.NumberOfNames) << "exports by ordinal only";
    return names;
}

TEST_F(Library, ExportsExactlyTheFourEntryPoints) {
    const std::vector<std::string> names = ExportNames(wintest::AddInPath());
    // The vectors are compared element by element, so order matters and an extra export fails too.
    // The linker sorts the name table for the loader's binary search, which is why the expected
    // names are in alphabetical order.
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "QENRegisterServer",
                                               "QENUnregisterServer"}));
}

// ------------------------------------------------------- factory and object

TEST_F(Library, FactoryKnowsOnlyItsClass) {
    auto* getClassObject = Export<DllGetClassObjectFn>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    com_ptr<IClassFactory> factory;
    // A class identifier from the same contract that the factory function must refuse. The out
    // pointer has to stay empty, and the same variable is then filled by the accepted call below.
    HRESULT hr = getClassObject(contract::CLSID_HostGlobals, IID_IClassFactory, factory.put_void());
    EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE) << Hex(hr);
    EXPECT_FALSE(factory);

    hr = getClassObject(contract::CLSID_DefSymbolBehavior, IID_IClassFactory, factory.put_void());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    com_ptr<IUnknown> outer = NewObject();
    com_ptr<IUnknown> aggregated;
    // The request is for IID_IUnknown, the one interface COM allows when aggregating, so the
    // refusal can come just from the outer object and not from the interface asked for.
    hr = factory->CreateInstance(outer.get(), IID_IUnknown, aggregated.put_void());
    EXPECT_EQ(hr, CLASS_E_NOAGGREGATION) << Hex(hr);
}

TEST_F(Library, BothInterfaceIdentifiersGiveTheSameInterface) {
    com_ptr<IUnknown> object = NewObject();
    ASSERT_TRUE(object);
    com_ptr<IDispatch> current, earlier, dispatch;
    HRESULT hr = object->QueryInterface(contract::IID__DefSymbolBehavior, current.put_void());
    ASSERT_EQ(hr, S_OK) << "_DefSymbolBehavior: " << Hex(hr);
    hr = object->QueryInterface(contract::IID_DefSymbolBehavior___v0, earlier.put_void());
    ASSERT_EQ(hr, S_OK) << "DefSymbolBehavior___v0: " << Hex(hr);
    hr = object->QueryInterface(IID_IDispatch, dispatch.put_void());
    ASSERT_EQ(hr, S_OK) << "IDispatch: " << Hex(hr);
    // Equal pointers mean that one vtable serves both identifiers and IDispatch. Other tests
    // depend on this when they cast an IDispatch pointer to the dual interface.
    EXPECT_EQ(current.get(), earlier.get());
    EXPECT_EQ(current.get(), dispatch.get());

    // The private session hook is there too, with the same identity.
    com_ptr<IUnknown> driver, identity;
    hr = object->QueryInterface(contract::IID_ISessionDriver, driver.put_void());
    EXPECT_EQ(hr, S_OK) << "ISessionDriver: " << Hex(hr);
    if (driver) {
        // COM requires that asking for IUnknown through any interface of an object gives the same
        // pointer. NewObject returned the object as IUnknown, so the two can be compared directly.
        hr = driver->QueryInterface(IID_IUnknown, identity.put_void());
        EXPECT_EQ(identity.get(), object.get()) << Hex(hr);
    }

    com_ptr<IUnknown> other;
    // An interface that belongs to the factory, not to the object. Besides the error code, the out
    // pointer must be null, as COM demands of a failed QueryInterface.
    hr = object->QueryInterface(IID_IClassFactory, other.put_void());
    EXPECT_EQ(hr, E_NOINTERFACE) << Hex(hr);
    EXPECT_FALSE(other);
}

// ------------------------------------------------------------ type library

TEST_F(Library, TypeLibraryAttributes) {
    com_ptr<ITypeLib> typeLib = TypeLib();
    ASSERT_TRUE(typeLib);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(typeLib->GetLibAttr(&attr), S_OK);
    // The attributes are checked with EXPECT_ macros so that a mismatch does not leave the test
    // before ReleaseTLibAttr gives the structure back.
    EXPECT_TRUE(IsEqualGUID(attr->guid, contract::LIBID_tslSymbolBehavior412));
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 1);
    EXPECT_EQ(attr->lcid, 0x0409u);
    EXPECT_EQ(attr->syskind, SYS_WIN64);
    typeLib->ReleaseTLibAttr(attr);

    Bstr name, help;
    // Index -1 asks for the name and help text of the library itself instead of one of its types.
    const HRESULT hr = typeLib->GetDocumentation(-1, name.put(), help.put(), nullptr, nullptr);
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    EXPECT_EQ(name.Utf8(), "tslSymbolBehavior412");
    EXPECT_EQ(help.Utf8(), "Tessaly Define Symbol Properties 4.1.2");
}

// The vtable side of the dual interface, which holds its own flags.
com_ptr<ITypeInfo> VtableSide(const com_ptr<ITypeInfo>& dispatch) {
    com_ptr<ITypeInfo> vtable;
    HREFTYPE ref = 0;
    // Index -1 is the special request that leads from the dispatch side of a dual interface to its
    // vtable side. It yields a handle, which GetRefTypeInfo on the same type info turns into the
    // other description.
    HRESULT hr = dispatch->GetRefTypeOfImplType(-1, &ref);
    EXPECT_EQ(hr, S_OK) << "GetRefTypeOfImplType(-1): " << Hex(hr);
    if (SUCCEEDED(hr)) {
        hr = dispatch->GetRefTypeInfo(ref, vtable.put());
        EXPECT_EQ(hr, S_OK) << "GetRefTypeInfo: " << Hex(hr);
    }
    return vtable;
}

TEST_F(Library, InterfaceIsDualHiddenNonextensibleAutomation) {
    com_ptr<ITypeInfo> dispatch = TypeInfo(contract::IID__DefSymbolBehavior);
    ASSERT_TRUE(dispatch);
    {
        // Looked up by its identifier, a dual interface is its dispatch side.
        TypeAttr attr(dispatch);
        ASSERT_TRUE(attr);
        EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
        // The flags are masked before the comparison, so each one listed must be set while further
        // flags are tolerated. The vtable side below is checked for TYPEFLAG_FOLEAUTOMATION in
        // place of TYPEFLAG_FDISPATCHABLE.
        const WORD flags = TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
        EXPECT_EQ(attr->wTypeFlags & flags, flags) << "flags 0x" << std::hex << attr->wTypeFlags;
    }
    TypeAttr attr(VtableSide(dispatch));
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    // Both sides carry the same identifier, so the GUID alone cannot tell them apart; the typekind
    // does.
    EXPECT_TRUE(IsEqualGUID(attr->guid, contract::IID__DefSymbolBehavior));
    const WORD flags = TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
    EXPECT_EQ(attr->wTypeFlags & flags, flags) << "flags 0x" << std::hex << attr->wTypeFlags;

    Bstr name, help;
    DWORD context = 0;
    // MEMBERID_NIL asks for the documentation of the type itself and not of one of its members.
    const HRESULT hr = dispatch->GetDocumentation(MEMBERID_NIL, name.put(), help.put(), &context, nullptr);
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    EXPECT_EQ(name.Utf8(), "_DefSymbolBehavior");
    // Backslash and n, two characters.
    EXPECT_EQ(help.Utf8(), "Define symbol properties\\nSymbol Properties");
    EXPECT_EQ(context, 42006u);
}

TEST_F(Library, MembersAndTheirIds) {
    com_ptr<ITypeInfo> dispatch = TypeInfo(contract::IID__DefSymbolBehavior);
    ASSERT_TRUE(dispatch);
    const struct {
        const wchar_t* name;
        MEMBERID id;
    } members[] = {{L"Command_Initialize", contract::DISPID_Command_Initialize},
                   {L"HelpFileName", contract::DISPID_HelpFileName}};
    for (const auto& m : members) {
        MEMBERID id = 0;
        // GetIDsOfNames takes an array of non-const strings, hence the cast. Here the array is the
        // single pointer name.
        LPOLESTR name = const_cast<LPOLESTR>(m.name);
        const HRESULT hr = dispatch->GetIDsOfNames(&name, 1, &id);
        EXPECT_EQ(hr, S_OK) << Hex(hr);
        EXPECT_EQ(id, m.id) << std::hex << id;
    }

    // The vtable side: the two members in slot order after IDispatch's seven.
    com_ptr<ITypeInfo> vtable = VtableSide(dispatch);
    ASSERT_TRUE(vtable);
    TypeAttr attr(vtable);
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    // Counts the functions the interface adds itself; those inherited from IDispatch are not
    // included. It is an ASSERT because the loop below reads both descriptions by index.
    ASSERT_EQ(attr->cFuncs, 2);
    const struct {
        MEMBERID id;
        INVOKEKIND kind;
        // On the vtable side a property's result is an explicit out parameter, so the getter
        // counts one parameter although a late-bound caller passes no arguments.
        short params;
    } slots[] = {{contract::DISPID_Command_Initialize, INVOKE_FUNC, 1}, {contract::DISPID_HelpFileName, INVOKE_PROPERTYGET, 1}};
    for (UINT i = 0; i < 2; ++i) {
        FUNCDESC* func = nullptr;
        ASSERT_EQ(vtable->GetFuncDesc(i, &func), S_OK);
        EXPECT_EQ(func->memid, slots[i].id) << i;
        EXPECT_EQ(func->invkind, slots[i].kind) << i;
        EXPECT_EQ(func->cParams, slots[i].params) << i;
        // oVft is an offset in bytes. With 8-byte pointers the first member is at 7 * 8 = 56 and
        // the second at 8 * 8 = 64. Swapping or inserting members would move these slots and break
        // callers bound to the vtable.
        EXPECT_EQ(func->oVft, static_cast<short>((7 + i) * sizeof(void*))) << i;
        if (i == 0) {
            // [in, out] IDispatch**
            const ELEMDESC& p = func->lprgelemdescParam[0];
            // VT_DISPATCH already stands for an IDispatch pointer, so a single VT_PTR around it
            // describes the double pointer.
            EXPECT_EQ(p.tdesc.vt, VT_PTR);
            EXPECT_EQ(p.tdesc.lptdesc->vt, VT_DISPATCH);
            EXPECT_EQ(p.paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT), PARAMFLAG_FIN | PARAMFLAG_FOUT);
        }
        vtable->ReleaseFuncDesc(func);
    }
}

TEST_F(Library, CoclassIsCreatableWithTheInterfaceAsDefault) {
    TypeAttr attr(TypeInfo(contract::CLSID_DefSymbolBehavior));
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE) << attr->wTypeFlags;
    // Exactly one interface is listed, so index 0 below is that interface and the default flag has
    // no rival.
    ASSERT_EQ(attr->cImplTypes, 1);
    INT implFlags = 0;
    EXPECT_EQ(attr.info->GetImplTypeFlags(0, &implFlags), S_OK);
    EXPECT_TRUE(implFlags & IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE ref = 0;
    ASSERT_EQ(attr.info->GetRefTypeOfImplType(0, &ref), S_OK);
    com_ptr<ITypeInfo> implemented;
    // A type handle has meaning just for the type info that issued it, so the lookup goes through
    // attr.info again.
    ASSERT_EQ(attr.info->GetRefTypeInfo(ref, implemented.put()), S_OK);
    TypeAttr implementedAttr(implemented);
    ASSERT_TRUE(implementedAttr);
    EXPECT_TRUE(IsEqualGUID(implementedAttr->guid, contract::IID__DefSymbolBehavior));

    Bstr name, help;
    DWORD context = 0;
    ASSERT_EQ(attr.info->GetDocumentation(MEMBERID_NIL, name.put(), help.put(), &context, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "DefSymbolBehavior");
    EXPECT_EQ(help.Utf8(), "Define symbol properties\\nSymbol Properties");
    EXPECT_EQ(context, 42006u);
}

TEST_F(Library, EarlierIdentityIsAHiddenAliasOfTheInterface) {
    TypeAttr attr(TypeInfo(contract::IID_DefSymbolBehavior___v0));
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->typekind, TKIND_ALIAS);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FHIDDEN) << attr->wTypeFlags;
    Bstr name;
    ASSERT_EQ(attr.info->GetDocumentation(MEMBERID_NIL, name.put(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "DefSymbolBehavior___v0");
    // tdescAlias is a union selected by vt. Its hreftype member may be read only for
    // VT_USERDEFINED, so this check has to come first and stop the test.
    ASSERT_EQ(attr->tdescAlias.vt, VT_USERDEFINED);
    com_ptr<ITypeInfo> target;
    const HRESULT hr = attr.info->GetRefTypeInfo(attr->tdescAlias.hreftype, target.put());
    ASSERT_EQ(hr, S_OK) << Hex(hr);
    TypeAttr targetAttr(target);
    ASSERT_TRUE(targetAttr);
    EXPECT_TRUE(IsEqualGUID(targetAttr->guid, contract::IID__DefSymbolBehavior));
}

// ------------------------------------------------------------- late binding

TEST_F(Library, HelpFileNameLateBoundIsEmptyWithoutAHost) {
    com_ptr<IUnknown> object = NewObject();
    com_ptr<IDispatch> dispatch = object.query<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    LPOLESTR name = const_cast<LPOLESTR>(L"HelpFileName");
    DISPID id = 0;
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    ASSERT_EQ(hr, S_OK) << "GetIDsOfNames: " << Hex(hr);
    EXPECT_EQ(id, contract::DISPID_HelpFileName);

    // A property read without arguments: no values, no named arguments, and both counts zero.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    platform::win32::Variant result;
    EXCEPINFO info = {};
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.put(), &info, nullptr);
    ASSERT_EQ(hr, S_OK) << "Invoke: " << Hex(hr);
    // The type must be confirmed before V_BSTR reads the union. SysStringLen gives 0 for a null
    // BSTR as well, so both forms of the empty string are accepted.
    ASSERT_EQ(result.vt(), VT_BSTR);
    EXPECT_EQ(SysStringLen(V_BSTR(result.get())), 0u);

    // The same through the vtable.
    auto* dual = static_cast<library::IDefSymbolBehavior*>(dispatch.get());
    Bstr text;
    hr = dual->get_HelpFileName(text.put());
    EXPECT_EQ(hr, S_OK) << Hex(hr);
    EXPECT_EQ(text.Utf8(), "");
}

TEST_F(Library, InvokeRefusesUnknownMembersAndInterfaces) {
    com_ptr<IUnknown> object = NewObject();
    com_ptr<IDispatch> dispatch = object.query<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    platform::win32::Variant result;
    HRESULT hr = dispatch->Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result.put(), nullptr, nullptr);
    EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND) << Hex(hr);
    // The member and the call kind are valid here, and just the interface argument is wrong:
    // Invoke requires IID_NULL there. The error can thus be traced to that argument.
    hr = dispatch->Invoke(contract::DISPID_HelpFileName, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                          result.put(), nullptr, nullptr);
    EXPECT_EQ(hr, DISP_E_UNKNOWNINTERFACE) << Hex(hr);
    LPOLESTR name = const_cast<LPOLESTR>(L"NoSuchMember");
    DISPID id = 0;
    hr = dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    EXPECT_EQ(hr, DISP_E_UNKNOWNNAME) << Hex(hr);
}

// --------------------------------------------------------------- resources

TEST_F(Library, InterfaceIdentifierBlock) {
    const std::vector<unsigned char> block = Resource(L"_IID_DEFSYMBOLBEHAVIOR", MAKEINTRESOURCEW(1), kNeutral);
    // A 4-byte number and two 16-byte identifiers: 4 + 16 + 16 = 36. The number is little-endian
    // 32, the length in bytes of the two identifiers, and the earlier identifier comes first.
    ASSERT_EQ(block.size(), 36u);
    const unsigned char count[4] = {32, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block.data(), count, 4), 0);
    EXPECT_EQ(std::memcmp(block.data() + 4, &contract::IID_DefSymbolBehavior___v0, 16), 0);
    EXPECT_EQ(std::memcmp(block.data() + 20, &contract::IID__DefSymbolBehavior, 16), 0);
}

TEST_F(Library, TypeLibraryResourceIsLanguageNeutral) {
    EXPECT_FALSE(Resource(L"TYPELIB", MAKEINTRESOURCEW(1), kNeutral).empty());
}

TEST_F(Library, CommandBitmap) {
    const wchar_t* name = L"TSLSYMBOLBEHAVIOR412.DEFSYMBOLBEHAVIOR";
    const std::vector<unsigned char> raw = Resource(RT_BITMAP, name, kEnglishUs);
    // A bitmap resource begins directly with the info header; the file header of a .bmp file is
    // not stored. The size is checked first because an absent resource comes back as an empty
    // vector.
    ASSERT_GE(raw.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, raw.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 14);
    EXPECT_EQ(header.biHeight, 15);
    EXPECT_EQ(header.biBitCount, 8);
    // At 8 bits per pixel, a biClrUsed of zero means the full palette of 256 colours, so both
    // values describe the same table.
    EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 256) << header.biClrUsed;

    // LR_CREATEDIBSECTION keeps the resource's own pixel format. Without it the bitmap would be
    // converted to suit the display, and the 8-bit check below would measure the screen instead.
    HANDLE image = LoadImageW(module_, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr) << GetLastError();
    BITMAP bitmap = {};
    EXPECT_EQ(GetObjectW(image, sizeof bitmap, &bitmap), static_cast<int>(sizeof bitmap));
    EXPECT_EQ(bitmap.bmWidth, 14);
    EXPECT_EQ(bitmap.bmHeight, 15);
    EXPECT_EQ(bitmap.bmBitsPixel, 8);
    DeleteObject(image);
}

TEST_F(Library, CursorsAndTheirHotSpots) {
    const struct {
        WORD id;
        WORD bits;
        DWORD hotX, hotY;
    } cursors[] = {{101, 1, 16, 8}, {102, 4, 0, 0}};
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.id);
        EXPECT_FALSE(Resource(RT_GROUP_CURSOR, MAKEINTRESOURCEW(c.id), kEnglishUs).empty());
        // Sizes of zero without LR_DEFAULTSIZE load the cursor at the size stored in the resource,
        // so the width of 32 below is that of the image.
        HANDLE cursor = LoadImageW(module_, MAKEINTRESOURCEW(c.id), IMAGE_CURSOR, 0, 0, 0);
        ASSERT_NE(cursor, nullptr) << GetLastError();
        ICONINFO info = {};
        // GetIconInfo creates new bitmaps for the caller, which are deleted below separately from
        // the cursor.
        ASSERT_TRUE(GetIconInfo(static_cast<HCURSOR>(cursor), &info)) << GetLastError();
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, c.hotX);
        EXPECT_EQ(info.yHotspot, c.hotY);
        BITMAP mask = {};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        // Just the width is compared: a monochrome cursor has a mask of double height, holding
        // both of its masks, so the height differs between the two kinds.
        EXPECT_EQ(mask.bmWidth, 32);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        // A monochrome cursor has no colour bitmap, so this handle can be null.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DestroyCursor(static_cast<HCURSOR>(cursor));
    }
    // The image itself. (windres writes 1 as the bit count of every cursor
    // group entry, so the depth is read from the image.)
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.id);
        const std::vector<unsigned char> group = Resource(RT_GROUP_CURSOR, MAKEINTRESOURCEW(c.id), kEnglishUs);
        // A 6-byte directory header plus one 14-byte entry. The image count is at offset 4, the
        // entry starts at 6 with width and height, and its last two bytes, at 18, are the image's
        // resource id.
        ASSERT_GE(group.size(), 6u + 14u);
        WORD count, width, height, image;
        std::memcpy(&count, &group[4], 2);
        std::memcpy(&width, &group[6], 2);
        std::memcpy(&height, &group[8], 2);
        std::memcpy(&image, &group[18], 2);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 64);  // the colour and mask images together
        // The group does not contain the pixels. The id read from its entry names the RT_CURSOR
        // resource that does.
        const std::vector<unsigned char> raw = Resource(RT_CURSOR, MAKEINTRESOURCEW(image), kEnglishUs);
        // A cursor image starts with two 16-bit words, the x and y of the hot spot, and the bitmap
        // header follows at offset 4.
        ASSERT_GE(raw.size(), 4u + sizeof(BITMAPINFOHEADER));
        WORD hotspot[2];
        std::memcpy(hotspot, raw.data(), 4);
        EXPECT_EQ(hotspot[0], c.hotX);
        EXPECT_EQ(hotspot[1], c.hotY);
        BITMAPINFOHEADER header;
        std::memcpy(&header, raw.data() + 4, sizeof header);
        EXPECT_EQ(header.biWidth, 32);
        EXPECT_EQ(header.biBitCount, c.bits);
    }
}

TEST_F(Library, VersionBlock) {
    const std::vector<unsigned char> raw = Resource(RT_VERSION, MAKEINTRESOURCEW(1), kEnglishUs);
    ASSERT_FALSE(raw.empty());
    std::vector<unsigned char> block(raw);  // VerQueryValue wants writable memory
    void* value = nullptr;
    UINT length = 0;
    // The path of a single backslash asks for the fixed version information. The returned pointer
    // leads into block, so block must not be resized or destroyed while the results are in use.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    // The high part 0x00010000 holds 1 and 0, the low part 0 and 384, which together read
    // 1.0.0.384. The version strings below spell the same number as 1.00.0384.
    EXPECT_EQ(fixed->dwFileVersionLS, 384u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 384u);

    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // Four bytes make one pair of language and code page, so the block has a single translation.
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    const struct {
        const wchar_t* name;
        const char* text;
    } strings[] = {{L"FileVersion", "1.00.0384"},
                   {L"ProductVersion", "1.00.0384"},
                   {L"InternalName", "tslSymbolBehavior412"},
                   {L"OriginalFilename", "tslSymbolBehavior412.dll"},
                   {L"CompanyName", "Tessaly"},
                   {L"OLESelfRegister", ""}};
    for (const auto& s : strings) {
        // The table key is the translation pair in hexadecimal: language 0x0409, then code page
        // 1200, which is 0x04B0. If the pair changes, this key has to change with it.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + s.name;
        // Cleared for each name, so that a failed lookup cannot be compared against the pointer
        // left by the previous one.
        value = nullptr;
        length = 0;
        EXPECT_TRUE(VerQueryValueW(block.data(), path.c_str(), &value, &length)) << platform::win32::Narrow(path);
        const std::string text = value && length ? platform::win32::Narrow(static_cast<const wchar_t*>(value)) : "";
        EXPECT_EQ(text, s.text) << platform::win32::Narrow(path);
    }
}

// ---------------------------------------------------------- session driver

// Keeps what the library hands the runner's sink.
class RecordingSink final : public contract::ISessionLogSink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // Asks for any other interface fail with the out pointer already set to null. A successful
        // request is counted, so the caller owes one Release.
        if (iid != IID_IUnknown && iid != contract::IID_ISessionLogSink) return E_NOINTERFACE;
        *out = static_cast<contract::ISessionLogSink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the test's stack
    HRESULT STDMETHODCALLTYPE WriteLine(BSTR line) override {
        // The text is copied into a std::string, so the record does not depend on how long the
        // caller keeps its BSTR.
        lines.push_back(platform::win32::FromBstr(line));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ScriptFailed(BSTR message) override {
        failures.push_back(platform::win32::FromBstr(message));
        return S_OK;
    }
    // Starts at 1 for the test's own hold on the object. Once the library has let go, the count
    // must be back at 1, which the tests check.
    ULONG refs = 1;
    std::vector<std::string> lines, failures;
};

TEST_F(Library, DrivenSessionLogsUnplayedActionsWhenTheClassGoes) {
    RecordingSink sink;
    {
        // The inner block limits the life of both pointers. Its end releases the object, and that
        // release is what makes the leftover actions reach the sink, so the sink is declared
        // outside and outlives it.
        com_ptr<IUnknown> object = NewObject();
        com_ptr<contract::ISessionDriver> driver = object.query<contract::ISessionDriver>(contract::IID_ISessionDriver);
        ASSERT_TRUE(driver);
        Bstr script("tab 2\nclick cmdOK\n"), name("two.script");
        const HRESULT hr = driver->DriveWith(script.get(), name.get(), &sink);
        ASSERT_EQ(hr, S_OK) << Hex(hr);
        EXPECT_TRUE(sink.lines.empty());
    }
    // No session ran (no host): both actions are left over, in order.
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_NE(sink.lines[0].find("\"ignored\""), std::string::npos) << sink.lines[0];
    EXPECT_NE(sink.lines[0].find("tab 2"), std::string::npos) << sink.lines[0];
    EXPECT_NE(sink.lines[1].find("click cmdOK"), std::string::npos) << sink.lines[1];
    EXPECT_TRUE(sink.failures.empty());
    EXPECT_EQ(sink.refs, 1u) << "the library kept a reference to the sink";
}

TEST_F(Library, DrivenSessionRefusesAScriptThatDoesNotParse) {
    RecordingSink sink;
    com_ptr<IUnknown> object = NewObject();
    com_ptr<contract::ISessionDriver> driver = object.query<contract::ISessionDriver>(contract::IID_ISessionDriver);
    ASSERT_TRUE(driver);
    Bstr script("tab 1\nfly away\n"), name("bad.script");
    const HRESULT hr = driver->DriveWith(script.get(), name.get(), &sink);
    EXPECT_EQ(hr, E_INVALIDARG) << Hex(hr);
    ASSERT_EQ(sink.failures.size(), 1u);
    // Searching backwards from position 0 can match just at the start of the text, so this tests
    // that the message begins with the script name and line number.
    EXPECT_EQ(sink.failures[0].rfind("bad.script:2:", 0), 0u) << sink.failures[0];
}

// Counts what the library tells the host about keeping the document.
class CountingSaveSink final : public contract::ISessionSaveSink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != contract::IID_ISessionSaveSink) return E_NOINTERFACE;
        *out = static_cast<contract::ISessionSaveSink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the test's stack
    HRESULT STDMETHODCALLTYPE KeepDocument() override {
        ++kept;
        return S_OK;
    }
    ULONG refs = 1;
    // Counts the calls to KeepDocument. It must still be zero at the end of the test, after the
    // object has been released.
    int kept = 0;
};

TEST_F(Library, SaveWatchIsHeldUntilTheClassGoesAndWithoutASessionNothingIsSaved) {
    CountingSaveSink sink;
    {
        com_ptr<IUnknown> object = NewObject();
        com_ptr<contract::ISessionDriver> driver = object.query<contract::ISessionDriver>(contract::IID_ISessionDriver);
        ASSERT_TRUE(driver);
        // A null sink is refused before a real one is set, which also shows that the refusal does
        // not prevent the later call from succeeding.
        EXPECT_EQ(driver->WatchSaves(nullptr), E_POINTER);
        HRESULT hr = driver->WatchSaves(&sink);
        ASSERT_EQ(hr, S_OK) << Hex(hr);
        long choice = -1;
        hr = driver->WhatMayBeSaved(&choice);
        ASSERT_EQ(hr, S_OK) << Hex(hr);
        // No symbol was read: nothing of the session may be saved.
        EXPECT_EQ(choice, contract::kSaveNothing);
        EXPECT_EQ(driver->WhatMayBeSaved(nullptr), E_POINTER);
    }
    // Checked after the block has released the object, so a save reported during its destruction
    // would be counted too.
    EXPECT_EQ(sink.kept, 0);
    EXPECT_EQ(sink.refs, 1u) << "the library kept a reference to the sink";
}

// -------------------------------------------------------------- unloading

TEST_F(Library, CanUnloadOnlyWithNoObjectAndNoLock) {
    auto* canUnload = Export<DllCanUnloadNowFn>("DllCanUnloadNow");
    ASSERT_NE(canUnload, nullptr);
    HRESULT hr = canUnload();
    // The answer covers the whole library, so an object left over from elsewhere in the process
    // would spoil the later steps. The test stops here if the starting point is not clear.
    ASSERT_EQ(hr, S_OK) << "before: " << Hex(hr);

    com_ptr<IUnknown> object = NewObject();
    ASSERT_TRUE(object);
    // A second reference to the same object, not a second object. Dropping the first must leave
    // the library in use, and dropping this one must free it.
    com_ptr<IDispatch> second = object.query<IDispatch>(IID_IDispatch);
    hr = canUnload();
    EXPECT_EQ(hr, S_FALSE) << "while alive: " << Hex(hr);
    object.reset();
    hr = canUnload();
    EXPECT_EQ(hr, S_FALSE) << "one reference left: " << Hex(hr);
    second.reset();
    hr = canUnload();
    EXPECT_EQ(hr, S_OK) << "after the last Release: " << Hex(hr);

    auto* getClassObject = Export<DllGetClassObjectFn>("DllGetClassObject");
    com_ptr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(contract::CLSID_DefSymbolBehavior, IID_IClassFactory, factory.put_void()), S_OK);
    factory->LockServer(TRUE);
    hr = canUnload();
    EXPECT_EQ(hr, S_FALSE) << "locked: " << Hex(hr);
    factory->LockServer(FALSE);
    // The factory pointer is still held at this point, and the library must nevertheless report
    // that it can go: a factory reference alone does not keep it loaded, LockServer does.
    hr = canUnload();
    EXPECT_EQ(hr, S_OK) << "unlocked: " << Hex(hr);
}

}  // namespace
