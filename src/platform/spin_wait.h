// Waiting for another thread by looking again and again, for a while.
#pragma once

#include <chrono>
#include <thread>

namespace mondlst {

/// Looks at `ready` until it holds or `limit` has passed; returns whether it
/// holds. Between threads that hand each other a piece of work every few
/// tens of microseconds this costs less than sleeping: waking a thread that
/// sleeps is a system call for the one that wakes it, and takes the sleeper
/// far longer than a look.
template <typename Ready>
bool spinUntil(Ready ready, std::chrono::microseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#else
      std::this_thread::yield();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return ready();
  }
}

}  // namespace mondlst
