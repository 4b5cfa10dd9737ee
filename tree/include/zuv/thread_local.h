#pragma once
// Per-thread variables of the extension. They sit in the block of thread-local storage that the
// C library allocates with each thread, not in one it allocates on a thread's first use of them:
// that allocation cannot fail but by aborting the process. The block has room for a few such
// variables of every library loaded later, so keep them few and small.
#define ZUV_THREAD_LOCAL [[gnu::tls_model("initial-exec")]] thread_local
