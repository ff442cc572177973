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
// read with, never read again from its text: the row remembers it by its
// tag, which moves with it, and the editor clears the tag when it changes
// the row. A changed row is read from its text by the same conversion the
// editor checked it with.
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

void AttributePage::ReadCustomProperties() {
    // One row for a stored attribute: name first, so that a failure reading
    // its value leaves the row as far as it got.
    const auto append = [&](const std::string& name, auto& attribute) {
        const int row = lvwCustomProps.AddRow(name);
        const int storedType = attribute.ValueType();
        const std::string* typeText = TypeTextOf(*this, storedType);
        std::string valueText;
        std::uint32_t tag = 0;
        if (typeText) {
            const Variant value = attribute.Value();
            std::optional<Variant> kept;  // what the row remembers
            if (storedType == vtBool) {
                const bool truth = value.vt != vtNull && ToBool(value);
                valueText = truth ? boolTextTrue : boolTextFalse;
                kept = Variant::Bool(truth);
            } else {
                valueText = ToText(value);
                // By the value's own type: a text needs nothing, its text being it.
                if (value.vt >= vtI2 && value.vt <= vtDate) kept = value;
            }
            if (kept) {
                remembered_.push_back({kept->vt, kept->i, kept->d});
                tag = static_cast<std::uint32_t>(remembered_.size());
            }
        }
        // A type outside the five shows no value: the list cannot write it
        // back, and the write leaves it where it is. (The type goes in first
        // only so that the row's sub-items are made at once.)
        if (typeText) lvwCustomProps.SetSubItem(row, 2, *typeText);
        lvwCustomProps.SetSubItem(row, 1, std::move(valueText));
        if (tag) lvwCustomProps.SetRowTag(row, tag);
    };

    // What an earlier reading kept no longer holds.
    remembered_.clear();
    for (int r = 1; r <= lvwCustomProps.RowCount(); ++r) lvwCustomProps.SetRowTag(r, 0);
    const int rowsBefore = lvwCustomProps.RowCount();
    readComplete = Guard(procedure::Attributes_ReadCustomProperties, [&] {
        if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
        StoreNames& names = dialog.storeNames;
        {
            const std::vector<Ref<Attribute>> stored = dialog.symbolAttributes->Enumerate();
            // Room for as many rows again, for the set's and the user's: the
            // list then never moves its rows, and room not used is never touched.
            lvwCustomProps.ReserveRows(rowsBefore + 2 * static_cast<int>(stored.size()) + 64);
            names.Walk(stored, [&](const Ref<Attribute>& attribute, const std::string& name) {
                if (!IsBehaviorName(name)) append(name, *attribute);
            });
        }

        if (!dialog.hostApplication) return;
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) base::Raise(base::kObjectNotSet);
        if (!definition->HasAttributeSet(kSymbolAttr)) return;
        Ref<DefinitionAttributeSets> sets = definition->AttributeSets();
        if (!sets) base::Raise(base::kObjectNotSet);
        Ref<DefinitionAttributeSet> set = sets->Item(kSymbolAttr);
        if (!set) base::Raise(base::kObjectNotSet);
        const std::vector<Ref<DefinitionAttribute>> items = set->Enumerate();
        SetNames setNames;
        setNames.names.reserve(items.size());
        // Whether the list has a row of a name. From an empty list it has
        // one for each custom name the store holds and for each of the set's
        // so far, which the store's names tell by entry; otherwise a table
        // of the list's names does.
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
            append(name, *attribute);
        }
        setNames.allDifferent = fromStore ? allDifferent : AllDifferent(setNames.names);
        symbolAttrNames = std::move(setNames);
    });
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

