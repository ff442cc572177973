// The custom attribute store: filling the working list from the behaviour
// store and the "SymbolAttr" set, writing it back on Apply, and the pending
// deletions that Apply runs just before.
//
// Each step reads the store's names once and indexes them, instead of
// scanning the store again for every row: a symbol with a great many
// attributes opens and applies in linear time, and the host still sees the
// same removals and additions in the same order.
//
// A row the user left as it was read is written back with the value it was
// read with, never read again from its text: the session's reading keeps it
// by row, the page moves it with its row, and the editor drops it when it
// changes the row. A changed row is read from its text by the same
// conversion the editor checked it with.
//
// The write converts every row before it removes anything, so a value that
// does not convert costs nothing: the failure is reported and the store and
// the set stay as they were. Attributes of a type the list cannot write back
// are left where they are.
#include "attributes/AttributePage.h"

#include "ground/DialogState.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "base/Text.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace command {

namespace {

constexpr char kSymbolAttr[] = "SymbolAttr";

bool IsBehaviorName(const std::string& name) { return !name.empty() && name[0] == '_'; }

// The integer when the text is exactly how a 32-bit integer prints: an
// optional "-", digits without a leading zero, nothing else.
std::optional<std::int32_t> CanonicalInt32(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t digits = text.size() - first;
    if (digits == 0 || digits > 10) return std::nullopt;
    if (text[first] == '0' && (digits > 1 || negative)) return std::nullopt;  // "012", "-0"
    std::int64_t value = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool AllDifferent(const std::vector<std::string>& names) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (const std::string& name : names)
        if (!seen.insert(name).second) return false;
    return true;
}

// The display name of a stored type, or nothing for a type the list does
// not know.
const std::string* TypeTextOf(const AttributePage& page, int storedType) {
    switch (storedType) {
        case vtBstr: return &page.typeNameText;
        case vtDate: return &page.typeNameDate;
        case vtI2:
        case vtI4:
        case vtR4:
        case vtR8: return &page.typeNameNumber;
        case vtBool: return &page.typeNameBoolean;
        case vtCy: return &page.typeNameCurrency;
        default: return nullptr;
    }
}

}  // namespace

// One row for a stored attribute: name first, so that a failure reading its
// value leaves the row as far as it got.
template <class StoredAttribute>
void AttributePage::AppendRow(const std::string& name, StoredAttribute& attribute) {
    const int row = lvwCustomProps.AddRow(name);
    const int storedType = attribute.ValueType();
    const std::string* typeText = TypeTextOf(*this, storedType);
    std::string valueText;
    RowReadings::Value kept;  // what the row was read as
    if (typeText) {
        const Variant value = attribute.Value();
        if (storedType == vtBool) {
            const bool truth = value.vt != vtNull && ToBool(value);
            valueText = truth ? boolTextTrue : boolTextFalse;
            kept = {vtBool, truth ? -1 : 0, 0};
        } else {
            valueText = ToText(value);
            // By the value's own type: a text needs nothing, its text being it.
            if (value.vt >= vtI2 && value.vt <= vtDate) kept = {value.vt, value.i, value.d};
        }
    }
    // A type outside the five shows no value: the list cannot write it back,
    // and the write leaves it where it is. (The type goes in first only so
    // that the row's sub-items are made at once.)
    if (typeText) lvwCustomProps.SetSubItem(row, 2, *typeText);
    lvwCustomProps.SetSubItem(row, 1, std::move(valueText));
    dialog.reading.attributeRows.Insert(row, kept);
}

void AttributePage::ReadCustomProperties() {
    // What an earlier reading kept no longer holds.
    dialog.reading.attributeRows.Clear();
    const int rowsBefore = lvwCustomProps.RowCount();
    readComplete = Guard(procedure::Attributes_ReadCustomProperties, [&] {
        ReadStoreRows(rowsBefore);
        if (const Ref<DefinitionAttributeSet> set = SymbolAttrSet(true)) ReadSetRows(*set, rowsBefore);
    });
}

