// One command session on a document, as the host runs it: create the class,
// hand it the basic command, raise Initialize, Activate, Deactivate and
// Terminate, release it; then write the document back if it changed.
#pragma once

#include "host/CallCounter.h"
#include "runner/Changes.h"
#include "host/Document.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
class RegistryApi;
class ClipboardApi;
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
    // Run the session and write nothing (no document, no registry file):
    // the changes it would make are printed and logged instead.
    bool dryRun = false;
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
    std::vector<Change> changes; // a dry run: what saving would have changed
};

// What a session leaves to be saved, as its dialog answers at the end
// (command::DefineSymBehavior::SaveChoice; a number over COM).
enum class SaveChoice {
    Current = 0,             // the document as the session leaves it
    LastCompletedApply = 1,  // the last Apply did not complete: kept, as the last completed Apply left it
    AsRead = 2,              // no Apply completed: kept, the document as read and purged
    Nothing = 3,             // the symbol was not read completely: nothing
};
struct SaveState {
    SaveChoice choice = SaveChoice::Nothing;
    // The document as the last Apply that found it whole started from: the
    // dialog has the runner take it then.
    std::optional<DocumentData> kept;
};

// The end of a session that ran, the same for both runners: saves what
// the session leaves to be saved (to --out when given) when that differs
// from the document as read, logs `notSaved` with the state kept when that
// is not the document as the session left it, then the summary line; fills
// outcome. A dry run saves nothing and logs a `change` event for each
// change the save would make instead, keeping them in outcome. 0, or 2 when
// the save failed (the message on err).
int FinishSession(const SessionOptions& options, const std::string& before, const StandIn& standIn,
                  const CallCounter& counter, const SaveState& save, session::SessionLog& log, std::ostream& err,
                  SessionOutcome* outcome);

// Exit status: 0 when the session ran (reported failures included), 2 for a
// malformed document, registry file or script, or when the document, the
// registry file or the log could not be written, with the message on err.
// A registry given here is used instead of the one options name (a batch
// shares one among its sessions); a clipboard, instead of the session's
// own, which starts empty.
int RunSession(const SessionOptions& options, std::ostream& log, std::ostream& err, SessionOutcome* outcome = nullptr,
               platform::RegistryApi* sharedRegistry = nullptr, platform::ClipboardApi* sharedClipboard = nullptr);

// Runs a single session with its log: standard output, or --log made
// whole under its name (a name that is a link, a pipe or a device is
// refused before the session). A log that cannot be written to its end
// (a full disk) is a failure, exit 2. The same for both runners.
// A dry run keeps standard output for its change lines and their count
// (the log then goes to --log only).
int RunWithLog(const SessionOptions& options, std::ostream& out, std::ostream& err,
               const std::function<int(std::ostream& log, SessionOutcome& outcome)>& session);

// A dry run's lines for one document: "DOCUMENT: CHANGE" each.
std::string DryRunLines(const std::string& document, const std::vector<Change>& changes);

}  // namespace host
