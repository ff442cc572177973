// One command session on a document, as the host runs it: create the class,
// hand it the basic command, raise Initialize, Activate, Deactivate and
// Terminate, release it; then write the document back if it changed.
#pragma once

#include "host/CallCounter.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
class RegistryApi;
}
namespace session {
class SessionLog;
}

namespace host {

class StandIn;

struct SessionOptions {
    std::string document;
    std::vector<std::string> documents;   // every DOCUMENT given: a batch when several, or a folder
    std::optional<std::string> script;
    std::optional<std::string> log;       // standard output when absent
    std::optional<std::string> out;       // the document itself when absent
    std::optional<std::string> registry;  // an empty registry in memory when absent
    std::optional<std::string> resources; // the runner's own folder when absent
    std::uint32_t locale = 0x0409;
    std::string appKey = "Planform.Application";
    std::vector<InjectedFailure> failures;  // --fail-at, each call of the list
    bool noDocument = false;
};

// --fail-at as the counter takes it.
inline void SetUpFailure(CallCounter& counter, const SessionOptions& options) {
    for (const InjectedFailure& failure : options.failures) counter.AddFailure(failure);
}

struct SessionOutcome {
    int reports = 0;           // failures handed to the error reporter
    bool written = false;      // the document was saved
    long hostCalls = 0;        // host member calls of the session
    double commandSeconds = 0; // the command's own time: from creating the class to releasing it
};

// The end of a session that ran, the same for both runners: saves the
// document (to --out when given) when the session changed it and may save
// it, logs `notSaved` when a failure cut its reading or last Apply short,
// then the summary line; fills outcome. 0, or 2 when the save failed (the
// message on err).
int FinishSession(const SessionOptions& options, const std::string& before, const StandIn& standIn,
                  const CallCounter& counter, bool mayBeSaved, session::SessionLog& log, std::ostream& err,
                  SessionOutcome* outcome);

// Exit status: 0 when the session ran (reported failures included), 2 for a
// malformed document, registry file or script, or when the document, the
// registry file or the log could not be written, with the message on err.
// A registry given here is used instead of the one options name (a batch
// shares one among its sessions).
int RunSession(const SessionOptions& options, std::ostream& log, std::ostream& err, SessionOutcome* outcome = nullptr,
               platform::RegistryApi* sharedRegistry = nullptr);

}  // namespace host
