// No failure leaves a procedure: every body runs inside Guard, which hands
// what it caught to the host's error reporter under the procedure's
// identifying text and returns normally.
#pragma once

#include "base/Failure.h"

#include <cstdint>
#include <functional>
#include <string>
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

// How many failures were reported (or handed to the fallback) in this
// process: a step that made one did not complete.
std::uint64_t ReportCount() noexcept;
// A failure the system detects itself, with its own description.
void ReportOwnFailure(const std::string& procedure, const std::string& description) noexcept;
// The Failure that stands for whatever is being handled in a catch block.
base::Failure CurrentFailure() noexcept;

// Runs body; on a failure reports it and returns false.
template <class Body>
bool Guard(const std::string& procedure, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        ReportFailure(procedure, CurrentFailure());
        return false;
    }
}

// A function's body: on a failure reports it and returns the neutral result.
template <class Result, class Body>
Result GuardResult(const std::string& procedure, Result neutral, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ReportFailure(procedure, CurrentFailure());
        return neutral;
    }
}

}  // namespace command
