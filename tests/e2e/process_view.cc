#include "process_view.h"

#include <sys/syscall.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

namespace mondlst::e2e {

namespace fs = std::filesystem;

namespace {

struct TaskState {
  char state = 0;
  long long voluntarySwitches = -1;
  friend bool operator==(const TaskState&, const TaskState&) = default;
};

std::optional<TaskState> stateOf(const fs::path& task) {
  std::ifstream in(task / "status");
  if (!in) return std::nullopt;
  TaskState got;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "State:") fields >> got.state;
    if (key == "voluntary_ctxt_switches:") fields >> got.voluntarySwitches;
  }
  if (got.state == 0 || got.voluntarySwitches < 0) return std::nullopt;
  return got;
}

// "NUMBER ARG1 ... ARG6 SP PC" for a thread in a system call, "running"
// for one that runs, "-1 SP PC" for one stopped outside of any.
std::optional<BlockedCall> callOf(const fs::path& task) {
  std::ifstream in(task / "syscall");
  std::string first;
  if (!(in >> first) || first == "running") return std::nullopt;
  BlockedCall call;
  try {
    call.number = std::stol(first);
    for (uint64_t& arg : call.args) {
      std::string hex;
      if (!(in >> hex)) return std::nullopt;
      arg = std::stoull(hex, nullptr, 16);
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (call.number < 0) return std::nullopt;
  return call;
}

}  // namespace

std::vector<BlockedCall> blockedCalls(pid_t pid) {
  std::vector<BlockedCall> calls;
  std::error_code err;
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, err)) {
    // Asleep before and after the call is read, with no switch in between:
    // the thread never woke, so the call is the one it still sleeps in.
    std::optional<TaskState> before = stateOf(task.path());
    std::optional<BlockedCall> call = callOf(task.path());
    std::optional<TaskState> after = stateOf(task.path());
    if (before && after && call && before->state == 'S' && *before == *after) {
      calls.push_back(*call);
    }
  }
  return calls;
}

std::map<int, std::string> openDescriptors(pid_t pid) {
  std::map<int, std::string> open;
  std::error_code err;
  const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
  for (const fs::directory_entry& fd : fs::directory_iterator(fds, err)) {
    std::error_code linkErr;
    fs::path target = fs::read_symlink(fd.path(), linkErr);
    if (linkErr) continue;  // closed meanwhile
    try {
      open[std::stoi(fd.path().filename().string())] = target.string();
    } catch (const std::exception&) {
    }
  }
  return open;
}

bool sleepsInReadOf(pid_t pid, const fs::path& file) {
  std::error_code ignored;
  const std::string wanted = fs::weakly_canonical(file, ignored).string();
  std::set<uint64_t> reading;
  for (const auto& [fd, target] : openDescriptors(pid)) {
    if (target == wanted) reading.insert(static_cast<uint64_t>(fd));
  }
  for (const BlockedCall& call : blockedCalls(pid)) {
    if ((call.number == SYS_read || call.number == SYS_readv) && reading.count(call.args[0]) != 0) {
      return true;
    }
  }
  return false;
}

std::optional<uintmax_t> descriptorSize(pid_t pid, int fd) {
  std::error_code err;
  // The link of /proc leads to the file itself, named or not.
  uintmax_t size =
      fs::file_size(fs::path("/proc") / std::to_string(pid) / "fd" / std::to_string(fd), err);
  if (err) return std::nullopt;
  return size;
}

}  // namespace mondlst::e2e
