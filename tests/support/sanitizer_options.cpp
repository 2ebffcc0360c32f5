// The leak check at a test program's end must not read dynamic thread-local
// blocks through the runtime's __tls_get_addr records: up to GCC 13 it takes a
// block that malloc placed 16 bytes past a page boundary for an old glibc
// layout and reads a wild range, and its tracer crashes (signal 11). The
// session service library, loaded at run time, has such blocks, so whether a
// run crashed depended on the order of the allocations before.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
