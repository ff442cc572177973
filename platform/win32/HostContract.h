// What the library and the hosts that load it agree on over COM: the
// identifiers of the library, of the host-family objects, the dispatch
// identifiers of every host member the dialog calls, and the two vtable
// interfaces of the attribute set. Members that the host only knows by name
// are looked up with GetIDsOfNames at run time.
#pragma once

#include <objbase.h>
#include <oaidl.h>

namespace contract {

// ------------------------------------------------------------ this library
// {12386638-D3CB-4836-A4A7-F9DCA70A82DC}
inline constexpr GUID LIBID_tslSymbolBehavior412 = {0x12386638, 0xD3CB, 0x4836, {0xA4, 0xA7, 0xF9, 0xDC, 0xA7, 0x0A, 0x82, 0xDC}};
// {D0EE1F2C-5101-4F23-80D6-3B1802F67C1F}
inline constexpr GUID IID__DefSymbolBehavior = {0xD0EE1F2C, 0x5101, 0x4F23, {0x80, 0xD6, 0x3B, 0x18, 0x02, 0xF6, 0x7C, 0x1F}};
// {6764E33D-B47E-46F3-9A6C-BFE269296D8D}: the earlier identity of the same interface
inline constexpr GUID IID_DefSymbolBehavior___v0 = {0x6764E33D, 0xB47E, 0x46F3, {0x9A, 0x6C, 0xBF, 0xE2, 0x69, 0x29, 0x6D, 0x8D}};
// {1E48B925-9E77-4F94-87B5-EF97F15F4645}
inline constexpr GUID CLSID_DefSymbolBehavior = {0x1E48B925, 0x9E77, 0x4F94, {0x87, 0xB5, 0xEF, 0x97, 0xF1, 0x5F, 0x46, 0x45}};
inline constexpr wchar_t kProgId[] = L"tslSymbolBehavior412.DefSymbolBehavior";

inline constexpr DISPID DISPID_Command_Initialize = 0x60030001;
inline constexpr DISPID DISPID_HelpFileName = 0x68030002;

// The library answers this private interface too: a runner that plays a
// script hands it the script and a sink for the log lines, so the dialog is
// driven headless inside the library (until a real view replaces that); and
// every runner hands it a sink told when the document is whole, so that the
// runner can save that state should a later Apply not complete.
// {AFBA5D35-8B98-40EE-900C-6537C514FFB2}
inline constexpr GUID IID_ISessionDriver = {0xAFBA5D35, 0x8B98, 0x40EE, {0x90, 0x0C, 0x65, 0x37, 0xC5, 0x14, 0xFF, 0xB2}};
// {A6EE5E0B-3969-4759-8487-A86677FB73BC}
inline constexpr GUID IID_ISessionLogSink = {0xA6EE5E0B, 0x3969, 0x4759, {0x84, 0x87, 0xA8, 0x66, 0x77, 0xFB, 0x73, 0xBC}};
// {15804436-1D44-4B77-8A5F-35818972A1EE}
inline constexpr GUID IID_ISessionSaveSink = {0x15804436, 0x1D44, 0x4B77, {0x8A, 0x5F, 0x35, 0x81, 0x89, 0x72, 0xA1, 0xEE}};

struct ISessionLogSink : IUnknown {
    // One JSON line of the session log (message, help, dump, ignored).
    virtual HRESULT STDMETHODCALLTYPE WriteLine(BSTR line) = 0;
    // The script named a control or entry that does not exist: "FILE:LINE: message".
    virtual HRESULT STDMETHODCALLTYPE ScriptFailed(BSTR message) = 0;
};

struct ISessionSaveSink : IUnknown {
    // An Apply starts on a document that is whole (read completely, no
    // failed Apply outstanding): the host keeps a copy of it, the state it
    // saves should this Apply not complete.
    virtual HRESULT STDMETHODCALLTYPE KeepDocument() = 0;
};

// What WhatMayBeSaved answers: what of the session's changes may be saved.
enum SaveChoice : long {
    kSaveCurrent = 0,             // the document as the session leaves it
    kSaveLastCompletedApply = 1,  // the last Apply did not complete: the copy kept, as the last completed Apply left it
    kSaveAsRead = 2,              // no Apply completed: the copy kept, the document as read (and purged)
    kSaveNothing = 3,             // the symbol was not read completely: nothing
};

struct ISessionDriver : IUnknown {
    // Before Command_Initialize: the script (the file's text) and its name for
    // messages. A null script: a person drives, and the sink takes the log
    // lines of the library all the same (the help it opens).
    virtual HRESULT STDMETHODCALLTYPE DriveWith(BSTR scriptText, BSTR scriptName, ISessionLogSink* sink) = 0;
    // Before Command_Initialize: the sink told when to keep the document.
    virtual HRESULT STDMETHODCALLTYPE WatchSaves(ISessionSaveSink* sink) = 0;
    // After Terminate: a SaveChoice.
    virtual HRESULT STDMETHODCALLTYPE WhatMayBeSaved(long* choice) = 0;
};

// ------------------------------------------------- host-family objects
// Created by the library with CoCreateInstance of these class identifiers;
// a host registers them (symhost.exe in-process with CoRegisterClassObject).
// {F5BF21B9-A99A-4F08-B80A-E0A09F8E1A89}
inline constexpr GUID CLSID_HostGlobals = {0xF5BF21B9, 0xA99A, 0x4F08, {0xB8, 0x0A, 0xE0, 0xA0, 0x9F, 0x8E, 0x1A, 0x89}};
// {91E45DA6-AD37-49D8-9FC9-AA48B954A851}
inline constexpr GUID CLSID_ErrorReporter = {0x91E45DA6, 0xAD37, 0x49D8, {0x9F, 0xC9, 0xAA, 0x48, 0xB9, 0x54, 0xA8, 0x51}};
// {01FEC84B-C93E-4228-B00F-F780CE1BA3F3}
inline constexpr GUID CLSID_ResourceLocator = {0x01FEC84B, 0xC93E, 0x4228, {0xB0, 0x0F, 0xF7, 0x80, 0xCE, 0x1B, 0xA3, 0xF3}};
// {2BB053DD-DF73-42EC-8CDB-48E8D0113C9D}
inline constexpr GUID CLSID_AttributeSet = {0x2BB053DD, 0xDF73, 0x42EC, {0x8C, 0xDB, 0x48, 0xE8, 0xD0, 0x11, 0x3C, 0x9D}};
// {CAA98364-FE26-46A4-9A74-CF8785B86980}: the command control tlCommand
inline constexpr GUID CLSID_tlCommand = {0xCAA98364, 0xFE26, 0x46A4, {0x9A, 0x74, 0xCF, 0x87, 0x85, 0xB8, 0x69, 0x80}};
inline constexpr wchar_t kProgIdHostGlobals[] = L"Tessaly.HostGlobals";
inline constexpr wchar_t kProgIdErrorReporter[] = L"Tessaly.ErrorReporter";
inline constexpr wchar_t kProgIdResourceLocator[] = L"Tessaly.ResourceLocator";
inline constexpr wchar_t kProgIdAttributeSet[] = L"Tessaly.AttributeSet";
inline constexpr wchar_t kProgIdTlCommand[] = L"T2DComndLib.tlCommand";

// The command control's outgoing events, and the basic command's: a
// dispinterface with these four members, reached through IConnectionPointContainer.
// {454228DB-037A-45D2-A7C7-4D3EBE789680}
inline constexpr GUID DIID_tlCommandEvents = {0x454228DB, 0x037A, 0x45D2, {0xA7, 0xC7, 0x4D, 0x3E, 0xBE, 0x78, 0x96, 0x80}};
// {DA626F5E-42C1-4665-AB67-7EB2316B5B30}
inline constexpr GUID DIID_BasicCommandEvents = {0xDA626F5E, 0x42C1, 0x4665, {0xAB, 0x67, 0x7E, 0xB2, 0x31, 0x6B, 0x5B, 0x30}};
inline constexpr DISPID DISPID_EventInitialize = 1;
inline constexpr DISPID DISPID_EventActivate = 2;
inline constexpr DISPID DISPID_EventDeactivate = 3;
inline constexpr DISPID DISPID_EventTerminate = 4;

// -------------------------------------------- dispatch identifiers by object
namespace tlCommand {
inline constexpr wchar_t kCommand[] = L"Command";  // put by reference, by name
inline constexpr DISPID BasicCommand = 1;
inline constexpr DISPID Done = 3;
}  // namespace tlCommand
namespace BasicCommand {
inline constexpr wchar_t kApplication[] = L"qenapplication";  // by name
}
namespace HostApplication {
inline constexpr DISPID DismissNotice = 30, MainWindowHandle = 35, ActiveDocument = 38, SheetSource = 40, Toolbars = 46,
                        RefreshDisplay = 92, HighlightSet = 93, SetCommandButtonState = 99, RegistryKeyName = 104;
}
namespace Toolbars {
inline constexpr DISPID Item = 0, Count = 2;
}
namespace Toolbar {
inline constexpr DISPID Name = 2, Buttons = 4;
}
namespace ToolbarButtons {
inline constexpr DISPID Item = 0, Count = 2;
}
namespace ToolbarButton {
inline constexpr DISPID CommandId = 6;
}
namespace HostDocument {
inline constexpr DISPID DimensionContainer = 4, DocumentFileName = 11, SymbolDefinition = 20, VariableTable = 24,
                        FormatValue = 45;
}
namespace SymbolDefinition {
inline constexpr DISPID AllowRotationByRelationships = 14, HelpFile = 22, HelpContext = 23, SetStandardAction = 24,
                        GetStandardAction = 25, CustomActionCollection = 26, SymbolParameterCollection = 27,
                        AutomaticIcon = 30, SetIconBitmaps = 31, CreateIconFromSheet = 32, HonorLayerDisplay = 35,
                        HasAttributeSet = 0xFFFC, AttributeSets = 0xFFF9;
}
namespace DefinitionAttributeSets {
inline constexpr DISPID Item = 0;  // by set name
}
namespace DefinitionAttributeSet {
inline constexpr DISPID Item = 0, Count = 1, Remove = 4;  // enumeration: DISPID_NEWENUM
}
namespace DefinitionAttribute {
inline constexpr DISPID Value = 0, Name = 2, ValueType = 3;
}
namespace DimensionContainer {
inline constexpr DISPID DimensionCollection = 13;
}
namespace DimensionCollection {
inline constexpr DISPID Item = 0, Count = 3;
}
// Dimensions and variables are reached by name: "Type", "Constraint",
// "DimensionType", "Value"; "Type", "name", "UnitsType", "Value", "Formula".
namespace VariableTable {
inline constexpr DISPID Item = 0, Count = 5, NameOf = 13, FormulaOf = 16;
}
namespace SymbolParameterCollection {
inline constexpr DISPID Item = 0, Count = 3, Add = 5, Remove = 6;
}
namespace SymbolParameter {
inline constexpr DISPID Name = 0, Target = 5;
}
namespace CustomActionCollection {
inline constexpr DISPID Item = 0, Count = 3, Add = 5, Remove = 6;
}
namespace ActionCommand {
inline constexpr DISPID Name = 0, ProgId = 5;
}
namespace HighlightSet {
inline constexpr DISPID Add = 2, Clear = 4;
}
namespace HostGlobals {
inline constexpr DISPID CurrentApplication = 1;
}
namespace ResourceLocator {
inline constexpr DISPID BaseFolder = 1, FilePrefix = 2, LibraryPath = 3;  // put, put, get
}
namespace ErrorReporter {
// ReportError(source, description, helpFile*, helpContext*, number*, procedure*, style*, 0*, 0*)
inline constexpr DISPID ReportError = 1;
}

// --------------------------------------- the attribute set's vtable interfaces
// Called through the vtable, in this slot order after IDispatch's.
// {4DA6A208-6011-4891-B49D-555778200E34}
inline constexpr GUID IID_IHostAttribute = {0x4DA6A208, 0x6011, 0x4891, {0xB4, 0x9D, 0x55, 0x57, 0x78, 0x20, 0x0E, 0x34}};
struct IHostAttribute : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ValueType(long* type) = 0;
};

// {3D26E2F8-AB6C-416B-9EEB-B80C5D4246F0}
inline constexpr GUID IID_IHostAttributeSet = {0x3D26E2F8, 0xAB6C, 0x416B, {0x9E, 0xEB, 0xB8, 0x0C, 0x5D, 0x42, 0x46, 0xF0}};
struct IHostAttributeSet : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Count(long* count) = 0;
    // index: a 1-based position (VT_I4)
    virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHostAttribute** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused() = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(BSTR name, VARIANT value, IHostAttribute** added) = 0;
    // by name (VT_BSTR: the first of that name; absent is no failure) or by position (VT_I4)
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT nameOrPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE AttachDocument(IDispatch* document) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** enumerator) = 0;  // IEnumVARIANT of IHostAttribute
};

// A failing host member answers DISP_E_EXCEPTION with EXCEPINFO filled
// (source, description, help file, help context, scode = the number), or a
// failing HRESULT; either becomes the one failure the reporter is handed.

}  // namespace contract
