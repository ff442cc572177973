// Batch sessions: one script and the same options over several symbol
// documents (a folder gives its .sym files), one session a document, run in
// parallel, each on its own thread with its own platform services, host
// family and view.
#pragma once

#include "runner/Session.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <ostream>
#include <string>
#include <vector>

namespace host {

// More than one DOCUMENT, or a folder.
bool IsBatch(const SessionOptions& options);

// The cores this process may run on (a CPU set given by taskset or a
// container counts, not the machine's), at least 1.
unsigned UsableCores();

// Where a batch's time went, summed over its threads, in nanoseconds.
struct BatchTimes {
    std::atomic<std::int64_t> memoryWait{0};  // waiting for memory beside the documents in flight
    std::atomic<std::int64_t> sessions{0};    // the sessions: load, command, save (flushed)
    std::atomic<std::int64_t> logs{0};        // making each log whole
    std::atomic<std::int64_t> reports{0};     // the tally and its line, under its lock
    std::atomic<std::int64_t> wall{0};        // from the first thread's start to the last one's end
    unsigned threads = 0;
};

struct BatchSettings {
    unsigned threads = 0;   // 0: one a usable core
    bool progress = false;  // draw a progress bar on err (a terminal)
    // The memory the documents in flight may need together (each estimated
    // from its size); 0: three quarters of what is free when the batch starts.
    std::uint64_t memoryBudget = 0;
    BatchTimes* times = nullptr;  // filled when given
};

// Control characters (a newline in a file name) as \n, \t, \r or \xHH, so
// each printed line stays one line.
std::string EscapeControls(const std::string& text);

// The sessions of a batch, in order: each the options with its own
// document, and its places in the --out and --log folders. A bad argument
// (a folder without documents, one file named twice by any spelling or link,
// two documents of one name, an output that is an input or an output folder
// that is a folder of documents, a script that does not parse) throws, and
// nothing may run.
std::vector<SessionOptions> PlanBatch(const SessionOptions& options);

// Counts a batch's sessions as they finish, and words what is printed.
class BatchTally {
public:
    BatchTally() = default;
    // A dry run's tally also gives each document's change lines, and ends
    // with the count of changes.
    explicit BatchTally(bool dryRun) : dryRun_(dryRun) {}
    // The line for a session that was refused or that reported failures;
    // none for one that ran clean. In a dry run, the session's change lines
    // come first (several lines, each ending but the last in a newline).
    std::optional<std::string> Finished(const std::string& document, int status, const std::string& problems,
                                        const SessionOutcome& outcome);
    // "10 documents: 9 ran (9 written, 1 with reports), 1 refused"; a dry
    // run says "would be written" and adds a line with the count of changes.
    std::string Closing() const;
    std::size_t Done() const { return done_; }
    std::size_t Refused() const { return refused_; }

private:
    bool dryRun_ = false;
    std::size_t done_ = 0, refused_ = 0, written_ = 0, reported_ = 0, changes_ = 0;
};

// Takes a session's log when the batch keeps none: every write succeeds.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Writes one line to out for each document that was refused (its message)
// or whose session reported failures, then the closing count. --out and
// --log name folders: <out>/<file name> and <log>/<file stem>.log. Exit
// status 0 when every session ran, 2 when a document was refused or for a
// bad argument (then nothing runs).
int RunBatch(const SessionOptions& options, std::ostream& out, std::ostream& err, BatchSettings settings = {});

}  // namespace host
