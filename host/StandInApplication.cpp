// The stand-in application, its toolbars and highlight set, the document,
// and the document's dimensions and variables.
#include "host/StandInObjects.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace host {

using namespace command;

namespace {

using Impl = StandIn::Impl;

// What Type() answers for a variable; a dimension answers kDimensionTypeCode, so a caller can tell
// the two kinds apart although one class stands for both.
constexpr std::int32_t kVariableTypeCode = 0x2A2B2C2D;

class StandInDimensionOrVariable final : public DimensionOrVariable {
public:
    // position: of the list entry that holds the object's data, the first of its id.
    StandInDimensionOrVariable(Impl& impl, bool dimension, std::size_t position)
        : impl_(impl), dimension_(dimension), position_(position) {}
    // Not ticked, because IdOf calls it for the host's own log and parameter storage, not on
    // behalf of a caller of the interface.
    const std::string& Id() const { return dimension_ ? Dim().id : Var().id; }
    bool IsDimension() const { return dimension_; }

    // The label follows the object's kind, so the same member is ticked as "Dimension.Type" or
    // "Variable.Type". Every member below ticks before it reads, so a call that then ends in
    // NotSupported has been ticked as well.
    std::int32_t Type() override {
        impl_.Tick(dimension_ ? "Dimension.Type" : "Variable.Type");
        return dimension_ ? kDimensionTypeCode : kVariableTypeCode;
    }
    // Only dimensions carry this. On a variable, Dim() ends in NotSupported before any list is
    // read.
    bool Constraint() override {
        impl_.Tick(dimension_ ? "Dimension.Constraint" : "Variable.Constraint");
        return Dim().constraint;
    }
    std::int32_t DimensionType() override {
        impl_.Tick(dimension_ ? "Dimension.DimensionType" : "Variable.DimensionType");
        return Dim().dimensionType;
    }
    // Only variables answer here, since Var() refuses a dimension. A dimension's name is reached
    // through the table's NameOf instead.
    std::string VariableName() override {
        impl_.Tick(dimension_ ? "Dimension.name" : "Variable.name");
        return Var().name;
    }
    std::int32_t UnitsType() override {
        impl_.Tick(dimension_ ? "Dimension.UnitsType" : "Variable.UnitsType");
        return Var().unitsType;
    }
    std::string Formula() override {
        impl_.Tick(dimension_ ? "Dimension.Formula" : "Variable.Formula");
        return Var().formula;
    }
    // The one data member both kinds answer, so the kind is tested here before either accessor can
    // refuse.
    double Value() override {
        impl_.Tick(dimension_ ? "Dimension.Value" : "Variable.Value");
        return dimension_ ? Dim().value : Var().value;
    }

    // Read without counting: for the table's NameOf and the highlight log.
    std::string NameUncounted() { return dimension_ ? Dim().name : Var().name; }

private:
    // No member changes the lists of dimensions and variables.
    const DimensionData& Dim() const {
        // The guard must stand before the index: position_ counts in one list only, and used on
        // the other it would pick an unrelated entry or run past the end.
        if (!dimension_) NotSupported();
        return (*impl_.doc.dimensions)[position_];
    }
    // The counterpart of Dim(), with the same rule: the kind is checked first, then the entry is
    // read by position at each call, so nothing is copied into the object.
    const VariableData& Var() const {
        if (dimension_) NotSupported();
        return (*impl_.doc.variables)[position_];
    }