// The store's custom attributes, in store order.
void AttributePage::ReadStoreRows(int rowsBefore) {
    if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
    const std::vector<Ref<Attribute>> stored = dialog.symbolAttributes->Enumerate();
    // Room for as many rows again, for the set's and the user's: the list
    // then never moves its rows, and room not used is never touched.
    const int room = rowsBefore + 2 * static_cast<int>(stored.size()) + 64;
    lvwCustomProps.ReserveRows(room);
    dialog.reading.attributeRows.Reserve(room);
    dialog.reading.storeNames.Walk(stored, [&](const Ref<Attribute>& attribute, const std::string& name) {
        if (!IsBehaviorName(name)) AppendRow(name, *attribute);
    });
}

Ref<DefinitionAttributeSet> AttributePage::SymbolAttrSet(bool mustHand) {
    if (!dialog.hostApplication) return nullptr;
    Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
    if (!definition) base::Raise(base::kObjectNotSet);
    if (!definition->HasAttributeSet(kSymbolAttr)) return nullptr;
    Ref<DefinitionAttributeSets> sets = definition->AttributeSets();
    if (!sets) {
        if (mustHand) base::Raise(base::kObjectNotSet);
        return nullptr;
    }
    Ref<DefinitionAttributeSet> set = sets->Item(kSymbolAttr);
    if (!set && mustHand) base::Raise(base::kObjectNotSet);
    return set;
}

// The set's custom attributes the list has no row of yet.
void AttributePage::ReadSetRows(DefinitionAttributeSet& set, int rowsBefore) {
    StoreNames& names = dialog.reading.storeNames;
    const std::vector<Ref<DefinitionAttribute>> items = set.Enumerate();
    SessionReading::SetNames setNames;
    setNames.names.reserve(items.size());
    // Whether the list has a row of a name. From an empty list it has one
    // for each custom name the store holds and for each of the set's so
    // far, which the store's names tell by entry; otherwise a table of the
    // list's names does.
    const bool fromStore = rowsBefore == 0;
    std::vector<std::uint8_t> inSet;  // by entry: a name the set had before
    std::unordered_set<std::string> listed;
    if (fromStore) {
        inSet.assign(names.Entries() + items.size(), 0);
    } else {
        listed.reserve(static_cast<std::size_t>(lvwCustomProps.RowCount()) + items.size());
        for (int r = 1; r <= lvwCustomProps.RowCount(); ++r) listed.insert(lvwCustomProps.RowAt(r).text);
    }
    bool allDifferent = true;
    for (const Ref<DefinitionAttribute>& attribute : items) {
        if (!attribute) base::Raise(base::kObjectNotSet);
        setNames.names.push_back(attribute->Name());
        const std::string& name = setNames.names.back();
        bool shown;
        if (fromStore) {
            const StoreNames::Entry entry = names.Enter(name);
            const bool again = inSet[entry.number] != 0;
            inSet[entry.number] = 1;
            allDifferent = allDifferent && !again;
            shown = again || names.Held(entry) > 0;
        } else {
            shown = !IsBehaviorName(name) && !listed.insert(name).second;
        }
        // The behaviour store's attribute wins over a same-named one here.
        if (IsBehaviorName(name) || shown) continue;
        AppendRow(name, *attribute);
    }
    setNames.allDifferent = fromStore ? allDifferent : AllDifferent(setNames.names);
    dialog.reading.symbolAttrNames = std::move(setNames);
}

