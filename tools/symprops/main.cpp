// symprops: runs one command session of "Define symbol properties" on a
// symbol document, driven by a script of user actions.
#include "base/Files.h"
#include "runner/Arguments.h"
#include "runner/Batch.h"
#include "runner/MemoryReserve.h"
#include "runner/Session.h"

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

    return host::RunWithLog(*options, std::cout, std::cerr,
                            [&](std::ostream& log, host::SessionOutcome& outcome) {
                                return host::RunSession(*options, log, std::cerr, &outcome);
                            });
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