    // A plain reference, here and in the classes below: these objects do not keep the Impl alive,
    // so it has to outlive each of them.
    Impl& impl_;
    bool dimension_;
    std::size_t position_;
};

// One of ours, or null. The class is final: its own type is the one test.
template <class Object>
auto Ours(Object* object) {
    using Result = std::conditional_t<std::is_const_v<Object>, const StandInDimensionOrVariable*, StandInDimensionOrVariable*>;
    // The null test must come first, because typeid on a dereferenced null pointer throws
    // std::bad_typeid. After the exact type match the static_cast is sure to be right, and Result
    // carries over the constness of the argument so that IdOf can pass a const object.
    return object && typeid(*object) == typeid(StandInDimensionOrVariable) ? static_cast<Result>(object) : nullptr;
}

// A view without state of its own: each call reads the document's list afresh, so several
// collections made from one Impl agree.
class StandInDimensionCollection : public DimensionCollection {
public:
    explicit StandInDimensionCollection(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("DimensionCollection.Count");
        // An absent list counts as zero, the same as an empty one.
        return impl_.doc.dimensions ? static_cast<int>(impl_.doc.dimensions->size()) : 0;
    }
    Ref<DimensionOrVariable> Item(int index) override {
        impl_.Tick("DimensionCollection.Item");
        // Positions count from 1, so with three dimensions 1 to 3 pass while 0 and 4 end in
        // BadIndex. The list's presence is tested first because the size is read through it.
        if (!impl_.doc.dimensions || index < 1 || index > static_cast<int>(impl_.doc.dimensions->size())) BadIndex();
        // Position 1 becomes entry 0. DimensionAt may answer with an earlier entry's object: if
        // entries 0 and 2 share an id, positions 1 and 3 give the same object.
        return impl_.DimensionAt(static_cast<std::size_t>(index - 1));
    }

private:
    Impl& impl_;
};

class StandInDimensionContainer : public DimensionContainer {
public:
    explicit StandInDimensionContainer(Impl& impl) : impl_(impl) {}
    // A new collection at each call is harmless, as it holds nothing but the reference to the
    // Impl.
    Ref<DimensionCollection> Dimensions() override {
        impl_.Tick("DimensionContainer.Dimensions");
        return std::make_shared<StandInDimensionCollection>(impl_);
    }

private:
    Impl& impl_;
};

// Lists variables by position, but its two lookups, NameOf and FormulaOf, cover dimensions as
// well.
class StandInVariableTable : public VariableTable {
public:
    explicit StandInVariableTable(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("VariableTable.Count");
        return impl_.doc.variables ? static_cast<int>(impl_.doc.variables->size()) : 0;
    }
    Ref<DimensionOrVariable> Item(int index) override {
        impl_.Tick("VariableTable.Item");
        if (!impl_.doc.variables || index < 1 || index > static_cast<int>(impl_.doc.variables->size())) BadIndex();
        // As with dimensions, entries that share an id share the object of the first of them.
        return impl_.VariableAt(static_cast<std::size_t>(index - 1));
    }
    // Takes a dimension or a variable, since both are the same class here, and gives the stored
    // name of either.
    std::string NameOf(const Ref<DimensionOrVariable>& object) override {
        impl_.Tick("VariableTable.NameOf");
        auto* ours = Ours(object.get());
        // Ours gives null both for an empty reference and for an object of another class, so the
        // two cases fail alike.
        if (!ours) HostFail(base::kInvalidProcedureCall, "Invalid procedure call or argument");
        // The uncounted read keeps this to one tick, the table's own; VariableName would add a
        // second and refuse dimensions.
        return ours->NameUncounted();
    }
    // Dimensions are searched before variables, so a name used in both lists gives the dimension's
    // formula. An unknown name is no failure: it gives an empty string, which cannot be told from
    // an entry whose formula is empty.
    std::string FormulaOf(const std::string& name) override {
        impl_.Tick("VariableTable.FormulaOf");
        if (const DimensionData* d = impl_.DimensionNamed(name)) return d->formula;
        if (const VariableData* v = impl_.VariableNamed(name)) return v->formula;
        return {};
    }

private:
    Impl& impl_;
};

// The hundredths of |value| as "%.2f" rounds them (exactly, halves to
// even), for a value below 2^50: its 53-bit significand times 100 fits in
// 64 bits, and the bits shifted out decide the rounding.
bool ExactHundredths(double value, std::uint64_t& hundredths) {
    // The bits are taken by memcpy because reading the double through an integer pointer would
    // break the aliasing rules.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased >= 1023 + 50) return false;  // 2^50 and above, infinities, NaNs
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // |value| = significand / 2^shift, shift >= 3 below 2^50.
    const std::uint64_t significand = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    // Zero and subnormals have no implicit leading bit and a fixed scale of 2^-1074. For other
    // values, 1075 is the exponent bias 1023 plus the 52 fraction bits: 0.125 has the biased
    // exponent 1020, so its shift is 55.
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    // This exit also keeps the shifts below within 64 bits, where a larger count would be
    // undefined.
    if (shift > 60) {  // below half a hundredth: scaled < 2^60 <= half
        hundredths = 0;
        return true;
    }
    // For 0.125 this is 100 * 2^52. Shifted right by 55 it gives 12, and the rest equals half: a
    // tie. As 12 is even it stays, giving "0.12". For 0.375 the tie stands at 37, which is odd, so
    // it goes up to 38.
    const std::uint64_t scaled = significand * 100;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const std::uint64_t rest = scaled & ((half << 1) - 1);
    hundredths = scaled >> shift;
    if (rest > half || (rest == half && (hundredths & 1))) ++hundredths;
    return true;
}

// printf's "%.2f" followed by the unit, cut to 63 characters as before.
// Most values are written from their exact hundredths; the rest take the
// digits from to_chars, which rounds the same way at a small part of
// printf's cost.
std::string Fixed2(double value, std::string_view unit) {
    char buffer[64];
    const std::size_t unitLength = unit.size();
    std::uint64_t hundredths = 0;
    // Values below 2^50 need at most 20 characters: a sign, 16 digits, the point and two decimals.
    // They fit in the first 32 bytes, and a unit shorter than 32 fits in the rest.
    if (ExactHundredths(value, hundredths) && unitLength < 32) {
        // The number is written backwards from the middle of the buffer and the unit forwards from
        // there, so the two meet without moving any text.
        char* end = buffer + 32;
        char* at = end;
        *--at = static_cast<char>('0' + hundredths % 10);
        *--at = static_cast<char>('0' + hundredths / 10 % 10);
        *--at = '.';
        // The loop is a do-while so that a value below one still gets its leading zero: 5
        // hundredths become "0.05".
        std::uint64_t whole = hundredths / 100;
        do *--at = static_cast<char>('0' + whole % 10);
        while ((whole /= 10) != 0);
        // The sign is taken from the value, not from the rounded digits, so -0.001 gives "-0.00",
        // as printf writes it.
        if (std::signbit(value)) *--at = '-';
        std::memcpy(end, unit.data(), unitLength);
        return std::string(at, end + unitLength);
    }
    // Reached by values of 2^50 and more and by long units. The text is kept only if number and
    // unit together stay within 63 characters; otherwise snprintf below does the cutting.
    if (std::isfinite(value)) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
        if (result.ec == std::errc() && static_cast<std::size_t>(result.ptr - buffer) + unitLength < sizeof buffer) {
            std::string text(buffer, result.ptr);
            text.append(unit);
            return text;
        }
    }
    // Handles infinities, NaNs and text that is too long: snprintf stops after 63 characters and
    // ends the text with a null. The precision on %s is needed because a string_view need not be
    // null-terminated.
    std::snprintf(buffer, sizeof buffer, "%.2f%.*s", value, static_cast<int>(unitLength), unit.data());
    return buffer;
}

