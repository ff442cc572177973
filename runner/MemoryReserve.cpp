#include "runner/MemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace host {
namespace {

constexpr std::size_t kReserveBytes = std::size_t{64} << 20;
std::atomic<void*> reserve{nullptr};
thread_local bool shortOfMemory = false;

void Handler() {
    shortOfMemory = true;
    // Returning makes the allocation try again, now with the reserve's room.
    if (void* spare = reserve.exchange(nullptr)) {
        std::free(spare);
        return;
    }
    throw std::bad_alloc();
}

}  // namespace

void KeepMemoryReserve() {
    shortOfMemory = false;
    if (!reserve.load()) {
        // Left untouched: address space given back when freed, and no resident memory.
        if (void* spare = std::malloc(kReserveBytes)) {
            void* none = nullptr;
            if (!reserve.compare_exchange_strong(none, spare)) std::free(spare);
        }
    }
    std::set_new_handler(Handler);
}

bool RanShortOfMemory() {
    const bool was = shortOfMemory;
    shortOfMemory = false;
    return was;
}

std::string OutOfMemory(const std::string& document) {
    return (document.empty() ? std::string("the session") : document) +
           ": out of memory (the session needed more than the process could have); nothing was saved";
}

}  // namespace host
