// symprops: runs one command session of "Define symbol properties" on a
// symbol document, driven by a script of user actions.
#include "base/Files.h"
#include "host/Arguments.h"
#include "host/Batch.h"
#include "host/MemoryReserve.h"

#include <iostream>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

int Run(int argc, char** argv) {
    int status = 0;
    const auto options = host::ParseRunArguments(std::vector<std::string>(argv + 1, argv + argc), std::cerr, status);
    if (!options) return status;
    if (host::IsBatch(*options)) return host::RunBatch(*options, std::cout, std::cerr, {0, ::isatty(STDERR_FILENO) == 1});

    // The log is made whole under its name, or not at all; a name that is a
    // link, a pipe or a device is refused before the session.
    std::optional<base::NewFile> logFile;
    try {
        if (options->log) logFile.emplace(*options->log);
    } catch (const base::FileError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    status = host::RunSession(*options, logFile ? logFile->Stream() : std::cout, std::cerr);
    if (logFile) {
        try {
            logFile->Commit();
        } catch (const base::FileError& e) {
            // A log that cannot be written to its end (a full disk) is a failure.
            if (status == 0) std::cerr << e.what() << '\n';
            status = 2;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << host::OutOfMemory({}) << '\n';
        return 2;
    }
}
