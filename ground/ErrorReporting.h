// No failure leaves a procedure: every body runs inside Guard, which hands
// what it caught to the host's error reporter under the procedure's
// identifying text and returns normally.
#pragma once

#include "base/Failure.h"
#include "base/ThreadOwn.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace command {

// Hands one failure to the ErrorReporter with style 48, 0 and 0. Reporting
// never throws: when the reporter is missing or fails itself, the failure
// goes to the report fallback instead, with the reporter's own failure.
void ReportFailure(const std::string& procedure, const base::Failure& failure) noexcept;

// Where a failure goes that the reporter could not take: the runner's
// session log, the debugger's output in the library. Process-wide; none
// by default.
using ReportFallback =
    std::function<void(const std::string& procedure, const base::Failure& failure, const base::Failure& reporterFailure)>;
void SetReportFallback(ReportFallback fallback);
// While it lives, this thread's failures go to its own fallback (a batch runs
// one session a thread).
using ThreadReportFallback = base::ThreadOwn<ReportFallback>;

// How many failures were reported (or handed to the fallback) on this
// thread: a step that made one did not complete.
std::uint64_t ReportCount() noexcept;
// A failure the system detects itself, with its own description.
void ReportOwnFailure(const std::string& procedure, const std::string& description) noexcept;
// The Failure that stands for whatever is being handled in a catch block.
base::Failure CurrentFailure() noexcept;

// Runs body; on a failure reports it and returns false. The procedure's
// text is a view: most are constants, and a guard that does not fail,
// the usual case, makes no string of it.
template <class Body>
bool Guard(std::string_view procedure, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        ReportFailure(std::string(procedure), CurrentFailure());
        return false;
    }
}

// A function's body: on a failure reports it and returns the neutral result.
template <class Result, class Body>
Result GuardResult(std::string_view procedure, Result neutral, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ReportFailure(std::string(procedure), CurrentFailure());
        return neutral;
    }
}

}  // namespace command
