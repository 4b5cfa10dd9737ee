#include "zuv/stack.h"

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
// What the kernel puts above the start of the stack besides the arguments and environment it
// counts against their limit: the auxiliary vector, random bytes, platform names, and a random
// gap of up to 8 KiB.
constexpr std::size_t kStartBlockExtra = 16 * 1024;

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
// stack grow to RLIMIT_STACK below its top, and fills the top with the program's arguments,
// environment and file name above where the stack began; the file name comes last, ending a
// pointer's width below the top. Where it cannot be found, the arguments and environment are
// assumed to take the most the kernel allows them. Unknown when `here` lies on another stack.
Lookup look_up_main_stack(std::uintptr_t here, std::uintptr_t& low, std::uintptr_t& high) noexcept {
  rlimit limit{};
  const long page = sysconf(_SC_PAGESIZE);
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || page <= 0) return Lookup::Unknown;
  const std::size_t size = limit.rlim_cur == RLIM_INFINITY ? kUsualStack : limit.rlim_cur;
  // The kernel's limit on arguments and environment: a quarter of the stack, at most 6 MiB, at
  // least 32 pages.
  const std::size_t most_above =
      std::max(std::min(size / 4, std::size_t{6} << 20), 32 * static_cast<std::size_t>(page)) +
      kStartBlockExtra;
  const auto start = reinterpret_cast<std::uintptr_t>(__libc_stack_end);
  std::uintptr_t top = start + most_above;
  if (const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN))) {
    const auto name_at = reinterpret_cast<std::uintptr_t>(name);
    const std::uintptr_t name_end = name_at + std::strlen(name) + 1 + sizeof(void*);
    if (name_at > start && name_end <= top) top = name_end;
  }
  const auto page_mask = static_cast<std::uintptr_t>(page) - 1;
  high = (top + page_mask) & ~page_mask;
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

bool enter_stack(bool nested) noexcept {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (detail::t_stack_limit == 0) return detail::take_stack_bounds();
  if (detail::t_stack_assumed) {
    // Assumed bounds serve the call they were assumed for and the calls nested in it, which run
    // below it and so have less stack, not more; the next call assumes them anew around its own
    // frame, wherever its caller runs. A nested call above them runs on another stack.
    if (nested && here < detail::t_stack_high) return true;
  } else if (here >= detail::t_stack_low && here < detail::t_stack_high) {
    return true;
  }
  return detail::take_stack_bounds();
}

}  // namespace zuv
