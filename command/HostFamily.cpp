/*
 * Holds one shared host family pointer without owning it; null until SetHostFamily.
 */
#include "command/HostInterface.h"

namespace command {
namespace {
HostFamily* currentFamily = nullptr;
}

HostFamily* CurrentHostFamily() { return currentFamily; }
void SetHostFamily(HostFamily* family) { currentFamily = family; }

}  // namespace command
