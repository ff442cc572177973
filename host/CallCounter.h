// Counts the host member calls of a session and makes chosen ones fail.
#pragma once

#include "base/Failure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

constexpr const char* kHostSource = "symhost";

// One call to fail: the at-th call of the session, or with a member
// ("AttributeSet.Add") the at-th call of that member, so a case keeps
// failing the same call when others are added before it.
struct InjectedFailure {
    std::string member;
    long at = 0;
    std::int32_t hresult = base::kEFail;
};

class CallCounter {
public:
    // Each adds one more call to fail; a session may fail several.
    void AddFailure(InjectedFailure failure) { failures_.push_back({std::move(failure), 0}); }
    void SetFailAt(long call, std::int32_t hresult) { AddFailure({"", call, hresult}); }
    void SetFailAtMember(std::string member, long occurrence, std::int32_t hresult) {
        AddFailure({std::move(member), occurrence, hresult});
    }
    // Every member of every stand-in host object calls this first: small
    // enough to be inlined, the failure looked for out of line.
    void Tick(const char* member) {
        ++count_;
        if (!failures_.empty()) Check(member);
    }
    long Count() const { return count_; }

private:
    struct Pending {
        InjectedFailure failure;
        long seen = 0;  // calls of its member so far
    };
    [[gnu::noinline]] void Check(const char* member) {
        const Pending* failing = nullptr;
        // Every member count moves on, whichever fails.
        for (Pending& p : failures_) {
            const bool hit = p.failure.member.empty() ? count_ == p.failure.at
                                                      : p.failure.member == member && ++p.seen == p.failure.at;
            if (hit && !failing) failing = &p;
        }
        if (failing) Fail(member, failing->failure.hresult);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void Fail(const char* member, std::int32_t hresult) const {
        throw base::Failure(hresult, kHostSource,
                            std::string("Injected failure of host call ") + std::to_string(count_) + " (" + member + ")");
    }
    long count_ = 0;
    std::vector<Pending> failures_;
};

}  // namespace host
