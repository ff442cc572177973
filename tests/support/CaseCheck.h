// One scripted session case: a folder of tests/scripts with document.*, and
// optionally script, args, registry.json, status and expected-error, and its
// expectations expected.log, expected.sym (absent: the document is left as
// it was), expected-registry.json (absent with no registry.json: no registry
// file is written) and expected-stdout (what the runner prints, the folder
// the case ran in written WORK). A folder documents/ instead of document.*
// is a batch over that folder: its files must be left byte for byte as they
// were, and its log is not judged. The native case test and the Wine case
// runner both judge a session's outcome here.
//
// The summary's count of host calls is judged only in a case about calls,
// whose folder holds a file counts-host-calls (saying why); every other case
// judges what the session did, and its expected.log has no count.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace casecheck {

struct Case {
    std::filesystem::path dir;
    std::filesystem::path input;             // document.*, or the folder documents/ of a batch
    std::vector<std::string> extraArguments; // the words of args
    bool batch = false;
    bool countsHostCalls = false;            // counts-host-calls is there
};

// Throws std::runtime_error when the folder has no document.
Case LoadCase(const std::filesystem::path& dir);

struct Outcome {
    int status = 0;
    std::string errorText;               // what the runner wrote to standard error
    std::string log;                     // JSON Lines
    std::string out;                     // what the runner wrote to standard output
    std::filesystem::path document;      // the copy the session ran on (a batch: the folder)
    std::filesystem::path registry;      // the registry file, which may not exist
};

// Registry key paths compare without regard to case where the registry
// keeps the spelling a key first had (Wine's HKEY_CURRENT_USER\Software).
enum class KeyCase { Exact, Folded };

// Every way the outcome differs from the case's expectations, one line
// each (a log line as a JSON patch); empty when it meets them all.
std::vector<std::string> Compare(const Case& c, const Outcome& outcome, KeyCase keys = KeyCase::Exact);
// Makes the outcome the case's expectations, for a new case to be read by eye.
void Update(const Case& c, const Outcome& outcome);

std::string ReadFile(const std::filesystem::path& path);

}  // namespace casecheck
