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
    // The occurrence-th call of one member ("AttributeSet.Add", from 1), so
    // a case keeps failing the same call when others are added before it.
    void SetFailAtMember(std::string member, long occurrence, std::int32_t hresult) {
        failMember_ = std::move(member);
        failAt_ = occurrence;
        hresult_ = hresult;
    }
    // Every member of every stand-in host object calls this first: small
    // enough to be inlined, the failure made out of line.
    void Tick(const char* member) {
        ++count_;
        const bool fails = failMember_.empty() ? count_ == failAt_ : failMember_ == member && ++memberCount_ == failAt_;
        if (fails) Fail(member);
    }
    long Count() const { return count_; }

private:
    [[noreturn, gnu::cold, gnu::noinline]] void Fail(const char* member) const {
        throw base::Failure(hresult_, kHostSource,
                            std::string("Injected failure of host call ") + std::to_string(count_) + " (" + member + ")");
    }
    long count_ = 0;
    long failAt_ = 0;
    std::string failMember_;
    long memberCount_ = 0;
    std::int32_t hresult_ = base::kEFail;
};

}  // namespace host
