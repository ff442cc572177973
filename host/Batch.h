// Batch sessions: one script and the same options over several symbol
// documents (a folder gives its .sym files), one session a document, run in
// parallel, each on its own thread with its own platform services, host
// family and view.
#pragma once

#include "host/Session.h"

#include <ostream>

namespace host {

// More than one DOCUMENT, or a folder.
bool IsBatch(const SessionOptions& options);

// The cores this process may run on (a CPU set given by taskset or a
// container counts, not the machine's), at least 1.
unsigned UsableCores();

struct BatchSettings {
    unsigned threads = 0;   // 0: one a usable core
    bool progress = false;  // draw a progress bar on err (a terminal)
};

// Writes one line to out for each document that was refused (its message)
// or whose session reported failures, then the closing count. --out and
// --log name folders: <out>/<file name> and <log>/<file stem>.log. Exit
// status 0 when every session ran, 2 when a document was refused or for a
// bad argument (then nothing runs).
int RunBatch(const SessionOptions& options, std::ostream& out, std::ostream& err, BatchSettings settings = {});

}  // namespace host
