// Out of memory in the runners: a session that runs out is refused, by
// name, and the others go on. Unwinding from std::bad_alloc runs destructors
// that may allocate again (a JSON tree's does), so the runners keep a
// reserve that the first failed allocation frees before it throws.
#pragma once

#include <string>

namespace host {

// Installs the new-handler over the reserve, once a process; refills the
// reserve after a failure was handled, when memory allows.
void KeepMemoryReserve();

// "PATH: out of memory (...)": the refusal of a document that ran out.
std::string OutOfMemory(const std::string& document);

}  // namespace host