// Shortest text that reads back as the same double ("0.025").
std::string PlainText(double value) {
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// ActiveDocument makes one of these and keeps it in the Impl. That single identity matters: the
// attribute set accepts a document by comparing references.
class StandInDocument : public HostDocument {
public:
    explicit StandInDocument(Impl& impl) : impl_(impl) {}
    std::string DocumentFileName() override {
        impl_.Tick("HostDocument.DocumentFileName");
        return impl_.doc.fileName;
    }
    // Null when the document has no symbol definition. The object is new at each call, but its
    // data stays in the Impl, so changes made through one are seen through the next.
    Ref<SymbolDefinition> GetSymbolDefinition() override {
        impl_.Tick("HostDocument.SymbolDefinition");
        return impl_.doc.symbolDefinition ? MakeSymbolDefinition(impl_) : nullptr;
    }
    Ref<DimensionContainer> GetDimensionContainer() override {
        impl_.Tick("HostDocument.DimensionContainer");
        // Null stands for an absent list only; a list that is present but empty still gets a
        // container, whose collection counts zero.
        return impl_.doc.dimensions ? std::make_shared<StandInDimensionContainer>(impl_) : nullptr;
    }
    Ref<VariableTable> GetVariableTable() override {
        impl_.Tick("HostDocument.VariableTable");
        return impl_.doc.variables ? std::make_shared<StandInVariableTable>(impl_) : nullptr;
    }
    // Lengths are shown as stored, in the document's millimetres; angles are
    // stored in radians and shown in degrees.
    std::string FormatValue(std::int32_t unitsType, double value) override {
        // Units type 2 turns radians into degrees before rounding, so 1.5707963267948966 is shown
        // as 90.00 with the degree sign. Any type other than 1 and 2 gets the shortest plain text
        // and no unit.
        impl_.Tick("HostDocument.FormatValue");
        if (unitsType == 1) return Fixed2(value, " mm");
        if (unitsType == 2) return Fixed2(value * 180.0 / 3.14159265358979323846, "\u00B0");
        return PlainText(value);
    }

private:
    Impl& impl_;
};

class StandInToolbarButton : public ToolbarButton {
public:
    StandInToolbarButton(Impl& impl, std::int32_t id) : impl_(impl), id_(id) {}
    std::int32_t CommandId() override {
        impl_.Tick("ToolbarButton.CommandId");
        return id_;
    }

private:
    Impl& impl_;
    std::int32_t id_;
};

class StandInToolbarButtons : public ToolbarButtons {
public:
    explicit StandInToolbarButtons(Impl& impl) : impl_(impl) {}
    Ref<ToolbarButton> Item(int index) override {
        impl_.Tick("ToolbarButtons.Item");
        // Only the lower end is checked, so any index from 1 up yields a button. With a
        // commandButtonId of 100, index 1 carries 98, index 3 carries 100 and index 5 carries 102.
        if (index < 1) BadIndex();
        // The command's button is the third; its neighbours carry other commands.
        return std::make_shared<StandInToolbarButton>(impl_, impl_.options.commandButtonId + (index - 3));
    }

private:
    Impl& impl_;
};

class StandInToolbar : public Toolbar {
public:
    explicit StandInToolbar(Impl& impl) : impl_(impl) {}
    std::string Name() override {
        impl_.Tick("Toolbar.Name");
        return impl_.options.toolbarName;
    }
    Ref<ToolbarButtons> Buttons() override {
        impl_.Tick("Toolbar.Buttons");
        return std::make_shared<StandInToolbarButtons>(impl_);
    }

private:
    Impl& impl_;
};

// The host has exactly one toolbar, so Count is fixed at 1 and Item accepts no other index.
class StandInToolbars : public Toolbars {
public:
    explicit StandInToolbars(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("Toolbars.Count");
        return 1;
    }
    Ref<Toolbar> Item(int index) override {
        impl_.Tick("Toolbars.Item");
        if (index != 1) BadIndex();
        return std::make_shared<StandInToolbar>(impl_);
    }

private:
    Impl& impl_;
};

// Holds no list of what is highlighted: Clear and Add leave their trace in the log alone, in the
// order of the calls.
class StandInHighlightSet : public HighlightSet {
public:
    explicit StandInHighlightSet(Impl& impl) : impl_(impl) {}
    void Clear() override {
        impl_.Tick("HighlightSet.Clear");
        impl_.log.Host("HighlightSet.Clear");
    }
    void Add(const Ref<HostObject>& object) override {
        impl_.Tick("HighlightSet.Add");
        // An object without an id, such as the sheet source or a null reference, is logged with a
        // JSON null rather than refused.
        const auto id = impl_.IdOf(object.get());
        impl_.log.Host("HighlightSet.Add", {{"object", id ? nlohmann::ordered_json(*id) : nlohmann::ordered_json()}});
    }

private:
    Impl& impl_;
};

class StandInApplication : public HostApplication {
public:
    explicit StandInApplication(Impl& impl) : impl_(impl) {}
    // The value is logged and not kept; nothing here reads it back.
    void SetDismissNotice(bool value) override {
        impl_.Tick("HostApplication.DismissNotice");
        impl_.log.Host("DismissNotice", {{"value", value}});
    }
    std::int64_t MainWindowHandle() override {
        impl_.Tick("HostApplication.MainWindowHandle");
        return impl_.options.mainWindowHandle;
    }
    Ref<HostDocument> ActiveDocument() override {
        impl_.Tick("HostApplication.ActiveDocument");
        // Tested at each call, before the cached document is looked at, so without a document the
        // answer is null and none is made.
        if (!impl_.options.hasDocument) return nullptr;
        if (!impl_.document) impl_.document = std::make_shared<StandInDocument>(impl_);
        return impl_.document;
    }
    // A bare HostObject made once, so repeated calls give the same reference. It has no id, and
    // IdOf answers nothing for it.
    Ref<HostObject> SheetSource() override {
        impl_.Tick("HostApplication.SheetSource");
        if (!impl_.sheetSource) impl_.sheetSource = std::make_shared<HostObject>();
        return impl_.sheetSource;
    }
    Ref<Toolbars> GetToolbars() override {
        impl_.Tick("HostApplication.Toolbars");
        return std::make_shared<StandInToolbars>(impl_);
    }
    void RefreshDisplay() override {
        impl_.Tick("HostApplication.RefreshDisplay");
        impl_.log.Host("RefreshDisplay");
    }
    // The argument is ignored: every value leads to the same set, made on the first call and kept
    // in the Impl.
    Ref<HighlightSet> GetHighlightSet(std::int32_t) override {
        impl_.Tick("HostApplication.HighlightSet");
        if (!impl_.highlightSet) impl_.highlightSet = std::make_shared<StandInHighlightSet>(impl_);
        return impl_.highlightSet;
    }
    // Logs the command and its state without changing any button; the toolbar objects hold no
    // state to update.
    void SetCommandButtonState(std::int32_t commandId, bool state) override {
        impl_.Tick("HostApplication.SetCommandButtonState");
        impl_.log.Host("SetCommandButtonState", {{"commandId", commandId}, {"state", state}});
    }
    std::string RegistryKeyName() override {
        impl_.Tick("HostApplication.RegistryKeyName");
        return impl_.options.registryKeyName;
    }

private:
    Impl& impl_;
};

}  // namespace

