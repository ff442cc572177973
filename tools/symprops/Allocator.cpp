// The heap of a symprops process. A large symbol touches a hundred
// megabytes or more in one short run, and on 4 KB pages a good part of the
// run went to the kernel's page faults and the missed address look-ups; on
// large pages most of that is gone. Memory a session frees is kept for the
// next one rather than given back, since the process ends soon or, in a
// batch, reuses it.
//
// jemalloc reads its settings from this symbol at its start.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:auto,dirty_decay_ms:-1,muzzy_decay_ms:-1";
}
