#include "zuv/stack.h"

#include <pthread.h>

#include <cerrno>

namespace zuv {

namespace detail {

ZUV_THREAD_LOCAL std::uintptr_t t_stack_limit = 0;

namespace {

// The stack the limit was taken for, so that `enter_stack` can tell when it runs on another.
ZUV_THREAD_LOCAL std::uintptr_t t_stack_low = 0;
ZUV_THREAD_LOCAL std::uintptr_t t_stack_high = 0;

enum class Lookup { Known, Unknown, OutOfMemory };

Lookup look_up_stack(std::uintptr_t& low, std::uintptr_t& high) noexcept {
  pthread_attr_t attr;
  // The lookup allocates: for a thread's CPU set, and on the main thread to read the memory map,
  // whose line reader reports running out only through errno.
  const int caller_errno = errno;
  errno = 0;
  const int error = pthread_getattr_np(pthread_self(), &attr);
  const bool out_of_memory = error == ENOMEM || (error != 0 && errno == ENOMEM);
  errno = caller_errno;
  if (error != 0) return out_of_memory ? Lookup::OutOfMemory : Lookup::Unknown;
  void* base = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &base, &size) == 0 && base != nullptr && size > 0;
  pthread_attr_destroy(&attr);
  if (!known) return Lookup::Unknown;
  low = reinterpret_cast<std::uintptr_t>(base);
  high = low + size;
  return Lookup::Known;
}

}  // namespace

bool take_stack_bounds() noexcept {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  const Lookup lookup = look_up_stack(low, high);
  if (lookup != Lookup::Known) {
    // Assumed to reach `kAssumedStack` below the caller's frame, for calls that start near it;
    // a call further away assumes the same of its own frame.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    low = here > kAssumedStack ? here - kAssumedStack : 0;
    high = here + kAssumedStack;
  }
  t_stack_limit = low + kStackMargin;
  // Only the lookup failed, not the stack: no stack is recorded, so the next call asks again.
  const bool taken = lookup != Lookup::OutOfMemory;
  t_stack_low = taken ? low : 0;
  t_stack_high = taken ? high : 0;
  return taken;
}

}  // namespace detail

bool enter_stack() noexcept {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (detail::t_stack_limit == 0 || here < detail::t_stack_low || here >= detail::t_stack_high) {
    return detail::take_stack_bounds();
  }
  return true;
}

}  // namespace zuv
