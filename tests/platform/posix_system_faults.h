// Injected faults of the system calls under the POSIX files. The unit tests
// are linked with these calls wrapped (-Wl,--wrap=...), so that a test can
// make a call on a file fail, fall short or be interrupted, as a full disk,
// a failing device, a pipe or a signal would, and see what the platform
// does.
#pragma once

#include <array>
#include <cstddef>
#include <random>

namespace mondlst::testing_support {

enum class Call { read, write, close, linkat, rename, opendir };
inline constexpr size_t kCalls = 6;

struct SystemFaults {
  static constexpr long kEveryCall = -1;
  /// For each call: which one of its kind since arming fails (1 the first,
  /// 0 none, kEveryCall all), and with what errno. A close that fails has
  /// still closed.
  std::array<long, kCalls> failAt{};
  std::array<int, kCalls> error{};
  /// Reads and writes move a random part of what they were asked for.
  bool shortTransfers = false;
  /// Reads and writes are sometimes interrupted before they move a byte.
  bool interrupts = false;
  /// lstat and open find a name whose last component differs from an entry
  /// of its directory only in the case of ASCII letters, as on a file system
  /// that ignores case (FAT, APFS), whatever the file system under the test.
  bool namesIgnoreCase = false;
  /// rename ends the process with SIGKILL before it renames, as a kill in
  /// the instant before the call would.
  bool killAtRename = false;
  std::mt19937 random{1};

  /// The calls of each kind made since arming.
  std::array<long, kCalls> made{};

  void failNth(Call call, long n, int errorNumber) {
    failAt[static_cast<size_t>(call)] = n;
    error[static_cast<size_t>(call)] = errorNumber;
  }
  /// Whether the failure set for `call` happened.
  bool struck(Call call) const {
    size_t i = static_cast<size_t>(call);
    if (failAt[i] == kEveryCall) return made[i] > 0;
    return failAt[i] != 0 && made[i] >= failAt[i];
  }
  bool anyStruck() const {
    for (size_t i = 0; i < kCalls; ++i) {
      if (struck(static_cast<Call>(i))) return true;
    }
    return false;
  }
};

/// Calls on the standard streams pass untouched, so that a test's own
/// output and the console are never hit.
class FaultsArmed {
 public:
  explicit FaultsArmed(SystemFaults& faults);
  ~FaultsArmed();
  FaultsArmed(const FaultsArmed&) = delete;
  FaultsArmed& operator=(const FaultsArmed&) = delete;
};

/// Whether this test binary was linked with the calls wrapped.
bool systemFaultsWork();

}  // namespace mondlst::testing_support
