#include "ground/ErrorReporting.h"

#include "ground/HostInterface.h"

#include <atomic>
#include <new>

namespace command {
namespace {
constexpr std::int32_t kMessageStyleExclamation = 48;
constexpr std::int32_t kOwnErrorNumber = static_cast<std::int32_t>(0x80040201u);  // first user-defined object error
}  // namespace

base::Failure CurrentFailure() noexcept {
    try {
        throw;
    } catch (const base::Failure& f) {
        return f;
    } catch (const std::bad_alloc&) {
        return base::Failure(7, base::kOwnSource, "Out of memory");
    } catch (const std::exception& e) {
        return base::Failure(51, base::kOwnSource, e.what());
    } catch (...) {
        return base::Failure(51, base::kOwnSource, "Internal error");
    }
}

namespace {
ReportFallback& Fallback() { return base::PerThread<ReportFallback>::Get(); }
// Counted on the thread that reports: a step compares the count before and
// after itself, on its own thread, and sessions on other threads do not count.
thread_local std::uint64_t reportCount = 0;

// The failure is not lost: it goes where the runner said, or nowhere
// without taking the host down.
void Unreported(const std::string& procedure, const base::Failure& failure, const base::Failure& reporterFailure) noexcept {
    try {
        if (Fallback()) Fallback()(procedure, failure, reporterFailure);
    } catch (...) {
    }
}
}  // namespace

void SetReportFallback(ReportFallback fallback) { Fallback() = std::move(fallback); }

std::uint64_t ReportCount() noexcept { return reportCount; }

void ReportFailure(const std::string& procedure, const base::Failure& failure) noexcept {
    ++reportCount;
    try {
        HostFamily* family = CurrentHostFamily();
        if (!family) return Unreported(procedure, failure, base::Failure(base::kObjectNotSet, base::kOwnSource, "No host family"));
        Ref<ErrorReporter> reporter = family->Reporter();
        if (!reporter)
            return Unreported(procedure, failure, base::Failure(base::kObjectNotSet, base::kOwnSource, "No error reporter"));
        std::string helpFile = failure.helpFile;
        std::int32_t helpContext = failure.helpContext;
        std::int32_t number = failure.number;
        std::string name = procedure;
        std::int32_t style = kMessageStyleExclamation;
        std::int32_t zero1 = 0, zero2 = 0;
        reporter->ReportError(failure.source, failure.description, helpFile, helpContext, number, name, style, zero1, zero2);
    } catch (...) {
        // A reporter that fails must not take the host down with it, nor
        // lose the failure it was handed.
        Unreported(procedure, failure, CurrentFailure());
    }
}

void ReportOwnFailure(const std::string& procedure, const std::string& description) noexcept {
    try {
        ReportFailure(procedure, base::Failure(kOwnErrorNumber, base::kOwnSource, description));
    } catch (...) {
    }
}

}  // namespace command
