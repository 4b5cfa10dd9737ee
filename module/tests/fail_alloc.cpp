// Preloaded into a test interpreter (LD_PRELOAD): lets a test make the C library's allocator
// fail from a chosen call on, so that it can fail each allocation of a module call in turn.
// `arm_allocation_failure(n)` lets n more allocations through and fails every one after them
// until `disarm_allocation_failure()`; `allocations_left()` tells how many of the n are left.
// `fail_one_allocation(n)` fails only the one after them, the allocator working again after it.
// `fail_stack_lookup(e)` makes the lookup of a thread's stack bounds fail with error e, or work
// again when e is 0.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<long> left{-1};  // -1: disarmed
std::atomic<bool> only_one{false};
std::atomic<int> stack_lookup_error{0};

// The C library's own lookup, found at load time (a guarded static would need the C++ runtime).
using StackLookup = int (*)(pthread_t, pthread_attr_t*);
StackLookup next_stack_lookup = nullptr;
__attribute__((constructor)) void find_stack_lookup() {
  next_stack_lookup = reinterpret_cast<StackLookup>(dlsym(RTLD_NEXT, "pthread_getattr_np"));
}

// Fails as the C library's allocator does, with errno set: some of its callers report only that.
bool fails() {
  long n = left.load(std::memory_order_relaxed);
  while (n > 0 && !left.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
  }
  if (n != 0) return false;
  if (only_one && !left.compare_exchange_strong(n, -1, std::memory_order_relaxed)) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void arm_allocation_failure(long after) {
  only_one = false;
  left = after;
}
__attribute__((visibility("default"))) void fail_one_allocation(long after) {
  only_one = true;
  left = after;
}
__attribute__((visibility("default"))) void disarm_allocation_failure() { left = -1; }
__attribute__((visibility("default"))) long allocations_left() { return left; }
__attribute__((visibility("default"))) void fail_stack_lookup(int error) {
  stack_lookup_error = error;
}

__attribute__((visibility("default"))) int pthread_getattr_np(pthread_t thread,
                                                              pthread_attr_t* attr) {
  if (int error = stack_lookup_error.load()) return error;
  return next_stack_lookup(thread, attr);
}

__attribute__((visibility("default"))) void* malloc(size_t size) {
  return fails() ? nullptr : __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  return fails() ? nullptr : __libc_calloc(count, size);
}
__attribute__((visibility("default"))) void* realloc(void* p, size_t size) {
  return fails() ? nullptr : __libc_realloc(p, size);
}
__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
  return fails() ? nullptr : __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
  return fails() ? nullptr : __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment,
                                                          size_t size) {
  if (fails()) return ENOMEM;
  *out = __libc_memalign(alignment, size);
  return *out == nullptr ? ENOMEM : 0;
}

}  // extern "C"
