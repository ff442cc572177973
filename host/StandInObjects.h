// Private to the stand-in host: the state its objects share, and where each
// kind of object is made. Objects keep a pointer to this state, which the
// StandIn owns for the whole session.
#pragma once

#include "host/StandIn.h"
#include "base/LiveCounts.h"
#include "base/FlatStringMap.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

// The document's attribute set while a session runs. A removed attribute
// leaves a gap instead of moving every one after it, positions are counted
// over the attributes still there, and names and identities are indexed:
// every member stays cheap however many attributes the symbol has.
class AttributeTable {
public:
    void Load(std::vector<StoredAttribute> attributes);
    // The attributes still there, in order.
    std::vector<StoredAttribute> Live() const;
    int Count() const { return live_; }
    // The slot of the attribute at a 1-based position.
    std::size_t SlotAt(int position) const;
    // The slot of the first attribute of that name (compared exactly).
    std::optional<std::size_t> FirstNamed(const std::string& name);
    // The attribute in a slot, live or removed.
    const std::string& NameOf(std::size_t slot) const { return byName_.key_at(slots_[slot].name); }
    command::Variant ValueOf(std::size_t slot) const;
    int TypeOf(std::size_t slot) const { return slots_[slot].vt; }
    bool IsLive(std::size_t slot) const { return liveMarks_[slot]; }
    std::size_t Slots() const { return slots_.size(); }
    std::size_t Add(const std::string& name, const command::Variant& value);
    void Remove(std::size_t slot);

private:
    int LiveUpTo(std::size_t slots) const;  // live attributes among the first `slots`
    std::size_t Place(std::size_t named, const command::Variant& value, std::string fileText);
    struct Named {
        std::size_t first, last;  // slots of the first and last attribute of a name
    };
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    static constexpr std::uint32_t kNoText = UINT32_MAX;
    // Slots are never reused, and a removed attribute's slot keeps its data.
    // A slot is small, for a session writes every attribute back: its name
    // is its entry in byName_, and the texts only some values have (a
    // string's, another type's stored form, the file's text of a loaded
    // value) lie in texts_.
    struct Slot {
        std::uint32_t name;
        std::uint32_t valueText;
        std::uint32_t fileText;
        int vt;
        std::int64_t i;
        double d;
    };
    std::uint32_t KeepText(std::string text);
    std::vector<Slot> slots_;
    std::deque<std::string> texts_;  // never moves a text
    std::vector<bool> liveMarks_;
    std::vector<std::size_t> nextNamed_;  // the next slot of the same name
    base::LiveCounts tree_;  // the live marks counted
    base::FlatStringMap<Named> byName_;
    // The entry after the one last asked for: a session mostly removes and
    // adds attributes in the order they stand in.
    std::size_t near_ = 0;
    int live_ = 0;
};

// Where a list's entries stand by one of their texts (the first entry of
// each text), so that a member need not walk the list. Built on first use
// and again whenever the list is not the one it was built from. The texts
// stay in the list: a slot holds an entry's position and a part of its
// text's hash, and a look-up compares with the entry itself.
class PositionIndex {
public:
    // Where a key was found, for as long as the index is the one that found it.
    struct Hint {
        std::uint64_t generation = 0;
        std::size_t position = 0;
    };

    template <class T, class KeyOf>
    T* Find(std::vector<T>* list, const std::string& key, KeyOf keyOf) {
        if (!list) return nullptr;
        if (list->data() != data_ || list->size() != size_) Rebuild(*list, keyOf);
        if (slots_.empty()) return nullptr;  // an empty list never built for
        const std::uint64_t hash = Hash(key);
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool changed = false;
            for (std::size_t slot = hash & mask_; slots_[slot] != kEmpty; slot = (slot + 1) & mask_) {
                if ((slots_[slot] ^ hash) & kTagMask) continue;
                T& entry = (*list)[Position(slots_[slot])];
                if (keyOf(entry) == key) return &entry;
                changed = true;  // an entry changed in place (or two texts share the hash's part)
            }
            if (!changed || attempt > 0) return nullptr;
            Rebuild(*list, keyOf);
        }
        return nullptr;
    }
    // The same answer, without a look-up while the hint holds: the index has
    // not been built again since and the entry still has the key.
    template <class T, class KeyOf>
    T* Find(std::vector<T>* list, const std::string& key, KeyOf keyOf, Hint& hint) {
        if (list && hint.generation == generation_ && list->data() == data_ && list->size() == size_ &&
            hint.position < list->size() && keyOf((*list)[hint.position]) == key)
            return &(*list)[hint.position];
        T* const found = Find(list, key, keyOf);
        if (found) hint = {generation_, static_cast<std::size_t>(found - list->data())};
        return found;
    }

