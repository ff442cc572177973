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

namespace host {

struct SessionOptions {
    std::string document;
    std::optional<std::string> script;
    std::optional<std::string> log;       // standard output when absent
    std::optional<std::string> out;       // the document itself when absent
    std::optional<std::string> registry;  // an empty registry in memory when absent
    std::optional<std::string> resources; // the runner's own folder when absent
    std::uint32_t locale = 0x0409;
    std::string appKey = "Planform.Application";
    long failAt = 0;                 // the call, or with failAtMember its occurrence
    std::string failAtMember;        // "AttributeSet.Add": count that member's calls only
    std::int32_t failHresult = static_cast<std::int32_t>(0x80004005u);
    bool noDocument = false;
};

// --fail-at as the counter takes it.
inline void SetUpFailure(CallCounter& counter, const SessionOptions& options) {
    if (options.failAt <= 0) return;
    if (options.failAtMember.empty()) counter.SetFailAt(options.failAt, options.failHresult);
    else counter.SetFailAtMember(options.failAtMember, options.failAt, options.failHresult);
}

// The log line of a session whose changes are not saved because a failure
// cut its reading of the symbol or its last Apply short.
nlohmann::ordered_json NotSavedLine();

// Exit status: 0 when the session ran (reported failures included), 2 for a
// malformed document, registry file or script, or when the document, the
// registry file or the log could not be written, with the message on err.
int RunSession(const SessionOptions& options, std::ostream& log, std::ostream& err);

}  // namespace host
