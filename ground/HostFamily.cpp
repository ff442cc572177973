/*
 * Getter and setter share one PerThread slot, which holds a plain, non-owning pointer.
 */
#include "ground/HostInterface.h"

#include "base/ThreadOwn.h"

namespace command {

HostFamily* CurrentHostFamily() { return base::PerThread<HostFamily*>::Get(); }
void SetHostFamily(HostFamily* family) { base::PerThread<HostFamily*>::Get() = family; }

}  // namespace command
