// The behaviour store's names as the session last read them. Each Add and
// Remove made through here is followed in place, so the pages that read
// the store after the first (the attributes tab, the pending deletions,
// the write's clear-the-way step, the behaviours' removal pass) read no
// name again. A host call that fails leaves the names unknown: whether it
// took effect is not known, and the next reader reads the store afresh.
#include "command/StoreNames.h"

namespace command {

void StoreNames::Forget() {
    known_ = false;
    names_.clear();
    liveMarks_.clear();
    tree_.Clear();
    byName_.clear();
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

void StoreNames::Add(AttributeSet& store, const std::string& name, const Variant& value) {
    // One lookup serves the check and the append.
    Named* const found = known_ ? byName_.find(name) : nullptr;
    const bool follow = known_ && (!found || found->live == 0);
    known_ = false;
    store.Add(name, value);
    if (!follow) return Forget();
    Append(name, found);
    known_ = true;
}

void StoreNames::Reserve(std::size_t names) {
    // Room for the session to write every attribute back once.
    const std::size_t room = 2 * names + 64;
    names_.reserve(room);
    liveMarks_.reserve(room);
    nextNamed_.reserve(room);
    tree_.Reserve(room);
    byName_.reserve(names);
}

void StoreNames::Remove(AttributeSet& store, const std::string& name) {
    Named* const found = known_ ? byName_.find(name) : nullptr;
    const int held = !known_ ? -1 : !found ? 0 : found->live;
    known_ = false;
    store.Remove(name);
    if (held < 0 || held > 1) return Forget();
    if (held == 1) Drop(FirstLive(*found), *found);
    known_ = true;  // an absent name changes nothing
}

void StoreNames::RemoveSlot(AttributeSet& store, std::size_t slot) {
    if (!known_ || slot >= names_.size() || !liveMarks_[slot]) base::Raise(base::kInvalidProcedureCall);
    known_ = false;
    store.RemoveAt(LiveUpTo(slot + 1));
    Named* const named = byName_.find(names_[slot]);
    if (!named) base::Raise(base::kInvalidProcedureCall);
    Drop(slot, *named);
    known_ = true;
}

void StoreNames::Append(const std::string& name) { Append(name, nullptr); }

void StoreNames::Append(const std::string& name, Named* found) {
    const std::size_t slot = names_.size();
    tree_.Append();
    const auto [named, made] = found ? std::pair{found, false} : byName_.try_emplace(name, Named{slot, slot, 0});
    if (!made) {
        nextNamed_[named->last] = slot;
        named->last = slot;
    }
    ++named->live;
    nextNamed_.push_back(kNoSlot);
    names_.push_back(name);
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
