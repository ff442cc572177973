// Servers of the symbol definition, its actions, its parameters and its
// named attribute sets.
#include "host/win32/ServerBase.h"

namespace host::win32 {

using namespace command;
namespace C = contract;

namespace {

// The put handlers read argument 0 without a count check of their own, because Dispatch below has
// already made it. Handlers for methods with arguments ask for their count first. AutomaticIcon
// has only a put handler and cannot be read back.
class SymbolDefinitionServer : public Server<SymbolDefinition> {
    using Server::Server;
    Members Table() const override {
        namespace M = C::SymbolDefinition;
        static const Member<SymbolDefinition> members[] = {
            {L"AllowRotationByRelationships", M::AllowRotationByRelationships,
             [](auto& c) { ReturnBool(c.r, c.n.AllowRotationByRelationships()); },
             [](auto& c) { c.n.SetAllowRotationByRelationships(c.a.Bool(0)); }},
            {L"HelpFile", M::HelpFile, [](auto& c) { Return(c.r, c.n.HelpFile()); },
             [](auto& c) { c.n.SetHelpFile(c.a.Str(0)); }},
            {L"HelpContext", M::HelpContext, [](auto& c) { Return(c.r, c.n.HelpContext()); },
             [](auto& c) { c.n.SetHelpContext(c.a.Long(0)); }},
            {L"SetStandardAction", M::SetStandardAction,
             [](auto& c) { c.a.Need(3); c.n.SetStandardAction(c.a.Long(0), c.a.Long(1), c.a.Str(2)); }},
            {L"GetStandardAction", M::GetStandardAction,
             [](auto& c) { c.a.Need(1); Return(c.r, Wrap(c.b, c.n.GetStandardAction(c.a.Long(0)))); }},
            {L"CustomActionCollection", M::CustomActionCollection,
             [](auto& c) { Return(c.r, Wrap(c.b, c.n.CustomActions())); }},
            {L"SymbolParameterCollection", M::SymbolParameterCollection,
             [](auto& c) { Return(c.r, Wrap(c.b, c.n.SymbolParameters())); }},
            {L"AutomaticIcon", M::AutomaticIcon, nullptr, [](auto& c) { c.n.SetAutomaticIcon(c.a.Bool(0)); }},
            {L"SetIconBitmaps", M::SetIconBitmaps,
             [](auto& c) { c.a.Need(2); c.n.SetIconBitmaps(c.a.Str(0), c.a.Str(1)); }},
            {L"CreateIconFromSheet", M::CreateIconFromSheet,
             [](auto& c) { c.a.Need(1); c.n.CreateIconFromSheet(c.a.Object(0)); }},
            {L"HonorLayerDisplay", M::HonorLayerDisplay, [](auto& c) { Return(c.r, c.n.HonorLayerDisplay()); },
             [](auto& c) { c.n.SetHonorLayerDisplay(c.a.Bool(0)); }},
            {L"HasAttributeSet", M::HasAttributeSet,
             [](auto& c) { c.a.Need(1); ReturnBool(c.r, c.n.HasAttributeSet(c.a.Str(0))); }},
            {L"AttributeSets", M::AttributeSets, [](auto& c) { Return(c.r, Wrap(c.b, c.n.AttributeSets())); }},
        };
        return members;
    }
    // Every put to the definition, whatever its member, takes one value.
    void Dispatch(DISPID id, WORD flags, const Args& a, VARIANT* r) override {
        // This comes before the base class is given the identifier, so the count is checked for
        // each put, also for a member that has no put handler. With HelpContext = 12 there is one
        // value, and the put goes on to SetHelpContext(12).
        if (IsPut(flags)) a.Need(1);
        // The qualified name calls the base implementation; without it the method would call
        // itself.
        Server::Dispatch(id, flags, a, r);
    }
};

// Neither row has a put handler. A standard action is set through SetStandardAction of the
// definition, not through this object.
class ActionCommandServer : public Server<ActionCommand> {
    using Server::Server;
    Members Table() const override {
        static const Member<ActionCommand> members[] = {
            {L"Name", C::ActionCommand::Name, [](auto& c) { Return(c.r, c.n.Name()); }},
            {L"ProgId", C::ActionCommand::ProgId, [](auto& c) { Return(c.r, c.n.ProgId()); }},
        };
        return members;
    }
};

// Add reads a string, a number and a string and asks for all three first. It returns no object, so
// a caller that needs the new action has to read it from the collection. Remove goes by string
// here, while the symbol parameters remove by number.
class CustomActionsServer : public Server<CustomActionCollection> {
    using Server::Server;
    Members Table() const override {
        using namespace C::CustomActionCollection;
        // The using directive above is what lets the rows say Item, Count, Add and Remove.
        // Standing alone, these are the contract's identifiers, not the native methods called in
        // the handlers.
        static const Member<CustomActionCollection> members[] = {
            ItemMember<CustomActionCollection>(Item),
            CountMember<CustomActionCollection>(Count),
            {L"Add", Add, [](auto& c) { c.a.Need(3); c.n.Add(c.a.Str(0), c.a.Long(1), c.a.Str(2)); }},
            {L"Remove", Remove, [](auto& c) { c.a.Need(1); c.n.Remove(c.a.Str(0)); }},
        };
        return members;
    }
};

// Name is a plain value, Target an object that goes out through Wrap. Neither can be put here; a
// parameter's target is given when it is added to the collection.
class SymbolParameterServer : public Server<SymbolParameter> {
    using Server::Server;
    Members Table() const override {
        static const Member<SymbolParameter> members[] = {
            {L"Name", C::SymbolParameter::Name, [](auto& c) { Return(c.r, c.n.Name()); }},
            {L"Target", C::SymbolParameter::Target, [](auto& c) { Return(c.r, Wrap(c.b, c.n.Target())); }},
        };
        return members;
    }
};

class SymbolParametersServer : public Server<SymbolParameterCollection> {
    using Server::Server;
    Members Table() const override {
        using namespace C::SymbolParameterCollection;
        static const Member<SymbolParameterCollection> members[] = {
            ItemMember<SymbolParameterCollection>(Item),
            CountMember<SymbolParameterCollection>(Count),
            {L"Add", Add,
             [](auto& c) {
                 c.a.Need(3);
                 const auto target = c.a.Object(2);
                 auto dimension = std::dynamic_pointer_cast<DimensionOrVariable>(target);
                 // Null passes on as null. An object that is not a DimensionOrVariable is also
                 // null after the cast, so the test on target keeps the two apart and refuses that
                 // object before Add can change the collection. NameOf of the variable table
                 // leaves the refusal to the native side instead.
                 if (target && !dimension) throw BadCall{DISP_E_TYPEMISMATCH, 0};
                 c.n.Add(c.a.Str(0), c.a.Long(1), dimension);
             }},
            {L"Remove", Remove, [](auto& c) { c.a.Need(1); c.n.Remove(c.a.Long(0)); }},
        };
        return members;
    }
};

// ValueType is cast so that it goes out as a 32-bit integer, whatever type the native side
// declares. No row has a put handler, so a value cannot be changed here.
class DefinitionAttributeServer : public Server<DefinitionAttribute> {
    using Server::Server;
    Members Table() const override {
        using namespace C::DefinitionAttribute;
        static const Member<DefinitionAttribute> members[] = {
            {L"Value", Value, [](auto& c) { Return(c.r, c.n.Value()); }},
            {L"Name", Name, [](auto& c) { Return(c.r, c.n.Name()); }},
            {L"ValueType", ValueType, [](auto& c) { Return(c.r, static_cast<std::int32_t>(c.n.ValueType())); }},
        };
        return members;
    }
};

// The set can be read, enumerated and reduced, but its table has no Add row. Remove takes a string
// only, unlike the document's attribute set, which also removes by position.
class DefinitionAttributeSetServer : public Server<DefinitionAttributeSet> {
    using Server::Server;
    Members Table() const override {
        using namespace C::DefinitionAttributeSet;
        static const Member<DefinitionAttributeSet> members[] = {
            ItemMember<DefinitionAttributeSet>(Item),
            CountMember<DefinitionAttributeSet>(Count),
            {L"Remove", Remove, [](auto& c) { c.a.Need(1); c.n.Remove(c.a.Str(0)); }},
            {L"_NewEnum", DISPID_NEWENUM, [](auto& c) { Return(c.r, EnumeratorOf(c.b, c.n.Enumerate())); }},
        };
        return members;
    }
};

// Item is written out here instead of using ItemMember, and reads its key as a string. There is no
// Count and no enumerator row, so a caller must know the name; HasAttributeSet of the definition
// can test it first.
class DefinitionAttributeSetsServer : public Server<DefinitionAttributeSets> {
    using Server::Server;
    Members Table() const override {
        static const Member<DefinitionAttributeSets> members[] = {
            {L"Item", C::DefinitionAttributeSets::Item,
             [](auto& c) { c.a.Need(1); Return(c.r, Wrap(c.b, c.n.Item(c.a.Str(0)))); }},
        };
        return members;
    }
};

}  // namespace

// A handler's Wrap call lands in the overload that fits the declared type of its native result, so
// changing a return type in a native interface can also change the server that callers get.
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<SymbolDefinition>& n) { return b.Wrap<SymbolDefinitionServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<ActionCommand>& n) { return b.Wrap<ActionCommandServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<CustomActionCollection>& n) { return b.Wrap<CustomActionsServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<SymbolParameter>& n) { return b.Wrap<SymbolParameterServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<SymbolParameterCollection>& n) { return b.Wrap<SymbolParametersServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DefinitionAttributeSets>& n) { return b.Wrap<DefinitionAttributeSetsServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DefinitionAttributeSet>& n) { return b.Wrap<DefinitionAttributeSetServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DefinitionAttribute>& n) { return b.Wrap<DefinitionAttributeServer>(n); }

}  // namespace host::win32
