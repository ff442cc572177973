// The live slots of an append-only sequence whose slots are never reused:
// how many live slots lie before a slot, and which slot is the Nth live one,
// each in logarithmic time. A Fenwick tree of live counts, 1-based (node 0
// unused).
#pragma once

#include <cstddef>
#include <vector>

namespace base {

class LiveCounts {
public:
    void Clear() { tree_.clear(); }
    void Reserve(std::size_t slots) { tree_.reserve(slots + 1); }

    // A new live slot after the last.
    void Append() {
        if (tree_.empty()) tree_.push_back(0);
        const std::size_t index = tree_.size();
        // The new node covers (index - lowbit, index]: the live ones before it
        // in that range, which are whole nodes below it, and itself.
        int covered = 1;
        for (std::size_t i = index - 1, low = index - LowBit(index); i > low; i -= LowBit(i)) covered += tree_[i];
        tree_.push_back(covered);
    }
    // A live slot no longer is.
    void Kill(std::size_t slot) {
        for (std::size_t i = slot + 1; i < tree_.size(); i += LowBit(i)) --tree_[i];
    }
    // How many of the first `slots` slots are live.
    int LiveUpTo(std::size_t slots) const {
        int n = 0;
        for (std::size_t i = slots; i > 0; i -= LowBit(i)) n += tree_[i];
        return n;
    }
    // The slot of the position-th live one (from 1); one past the last slot
    // when there are fewer.
    std::size_t SlotAt(int position) const {
        std::size_t at = 0;
        std::size_t step = 1;
        while (step * 2 < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (at + step < tree_.size() && tree_[at + step] < position) {
                at += step;
                position -= tree_[at];
            }
        }
        return at;  // the 1-based index at + 1 is slot `at`
    }

private:
    static std::size_t LowBit(std::size_t i) { return i & (~i + 1); }
    std::vector<int> tree_;
};

}  // namespace base
