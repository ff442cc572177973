// The behaviour store's attribute names in store order, as this session
// read them, with how many attributes carry each name, kept exact across
// the session's own Adds and Removes made through it. The dialog is modal
// and only it changes the document, so what it read once need not be read
// again.
#pragma once

#include "base/Failure.h"
#include "base/NameMap.h"
#include "ground/HostInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace command {

class SessionReading;

class StoreNames {
public:
    StoreNames() = default;
    // Names kept as part of a session's reading: a failed call forgets all of it.
    explicit StoreNames(SessionReading& owner) : owner_(&owner) {}
    StoreNames(const StoreNames&) = delete;
    StoreNames& operator=(const StoreNames&) = delete;

    // A name's number, for a caller that meets the name again and again: it
    // holds until the names are next read.
    struct Entry {
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t number = kNone;
        std::uint64_t reading = 0;
        explicit operator bool() const { return number != kNone; }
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

    // While known. Names that fall unknown by a change they cannot follow
    // answer for the moment they fell until they are read again; after a
    // failed call they are forgotten at once.
    int Count() const { return live_; }
    int CountOf(const std::string& name) const;
    // Each name in store order (or from the last), with the slot it stands in.
    template <class Visit>
    void ForEach(Visit&& visit) const;
    template <class Visit>
    void ForEachFromLast(Visit&& visit) const;
    // The name's entry, made (holding no attribute) if the name has none;
    // only while known.
    Entry Enter(const std::string& name);
    Entry Find(const std::string& name) const;
    int Held(Entry entry) const;  // how many attributes carry the entry's name
    std::size_t Entries() const { return named_.size(); }

    // The store's members, followed here. A change the names cannot follow
    // exactly (a name added that the store holds already, or removed where
    // it holds it more than once: which one the host takes is its own)
    // leaves them unknown, to be read afresh. The name's entry, when given,
    // saves looking it up.
    void Add(AttributeSet& store, const std::string& name, const Variant& value) { Add(store, name, value, Entry()); }
    void Add(AttributeSet& store, const std::string& name, const Variant& value, Entry entry);
    void Remove(AttributeSet& store, const std::string& name) { Remove(store, name, Entry()); }
    void Remove(AttributeSet& store, const std::string& name, Entry entry);
    void RemoveSlot(AttributeSet& store, std::size_t slot);

private:
    struct Named {
        std::string name;
        int count = 0;
        std::size_t first = 0;  // the first slot of the name still there, while count > 0
    };
    // A removed name keeps its slot, marked, so that every other slot stays
    // its name's.
    struct Slot {
        std::size_t named;
        bool removed = false;
    };
    std::size_t NumberOf(const std::string& name, Entry entry);
    std::size_t Number(const std::string& name);  // made if the name has none
    void Append(std::size_t number);
    void Drop(std::size_t slot);
    // Makes a call whose failure forgets the names (and the reading they are part of).
    template <class Call>
    void Calling(Call&& call) {
        try {
            call();
        } catch (...) {
            Failed();
            throw;
        }
    }
    void Failed();

    SessionReading* owner_ = nullptr;
    bool known_ = false;
    std::uint64_t reading_ = 1;
    std::vector<Slot> slots_;
    std::vector<Named> named_;
    base::NameMap<std::size_t> numbers_;  // each name's place in named_
    std::size_t next_ = 0;  // the slot after the last one entered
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
    // Room for the session to write every attribute back twice, or once with
    // as many again moved in from the "SymbolAttr" set, without moving them.
    slots_.reserve(4 * items.size() + 64);
    // Names for as many again, which the "SymbolAttr" set's reading enters;
    // the table only for the store's, since its room is twice what it holds
    // and it grows when it must.
    named_.reserve(2 * items.size() + 64);
    numbers_.reserve(items.size() + 64);
    Calling([&] {
        for (const Ref<Attribute>& attribute : items) {
            if (!attribute) base::Raise(base::kObjectNotSet);
            const std::size_t number = Number(attribute->Name());
            Append(number);
            visit(attribute, named_[number].name);
        }
    });
    known_ = true;
}

template <class Visit>
void StoreNames::ForEach(Visit&& visit) const {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
        if (!slots_[slot].removed) visit(slot, named_[slots_[slot].named].name);
}

template <class Visit>
void StoreNames::ForEachFromLast(Visit&& visit) const {
    for (std::size_t slot = slots_.size(); slot-- > 0;)
        if (!slots_[slot].removed) visit(slot, named_[slots_[slot].named].name);
}

}  // namespace command
