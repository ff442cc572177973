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
#include <string>
#include <vector>

namespace command {

class StoreNames {
public:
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

    // The store's members, followed here. A change the names cannot follow
    // exactly (a failed call; a name added or removed that the store holds
    // already more than once or, for Add, at all: which one the host takes
    // is its own) leaves them unknown, to be read afresh.
    void Add(AttributeSet& store, const std::string& name, const Variant& value);
    void Remove(AttributeSet& store, const std::string& name);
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
    void Append(const std::string& name);
    void Append(const std::string& name, Named* found);  // found: the name's entry, or null to find or make it
    void Reserve(std::size_t names);
    void Drop(std::size_t slot, Named& named);
    std::size_t FirstLive(Named& named) const;
    int LiveUpTo(std::size_t slots) const;

    bool known_ = false;
    // Slots are never reused; a removed name's slot is marked dead, and
    // positions are counted over the live ones (a Fenwick tree, 1-based).
    std::vector<std::string> names_;
    std::vector<bool> liveMarks_;
    base::LiveCounts tree_;  // the live marks counted
    ByName byName_;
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
        Append(attribute->Name());
        visit(attribute, names_.back());
    }
    known_ = true;
}

template <class Visit>
void StoreNames::ForEach(Visit&& visit) const {
    for (std::size_t slot = 0; slot < names_.size(); ++slot)
        if (liveMarks_[slot]) visit(slot, names_[slot]);
}

template <class Visit>
void StoreNames::ForEachFromLast(Visit&& visit) const {
    for (std::size_t slot = names_.size(); slot-- > 0;)
        if (liveMarks_[slot]) visit(slot, names_[slot]);
}

}  // namespace command
