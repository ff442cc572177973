// With SYMHOST_TIMES set, symhost.exe says on standard error when each
// stage of its start and end is reached, one line a stage:
//
//   symhost-time STAGE SECONDS
//
// SECONDS are since the Unix epoch (the same clock as `date +%s.%N`), so a
// caller that notes when it launched wine sees what Wine takes before
// wmain and after it. The first paint and the end of the dialog come from
// message hooks on the calling thread. Without the variable nothing is
// done or said.
#pragma once

namespace host::win32 {

void MarkStage(const char* stage);
// Hooks the calling thread's messages (once a process) for the
// "window-shown", "first-paint" and "window-gone" stages of its first
// top-level window.
void WatchWindowStages();

}  // namespace host::win32
