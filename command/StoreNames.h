// The behaviour store's attribute names in store order, as this session
// read them, kept exact across the session's own Adds and Removes made
// through it. The dialog is modal and only it changes the document, so
// what it read once need not be read again.
#pragma once

#include "base/LiveCounts.h"
#include "base/Failure.h"
#include "base/FlatStringMap.h"
#include "command/HostInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace command {

class StoreNames {
public:
    // A name's place in the table, so that a caller that meets the name
    // again need not look it up again. It stays the name's across
    // insertions, until the names are next read.
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;
    struct Entry {
        std::uint32_t number = kNoEntry;
        std::uint32_t reading = 0;
        explicit operator bool() const { return number != kNoEntry; }
    };

    bool Known() const { return known_; }
    void Forget();

    // Visits each attribute of `items`, the store's enumeration just taken,
    // with its name: the known one when the enumeration matches what is
    // known, otherwise the name read, which is learnt.
    template <class Visit>
    void Walk(const std::vector<Ref<Attribute>>& items, Visit&& visit);
    // Reads the names unless they are known.
    void Ensure(AttributeSet& store);

    // Only while known.
    int Count() const { return live_; }
    int CountOf(const std::string& name) const;
    // Each name in store order (or from the last), with the slot it stands in.
    template <class Visit>
    void ForEach(Visit&& visit) const;
    template <class Visit>
    void ForEachFromLast(Visit&& visit) const;
    // The name's entry, made (holding no attribute) if the name has none.
    Entry Enter(const std::string& name);

    // Once the names fall unknown the table stays as it then was until they
    // are read again: these answer for that moment.
    Entry Find(const std::string& name) const;
    int Held(Entry entry) const;  // how many attributes carry the entry's name
    std::size_t Entries() const { return byName_.size(); }

    // The store's members, followed here. A change the names cannot follow
    // exactly (a failed call; a name added or removed that the store holds
    // already more than once or, for Add, at all: which one the host takes
    // is its own) leaves them unknown, to be read afresh. An entry of the
    // name, when given, saves looking it up.
    void Add(AttributeSet& store, const std::string& name, const Variant& value) { Add(store, name, value, Entry()); }
    void Add(AttributeSet& store, const std::string& name, const Variant& value, Entry entry);
    void Remove(AttributeSet& store, const std::string& name) { Remove(store, name, Entry()); }
    void Remove(AttributeSet& store, const std::string& name, Entry entry);
    void RemoveSlot(AttributeSet& store, std::size_t slot);

private:
    // Each name's first and last slot and how many of its slots are live;
    // the slots of one name are chained in order.
    struct Named {
        std::size_t first, last;
        int live;
    };
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    using ByName = base::FlatStringMap<Named>;
    std::size_t NumberOf(const std::string& name, Entry entry) const;
    void Learn(const std::string& name);
    void Append(std::size_t number);
    void Reserve(std::size_t names);
    void Drop(std::size_t slot, Named& named);
    std::size_t FirstLive(Named& named) const;
    int LiveUpTo(std::size_t slots) const;

    bool known_ = false;
    std::uint32_t reading_ = 1;  // which reading of the names the entries belong to
    // Slots are never reused; a removed name's slot is marked dead, and
    // positions are counted over the live ones (a Fenwick tree, 1-based).
    // A slot holds its name's entry number; the name lies in the entry.
    std::vector<std::uint32_t> entryOf_;
    std::vector<bool> liveMarks_;
    base::LiveCounts tree_;  // the live marks counted
    ByName byName_;
    std::size_t near_ = 0;  // the entry after the one last entered: rows come in store order
    std::vector<std::size_t> nextNamed_;
    int live_ = 0;
};

template <class Visit>
void StoreNames::Walk(const std::vector<Ref<Attribute>>& items, Visit&& visit) {
    if (known_ && static_cast<std::size_t>(live_) == items.size()) {
        std::size_t i = 0;
        ForEach([&](std::size_t, const std::string& name) {
            const Ref<Attribute>& attribute = items[i++];
            if (!attribute) base::Raise(base::kObjectNotSet);
            visit(attribute, name);
        });
        return;
    }
    Forget();
    Reserve(items.size());
    for (const Ref<Attribute>& attribute : items) {
        if (!attribute) base::Raise(base::kObjectNotSet);
        Learn(attribute->Name());
        visit(attribute, byName_.key_at(entryOf_.back()));
    }
    known_ = true;
}

template <class Visit>
void StoreNames::ForEach(Visit&& visit) const {
    for (std::size_t slot = 0; slot < entryOf_.size(); ++slot)
        if (liveMarks_[slot]) visit(slot, byName_.key_at(entryOf_[slot]));
}

template <class Visit>
void StoreNames::ForEachFromLast(Visit&& visit) const {
    for (std::size_t slot = entryOf_.size(); slot-- > 0;)
        if (liveMarks_[slot]) visit(slot, byName_.key_at(entryOf_[slot]));
}

}  // namespace command