// A whole number the text shows as a 32-bit integer is written as one, as
// the text would be; any other number is written as the double equal to it
// (a single widened exactly), so that no digit the text leaves out is lost.
Variant AttributePage::UnchangedValue(const Variant& stored, const std::string& valueText) const {
    switch (stored.vt) {
        case vtI2:
        case vtI4: return Variant::I4(static_cast<std::int32_t>(stored.i));
        case vtR4:
        case vtR8: {
            const auto whole = CanonicalInt32(valueText);
            if (whole && stored.d == static_cast<double>(*whole) && !(stored.d == 0 && std::signbit(stored.d)))
                return Variant::I4(*whole);
            return Variant::R8(stored.d);
        }
        case vtBool: return Variant::Bool(stored.i != 0);
        case vtBstr: return Variant::Str(valueText);
        default: return stored;  // a date or an amount, exactly as stored
    }
}

std::optional<Variant> AttributePage::RowValue(const std::string& valueText, const std::string& typeText) {
    if (typeText == typeNameText) return Variant::Str(valueText);
    if (typeText == typeNameDate) return Variant::Date(platform::Locale().TextToDate(valueText));
    if (typeText == typeNameNumber) {
        if (const auto whole = CanonicalInt32(valueText)) return Variant::I4(*whole);
        return Variant::R8(platform::Locale().TextToDouble(valueText));
    }
    if (typeText == typeNameBoolean) return Variant::Bool(valueText == boolTextTrue);
    if (typeText == typeNameCurrency) return Variant::Cy(platform::Locale().TextToCurrency(valueText));
    return std::nullopt;
}

// One write of the list back to the store and out of the "SymbolAttr" set,
// in steps.
class AttributePage::CustomWrite {
public:
    CustomWrite(AttributePage& page, AttributeSet& store)
        : page_(page), list_(page.lvwCustomProps), store_(store), reading_(page.dialog.reading),
          names_(reading_.storeNames) {}

    void ConvertRows();
    void IndexStore();
    void ClearTheWay();
    void AddRows();
    void EmptySet(DefinitionAttributeSet& set);
    bool HasRows() const { return !written_.empty() || !unwritten_.empty(); }

private:
    // A row to write: where it is, and its value without the text, which
    // stays where it lies (the row's value text): a list of a great many
    // rows is held in little room.
    struct Written {
        std::uint32_t row;
        StoreNames::Entry entry = {};
        int removals = 0;  // of the stored attributes of its name, before the write
        int vt = vtEmpty;
        std::int64_t i = 0;
        double d = 0;
        const std::string* text = nullptr;
    };
    const std::string& NameOf(const Written& w) const { return list_.RowAt(static_cast<int>(w.row)).text; }
    static Variant ValueOf(const Written& w) { return Variant{w.vt, w.i, w.d, w.text ? *w.text : std::string()}; }
    bool StoreHeld(const std::string& name) const;

    AttributePage& page_;
    forms::ListView& list_;
    AttributeSet& store_;
    SessionReading& reading_;
    StoreNames& names_;
    std::vector<Written> written_;
    std::unordered_set<std::string> unwritten_;  // rows of a type the list cannot write
    std::vector<int> heldBefore_;                // by entry; -1 for a name no row writes
    bool indexed_ = false;
    std::unordered_set<std::string> moved_;  // names the set's emptying moved to the store
};

// Every row is converted before anything is removed.
void AttributePage::CustomWrite::ConvertRows() {
    written_.reserve(static_cast<std::size_t>(list_.RowCount()));
    for (int r = 1; r <= list_.RowCount(); ++r) {
        const std::string& name = list_.RowAt(r).text;
        const std::string& valueText = list_.SubItemText(r, 1);
        const std::string& typeText = list_.SubItemText(r, 2);
        try {
            Written w{static_cast<std::uint32_t>(r)};
            const RowReadings::Value read = reading_.attributeRows.At(r);
            if (read.vt != vtEmpty) {
                const Variant value = page_.UnchangedValue({read.vt, read.i, read.d, {}}, valueText);
                w.vt = value.vt, w.i = value.i, w.d = value.d;
            } else if (std::optional<Variant> value = page_.RowValue(valueText, typeText)) {
                // A text's value is the row's value text itself.
                w.vt = value->vt, w.i = value->i, w.d = value->d;
                if (!value->s.empty()) w.text = &valueText;
            } else {
                unwritten_.insert(name);
                continue;
            }
            written_.push_back(w);
        } catch (const base::Failure& failure) {
            throw base::Failure(failure.number, base::kOwnSource,
                                "The value \"" + valueText + "\" of the custom attribute \"" + name +
                                    "\" is not a valid " + typeText + " (" + failure.description +
                                    "); the custom attributes are left as they are.");
        }
    }
}

