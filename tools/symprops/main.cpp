// symprops: runs one command session of "Define symbol properties" on a
// symbol document, driven by a script of user actions.
#include "host/Arguments.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    int status = 0;
    const auto options = host::ParseRunArguments(std::vector<std::string>(argv + 1, argv + argc), std::cerr, status);
    if (!options) return status;

    std::ofstream logFile;
    if (options->log) {
        logFile.open(*options->log, std::ios::binary | std::ios::trunc);
        if (!logFile) {
            std::cerr << *options->log << ": cannot be written\n";
            return 2;
        }
    }
    status = host::RunSession(*options, options->log ? logFile : std::cout, std::cerr);
    // A log that cannot be written to its end (a full disk) is a failure.
    if (options->log) {
        logFile.close();
        if (!logFile && status == 0) {
            std::cerr << *options->log << ": the session log cannot be written\n";
            status = 2;
        }
    }
    return status;
}
