/*
 * Turns whatever was thrown into a base::Failure and passes it to the host's reporter. Guard calls
 * CurrentFailure inside its catch block and gives the result to ReportFailure; ReportOwnFailure
 * builds a Failure from a plain description and takes the same path.
 */
#include "command/ErrorReporting.h"

#include "command/HostInterface.h"

#include <new>

namespace command {
namespace {
constexpr std::int32_t kMessageStyleExclamation = 48;
constexpr std::int32_t kOwnErrorNumber = static_cast<std::int32_t>(0x80040201u);  // first user-defined object error
}  // namespace

base::Failure CurrentFailure() noexcept {
    try {
        // Rethrows the exception being handled to sort it by type, so this may run only inside a
        // catch block; with none active, the program terminates.
        throw;
    } catch (const base::Failure& f) {
        // bad_alloc must be caught before std::exception, its base class, or it would get number
        // 51 instead of 7.
        return f;
    } catch (const std::bad_alloc&) {
        return base::Failure(7, base::kOwnSource, "Out of memory");
    } catch (const std::exception& e) {
        return base::Failure(51, base::kOwnSource, e.what());
    } catch (...) {
        return base::Failure(51, base::kOwnSource, "Internal error");
    }
}

void ReportFailure(const std::string& procedure, const base::Failure& failure) noexcept {
    try {
        HostFamily* family = CurrentHostFamily();
        if (!family) return;
        Ref<ErrorReporter> reporter = family->Reporter();
        if (!reporter) return;
        std::string helpFile = failure.helpFile;
        std::int32_t helpContext = failure.helpContext;
        std::int32_t number = failure.number;
        std::string name = procedure;
        std::int32_t style = kMessageStyleExclamation;
        std::int32_t zero1 = 0, zero2 = 0;
        reporter->ReportError(failure.source, failure.description, helpFile, helpContext, number, name, style, zero1, zero2);
    } catch (...) {
        // A reporter that fails must not take the host down with it.
    }
}

void ReportOwnFailure(const std::string& procedure, const std::string& description) noexcept {
    try {
        // Building the Failure can itself throw, and an exception leaving a noexcept function
        // would terminate the process.
        ReportFailure(procedure, base::Failure(kOwnErrorNumber, base::kOwnSource, description));
    } catch (...) {
    }
}

}  // namespace command