// How many stored attributes carry each written name, before anything
// changes: the first row of a name removes them all. Names no row writes
// keep their counts in the store's names, which the write changes only for
// names it writes (or moves, noted apart).
void AttributePage::CustomWrite::IndexStore() {
    if (indexed_) return;
    names_.Ensure(store_);
    for (Written& w : written_) w.entry = names_.Enter(NameOf(w));
    heldBefore_.assign(names_.Entries(), -1);
    for (Written& w : written_) {
        int& held = heldBefore_[w.entry.number];
        if (held >= 0) continue;
        held = names_.Held(w.entry);
        w.removals = held;
    }
    indexed_ = true;
}

// Clears the way, so that the rows end up in list order after whatever the
// store keeps. A name that also has a row of a type the list cannot write
// keeps its stored attributes of such types where they are: only those of
// the five types are removed, each by its own place, first, while the names
// are known for certain.
void AttributePage::CustomWrite::ClearTheWay() {
    std::map<std::string, std::vector<std::size_t>> keepOthers;
    if (!unwritten_.empty()) {
        for (const Written& w : written_)
            if (w.removals > 0 && unwritten_.count(NameOf(w))) keepOthers.try_emplace(NameOf(w));
        if (!keepOthers.empty()) {
            const std::vector<Ref<Attribute>> items = store_.Enumerate();
            std::size_t position = 0;
            names_.ForEach([&](std::size_t slot, const std::string& name) {
                const std::size_t at = position++;
                const auto kept = keepOthers.find(name);
                if (kept == keepOthers.end()) return;
                if (at >= items.size() || !items[at]) base::Raise(base::kObjectNotSet);
                if (TypeTextOf(page_, items[at]->ValueType())) kept->second.push_back(slot);
            });
        }
    }
    for (const auto& [name, slots] : keepOthers)
        for (const std::size_t slot : slots) names_.RemoveSlot(store_, slot);
    for (const Written& w : written_)
        if (keepOthers.empty() || !keepOthers.count(NameOf(w)))
            for (int n = 0; n < w.removals; ++n) names_.Remove(store_, NameOf(w), w.entry);
}

void AttributePage::CustomWrite::AddRows() {
    for (const Written& w : written_) names_.Add(store_, NameOf(w), ValueOf(w), w.entry);
}

// Whether the store held the name before the write, or the set's emptying
// moved one there.
bool AttributePage::CustomWrite::StoreHeld(const std::string& name) const {
    if (!moved_.empty() && moved_.count(name)) return true;
    const StoreNames::Entry entry = names_.Find(name);
    if (!entry) return false;
    if (entry.number < heldBefore_.size() && heldBefore_[entry.number] >= 0) return heldBefore_[entry.number] > 0;
    return names_.Held(entry) > 0;
}