// Each call makes a new application object, yet all of them made for one Impl share its document,
// sheet source and highlight set, which are cached there.
Ref<HostApplication> MakeApplication(Impl& impl) { return std::make_shared<StandInApplication>(impl); }

namespace {

// The object of the entry at `first`, the first of its id, made when first
// asked for.
Ref<DimensionOrVariable> ObjectAt(Impl& impl, std::vector<Ref<DimensionOrVariable>>& objects, std::size_t entries,
                                  bool dimension, std::size_t first) {
    // The slots are sized to the list in one step before a reference to one is taken, since a
    // resize afterwards could move them.
    if (objects.size() != entries) objects.resize(entries);
    Ref<DimensionOrVariable>& object = objects[first];
    if (!object) object = std::make_shared<StandInDimensionOrVariable>(impl, dimension, first);
    return object;
}

// EntryId and EntryName tell Find which field to search by, so the same lookup serves ids and
// names of both entry types.
template <class T>
const std::string& EntryId(const T& entry) { return entry.id; }
template <class T>
const std::string& EntryName(const T& entry) { return entry.name; }

}  // namespace

// An entry's id is found at the entry or an earlier one.
Ref<DimensionOrVariable> StandIn::Impl::DimensionAt(std::size_t position) {
    // The list is dereferenced unchecked: callers make sure that it is present and the position is
    // in range.
    const auto& list = *doc.dimensions;
    // With the ids a, b, a, position 2 leads to entry 0. The optional can be dereferenced directly
    // because the id searched for comes from the list itself.
    return ObjectAt(*this, dimensionObjects_, list.size(), true, *DimensionWithId(list[position].id));
}

