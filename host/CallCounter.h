// Counts the host member calls of a session and makes the Nth one fail.
#pragma once

#include "base/Failure.h"

#include <cstdint>
#include <string>

namespace host {

constexpr const char* kHostSource = "symhost";

class CallCounter {
public:
    void SetFailAt(long call, std::int32_t hresult) {
        failAt_ = call;
        hresult_ = hresult;
    }
    // Every member of every stand-in host object calls this first.
    void Tick(const char* member) {
        ++count_;
        if (count_ == failAt_)
            throw base::Failure(hresult_, kHostSource,
                                    std::string("Injected failure of host call ") + std::to_string(count_) + " (" + member + ")");
    }
    long Count() const { return count_; }

private:
    long count_ = 0;
    long failAt_ = 0;
    std::int32_t hresult_ = base::kEFail;
};

}  // namespace host
