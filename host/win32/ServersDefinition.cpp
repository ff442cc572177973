// Servers of the symbol definition, its actions, its parameters and its
// named attribute sets.
#include "host/win32/ServerBase.h"

namespace host::win32 {

using namespace command;
namespace C = contract;

namespace {

template <class NativeT>
using Typed = TypedServer<NativeT>;

class SymbolDefinitionServer : public Typed<SymbolDefinition> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        namespace M = C::SymbolDefinition;
        static const Member names[] = {{L"AllowRotationByRelationships", M::AllowRotationByRelationships},
                                       {L"HelpFile", M::HelpFile},
                                       {L"HelpContext", M::HelpContext},
                                       {L"SetStandardAction", M::SetStandardAction},
                                       {L"GetStandardAction", M::GetStandardAction},
                                       {L"CustomActionCollection", M::CustomActionCollection},
                                       {L"SymbolParameterCollection", M::SymbolParameterCollection},
                                       {L"AutomaticIcon", M::AutomaticIcon},
                                       {L"SetIconBitmaps", M::SetIconBitmaps},
                                       {L"CreateIconFromSheet", M::CreateIconFromSheet},
                                       {L"HonorLayerDisplay", M::HonorLayerDisplay},
                                       {L"HasAttributeSet", M::HasAttributeSet},
                                       {L"AttributeSets", M::AttributeSets},
                                       {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD flags, const Args& a, VARIANT* r) override {
        namespace M = C::SymbolDefinition;
        const bool put = IsPut(flags);
        if (put) a.Need(1);
        switch (id) {
        case M::AllowRotationByRelationships:
            if (put) return n_.SetAllowRotationByRelationships(a.Bool(0));
            return ReturnBool(r, n_.AllowRotationByRelationships());
        case M::HelpFile:
            if (put) return n_.SetHelpFile(a.Str(0));
            return Return(r, n_.HelpFile());
        case M::HelpContext:
            if (put) return n_.SetHelpContext(a.Long(0));
            return Return(r, n_.HelpContext());
        case M::HonorLayerDisplay:
            if (put) return n_.SetHonorLayerDisplay(a.Bool(0));
            return Return(r, n_.HonorLayerDisplay());
        case M::AutomaticIcon:
            if (!put) NoMember();
            return n_.SetAutomaticIcon(a.Bool(0));
        case M::SetStandardAction: a.Need(3); return n_.SetStandardAction(a.Long(0), a.Long(1), a.Str(2));
        case M::GetStandardAction: a.Need(1); return Return(r, Wrap(B(), n_.GetStandardAction(a.Long(0))));
        case M::CustomActionCollection: return Return(r, Wrap(B(), n_.CustomActions()));
        case M::SymbolParameterCollection: return Return(r, Wrap(B(), n_.SymbolParameters()));
        case M::SetIconBitmaps: a.Need(2); return n_.SetIconBitmaps(a.Str(0), a.Str(1));
        case M::CreateIconFromSheet: a.Need(1); return n_.CreateIconFromSheet(a.Object(0));
        case M::HasAttributeSet: a.Need(1); return ReturnBool(r, n_.HasAttributeSet(a.Str(0)));
        case M::AttributeSets: return Return(r, Wrap(B(), n_.AttributeSets()));
        }
        NoMember();
    }
};

class ActionCommandServer : public Typed<ActionCommand> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Name", C::ActionCommand::Name}, {L"ProgId", C::ActionCommand::ProgId}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        if (id == C::ActionCommand::Name) return Return(r, n_.Name());
        if (id == C::ActionCommand::ProgId) return Return(r, n_.ProgId());
        NoMember();
    }
};

class CustomActionsServer : public Typed<CustomActionCollection> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        using namespace C::CustomActionCollection;
        static const Member names[] = {{L"Item", Item}, {L"Count", Count}, {L"Add", Add}, {L"Remove", Remove}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        using namespace C::CustomActionCollection;
        switch (id) {
        case Count: return Return(r, static_cast<std::int32_t>(n_.Count()));
        case Item: a.Need(1); return Return(r, Wrap(B(), n_.Item(a.Long(0))));
        case Add: a.Need(3); return n_.Add(a.Str(0), a.Long(1), a.Str(2));
        case Remove: a.Need(1); return n_.Remove(a.Str(0));
        }
        NoMember();
    }
};