// Empties the set, from the last. The set's names as the reading took them,
// while the set holds just them: each is then removed by a name it holds
// once, and only an attribute that moves need be taken from the set.
void AttributePage::CustomWrite::EmptySet(DefinitionAttributeSet& set) {
    const int count = set.Count();
    if (count > 0) IndexStore();
    std::optional<SessionReading::SetNames> known;
    known.swap(reading_.symbolAttrNames);
    if (known && (static_cast<int>(known->names.size()) != count || !known->allDifferent)) known.reset();
    std::string asked;
    for (int i = count; i >= 1; --i) {
        Ref<DefinitionAttribute> attribute;
        const auto item = [&]() -> DefinitionAttribute& {
            if (!attribute) attribute = set.Item(i);
            if (!attribute) base::Raise(base::kObjectNotSet);
            return *attribute;
        };
        const std::string& name = known ? known->names.back() : (asked = item().Name());
        // Behaviour attributes move as they are stored; so does one of a
        // type the list could not write, unless the user deleted its row.
        // Neither is added where the store already holds that name: a move
        // that failed after its Add is not stored twice by the next Apply,
        // and the store's attribute is the one in effect anyway.
        if ((IsBehaviorName(name) || (!unwritten_.empty() && unwritten_.count(name))) && !StoreHeld(name)) {
            names_.Add(store_, name, item().Value());
            moved_.insert(name);
        }
        set.Remove(name);
        if (known) known->names.pop_back();
    }
    if (known) reading_.symbolAttrNames = std::move(known);
}

// Whether the list may be written back; says why not, unless the tab was
// never visited.
bool AttributePage::MayWrite() {
    if (dialog.attributesTabPending) return false;
    if (!readComplete) {
        ReportOwnFailure(procedure::Attributes_WriteCustomProperties,
                         "The custom attributes could not all be read, so they are left as they are.");
        return false;
    }
    // Without the localized texts (no resource library) the type names are
    // all alike, and a row's type text would no longer say its type.
    const std::unordered_set<std::string> typeNames = {typeNameText, typeNameDate, typeNameNumber, typeNameBoolean,
                                                       typeNameCurrency};
    if (typeNames.size() != 5) {
        ReportOwnFailure(procedure::Attributes_WriteCustomProperties,
                         "The attribute type names are not all different, so the custom attributes are left as they are.");
        return false;
    }
    return true;
}

void AttributePage::WriteCustomProperties() {
    Guard(procedure::Attributes_WriteCustomProperties, [&] {
        if (!MayWrite()) return;
        if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
        CustomWrite write(*this, *dialog.symbolAttributes);
        write.ConvertRows();
        if (write.HasRows()) write.IndexStore();
        write.ClearTheWay();
        write.AddRows();
        if (const Ref<DefinitionAttributeSet> set = SymbolAttrSet(false)) write.EmptySet(*set);
    });
}

// Removes, for each name deleted in the editor (the last first), the first
// attribute of exactly that name, or failing one the first of that name in
// any letter case: of Width and width, deleting width removes width.
void AttributePage::ApplyPendingDeletions() {
    if (!pendingDeletions || pendingDeletions->empty()) return;
    if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
    AttributeSet& store = *dialog.symbolAttributes;
    StoreNames& names = dialog.reading.storeNames;

    // Where each name stands, in store order, before anything is removed;
    // the names follow each removal, so a slot stays the attribute's own.
    names.Ensure(store);
    struct Slot {
        std::size_t slot;
        std::string name;
    };
    // Only the names deleted are kept, each with the places of its names.
    std::unordered_map<std::string, std::deque<Slot>> slots;
    for (const std::string& deleted : *pendingDeletions) slots.try_emplace(base::ToLower(deleted));
    names.ForEach([&](std::size_t slot, const std::string& name) {
        const auto it = slots.find(base::ToLower(name));
        if (it != slots.end()) it->second.push_back({slot, name});
    });
    while (!pendingDeletions->empty()) {
        const std::string& deleted = pendingDeletions->back();
        auto it = slots.find(base::ToLower(deleted));
        if (it != slots.end() && !it->second.empty()) {
            std::deque<Slot>& same = it->second;
            auto match = same.begin();
            for (auto s = same.begin(); s != same.end(); ++s)
                if (s->name == deleted) {
                    match = s;
                    break;
                }
            names.RemoveSlot(store, match->slot);
            same.erase(match);
        }
        pendingDeletions->pop_back();
    }
}

}  // namespace command
