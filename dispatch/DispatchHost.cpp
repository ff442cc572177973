// One adapter class per object of the host object interface. Each member is
// exactly one Invoke (or one vtable call) on the host object; the members
// the contract names are looked up by name once per object.
#include "dispatch/DispatchHost.h"

#include "platform/win32/Dispatch.h"
#include "dispatch/DispatchInternal.h"
#include "dispatch/VariantConversion.h"
#include "platform/win32/HostContract.h"

namespace platform::win32 {

const void* DispatchHolder::HeldIdentity() const { return object_.Identity(); }

// Null comes back both for a null object and for one that is no adapter of ours, so a caller that
// must tell them apart tests the object first, as ObjectArgument does. The pointer is borrowed
// from the adapter: no reference is added for the caller.
IDispatch* DispatchOf(const command::HostObject* object) {
    const auto* holder = dynamic_cast<const DispatchHolder*>(object);
    return holder ? holder->Object().get() : nullptr;
}

namespace {

namespace c = contract;
using command::Ref;

// The IDispatch of an object handed back to the host; anything that is not
// one of ours cannot travel.
Variant ObjectArgument(const command::HostObject* object) {
    // No object is a legitimate argument and travels as a null IDispatch; the type mismatch below
    // is kept for an object that exists but has nothing behind it to hand over.
    if (!object) return Variant::Dispatch(nullptr);
    IDispatch* d = DispatchOf(object);
    if (!d) base::Raise(base::kTypeMismatch);
    return Variant::Dispatch(d);
}

// Turns the object a host call returned into a Ref of the adapter's interface. A result that holds
// no object gives a null Ref, not an adapter around nothing, so callers of the members built on
// this must test what they get.
template <class Adapter>
Ref<typename Adapter::Interface> WrapOrEmpty(const Variant& v) {
    com_ptr<IDispatch> d = AsObject(v);
    if (!d) return nullptr;
    return std::make_shared<Adapter>(d.get());
}

// ------------------------------------------------------- dimensions etc.
class DimensionOrVariableAdapter : public Adapted<command::DimensionOrVariable> {
public:
    using Adapted::Adapted;
    // Items of the dimension collection and of the variable table both arrive in this adapter. Its
    // members go by name, so the two kinds of object need not give a member the same id.
    std::int32_t Type() override { return AsLong(Get(L"Type")); }
    bool Constraint() override { return AsBool(Get(L"Constraint")); }
    std::int32_t DimensionType() override { return AsLong(Get(L"DimensionType")); }
    std::string VariableName() override { return AsText(Get(L"name")); }
    std::int32_t UnitsType() override { return AsLong(Get(L"UnitsType")); }
    std::string Formula() override { return AsText(Get(L"Formula")); }
    double Value() override { return AsDouble(Get(L"Value")); }

private:
    // The id is asked of the very object held here, then the property is read with it; an id found
    // on one object is not carried over to another.
    Variant Get(const wchar_t* name) { return object_.Get(object_.IdOf(name)); }
};

class DimensionCollectionAdapter : public Adapted<command::DimensionCollection> {
public:
    using Adapted::Adapted;
    int Count() override { return AsLong(object_.Get(c::DimensionCollection::Count)); }
    Ref<command::DimensionOrVariable> Item(int index) override {
        // The index goes to the host unchanged, here and in the other collections, so callers
        // count from whatever base the host uses; nothing is shifted or range-checked on this
        // side.
        return WrapOrEmpty<DimensionOrVariableAdapter>(object_.Get(c::DimensionCollection::Item, Args(Variant::I4(index))));
    }
};

class DimensionContainerAdapter : public Adapted<command::DimensionContainer> {
public:
    using Adapted::Adapted;
    Ref<command::DimensionCollection> Dimensions() override {
        return WrapOrEmpty<DimensionCollectionAdapter>(object_.Get(c::DimensionContainer::DimensionCollection));
    }
};

class VariableTableAdapter : public Adapted<command::VariableTable> {
public:
    using Adapted::Adapted;
    int Count() override { return AsLong(object_.Get(c::VariableTable::Count)); }
    Ref<command::DimensionOrVariable> Item(int index) override {
        return WrapOrEmpty<DimensionOrVariableAdapter>(object_.Get(c::VariableTable::Item, Args(Variant::I4(index))));
    }
    // The object must be one of our adapters, such as an Item of this table or of the dimension
    // collection, because the host is given the IDispatch inside it. A null one is passed as a
    // null object.
    std::string NameOf(const Ref<command::DimensionOrVariable>& object) override {
        return AsText(object_.Call(c::VariableTable::NameOf, Args(ObjectArgument(object.get()))));
    }
    std::string FormulaOf(const std::string& name) override {
        return AsText(object_.Call(c::VariableTable::FormulaOf, Args(Variant::Str(name))));
    }
};

// ------------------------------------------------------------ parameters
class SymbolParameterAdapter : public Adapted<command::SymbolParameter> {
public:
    using Adapted::Adapted;
    std::string Name() override { return AsText(object_.Get(c::SymbolParameter::Name)); }
    Ref<command::DimensionOrVariable> Target() override {
        return WrapOrEmpty<DimensionOrVariableAdapter>(object_.Get(c::SymbolParameter::Target));
    }
};

class SymbolParameterCollectionAdapter : public Adapted<command::SymbolParameterCollection> {
public:
    using Adapted::Adapted;
    int Count() override { return AsLong(object_.Get(c::SymbolParameterCollection::Count)); }
    Ref<command::SymbolParameter> Item(int position) override {
        return WrapOrEmpty<SymbolParameterAdapter>(object_.Get(c::SymbolParameterCollection::Item, Args(Variant::I4(position))));
    }
    // All arguments are built before the host is called, so a target that is not one of our
    // adapters raises a type mismatch with nothing added.
    void Add(const std::string& name, std::int32_t position, const Ref<command::DimensionOrVariable>& target) override {
        object_.CallVoid(c::SymbolParameterCollection::Add,
                         Args(Variant::Str(name), Variant::I4(position), ObjectArgument(target.get())));
    }
    // Parameters are removed by position, where custom actions and definition attributes go by
    // name; a position taken earlier has to be still current when it is used here.
    void Remove(std::int32_t position) override {
        object_.CallVoid(c::SymbolParameterCollection::Remove, Args(Variant::I4(position)));
    }
};

// --------------------------------------------------------------- actions
class ActionCommandAdapter : public Adapted<command::ActionCommand> {
public:
    using Adapted::Adapted;
    std::string Name() override { return AsText(object_.Get(c::ActionCommand::Name)); }
    std::string ProgId() override { return AsText(object_.Get(c::ActionCommand::ProgId)); }
};

class CustomActionCollectionAdapter : public Adapted<command::CustomActionCollection> {
public:
    using Adapted::Adapted;
    int Count() override { return AsLong(object_.Get(c::CustomActionCollection::Count)); }
    Ref<command::ActionCommand> Item(int index) override {
        return WrapOrEmpty<ActionCommandAdapter>(object_.Get(c::CustomActionCollection::Item, Args(Variant::I4(index))));
    }
    void Add(const std::string& name, std::int32_t flag, const std::string& progId) override {
        object_.CallVoid(c::CustomActionCollection::Add, Args(Variant::Str(name), Variant::I4(flag), Variant::Str(progId)));
    }
    void Remove(const std::string& name) override {
        object_.CallVoid(c::CustomActionCollection::Remove, Args(Variant::Str(name)));
    }
};

// ---------------------------------------------------- definition attributes
class DefinitionAttributeAdapter : public Adapted<command::DefinitionAttribute> {
public:
    using Adapted::Adapted;
    std::string Name() override { return AsText(object_.Get(c::DefinitionAttribute::Name)); }
    // The temporary that owns the host's VARIANT lives to the end of the full expression, so
    // FromVariant may read through the pointer. Keeping that pointer past this statement would
    // leave it dangling.
    command::Variant Value() override { return FromVariant(*object_.Get(c::DefinitionAttribute::Value).get()); }
    int ValueType() override { return AsLong(object_.Get(c::DefinitionAttribute::ValueType)); }
};

class DefinitionAttributeSetAdapter : public Adapted<command::DefinitionAttributeSet> {
public:
    using Adapted::Adapted;
    int Count() override { return AsLong(object_.Get(c::DefinitionAttributeSet::Count)); }
    Ref<command::DefinitionAttribute> Item(int position) override {
        return WrapOrEmpty<DefinitionAttributeAdapter>(object_.Get(c::DefinitionAttributeSet::Item, Args(Variant::I4(position))));
    }
    void Remove(const std::string& name) override {
        object_.CallVoid(c::DefinitionAttributeSet::Remove, Args(Variant::Str(name)));
    }
    std::vector<Ref<command::DefinitionAttribute>> Enumerate() override {
        // The enumerator is fetched as a property under the standard id for collections, as this
        // set is reached through IDispatch; the attribute set further down has a vtable member for
        // it.
        Variant enumerator = object_.Get(DISPID_NEWENUM);
        com_ptr<IUnknown> unknown;
        // Hosts may return the enumerator as either type. IDispatch derives from IUnknown and both
        // share the VARIANT's storage, so V_UNKNOWN reads either one. Any other type leaves the
        // pointer null, and the list then comes out empty.
        if (enumerator.vt() == VT_UNKNOWN || enumerator.vt() == VT_DISPATCH) unknown = com_ptr<IUnknown>(V_UNKNOWN(enumerator.get()));
        std::vector<Ref<command::DefinitionAttribute>> out;
        // The whole enumeration is drawn into a list before the caller sees any of it, so removing
        // attributes while going through the result does not disturb a running enumerator.
        for (com_ptr<IDispatch>& item : EnumerateObjects(unknown.get()))
            out.push_back(std::make_shared<DefinitionAttributeAdapter>(item.get()));
        return out;
    }
};

class DefinitionAttributeSetsAdapter : public Adapted<command::DefinitionAttributeSets> {
public:
    using Adapted::Adapted;
    Ref<command::DefinitionAttributeSet> Item(const std::string& name) override {
        return WrapOrEmpty<DefinitionAttributeSetAdapter>(object_.Get(c::DefinitionAttributeSets::Item, Args(Variant::Str(name))));
    }
};

// ------------------------------------------------------ symbol definition
class SymbolDefinitionAdapter : public Adapted<command::SymbolDefinition> {
public:
    using Adapted::Adapted;
    using D = std::int32_t;
    bool AllowRotationByRelationships() override { return AsBool(object_.Get(c::SymbolDefinition::AllowRotationByRelationships)); }
    // Reading and writing use the same member id; Get or Put decides which of the two the host
    // performs.
    void SetAllowRotationByRelationships(bool value) override {
        object_.Put(c::SymbolDefinition::AllowRotationByRelationships, Variant::Bool(value));
    }
    std::string HelpFile() override { return AsText(object_.Get(c::SymbolDefinition::HelpFile)); }
    void SetHelpFile(const std::string& file) override { object_.Put(c::SymbolDefinition::HelpFile, Variant::Str(file)); }
    // Handed on as a variant, not forced to a number, so the caller sees whatever type the host
    // holds, an empty value included. Writing is narrower: the setter sends a 32-bit integer.
    command::Variant HelpContext() override { return FromVariant(*object_.Get(c::SymbolDefinition::HelpContext).get()); }
    void SetHelpContext(std::int32_t context) override { object_.Put(c::SymbolDefinition::HelpContext, Variant::I4(context)); }
    void SetStandardAction(std::int32_t kind, std::int32_t flag, const std::string& progId) override {
        object_.CallVoid(c::SymbolDefinition::SetStandardAction, Args(Variant::I4(kind), Variant::I4(flag), Variant::Str(progId)));
    }
    // The kind is an argument of a method call, not an index into a collection. When the host
    // returns no object for it the result is null.
    Ref<command::ActionCommand> GetStandardAction(std::int32_t kind) override {
        return WrapOrEmpty<ActionCommandAdapter>(object_.Call(c::SymbolDefinition::GetStandardAction, Args(Variant::I4(kind))));
    }
    Ref<command::CustomActionCollection> CustomActions() override {
        return WrapOrEmpty<CustomActionCollectionAdapter>(object_.Get(c::SymbolDefinition::CustomActionCollection));
    }
    Ref<command::SymbolParameterCollection> SymbolParameters() override {
        return WrapOrEmpty<SymbolParameterCollectionAdapter>(object_.Get(c::SymbolDefinition::SymbolParameterCollection));
    }
    void SetAutomaticIcon(bool value) override { object_.Put(c::SymbolDefinition::AutomaticIcon, Variant::Bool(value)); }
    void SetIconBitmaps(const std::string& smallFile, const std::string& largeFile) override {
        object_.CallVoid(c::SymbolDefinition::SetIconBitmaps, Args(Variant::Str(smallFile), Variant::Str(largeFile)));
    }
    // The source goes back to the host as the same object it came from, for instance the one
    // HostApplication::SheetSource returned. An object of another making raises a type mismatch
    // before the call.
    void CreateIconFromSheet(const Ref<command::HostObject>& sheetSource) override {
        object_.CallVoid(c::SymbolDefinition::CreateIconFromSheet, Args(ObjectArgument(sheetSource.get())));
    }
    // As with the help context, the value is read untyped and written typed: the caller has to
    // interpret what comes back, while the setter sends a boolean.
    command::Variant HonorLayerDisplay() override {
        return FromVariant(*object_.Get(c::SymbolDefinition::HonorLayerDisplay).get());
    }
    void SetHonorLayerDisplay(bool value) override { object_.Put(c::SymbolDefinition::HonorLayerDisplay, Variant::Bool(value)); }
    bool HasAttributeSet(const std::string& name) override {
        return AsBool(object_.Call(c::SymbolDefinition::HasAttributeSet, Args(Variant::Str(name))));
    }
    Ref<command::DefinitionAttributeSets> AttributeSets() override {
        return WrapOrEmpty<DefinitionAttributeSetsAdapter>(object_.Get(c::SymbolDefinition::AttributeSets));
    }
};

// -------------------------------------------------------------- document
class HostDocumentAdapter : public Adapted<command::HostDocument> {
public:
    using Adapted::Adapted;
    std::string DocumentFileName() override { return AsText(object_.Get(c::HostDocument::DocumentFileName)); }
    Ref<command::SymbolDefinition> GetSymbolDefinition() override {
        return WrapOrEmpty<SymbolDefinitionAdapter>(object_.Get(c::HostDocument::SymbolDefinition));
    }
    Ref<command::DimensionContainer> GetDimensionContainer() override {
        return WrapOrEmpty<DimensionContainerAdapter>(object_.Get(c::HostDocument::DimensionContainer));
    }
    Ref<command::VariableTable> GetVariableTable() override {
        return WrapOrEmpty<VariableTableAdapter>(object_.Get(c::HostDocument::VariableTable));
    }
    // The text is made by the host's own document, so it follows the host's formatting; the number
    // is sent as a full double with no rounding here.
    std::string FormatValue(std::int32_t unitsType, double value) override {
        return AsText(object_.Call(c::HostDocument::FormatValue, Args(Variant::I4(unitsType), Variant::R8(value))));
    }
};

// ------------------------------------------------------------ application
class ToolbarButtonAdapter : public Adapted<command::ToolbarButton> {
public:
    using Adapted::Adapted;
    std::int32_t CommandId() override { return AsLong(object_.Get(c::ToolbarButton::CommandId)); }
};

class ToolbarButtonsAdapter : public Adapted<command::ToolbarButtons> {
public:
    using Adapted::Adapted;
    Ref<command::ToolbarButton> Item(int index) override {
        return WrapOrEmpty<ToolbarButtonAdapter>(object_.Get(c::ToolbarButtons::Item, Args(Variant::I4(index))));
    }
};

class ToolbarAdapter : public Adapted<command::Toolbar> {
public:
    using Adapted::Adapted;
    std::string Name() override { return AsText(object_.Get(c::Toolbar::Name)); }
    // Reaching a button takes one host call per step: the toolbar by index, its buttons, the
    // button by index, then its command id. Each object on the way may come back null.
    Ref<command::ToolbarButtons> Buttons() override {
        return WrapOrEmpty<ToolbarButtonsAdapter>(object_.Get(c::Toolbar::Buttons));
    }
};

class ToolbarsAdapter : public Adapted<command::Toolbars> {
public:
    using Adapted::Adapted;
    int Count() override { return AsLong(object_.Get(c::Toolbars::Count)); }
    Ref<command::Toolbar> Item(int index) override {
        return WrapOrEmpty<ToolbarAdapter>(object_.Get(c::Toolbars::Item, Args(Variant::I4(index))));
    }
};

class HighlightSetAdapter : public Adapted<command::HighlightSet> {
public:
    using Adapted::Adapted;
    void Clear() override { object_.CallVoid(c::HighlightSet::Clear); }
    // Takes any object that came from the host through an adapter, whatever its kind, since its
    // IDispatch is all that is passed. The same type mismatch as elsewhere meets a foreign one.
    void Add(const Ref<command::HostObject>& object) override {
        object_.CallVoid(c::HighlightSet::Add, Args(ObjectArgument(object.get())));
    }
};

// A host object we only hand back (the sheet source).
class PlainObjectAdapter : public Adapted<command::HostObject> {
public:
    using Adapted::Adapted;
};

class HostApplicationAdapter : public Adapted<command::HostApplication> {
public:
    using Adapted::Adapted;
    void SetDismissNotice(bool value) override { object_.Put(c::HostApplication::DismissNotice, Variant::Bool(value)); }
    // The handle is carried in 64 bits, the width of a pointer on 64-bit Windows, and so has its
    // own conversion in place of the 32-bit AsLong used for other numbers.
    std::int64_t MainWindowHandle() override { return AsHandle(object_.Get(c::HostApplication::MainWindowHandle)); }
    Ref<command::HostDocument> ActiveDocument() override {
        return WrapOrEmpty<HostDocumentAdapter>(object_.Get(c::HostApplication::ActiveDocument));
    }
    // The plain adapter offers no members of its own, but it still holds the IDispatch, which is
    // what ObjectArgument needs when the object is passed back.
    Ref<command::HostObject> SheetSource() override {
        return WrapOrEmpty<PlainObjectAdapter>(object_.Get(c::HostApplication::SheetSource));
    }
    Ref<command::Toolbars> GetToolbars() override {
        return WrapOrEmpty<ToolbarsAdapter>(object_.Get(c::HostApplication::Toolbars));
    }
    void RefreshDisplay() override { object_.CallVoid(c::HostApplication::RefreshDisplay); }
    // A property that takes an argument: the selector goes along with the read, and no object in
    // the answer means a null Ref.
    Ref<command::HighlightSet> GetHighlightSet(std::int32_t which) override {
        return WrapOrEmpty<HighlightSetAdapter>(object_.Get(c::HostApplication::HighlightSet, Args(Variant::I4(which))));
    }
    void SetCommandButtonState(std::int32_t commandId, bool state) override {
        object_.CallVoid(c::HostApplication::SetCommandButtonState, Args(Variant::I4(commandId), Variant::Bool(state)));
    }
    std::string RegistryKeyName() override { return AsText(object_.Get(c::HostApplication::RegistryKeyName)); }
};

class BasicCommandAdapter : public Adapted<command::BasicCommand> {
public:
    using Adapted::Adapted;
    Ref<command::HostApplication> Application() override {
        return WrapOrEmpty<HostApplicationAdapter>(object_.Get(object_.IdOf(c::BasicCommand::kApplication)));
    }
};

// ------------------------------------------------------- host family's own
class ErrorReporterAdapter : public Adapted<command::ErrorReporter> {
public:
    using Adapted::Adapted;
    // The by-reference arguments point at locals that are copied back, as
    // the reporter may change them.
    void ReportError(const std::string& source, const std::string& description, std::string& helpFile,
                     std::int32_t& helpContext, std::int32_t& number, std::string& procedure, std::int32_t& style,
                     std::int32_t& reserved1, std::int32_t& reserved2) override {
        // These locals must outlive the Invoke below, because the by-reference arguments hold
        // their addresses and not their values.
        Bstr file(helpFile), proc(procedure);
        LONG context = helpContext, num = number, sty = style, r1 = reserved1, r2 = reserved2;
        // The VARIANT points at the BSTR slot inside the local, so the reporter can free the
        // string and put another in its place. Clearing a by-reference VARIANT does not free what
        // it points to, so the string stays owned by the local and is freed once.
        auto byRefBstr = [](Bstr& b) {
            VARIANT v;
            VariantInit(&v);
            V_VT(&v) = VT_BYREF | VT_BSTR;
            V_BSTRREF(&v) = b.inout();
            return Variant::attach(v);
        };
        // V_I4REF takes a pointer to LONG, which on Windows is a different type from std::int32_t
        // though equally wide; hence the LONG copies instead of pointers to the caller's own
        // integers.
        auto byRefLong = [](LONG& l) {
            VARIANT v;
            VariantInit(&v);
            V_VT(&v) = VT_BYREF | VT_I4;
            V_I4REF(&v) = &l;
            return Variant::attach(v);
        };
        // Pushed in the order the method declares them, source first. DISPPARAMS wants the last
        // argument first, and that turning round is not done here, so do not reverse the list.
        std::vector<Variant> args;
        args.push_back(Variant::Str(source));
        args.push_back(Variant::Str(description));
        args.push_back(byRefBstr(file));
        args.push_back(byRefLong(context));
        args.push_back(byRefLong(num));
        args.push_back(byRefBstr(proc));
        args.push_back(byRefLong(sty));
        args.push_back(byRefLong(r1));
        args.push_back(byRefLong(r2));
        object_.Invoke(c::ErrorReporter::ReportError, DISPATCH_METHOD, args);
        // Reached only when the call returned normally: if it throws, the caller's values stay as
        // they were. Source and description are plain inputs and are not copied back.
        helpFile = file.Utf8();
        procedure = proc.Utf8();
        helpContext = context;
        number = num;
        style = sty;
        reserved1 = r1;
        reserved2 = r2;
    }
};

class ResourceLocatorAdapter : public Adapted<command::ResourceLocator> {
public:
    using Adapted::Adapted;
    void SetBaseFolder(const std::string& folder) override { object_.Put(c::ResourceLocator::BaseFolder, Variant::Str(folder)); }
    void SetFilePrefix(const std::string& prefix) override { object_.Put(c::ResourceLocator::FilePrefix, Variant::Str(prefix)); }
    std::string LibraryPath() override { return AsText(object_.Get(c::ResourceLocator::LibraryPath)); }
};

class HostGlobalsAdapter : public Adapted<command::HostGlobals> {
public:
    using Adapted::Adapted;
    // Null when the host names no current application, which is a different case from the globals
    // object itself being absent.
    Ref<command::HostApplication> CurrentApplication() override {
        return WrapOrEmpty<HostApplicationAdapter>(object_.Get(c::HostGlobals::CurrentApplication));
    }
};

// -------------------------------------------------- attribute set (vtable)
class AttributeAdapter : public Adapted<command::Attribute> {
public:
    // The object is held twice on purpose of use: the base keeps it as the IDispatch that
    // DispatchOf hands out, and attribute_ keeps the typed interface for direct vtable calls. Both
    // refer to the same host object.
    explicit AttributeAdapter(c::IHostAttribute* attribute) : Adapted(attribute), attribute_(attribute) {}
    std::string Name() override {
        // The getter allocates the string and passes its ownership out; the Bstr receives it
        // through put and frees it after the UTF-8 copy is made.
        Bstr name;
        Vtable(attribute_->get_Name(name.put()));
        return name.Utf8();
    }
    command::Variant Value() override {
        Variant value;
        Vtable(attribute_->get_Value(value.put()));
        return FromVariant(*value.get());
    }
    int ValueType() override {
        // The interface writes a long through the pointer, so a local of that exact type is needed
        // before the value is narrowed to the int callers expect.
        long type = 0;
        Vtable(attribute_->get_ValueType(&type));
        return static_cast<int>(type);
    }

private:
    com_ptr<c::IHostAttribute> attribute_;
};

// Enumerated items arrive as IDispatch and need the typed interface asked for, while Item and Add
// already have it; sending all of them through here gives one way to build the adapter. Null stays
// null, but an object without the interface is a failure and is not skipped.
Ref<command::Attribute> WrapAttribute(IUnknown* unknown) {
    if (!unknown) return nullptr;
    com_ptr<c::IHostAttribute> attribute;
    const HRESULT hr = unknown->QueryInterface(c::IID_IHostAttribute, attribute.put_void());
    if (FAILED(hr)) ThrowFailure(hr);
    return std::make_shared<AttributeAdapter>(attribute.get());
}

class AttributeSetAdapter : public Adapted<command::AttributeSet> {
public:
    explicit AttributeSetAdapter(c::IHostAttributeSet* set) : Adapted(set), set_(set) {}
    int Count() override {
        long count = 0;
        Vtable(set_->get_Count(&count));
        return static_cast<int>(count);
    }
    Ref<command::Attribute> Item(int position) override {
        com_ptr<c::IHostAttribute> item;
        // The VARIANT is passed by value, and the temporary it is copied from lasts until the call
        // has returned.
        Vtable(set_->get_Item(*Variant::I4(position).get(), item.put()));
        return WrapAttribute(item.get());
    }
    Ref<command::Attribute> Add(const std::string& name, const command::Variant& value) override {
        Bstr n(name);
        // Attached straight after the conversion, so that whatever the raw VARIANT owns is
        // released even when the host call fails. The host receives a by-value copy and the
        // original stays ours to clear.
        VARIANT raw = ToVariant(value);
        Variant v = Variant::attach(raw);
        com_ptr<c::IHostAttribute> added;
        Vtable(set_->Add(n.get(), *v.get(), added.put()));
        // The attribute the host made is returned ready to use; if the host reports success
        // without giving one, the result is null.
        return WrapAttribute(added.get());
    }
    // Name and position share one host method, and the VARIANT's type tells them apart:
    // Remove("3") sends text, RemoveAt(3) a number. StoreNames::RemoveSlot passes the count of
    // live slots up to and including its own, so the first attribute is position 1.
    void Remove(const std::string& name) override { Vtable(set_->Remove(*Variant::Str(name).get())); }
    void RemoveAt(int position) override { Vtable(set_->Remove(*Variant::I4(position).get())); }
    void AttachDocument(const Ref<command::HostDocument>& document) override {
        Vtable(set_->AttachDocument(document ? DispatchOf(document.get()) : nullptr));
    }
    std::vector<Ref<command::Attribute>> Enumerate() override {
        com_ptr<IUnknown> enumerator;
        Vtable(set_->get__NewEnum(enumerator.put()));
        std::vector<Ref<command::Attribute>> out;
        // The host's order must be kept: StoreNames::Walk pairs the first item with the first name
        // it knows, the second with the second, and so on, and compares the list's size with its
        // own count.
        for (com_ptr<IDispatch>& item : EnumerateObjects(enumerator.get())) out.push_back(WrapAttribute(item.get()));
        return out;
    }

private:
    com_ptr<c::IHostAttributeSet> set_;
};

}  // namespace

// For direct interface calls, which have no EXCEPINFO to carry a description; the details are
// looked for in the thread's error info instead. Success codes other than S_OK pass without
// complaint.
void Vtable(HRESULT hr) {
    if (FAILED(hr)) ThrowFromErrorInfo(hr);
}

// Draws an enumerator dry, one element per call. With three objects, Next succeeds three times,
// the fourth call returns S_FALSE and the list holds three. A null enumerator gives an empty list.
std::vector<com_ptr<IDispatch>> EnumerateObjects(IUnknown* enumerator) {
    std::vector<com_ptr<IDispatch>> out;
    if (!enumerator) return out;
    com_ptr<IEnumVARIANT> items;
    Check(enumerator->QueryInterface(IID_IEnumVARIANT, items.put_void()));
    for (;;) {
        // Declared inside the loop so that each element is released before the next is fetched;
        // Next overwrites its output without clearing what was there.
        Variant item;
        ULONG fetched = 0;
        const HRESULT hr = items->Next(1, item.put(), &fetched);
        // A failure partway discards what was gathered so far: callers get the full list or an
        // exception, not a shortened list that looks complete.
        if (FAILED(hr)) ThrowFailure(hr);
        // The test on the count also ends the loop for an enumerator that reports S_OK yet
        // delivers nothing, which would otherwise go on for ever.
        if (hr != S_OK || fetched == 0) break;
        // Elements that hold no object are passed over, so the list has no null entries but can be
        // shorter than the host's own count.
        if (com_ptr<IDispatch> d = AsObject(item)) out.push_back(std::move(d));
    }
    return out;
}

// Null in gives null out, as in the other wrappers here. Each call makes a new adapter, so one
// host object wrapped twice yields two Refs with different addresses; comparing those says nothing
// about whether the host object is the same.
command::Ref<command::BasicCommand> WrapBasicCommand(IDispatch* basicCommand) {
    return basicCommand ? std::make_shared<BasicCommandAdapter>(basicCommand) : nullptr;
}
command::Ref<command::HostApplication> WrapApplication(IDispatch* application) {
    return application ? std::make_shared<HostApplicationAdapter>(application) : nullptr;
}
command::Ref<command::HostDocument> WrapDocument(IDispatch* document) {
    return document ? std::make_shared<HostDocumentAdapter>(document) : nullptr;
}
command::Ref<command::SymbolDefinition> WrapSymbolDefinition(IDispatch* definition) {
    return definition ? std::make_shared<SymbolDefinitionAdapter>(definition) : nullptr;
}
// Takes the typed interface where its neighbours take IDispatch, because the adapter calls the
// set's vtable directly; a caller holding just an IDispatch has to query for it first.
command::Ref<command::AttributeSet> WrapAttributeSet(contract::IHostAttributeSet* set) {
    return set ? std::make_shared<AttributeSetAdapter>(set) : nullptr;
}
command::Ref<command::ErrorReporter> WrapErrorReporter(IDispatch* reporter) {
    return reporter ? std::make_shared<ErrorReporterAdapter>(reporter) : nullptr;
}
command::Ref<command::ResourceLocator> WrapResourceLocator(IDispatch* locator) {
    return locator ? std::make_shared<ResourceLocatorAdapter>(locator) : nullptr;
}
command::Ref<command::HostGlobals> WrapGlobals(IDispatch* globals) {
    return globals ? std::make_shared<HostGlobalsAdapter>(globals) : nullptr;
}

}  // namespace platform::win32
