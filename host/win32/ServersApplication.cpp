// Servers of the application, its toolbars and highlight set, the document,
// and the document's dimensions and variables.
#include "host/win32/ServerBase.h"

namespace host::win32 {

using namespace command;
namespace C = contract;

namespace {

template <class NativeT>
using Typed = TypedServer<NativeT>;

class ApplicationServer : public Typed<HostApplication> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"DismissNotice", C::HostApplication::DismissNotice},
                                       {L"MainWindowHandle", C::HostApplication::MainWindowHandle},
                                       {L"ActiveDocument", C::HostApplication::ActiveDocument},
                                       {L"SheetSource", C::HostApplication::SheetSource},
                                       {L"Toolbars", C::HostApplication::Toolbars},
                                       {L"RefreshDisplay", C::HostApplication::RefreshDisplay},
                                       {L"HighlightSet", C::HostApplication::HighlightSet},
                                       {L"SetCommandButtonState", C::HostApplication::SetCommandButtonState},
                                       {L"RegistryKeyName", C::HostApplication::RegistryKeyName},
                                       {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD flags, const Args& a, VARIANT* r) override {
        namespace M = C::HostApplication;
        switch (id) {
        case M::DismissNotice:
            if (!IsPut(flags)) NoMember();
            a.Need(1);
            return n_.SetDismissNotice(a.Bool(0));
        // A window handle travels as a Long, as the classic host gives it.
        case M::MainWindowHandle: return Return(r, static_cast<std::int32_t>(n_.MainWindowHandle()));
        case M::ActiveDocument: return Return(r, Wrap(B(), n_.ActiveDocument()));
        case M::SheetSource: return Return(r, Wrap(B(), n_.SheetSource()));
        case M::Toolbars: return Return(r, Wrap(B(), n_.GetToolbars()));
        case M::RefreshDisplay: return n_.RefreshDisplay();
        case M::HighlightSet: {
            const std::int32_t which = a.Count() > 0 ? a.Long(0) : 0;
            return Return(r, Wrap(B(), n_.GetHighlightSet(which)));
        }
        case M::SetCommandButtonState: a.Need(2); return n_.SetCommandButtonState(a.Long(0), a.Bool(1));
        case M::RegistryKeyName: return Return(r, n_.RegistryKeyName());
        }
        NoMember();
    }
};

class DocumentServer : public Typed<HostDocument> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"DimensionContainer", C::HostDocument::DimensionContainer},
                                       {L"DocumentFileName", C::HostDocument::DocumentFileName},
                                       {L"SymbolDefinition", C::HostDocument::SymbolDefinition},
                                       {L"VariableTable", C::HostDocument::VariableTable},
                                       {L"FormatValue", C::HostDocument::FormatValue},
                                       {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        namespace M = C::HostDocument;
        switch (id) {
        case M::DimensionContainer: return Return(r, Wrap(B(), n_.GetDimensionContainer()));
        case M::DocumentFileName: return Return(r, n_.DocumentFileName());
        case M::SymbolDefinition: return Return(r, Wrap(B(), n_.GetSymbolDefinition()));
        case M::VariableTable: return Return(r, Wrap(B(), n_.GetVariableTable()));
        case M::FormatValue: a.Need(2); return Return(r, n_.FormatValue(a.Long(0), a.Double(1)));
        }
        NoMember();
    }
};

// An object the library only passes back (the sheet source).
class PlainServer : public Typed<HostObject> {
public:
    using TypedServer::TypedServer;

protected:
    void Call(DISPID, WORD, const Args&, VARIANT*) override { NoMember(); }
};

class ToolbarsServer : public Typed<Toolbars> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Item", C::Toolbars::Item}, {L"Count", C::Toolbars::Count}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        if (id == C::Toolbars::Count) return Return(r, static_cast<std::int32_t>(n_.Count()));
        if (id == C::Toolbars::Item) {
            a.Need(1);
            return Return(r, Wrap(B(), n_.Item(a.Long(0))));
        }
        NoMember();
    }
};

class ToolbarServer : public Typed<Toolbar> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Name", C::Toolbar::Name}, {L"Buttons", C::Toolbar::Buttons}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        if (id == C::Toolbar::Name) return Return(r, n_.Name());
        if (id == C::Toolbar::Buttons) return Return(r, Wrap(B(), n_.Buttons()));
        NoMember();
    }
};

class ToolbarButtonsServer : public Typed<ToolbarButtons> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Item", C::ToolbarButtons::Item}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        if (id != C::ToolbarButtons::Item) NoMember();
        a.Need(1);
        return Return(r, Wrap(B(), n_.Item(a.Long(0))));
    }
};

class ToolbarButtonServer : public Typed<ToolbarButton> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"CommandId", C::ToolbarButton::CommandId}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        if (id != C::ToolbarButton::CommandId) NoMember();
        return Return(r, n_.CommandId());
    }
};

