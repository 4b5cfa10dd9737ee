#include "zuv/stack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

// Where the process's stack began: set by the dynamic loader from the stack pointer at start.
extern "C" void* __libc_stack_end;

namespace zuv {

namespace detail {

ZUV_THREAD_LOCAL std::uintptr_t t_stack_limit = 0;

namespace {

// The stack the limit was taken for, so that `enter_stack` can tell when it runs on another.
ZUV_THREAD_LOCAL std::uintptr_t t_stack_low = 0;
ZUV_THREAD_LOCAL std::uintptr_t t_stack_high = 0;
// Whether those bounds were assumed around a call's frame rather than learnt.
ZUV_THREAD_LOCAL bool t_stack_assumed = false;

// The main thread's stack where RLIMIT_STACK is unlimited: the usual default.
constexpr std::size_t kUsualStack = std::size_t{8} << 20;
// The most the kernel puts above where the stack began: the arguments and environment, at most
// 6 MiB with their pointers whatever the limit was at exec, and the auxiliary vector, random
// bytes, platform names and a random gap of up to 8 KiB besides.
constexpr std::size_t kMostAboveStart = (std::size_t{6} << 20) + 16 * 1024;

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

// The main thread's stack from what the process knows without the memory map, which the C
// library reads it from and which is missing where /proc is not mounted. The kernel lets the
// stack grow to RLIMIT_STACK below the end of its mapping, which it filled above where the
// stack began with the program's arguments and environment; the end is the first page above
// that start that is not mapped. (A mapping the kernel put right above the stack would be taken
// for part of it: the bounds would then lose its few pages, never reach below the stack.)
// Unknown on other threads, whose frames a huge limit would put inside these bounds, and when
// `here` lies on another stack.
Lookup look_up_main_stack(std::uintptr_t here, std::uintptr_t& low, std::uintptr_t& high) noexcept {
  rlimit limit{};
  const long page_size = sysconf(_SC_PAGESIZE);
  if (gettid() != getpid() || getrlimit(RLIMIT_STACK, &limit) != 0 || page_size <= 0) {
    return Lookup::Unknown;
  }
  const auto page = static_cast<std::uintptr_t>(page_size);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(__libc_stack_end) & ~(page - 1);
  const std::uintptr_t most = start + kMostAboveStart;
  const int caller_errno = errno;
  std::uintptr_t top = start;
  unsigned char resident = 0;
  while (top < most && mincore(reinterpret_cast<void*>(top), page, &resident) == 0) top += page;
  // Only ENOMEM says a page is not mapped; where the question is refused, the most it can be.
  if (top < most && errno != ENOMEM) top = most;
  errno = caller_errno;
  const std::size_t size = limit.rlim_cur == RLIM_INFINITY ? kUsualStack : limit.rlim_cur;
  high = top;
  low = high > size ? high - size : 0;
  return here < high && here >= low ? Lookup::Known : Lookup::Unknown;
}

}  // namespace

bool take_stack_bounds() noexcept {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  Lookup lookup = look_up_stack(low, high);
  if (lookup == Lookup::Unknown) lookup = look_up_main_stack(here, low, high);
  if (lookup != Lookup::Known) {
    // Assumed to reach `kAssumedStack` below the frame of the call that asked.
    low = here > kAssumedStack ? here - kAssumedStack : 0;
    high = here + kAssumedStack;
  }
  t_stack_limit = low + kStackMargin;
  t_stack_assumed = lookup != Lookup::Known;
  // Only the lookup failed, not the stack: no stack is recorded, so the next call asks again.
  const bool taken = lookup != Lookup::OutOfMemory;
  t_stack_low = taken ? low : 0;
  t_stack_high = taken ? high : 0;
  return taken;
}

}  // namespace detail

StackEntry enter_stack(bool nested) noexcept {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // Assumed bounds serve the call they were assumed for and the calls nested in it, which run
  // below it and so have less stack, not more; the next call assumes them anew around its own
  // frame, wherever its caller runs. A nested call above them runs on another stack.
  const bool kept =
      detail::t_stack_limit != 0 &&
      (detail::t_stack_assumed ? nested && here < detail::t_stack_high
                               : here >= detail::t_stack_low && here < detail::t_stack_high);
  if (!kept && !detail::take_stack_bounds()) return StackEntry::OutOfMemory;
  // The checks run inside the recursions: a call that began below the limit would run the work
  // before its first check with less than the margin that work is owed.
  return here < detail::t_stack_limit ? StackEntry::Short : StackEntry::Ready;
}

}  // namespace zuv
