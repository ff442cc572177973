// A flag set for as long as a scope runs: however the scope is left, a
// failure included, the flag gets back the value it had before, so one
// that escapes a step never leaves it set for the rest of the session.
#pragma once

namespace base {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) noexcept : flag_(flag), before_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = before_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    bool before_;
};

}  // namespace base
