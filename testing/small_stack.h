#pragma once
// Running a test's work on a thread with a small stack, where a recursion per level of a deep
// tree would overflow it.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace zuv::testing {

inline constexpr std::size_t kSmallStack = 64 * 1024;

// Runs `fn` on a thread with `stack` bytes of stack.
inline void on_thread_with_stack(std::size_t stack, std::function<void()> fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack), 0);
  pthread_t thread;
  auto body = [](void* f) -> void* {
    (*static_cast<std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &fn), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace zuv::testing