// Has the preconditions of DimensionAt, but its own object cache, since the same position means
// different entries in the two lists.
Ref<DimensionOrVariable> StandIn::Impl::VariableAt(std::size_t position) {
    const auto& list = *doc.variables;
    return ObjectAt(*this, variableObjects_, list.size(), false, *VariableWithId(list[position].id));
}

// Turns a stored id back into an object. A dimension wins over a variable with the same id; a
// missing or unknown id gives null, not a failure.
Ref<DimensionOrVariable> StandIn::Impl::Target(const std::optional<std::string>& id) {
    if (!id) return nullptr;
    if (const auto first = DimensionWithId(*id)) return DimensionAt(*first);
    if (const auto first = VariableWithId(*id)) return VariableAt(*first);
    return nullptr;
}

// An absent list is treated as an id not found, so Target can ask without testing the document
// first.
std::optional<std::size_t> StandIn::Impl::DimensionWithId(const std::string& id) {
    if (!doc.dimensions) return std::nullopt;
    return dimensionIds_.Find(*doc.dimensions, id, EntryId<DimensionData>);
}

std::optional<std::size_t> StandIn::Impl::VariableWithId(const std::string& id) {
    if (!doc.variables) return std::nullopt;
    return variableIds_.Find(*doc.variables, id, EntryId<VariableData>);
}

// The pointer leads into the document's own list, so it is good only as long as that list is not
// resized or replaced. Null means no list or no such name.
DimensionData* StandIn::Impl::DimensionNamed(const std::string& name) {
    if (!doc.dimensions) return nullptr;
    const auto first = dimensionNames_.Find(*doc.dimensions, name, EntryName<DimensionData>);
    return first ? &(*doc.dimensions)[*first] : nullptr;
}

VariableData* StandIn::Impl::VariableNamed(const std::string& name) {
    if (!doc.variables) return nullptr;
    const auto first = variableNames_.Find(*doc.variables, name, EntryName<VariableData>);
    return first ? &(*doc.variables)[*first] : nullptr;
}

// Gives no id for null or for an object of another class; callers decide whether that is an error.
// The symbol parameters reject it, the highlight log writes null.
std::optional<std::string> StandIn::Impl::IdOf(const HostObject* object) const {
    if (auto* ours = Ours(object)) return ours->Id();
    return std::nullopt;
}

}  // namespace host