class HighlightSetServer : public Typed<HighlightSet> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Add", C::HighlightSet::Add}, {L"Clear", C::HighlightSet::Clear}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT*) override {
        if (id == C::HighlightSet::Clear) return n_.Clear();
        if (id == C::HighlightSet::Add) {
            a.Need(1);
            return n_.Add(a.Object(0));
        }
        NoMember();
    }
};

class DimensionContainerServer : public Typed<DimensionContainer> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"DimensionCollection", C::DimensionContainer::DimensionCollection}, {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        if (id != C::DimensionContainer::DimensionCollection) NoMember();
        return Return(r, Wrap(B(), n_.Dimensions()));
    }
};

class DimensionCollectionServer : public Typed<DimensionCollection> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Item", C::DimensionCollection::Item}, {L"Count", C::DimensionCollection::Count},
                                       {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        if (id == C::DimensionCollection::Count) return Return(r, static_cast<std::int32_t>(n_.Count()));
        if (id == C::DimensionCollection::Item) {
            a.Need(1);
            return Return(r, Wrap(B(), n_.Item(a.Long(0))));
        }
        NoMember();
    }
};

// Dimensions and variables are reached by name only; the identifiers are ours.
enum : DISPID { kType = 1, kConstraint, kDimensionType, kName, kUnitsType, kFormula, kValue = DISPID_VALUE };

class DimensionOrVariableServer : public Typed<DimensionOrVariable> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Type", kType},     {L"Constraint", kConstraint}, {L"DimensionType", kDimensionType},
                                       {L"name", kName},     {L"UnitsType", kUnitsType},   {L"Formula", kFormula},
                                       {L"Value", kValue},   {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args&, VARIANT* r) override {
        switch (id) {
        case kType: return Return(r, n_.Type());
        case kConstraint: return ReturnBool(r, n_.Constraint());
        case kDimensionType: return Return(r, n_.DimensionType());
        case kName: return Return(r, n_.VariableName());
        case kUnitsType: return Return(r, n_.UnitsType());
        case kFormula: return Return(r, n_.Formula());
        case kValue: return Return(r, n_.Value());
        }
        NoMember();
    }
};

class VariableTableServer : public Typed<VariableTable> {
public:
    using TypedServer::TypedServer;

protected:
    const Member* Names() const override {
        static const Member names[] = {{L"Item", C::VariableTable::Item},     {L"Count", C::VariableTable::Count},
                                       {L"NameOf", C::VariableTable::NameOf}, {L"FormulaOf", C::VariableTable::FormulaOf},
                                       {nullptr, 0}};
        return names;
    }
    void Call(DISPID id, WORD, const Args& a, VARIANT* r) override {
        using namespace C::VariableTable;
        switch (id) {
        case Count: return Return(r, static_cast<std::int32_t>(n_.Count()));
        case Item: a.Need(1); return Return(r, Wrap(B(), n_.Item(a.Long(0))));
        case NameOf: {
            a.Need(1);
            const auto object = a.Object(0);
            auto target = std::dynamic_pointer_cast<DimensionOrVariable>(object);
            // Not a dimension or variable of ours: the native table refuses it.
            if (object && !target) target = std::make_shared<ForeignDimension>();
            return Return(r, n_.NameOf(target));
        }
        case FormulaOf: a.Need(1); return Return(r, n_.FormulaOf(a.Str(0)));
        }
        NoMember();
    }

private:
    // Stands for an object that is not one of ours; never called.
    struct ForeignDimension : DimensionOrVariable {
        std::int32_t Type() override { return 0; }
        bool Constraint() override { return false; }
        std::int32_t DimensionType() override { return 0; }
        std::string VariableName() override { return {}; }
        std::int32_t UnitsType() override { return 0; }
        std::string Formula() override { return {}; }
        double Value() override { return 0; }
    };
};

}  // namespace

com_ptr<IDispatch> Wrap(Bridge& b, const Ref<HostApplication>& n) { return b.Wrap<ApplicationServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<HostDocument>& n) { return b.Wrap<DocumentServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<HostObject>& n) { return b.Wrap<PlainServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<Toolbars>& n) { return b.Wrap<ToolbarsServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<Toolbar>& n) { return b.Wrap<ToolbarServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<ToolbarButtons>& n) { return b.Wrap<ToolbarButtonsServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<ToolbarButton>& n) { return b.Wrap<ToolbarButtonServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<HighlightSet>& n) { return b.Wrap<HighlightSetServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DimensionContainer>& n) { return b.Wrap<DimensionContainerServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DimensionCollection>& n) { return b.Wrap<DimensionCollectionServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<DimensionOrVariable>& n) { return b.Wrap<DimensionOrVariableServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<VariableTable>& n) { return b.Wrap<VariableTableServer>(n); }

}  // namespace host::win32