void AttributePage::WriteCustomProperties() {
    Guard(procedure::Attributes_WriteCustomProperties, [&] {
        if (dialog.attributesTabPending) return;
        if (!readComplete) {
            ReportOwnFailure(procedure::Attributes_WriteCustomProperties,
                             "The custom attributes could not all be read, so they are left as they are.");
            return;
        }
        // Without the localized texts (no resource library) the type names
        // are all alike, and a row's type text would no longer say its type.
        const std::unordered_set<std::string> typeNames = {typeNameText, typeNameDate, typeNameNumber,
                                                           typeNameBoolean, typeNameCurrency};
        if (typeNames.size() != 5) {
            ReportOwnFailure(procedure::Attributes_WriteCustomProperties,
                             "The attribute type names are not all different, so the custom attributes are left as they are.");
            return;
        }
        if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
        AttributeSet& store = *dialog.symbolAttributes;
        StoreNames& names = dialog.storeNames;

        // A row to write: where it is, and its value without the text, which
        // stays where it lies (the row's value text, or a remembered value's):
        // a list of a great many rows is held in little room.
        struct Written {
            std::uint32_t row;
            StoreNames::Entry entry = {};
            int removals = 0;  // of the stored attributes of its name, before the write
            int vt = vtEmpty;
            std::int64_t i = 0;
            double d = 0;
            const std::string* text = nullptr;
        };
        const auto nameOf = [&](const Written& w) -> const std::string& { return lvwCustomProps.RowAt(static_cast<int>(w.row)).text; };
        const auto valueOf = [](const Written& w) { return Variant{w.vt, w.i, w.d, w.text ? *w.text : std::string()}; };
        std::vector<Written> written;
        std::unordered_set<std::string> unwritten;  // rows of a type the list cannot write
        written.reserve(static_cast<std::size_t>(lvwCustomProps.RowCount()));
        for (int r = 1; r <= lvwCustomProps.RowCount(); ++r) {
            const forms::ListView::Row& row = lvwCustomProps.RowAt(r);
            const std::string& name = row.text;
            const std::string& valueText = lvwCustomProps.SubItemText(r, 1);
            const std::string& typeText = lvwCustomProps.SubItemText(r, 2);
            try {
                Written w{static_cast<std::uint32_t>(r)};
                if (row.tag != 0 && row.tag <= remembered_.size()) {
                    const Remembered& read = remembered_[row.tag - 1];
                    const Variant value = UnchangedValue({read.vt, read.i, read.d, {}}, valueText);
                    w.vt = value.vt, w.i = value.i, w.d = value.d;
                } else if (std::optional<Variant> value = RowValue(valueText, typeText)) {
                    // A text's value is the row's value text itself.
                    w.vt = value->vt, w.i = value->i, w.d = value->d;
                    if (!value->s.empty()) w.text = &valueText;
                } else {
                    unwritten.insert(name);
                    continue;
                }
                written.push_back(w);
            } catch (const base::Failure& failure) {
                throw base::Failure(failure.number, base::kOwnSource,
                                    "The value \"" + valueText + "\" of the custom attribute \"" + name +
                                        "\" is not a valid " + typeText + " (" + failure.description +
                                        "); the custom attributes are left as they are.");
            }
        }

        // How many stored attributes carry each written name, before
        // anything changes: the first row of a name removes them all. Names
        // no row writes keep their counts in the store's names, which the
        // write changes only for names it writes (or moves, noted apart).
        std::vector<int> heldBefore;  // by entry; -1 for a name no row writes
        bool indexed = false;
        const auto indexStore = [&] {
            if (indexed) return;
            names.Ensure(store);
            for (Written& w : written) w.entry = names.Enter(nameOf(w));
            heldBefore.assign(names.Entries(), -1);
            for (Written& w : written) {
                int& held = heldBefore[w.entry.number];
                if (held >= 0) continue;
                held = names.Held(w.entry);
                w.removals = held;
            }
            indexed = true;
        };
        if (!written.empty() || !unwritten.empty()) indexStore();
        // A name that also has a row of a type the list cannot write keeps
        // its stored attributes of such types where they are: only those of
        // the five types are removed, each by its own place.
        std::map<std::string, std::vector<std::size_t>> keepOthers;
        if (!unwritten.empty()) {
            for (const Written& w : written)
                if (w.removals > 0 && unwritten.count(nameOf(w))) keepOthers.try_emplace(nameOf(w));
            if (!keepOthers.empty()) {
                const std::vector<Ref<Attribute>> items = store.Enumerate();
                std::size_t position = 0;
                names.ForEach([&](std::size_t slot, const std::string& name) {
                    const std::size_t at = position++;
                    const auto kept = keepOthers.find(name);
                    if (kept == keepOthers.end()) return;
                    if (at >= items.size() || !items[at]) base::Raise(base::kObjectNotSet);
                    if (TypeTextOf(*this, items[at]->ValueType())) kept->second.push_back(slot);
                });
            }
        }
        // Clear the way, so that the rows end up in list order after whatever
        // the store keeps; the places first, while the names are known for
        // certain.
        for (const auto& [name, slots] : keepOthers)
            for (const std::size_t slot : slots) names.RemoveSlot(store, slot);
        for (const Written& w : written)
            if (keepOthers.empty() || !keepOthers.count(nameOf(w)))
                for (int n = 0; n < w.removals; ++n) names.Remove(store, nameOf(w), w.entry);
        for (const Written& w : written) names.Add(store, nameOf(w), valueOf(w), w.entry);

        if (!dialog.hostApplication) return;
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) base::Raise(base::kObjectNotSet);
        if (!definition->HasAttributeSet(kSymbolAttr)) return;
        Ref<DefinitionAttributeSets> sets = definition->AttributeSets();
        if (!sets) return;
        Ref<DefinitionAttributeSet> set = sets->Item(kSymbolAttr);
        if (!set) return;
        const int count = set->Count();
        if (count > 0) indexStore();
        // Whether the store held the name before the write, or this loop
        // moved one there.
        std::unordered_set<std::string> moved;
        const auto storeHeld = [&](const std::string& name) {
            if (!moved.empty() && moved.count(name)) return true;
            const StoreNames::Entry entry = names.Find(name);
            if (!entry) return false;
            if (entry.number < heldBefore.size() && heldBefore[entry.number] >= 0) return heldBefore[entry.number] > 0;
            return names.Held(entry) > 0;
        };
        // The set's names as the reading took them, while the set holds just
        // them: each is then removed by a name it holds once, from the last,
        // and only an attribute that moves need be taken from the set.
        std::optional<SetNames> known;
        known.swap(symbolAttrNames);
        if (known && (static_cast<int>(known->names.size()) != count || !known->allDifferent)) known.reset();
        std::string asked;
        for (int i = count; i >= 1; --i) {
            Ref<DefinitionAttribute> attribute;
            const auto item = [&]() -> DefinitionAttribute& {
                if (!attribute) attribute = set->Item(i);
                if (!attribute) base::Raise(base::kObjectNotSet);
                return *attribute;
            };
            const std::string& name = known ? known->names.back() : (asked = item().Name());
            // Behaviour attributes move as they are stored; so does one of a
            // type the list could not write, unless the user deleted its row.
            // Neither is added where the store already holds that name: a
            // move that failed after its Add is not stored twice by the next
            // Apply, and the store's attribute is the one in effect anyway.
            if ((IsBehaviorName(name) || (!unwritten.empty() && unwritten.count(name))) && !storeHeld(name)) {
                names.Add(store, name, item().Value());
                moved.insert(name);
            }
            set->Remove(name);
            if (known) known->names.pop_back();
        }
        if (known) symbolAttrNames = std::move(known);
    });
}

// Removes, for each name deleted in the editor (the last first), the first
// attribute of exactly that name, or failing one the first of that name in
// any letter case: of Width and width, deleting width removes width.
void AttributePage::ApplyPendingDeletions() {
    if (!pendingDeletions || pendingDeletions->empty()) return;
    if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
    AttributeSet& store = *dialog.symbolAttributes;
    StoreNames& names = dialog.storeNames;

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
