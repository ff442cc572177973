// The runners' command line: `run DOCUMENT [options]`.
#pragma once

#include "runner/Session.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host {

// The options of a `run` command line (without the program name). On a bad
// argument, or a request for help, returns nothing and sets status (2 for a
// bad argument, 0 for help) after writing the message to out.
std::optional<SessionOptions> ParseRunArguments(const std::vector<std::string>& args, std::ostream& out, int& status);

}  // namespace host
