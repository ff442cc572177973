// Out of memory in the runners: a session that runs out is refused, by
// name, and the others go on. A destructor that allocates (a JSON tree's
// does) ends the process when its allocation throws, so a failed allocation
// first frees a reserve and tries again, and the session that ran short is
// refused at the next point where that is safe; only when the reserve is
// gone does the allocation throw std::bad_alloc.
#pragma once

#include <string>

namespace host {

// Installs the new-handler over the reserve, once a process; refills the
// reserve when memory allows, and clears this thread's shortage.
void KeepMemoryReserve();

// Whether an allocation of this thread failed since the last call (the
// reserve made up for it); clears it.
bool RanShortOfMemory();

// "PATH: out of memory (...)": the refusal of a document that ran out.
std::string OutOfMemory(const std::string& document);

}  // namespace host
