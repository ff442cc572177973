// The behaviour store's names as the session last read them. Each Add and
// Remove made through here is followed in place, so the pages that read
// the store after the first (the attributes tab, the pending deletions,
// the write's clear-the-way step, the behaviours' removal pass) read no
// name again. A host call that fails leaves the names unknown: whether it
// took effect is not known, and the next reader reads the store afresh.
//
// Names that fall unknown are not cleared at once: the next reading clears
// them. Until then a caller that took entries before (the write, which
// snapshots the counts it starts from) can still ask what they held.
#include "command/StoreNames.h"

namespace command {

void StoreNames::Forget() {
    known_ = false;
    ++reading_;
    entryOf_.clear();
    liveMarks_.clear();
    tree_.Clear();
    byName_.clear();
    near_ = 0;
    nextNamed_.clear();
    live_ = 0;
}

void StoreNames::Ensure(AttributeSet& store) {
    if (known_) return;
    Walk(store.Enumerate(), [](const Ref<Attribute>&, const std::string&) {});
}

int StoreNames::CountOf(const std::string& name) const {
    const Named* named = byName_.find(name);
    return named ? named->live : 0;
}

StoreNames::Entry StoreNames::Enter(const std::string& name) {
    if (!known_) base::Raise(base::kInvalidProcedureCall);
    const std::size_t number = byName_.try_emplace_number(name, Named{kNoSlot, kNoSlot, 0}, near_).first;
    near_ = number + 1;
    return {static_cast<std::uint32_t>(number), reading_};
}

StoreNames::Entry StoreNames::Find(const std::string& name) const {
    const std::size_t number = byName_.number_of(name);
    return number == ByName::npos ? Entry{} : Entry{static_cast<std::uint32_t>(number), reading_};
}

int StoreNames::Held(Entry entry) const {
    if (!entry || entry.reading != reading_) base::Raise(base::kInvalidProcedureCall);
    return byName_.value_at(entry.number).live;
}

// The entry of the name: the one given when it is of this reading.
std::size_t StoreNames::NumberOf(const std::string& name, Entry entry) const {
    return entry && entry.reading == reading_ ? entry.number : byName_.number_of(name);
}

void StoreNames::Add(AttributeSet& store, const std::string& name, const Variant& value, Entry entry) {
    const std::size_t number = known_ ? NumberOf(name, entry) : ByName::npos;
    const bool follow = known_ && (number == ByName::npos || byName_.value_at(number).live == 0);
    known_ = false;
    store.Add(name, value);
    if (!follow) return;
    Append(number != ByName::npos ? number : byName_.try_emplace_number(name, Named{kNoSlot, kNoSlot, 0}).first);
    known_ = true;
}

void StoreNames::Reserve(std::size_t names) {
    // Room for the session to write every attribute back twice, or once
    // with as many again moved in from the "SymbolAttr" set: room not used
    // is never touched, and growing would copy what is there.
    const std::size_t room = 4 * names + 64;
    entryOf_.reserve(room);
    liveMarks_.reserve(room);
    nextNamed_.reserve(room);
    tree_.Reserve(room);
    byName_.reserve(names);
    byName_.reserve_entries(room);
}

void StoreNames::Remove(AttributeSet& store, const std::string& name, Entry entry) {
    const std::size_t number = known_ ? NumberOf(name, entry) : ByName::npos;
    const int held = !known_ ? -1 : number == ByName::npos ? 0 : byName_.value_at(number).live;
    known_ = false;
    store.Remove(name);
    if (held < 0 || held > 1) return;
    if (held == 1) {
        Named& named = byName_.value_at(number);
        Drop(FirstLive(named), named);
    }
    known_ = true;  // an absent name changes nothing
}

void StoreNames::RemoveSlot(AttributeSet& store, std::size_t slot) {
    if (!known_ || slot >= entryOf_.size() || !liveMarks_[slot]) base::Raise(base::kInvalidProcedureCall);
    known_ = false;
    store.RemoveAt(LiveUpTo(slot + 1));
    Drop(slot, byName_.value_at(entryOf_[slot]));
    known_ = true;
}

void StoreNames::Learn(const std::string& name) {
    Append(byName_.try_emplace_number(name, Named{kNoSlot, kNoSlot, 0}).first);
}

void StoreNames::Append(std::size_t number) {
    const std::size_t slot = entryOf_.size();
    tree_.Append();
    Named& named = byName_.value_at(number);
    if (named.last == kNoSlot) named.first = slot;
    else nextNamed_[named.last] = slot;
    named.last = slot;
    ++named.live;
    nextNamed_.push_back(kNoSlot);
    entryOf_.push_back(static_cast<std::uint32_t>(number));
    liveMarks_.push_back(true);
    ++live_;
}

void StoreNames::Drop(std::size_t slot, Named& named) {
    liveMarks_[slot] = false;
    tree_.Kill(slot);
    --live_;
    --named.live;
}

// A removed slot stays in its name's chain; the name's first slot is moved
// past it for good, so each is passed over once.
std::size_t StoreNames::FirstLive(Named& named) const {
    std::size_t slot = named.first;
    while (slot != kNoSlot && !liveMarks_[slot]) slot = nextNamed_[slot];
    if (slot != kNoSlot) named.first = slot;
    return slot;
}

int StoreNames::LiveUpTo(std::size_t slots) const { return tree_.LiveUpTo(slots); }

}  // namespace command
