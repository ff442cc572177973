// Servers of the application, its toolbars and highlight set, the document,
// and the document's dimensions and variables.
#include "host/win32/ServerBase.h"

namespace host::win32 {

using namespace command;
namespace C = contract;

namespace {

// Each row pairs a name and an identifier with a handler that reads or calls, then, where there is
// one, a handler that puts. DismissNotice has nullptr in the first place, so it can be put but not
// read; the other rows have no put handler.
class ApplicationServer : public Server<HostApplication> {
    using Server::Server;
    Members Table() const override {
        namespace M = C::HostApplication;
        // Static, so the array is built on the first call and then shared by every server of this
        // class. The handlers capture nothing: what belongs to one object or one call has to come
        // in through c.
        static const Member<HostApplication> members[] = {
            {L"DismissNotice", M::DismissNotice, nullptr, [](auto& c) { c.n.SetDismissNotice(c.a.Bool(0)); }},
            // A window handle travels as a Long, as the classic host gives it.
            {L"MainWindowHandle", M::MainWindowHandle,
             [](auto& c) { Return(c.r, static_cast<std::int32_t>(c.n.MainWindowHandle())); }},
            {L"ActiveDocument", M::ActiveDocument, [](auto& c) { Return(c.r, Wrap(c.b, c.n.ActiveDocument())); }},
            {L"SheetSource", M::SheetSource, [](auto& c) { Return(c.r, Wrap(c.b, c.n.SheetSource())); }},
            {L"Toolbars", M::Toolbars, [](auto& c) { Return(c.r, Wrap(c.b, c.n.GetToolbars())); }},
            {L"RefreshDisplay", M::RefreshDisplay, [](auto& c) { c.n.RefreshDisplay(); }},
            {L"HighlightSet", M::HighlightSet,
             [](auto& c) {
                 // The argument is optional. The count is tested before argument 0 is read, so
                 // HighlightSet without arguments asks for set 0 and HighlightSet(2) asks for set
                 // 2.
                 const std::int32_t which = c.a.Count() > 0 ? c.a.Long(0) : 0;
                 Return(c.r, Wrap(c.b, c.n.GetHighlightSet(which)));
             }},
            {L"SetCommandButtonState", M::SetCommandButtonState,
             [](auto& c) { c.a.Need(2); c.n.SetCommandButtonState(c.a.Long(0), c.a.Bool(1)); }},
            {L"RegistryKeyName", M::RegistryKeyName, [](auto& c) { Return(c.r, c.n.RegistryKeyName()); }},
        };
        return members;
    }
};

// The objects below a document go out through Wrap, so a caller holds an IDispatch and not the
// native object. FormatValue asks for both its arguments before it reads the first as Long and the
// second as Double.
class DocumentServer : public Server<HostDocument> {
    using Server::Server;
    Members Table() const override {
        namespace M = C::HostDocument;
        static const Member<HostDocument> members[] = {
            {L"DimensionContainer", M::DimensionContainer,
             [](auto& c) { Return(c.r, Wrap(c.b, c.n.GetDimensionContainer())); }},
            {L"DocumentFileName", M::DocumentFileName, [](auto& c) { Return(c.r, c.n.DocumentFileName()); }},
            {L"SymbolDefinition", M::SymbolDefinition, [](auto& c) { Return(c.r, Wrap(c.b, c.n.GetSymbolDefinition())); }},
            {L"VariableTable", M::VariableTable, [](auto& c) { Return(c.r, Wrap(c.b, c.n.GetVariableTable())); }},
            {L"FormatValue", M::FormatValue,
             [](auto& c) { c.a.Need(2); Return(c.r, c.n.FormatValue(c.a.Long(0), c.a.Double(1))); }},
        };
        return members;
    }
};

// An object the library only passes back (the sheet source).
class PlainServer : public Server<HostObject> {
    using Server::Server;
    Members Table() const override { return {}; }
};

// Item and Count are built by shared helpers, so only the contract's identifiers are given here.
// There is no DISPID_NEWENUM row, so this table serves callers that index, not ones that
// enumerate.
class ToolbarsServer : public Server<Toolbars> {
    using Server::Server;
    Members Table() const override {
        static const Member<Toolbars> members[] = {ItemMember<Toolbars>(C::Toolbars::Item),
                                                   CountMember<Toolbars>(C::Toolbars::Count)};
        return members;
    }
};

class ToolbarServer : public Server<Toolbar> {
    using Server::Server;
    Members Table() const override {
        static const Member<Toolbar> members[] = {
            {L"Name", C::Toolbar::Name, [](auto& c) { Return(c.r, c.n.Name()); }},
            {L"Buttons", C::Toolbar::Buttons, [](auto& c) { Return(c.r, Wrap(c.b, c.n.Buttons())); }},
        };
        return members;
    }
};

// Item is the only row. The table has no Count, so a caller cannot ask here how many buttons there
// are.
class ToolbarButtonsServer : public Server<ToolbarButtons> {
    using Server::Server;
    Members Table() const override {
        static const Member<ToolbarButtons> members[] = {
            ItemMember<ToolbarButtons>(C::ToolbarButtons::Item),
        };
        return members;
    }
};

class ToolbarButtonServer : public Server<ToolbarButton> {
    using Server::Server;
    Members Table() const override {
        static const Member<ToolbarButton> members[] = {
            {L"CommandId", C::ToolbarButton::CommandId, [](auto& c) { Return(c.r, c.n.CommandId()); }},
        };
        return members;
    }
};

// Add hands on the native object it gets without a cast to a narrower type, unlike NameOf of the
// variable table, so the native set has to decide what it can highlight.
class HighlightSetServer : public Server<HighlightSet> {
    using Server::Server;
    Members Table() const override {
        static const Member<HighlightSet> members[] = {
            {L"Add", C::HighlightSet::Add, [](auto& c) { c.a.Need(1); c.n.Add(c.a.Object(0)); }},
            {L"Clear", C::HighlightSet::Clear, [](auto& c) { c.n.Clear(); }},
        };
        return members;
    }
};

// A step on the way from a document to its dimensions: DimensionContainer on the document gives
// this object, and DimensionCollection on it gives the collection.
class DimensionContainerServer : public Server<DimensionContainer> {
    using Server::Server;
    Members Table() const override {
        static const Member<DimensionContainer> members[] = {
            {L"DimensionCollection", C::DimensionContainer::DimensionCollection,
             [](auto& c) { Return(c.r, Wrap(c.b, c.n.Dimensions())); }},
        };
        return members;
    }
};

class DimensionCollectionServer : public Server<DimensionCollection> {
    using Server::Server;
    Members Table() const override {
        static const Member<DimensionCollection> members[] = {
            ItemMember<DimensionCollection>(C::DimensionCollection::Item),
            CountMember<DimensionCollection>(C::DimensionCollection::Count)};
        return members;
    }
};

// Dimensions and variables are reached by name only; the identifiers are ours.
enum : DISPID { kType = 1, kConstraint, kDimensionType, kName, kUnitsType, kFormula, kValue = DISPID_VALUE };

// kValue is DISPID_VALUE, which is 0 and marks the default member, so a client that uses the
// object itself as a value reads Value. The others count up from kType = 1 to kFormula = 6. No row
// has a put handler, so a dimension cannot be changed through this table.
class DimensionOrVariableServer : public Server<DimensionOrVariable> {
    using Server::Server;
    Members Table() const override {
        static const Member<DimensionOrVariable> members[] = {
            {L"Type", kType, [](auto& c) { Return(c.r, c.n.Type()); }},
            {L"Constraint", kConstraint, [](auto& c) { ReturnBool(c.r, c.n.Constraint()); }},
            {L"DimensionType", kDimensionType, [](auto& c) { Return(c.r, c.n.DimensionType()); }},
            {L"name", kName, [](auto& c) { Return(c.r, c.n.VariableName()); }},
            {L"UnitsType", kUnitsType, [](auto& c) { Return(c.r, c.n.UnitsType()); }},
            {L"Formula", kFormula, [](auto& c) { Return(c.r, c.n.Formula()); }},
            {L"Value", kValue, [](auto& c) { Return(c.r, c.n.Value()); }},
        };
        return members;
    }
};

class VariableTableServer : public Server<VariableTable> {
    using Server::Server;
    Members Table() const override {
        using namespace C::VariableTable;
        static const Member<VariableTable> members[] = {
            ItemMember<VariableTable>(Item),
            CountMember<VariableTable>(Count),
            {L"NameOf", NameOf,
             [](auto& c) {
                 c.a.Need(1);
                 const auto object = c.a.Object(0);
                 // Three cases follow. No object gives a null target, which goes on as null. A
                 // DimensionOrVariable goes on as itself. For another object the cast also gives
                 // null, and the test on object tells that apart from the first case.
                 auto target = std::dynamic_pointer_cast<DimensionOrVariable>(object);
                 // Not a dimension or variable of ours: the native table refuses it.
                 if (object && !target) target = std::make_shared<ForeignDimension>();
                 // A ForeignDimension is made new for the call, so it is not null and cannot be
                 // the same object as an entry the native table already holds.
                 Return(c.r, c.n.NameOf(target));
             }},
            {L"FormulaOf", FormulaOf, [](auto& c) { c.a.Need(1); Return(c.r, c.n.FormulaOf(c.a.Str(0))); }},
        };
        return members;
    }

    // Stands for an object that is not one of ours; never called.
    struct ForeignDimension : DimensionOrVariable {
        // A call that did arrive here would get zero, false or an empty string, not an exception.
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

// The server classes are local to this file, so other files get one through these overloads. The
// compiler chooses by the declared type of n, not by the object behind it; a new native interface
// needs an overload of its own.
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<HostApplication>& n) { return b.Wrap<ApplicationServer>(n); }
com_ptr<IDispatch> Wrap(Bridge& b, const Ref<HostDocument>& n) { return b.Wrap<DocumentServer>(n); }
// PlainServer goes with a Ref declared as HostObject. A result that should show members has to
// keep its own type up to the call, or it is given the server with the empty table.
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
