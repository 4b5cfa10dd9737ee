// Preloaded into a test interpreter (LD_PRELOAD): lets a test make the C library's allocator
// fail from a chosen call on, so that it can fail each allocation of a module call in turn.
// `arm_allocation_failure(n)` lets n more allocations through and fails every one after them
// until `disarm_allocation_failure()`; `allocations_left()` tells how many of the n are left.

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

bool fails() {
  long n = left.load(std::memory_order_relaxed);
  while (n > 0 && !left.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
  }
  return n == 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void arm_allocation_failure(long after) { left = after; }
__attribute__((visibility("default"))) void disarm_allocation_failure() { left = -1; }
__attribute__((visibility("default"))) long allocations_left() { return left; }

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
