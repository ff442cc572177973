#include "host/MemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace host {
namespace {

constexpr std::size_t kReserveBytes = std::size_t{64} << 20;
std::atomic<void*> reserve{nullptr};

void Handler() {
    // The reserve goes once; later failures until it is refilled throw at once.
    if (void* spare = reserve.exchange(nullptr)) {
        std::free(spare);
    }
    throw std::bad_alloc();
}

}  // namespace

void KeepMemoryReserve() {
    if (!reserve.load()) {
        void* spare = std::malloc(kReserveBytes);
        // Left untouched: address space given back when freed, and no resident memory.
        if (spare) {
            void* none = nullptr;
            if (!reserve.compare_exchange_strong(none, spare)) std::free(spare);
        }
    }
    std::set_new_handler(Handler);
}

std::string OutOfMemory(const std::string& document) {
    return (document.empty() ? std::string("the session") : document) +
           ": out of memory (the session needed more than the process could have); nothing was saved";
}

}  // namespace host
