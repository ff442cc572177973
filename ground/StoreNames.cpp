// The behaviour store's names as the session last read them. Each Add and
// Remove made through here is followed in place, so the pages that read
// the store after the first (the attributes tab, the pending deletions,
// the write's clear-the-way step, the behaviours' removal pass) read no
// name again. A host call that fails forgets them: whether it took effect
// is not known, and the next reader reads the store afresh.
#include "ground/StoreNames.h"

#include "ground/SessionReading.h"

namespace command {

void StoreNames::Forget() {
    known_ = false;
    ++reading_;
    slots_.clear();
    named_.clear();
    numbers_.clear();
    next_ = 0;
    live_ = 0;
}

void StoreNames::Failed() {
    if (owner_) owner_->Forget();
    else Forget();
}

void StoreNames::Ensure(AttributeSet& store) {
    if (known_) return;
    Walk(store.Enumerate(), [](const Ref<Attribute>&, const std::string&) {});
}

int StoreNames::CountOf(const std::string& name) const {
    const auto number = numbers_.find(name);
    return number == numbers_.end() ? 0 : named_[number->second].count;
}

// Names are mostly entered in store order (the list's rows as read): the
// slot after the last name entered is looked at before the table.
StoreNames::Entry StoreNames::Enter(const std::string& name) {
    if (!known_) base::Raise(base::kInvalidProcedureCall);
    while (next_ < slots_.size() && slots_[next_].removed) ++next_;
    if (next_ < slots_.size() && named_[slots_[next_].named].name == name) return {slots_[next_++].named, reading_};
    const std::size_t number = Number(name);
    if (named_[number].count > 0) next_ = named_[number].first + 1;
    return {number, reading_};
}

StoreNames::Entry StoreNames::Find(const std::string& name) const {
    const auto number = numbers_.find(name);
    return number == numbers_.end() ? Entry{} : Entry{number->second, reading_};
}

int StoreNames::Held(Entry entry) const {
    if (!entry || entry.reading != reading_) base::Raise(base::kInvalidProcedureCall);
    return named_[entry.number].count;
}

std::size_t StoreNames::Number(const std::string& name) {
    const auto [number, made] = numbers_.try_emplace(name, named_.size());
    if (made) named_.push_back({name});
    return number->second;
}

std::size_t StoreNames::NumberOf(const std::string& name, Entry entry) {
    return entry && entry.reading == reading_ ? entry.number : Number(name);
}

void StoreNames::Add(AttributeSet& store, const std::string& name, const Variant& value, Entry entry) {
    if (!known_) return Calling([&] { store.Add(name, value); });
    const std::size_t number = NumberOf(name, entry);
    Calling([&] { store.Add(name, value); });
    if (named_[number].count == 0) Append(number);
    else known_ = false;  // of the name held already, which one the host keeps is its own
}

void StoreNames::Remove(AttributeSet& store, const std::string& name, Entry entry) {
    if (!known_) return Calling([&] { store.Remove(name); });
    const std::size_t number = NumberOf(name, entry);
    const int held = named_[number].count;
    Calling([&] { store.Remove(name); });
    if (held == 1) Drop(named_[number].first);
    else if (held > 1) known_ = false;  // an absent name changes nothing
}

void StoreNames::RemoveSlot(AttributeSet& store, std::size_t slot) {
    if (!known_ || slot >= slots_.size() || slots_[slot].removed) base::Raise(base::kInvalidProcedureCall);
    int position = 1;
    for (std::size_t before = 0; before < slot; ++before) position += slots_[before].removed ? 0 : 1;
    Calling([&] { store.RemoveAt(position); });
    Drop(slot);
}

void StoreNames::Append(std::size_t number) {
    Named& named = named_[number];
    if (named.count++ == 0) named.first = slots_.size();
    slots_.push_back({number});
    ++live_;
}

void StoreNames::Drop(std::size_t slot) {
    slots_[slot].removed = true;
    --live_;
    Named& named = named_[slots_[slot].named];
    // Only a name held more than once has a next slot to find.
    if (--named.count > 0 && named.first == slot) {
        std::size_t next = slot + 1;
        while (slots_[next].removed || slots_[next].named != slots_[slot].named) ++next;
        named.first = next;
    }
}

}  // namespace command
