// A table from strings to values for the session's name indexes, which hold
// one entry for each of up to hundreds of thousands of attributes. The
// entries lie in one array in the order they were made (a short key in
// place, no allocation of its own) and a second array of open-addressed
// slots holds each entry's number and a part of its hash: a look-up touches
// a slot and an entry where a node-based table chases a bucket, a node and
// a chain, and a table built once allocates twice rather than once a name.
//
// Entries are only added (clear() empties the table). A pointer to a value
// holds until the next insertion; an entry's number (its place in the order
// of making) holds until clear().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

template <class Value>
class FlatStringMap {
public:
    struct Entry {
        std::string key;
        Value value;
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Room for `count` entries without growing.
    void reserve(std::size_t count) {
        entries_.reserve(count);
        if (SlotsFor(count) > slots_.size()) Rehash(SlotsFor(count));
    }

    // Room for `count` entries, the slots left to grow: a table that may
    // well grow to that size keeps its entries in place, and room not used
    // is never touched.
    void reserve_entries(std::size_t count) { entries_.reserve(count); }

    void clear() {
        entries_.clear();
        std::fill(slots_.begin(), slots_.end(), kEmpty);
    }

    Value* find(std::string_view key) {
        const std::size_t number = number_of(key);
        return number == npos ? nullptr : &entries_[number].value;
    }
    const Value* find(std::string_view key) const { return const_cast<FlatStringMap*>(this)->find(key); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The key's value and true when it was made now (from `value`), false
    // when the key was there already.
    std::pair<Value*, bool> try_emplace(std::string_view key, Value value = Value()) {
        const auto [number, made] = try_emplace_number(key, std::move(value));
        return {&entries_[number].value, made};
    }
    Value& operator[](std::string_view key) { return *try_emplace(key).first; }

    // The same by entry number, for callers that keep an entry across
    // insertions without looking its key up again.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t number_of(std::string_view key) const {
        const std::size_t slot = SlotOf(key, Hash(key));
        return slots_.empty() || slots_[slot] == kEmpty ? npos : Number(slots_[slot]);
    }
    std::pair<std::size_t, bool> try_emplace_number(std::string_view key, Value value = Value()) {
        // Half full at most; the slot count is a power of two from 16.
        if (slots_.empty() || 2 * (entries_.size() + 1) > slots_.size()) Rehash(SlotsFor(entries_.size() + 1));
        const std::uint64_t hash = Hash(key);
        const std::size_t slot = SlotOf(key, hash);
        if (slots_[slot] != kEmpty) return {Number(slots_[slot]), false};
        slots_[slot] = (hash & kTagMask) | (entries_.size() + 1);
        entries_.push_back(Entry{std::string(key), std::move(value)});
        return {entries_.size() - 1, true};
    }
    // The same, trying entry `guess` first: a caller that looks keys up in
    // about the order they were made in (the next after the last it found)
    // then reads one entry it likely has in cache rather than a slot
    // anywhere in the table.
    std::size_t number_of(std::string_view key, std::size_t guess) const {
        return guess < entries_.size() && entries_[guess].key == key ? guess : number_of(key);
    }
    std::pair<std::size_t, bool> try_emplace_number(std::string_view key, Value value, std::size_t guess) {
        if (guess < entries_.size() && entries_[guess].key == key) return {guess, false};
        return try_emplace_number(key, std::move(value));
    }
    const std::string& key_at(std::size_t number) const { return entries_[number].key; }
    Value& value_at(std::size_t number) { return entries_[number].value; }
    const Value& value_at(std::size_t number) const { return entries_[number].value; }

private:
    // A slot: the entry's number plus one in the low half (0: empty), the
    // hash's high half above it.
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr std::uint64_t kTagMask = ~std::uint64_t{0xFFFFFFFF};

    // Names are short: eight bytes a step, then a full mix, since both the
    // low bits (the slot) and the high half (the tag) are used. Cheaper than
    // std::hash's byte-wise murmur for a key of ten or twenty bytes.
    static std::uint64_t Hash(std::string_view key) {
        constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ull;
        std::uint64_t hash = kStep ^ key.size();
        const char* at = key.data();
        std::size_t left = key.size();
        for (; left >= 8; at += 8, left -= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            hash = Rotate((hash ^ word) * kStep);
        }
        if (left > 0 && key.size() >= 8) {
            // The last eight bytes, overlapping the step before.
            std::uint64_t word;
            std::memcpy(&word, key.data() + key.size() - 8, 8);
            hash = Rotate((hash ^ word) * kStep);
        } else if (left > 0) {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < left; ++i) word |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
            hash = Rotate((hash ^ word) * kStep);
        }
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 33;
        hash *= 0xC4CEB9FE1A85EC53ull;
        return hash ^ (hash >> 33);
    }
    static std::uint64_t Rotate(std::uint64_t x) { return (x << 29) | (x >> 35); }
    static std::size_t Number(std::uint64_t slot) { return static_cast<std::size_t>((slot & 0xFFFFFFFF) - 1); }
    // At most half the slots in use, a power of two.
    static std::size_t SlotsFor(std::size_t count) {
        std::size_t slots = 16;
        while (slots < 2 * count) slots *= 2;
        return slots;
    }

    // The slot holding the key, or the empty one where it would go.
    std::size_t SlotOf(std::string_view key, std::uint64_t hash) const {
        if (slots_.empty()) return 0;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t held = slots_[slot];
            if (held == kEmpty) return slot;
            if ((held & kTagMask) == (hash & kTagMask) && entries_[Number(held)].key == key) return slot;
        }
    }

    void Rehash(std::size_t slots) {
        slots_.assign(slots, kEmpty);
        const std::size_t mask = slots - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::uint64_t hash = Hash(entries_[i].key);
            std::size_t slot = static_cast<std::size_t>(hash) & mask;
            while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
            slots_[slot] = (hash & kTagMask) | (i + 1);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint64_t> slots_;
};

}  // namespace base