private:
    // A slot: the position plus one in the low half (0: empty), the hash's
    // high half above it.
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr std::uint64_t kTagMask = ~std::uint64_t{0xFFFFFFFF};
    static std::uint64_t Hash(const std::string& key) { return std::hash<std::string>()(key); }
    static std::size_t Position(std::uint64_t slot) { return static_cast<std::size_t>((slot & 0xFFFFFFFF) - 1); }

    template <class T, class KeyOf>
    void Rebuild(std::vector<T>& list, KeyOf keyOf) {
        ++generation_;
        std::size_t slots = 16;
        while (slots < 2 * list.size()) slots *= 2;
        slots_.assign(slots, kEmpty);
        mask_ = slots - 1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& key = keyOf(list[i]);
            const std::uint64_t hash = Hash(key);
            std::size_t slot = hash & mask_;
            // The first entry of a text keeps the slot.
            while (slots_[slot] != kEmpty && (((slots_[slot] ^ hash) & kTagMask) || keyOf(list[Position(slots_[slot])]) != key))
                slot = (slot + 1) & mask_;
            if (slots_[slot] == kEmpty) slots_[slot] = (hash & kTagMask) | (i + 1);
        }
        data_ = list.data();
        size_ = list.size();
    }
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
    const void* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t generation_ = 0;
};

struct StandIn::Impl {
    Impl(DocumentData document, CallCounter& counter, session::SessionLog& log, StandInOptions options);

    DocumentData doc;
    CallCounter& counter;
    session::SessionLog& log;
    StandInOptions options;
    const std::uint32_t* lcid = nullptr;
    int reports = 0;

    command::Ref<command::HostApplication> application;
    command::Ref<command::HostDocument> document;
    command::Ref<command::HighlightSet> highlightSet;
    command::Ref<command::HostObject> sheetSource;
    command::Ref<command::ErrorReporter> reporter;
    command::Ref<command::HostGlobals> globals;

    void Tick(const char* member) { counter.Tick(member); }

    // One object per dimension or variable, so that identity compares: the
    // object of the list entry at a position (from 0) is its id's.
    command::Ref<command::DimensionOrVariable> DimensionAt(std::size_t position);
    command::Ref<command::DimensionOrVariable> VariableAt(std::size_t position);
    // A parameter's target: the dimension or variable of that id, or empty.
    command::Ref<command::DimensionOrVariable> Target(const std::optional<std::string>& id);
    // The id of one of our dimensions or variables; nullopt for anything else.
    std::optional<std::string> IdOf(const command::HostObject* object) const;
    // The document's dimension or variable of that id or name; null for none.
    DimensionData* DimensionById(const std::string& id);
    VariableData* VariableById(const std::string& id);
    // The same for an object that asks for its own entry again and again.
    DimensionData* DimensionById(const std::string& id, PositionIndex::Hint& hint);
    VariableData* VariableById(const std::string& id, PositionIndex::Hint& hint);
    DimensionData* DimensionNamed(const std::string& name);
    VariableData* VariableNamed(const std::string& name);

    // The document's attributes during the session; doc.attributes is
    // brought up to date from it whenever the document is asked for.
    AttributeTable attributes;
    // How many attributes of each name each definition attribute set holds,
    // made on its first removal.
    std::map<std::string, base::FlatStringMap<int>> definitionSetNames;

    SymbolDefinitionData& Definition();

    // Custom actions removed from the front of the definition's list stay in
    // place, uncounted, until the document is asked for: emptying the list
    // one first item at a time stays linear.
    std::size_t customActionsGone = 0;
    void SettleCustomActions();

    // The objects made so far, each at the position of its id's first entry
    // (no member changes the lists of dimensions and variables), made in
    // blocks with room for the whole list.
    struct ObjectPlaces {
        std::vector<command::Ref<command::DimensionOrVariable>> at;
        std::shared_ptr<void> block;
    };

private:
    ObjectPlaces dimensionObjects_, variableObjects_;
    PositionIndex dimensionIds_, variableIds_, dimensionNames_, variableNames_;
};

// Failures the stand-in host raises itself, as a host would.
[[noreturn]] void HostFail(std::int32_t number, const std::string& description);
[[noreturn]] void NotSupported();   // 438: the object has no such member
[[noreturn]] void BadIndex();       // 9

command::Ref<command::HostApplication> MakeApplication(StandIn::Impl& impl);         // StandInApplication.cpp
command::Ref<command::SymbolDefinition> MakeSymbolDefinition(StandIn::Impl& impl);   // StandInDefinition.cpp
command::Ref<command::DefinitionAttributeSets> MakeDefinitionAttributeSets(StandIn::Impl& impl);  // StandInAttributes.cpp
command::Ref<command::AttributeSet> MakeAttributeSet(StandIn::Impl& impl);           // StandInAttributes.cpp

}  // namespace host