class SymbolParameterServer : public Typed<SymbolParameter> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Name", C::SymbolParameter::Name}, {L"Target", C::SymbolParameter::Target}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        if (id == C::SymbolParameter::Name) return Return(r, n_.Name());
        if (id == C::SymbolParameter::Target) return Return(r, Wrap(B(), n_.Target()));
        NoMember();
    }
};

class SymbolParametersServer : public Typed<SymbolParameterCollection> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        using namespace C::SymbolParameterCollection;
        static const Member names[] = {{L"Item", Item}, {L"Count", Count}, {L"Add", Add}, {L"Remove", Remove}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        using namespace C::SymbolParameterCollection;
        switch (id) {
        case Count: return Return(r, static_cast<std::int32_t>(n_.Count()));
        case Item: a.Need(1); return Return(r, Wrap(B(), n_.Item(a.Long(0))));
        case Add: {
            a.Need(3);
            const auto target = a.Object(2);
            auto dimension = std::dynamic_pointer_cast<DimensionOrVariable>(target);
            if (target && !dimension) throw BadCall{DISP_E_TYPEMISMATCH, 0};
            return n_.Add(a.Str(0), a.Long(1), dimension);
        }
        case Remove: a.Need(1); return n_.Remove(a.Long(0));
        }
        NoMember();
    }
};

class DefinitionAttributeServer : public Typed<DefinitionAttribute> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        using namespace C::DefinitionAttribute;
        static const Member names[] = {{L"Value", Value}, {L"Name", Name}, {L"ValueType", ValueType}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        using namespace C::DefinitionAttribute;
        switch (id) {
        case Value: return Return(r, n_.Value());
        case Name: return Return(r, n_.Name());
        case ValueType: return Return(r, static_cast<std::int32_t>(n_.ValueType()));
        }
        NoMember();
    }
};

class DefinitionAttributeSetServer : public Typed<DefinitionAttributeSet> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        using namespace C::DefinitionAttributeSet;
        static const Member names[] = {{L"Item", Item}, {L"Count", Count}, {L"Remove", Remove},
                                       {L"_NewEnum", DISPID_NEWENUM}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        using namespace C::DefinitionAttributeSet;
        switch (id) {
        case Count: return Return(r, static_cast<std::int32_t>(n_.Count()));
        case Item: a.Need(1); return Return(r, Wrap(B(), n_.Item(a.Long(0))));
        case Remove: a.Need(1); return n_.Remove(a.Str(0));
        case DISPID_NEWENUM: {
            std::vector<com_ptr<IDispatch>> items;
            for (const auto& item : n_.Enumerate()) items.push_back(Wrap(B(), item));
            com_ptr<IEnumVARIANT> enumerator = MakeEnumerator(std::move(items));
            if (r) {
                V_VT(r) = VT_UNKNOWN;
                V_UNKNOWN(r) = enumerator.detach();
            }
            return;
        }
        }
        NoMember();
    }
};

class DefinitionAttributeSetsServer : public Typed<DefinitionAttributeSets> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Item", C::DefinitionAttributeSets::Item}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        if (id != C::DefinitionAttributeSets::Item) NoMember();
        a.Need(1);
        return Return(r, Wrap(B(), n_.Item(a.Str(0))));
    }
};

}  // namespace

com_ptr<IDispatch> Wrap(Bridge& b, const Ref<SymbolDefinition>& n) { return b.Wrap<SymbolDefinitionServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<ActionCommand>& n) { return b.Wrap<ActionCommandServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<CustomActionCollection>& n) { return b.Wrap<CustomActionsServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<SymbolParameter>& n) { return b.Wrap<SymbolParameterServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<SymbolParameterCollection>& n) { return b.Wrap<SymbolParametersServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DefinitionAttributeSets>& n) { return b.Wrap<DefinitionAttributeSetsServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DefinitionAttributeSet>& n) { return b.Wrap<DefinitionAttributeSetServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DefinitionAttribute>& n) { return b.Wrap<DefinitionAttributeServer>(n); }

}  // namespace host::win32
