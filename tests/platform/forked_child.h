// Runs part of a test in a child process, for code that ends the process
// (terminate() calls _exit, signals kill).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>

namespace mondlst::testing_support {

/// How a child ended.
struct ChildEnd {
  bool signaled = false;
  int value = 0;  // the exit status or the signal
  friend bool operator==(const ChildEnd&, const ChildEnd&) = default;
  friend std::ostream& operator<<(std::ostream& os, const ChildEnd& end) {
    return os << (end.signaled ? "signal " : "exit ") << end.value;
  }
};
inline ChildEnd exited(int status) { return {false, status}; }
inline ChildEnd killedBy(int sig) { return {true, sig}; }

inline ChildEnd childEndOf(int status) {
  if (WIFSIGNALED(status)) return killedBy(WTERMSIG(status));
  return exited(WEXITSTATUS(status));
}

/// Runs `body` in a child and waits for it. The child exits with what
/// `body` returns, unless it ends itself first. No core files are left.
inline ChildEnd runInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return childEndOf(status);
}

}  // namespace mondlst::testing_support
