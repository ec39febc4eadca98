// What a running process is doing and has open, read from Linux's /proc, so
// that a test can wait until the program is in a known state (asleep in a
// read of a file, waiting for a key) rather than for a while of no output.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mondlst::e2e {

/// A system call that a thread of the process sleeps in, with its
/// arguments as the registers hold them.
struct BlockedCall {
  long number = -1;
  std::array<uint64_t, 6> args{};
};

/// The system calls that the threads of `pid` sleep in now. A thread is
/// taken only if it slept all the while its call was read, so that a thread
/// that woke and slept again in between is not mistaken for one that never
/// woke; a thread that runs is left out.
std::vector<BlockedCall> blockedCalls(pid_t pid);

/// The open descriptors of `pid` and what each refers to, as /proc shows
/// it: a path, a path with " (deleted)" for a file without a name (an
/// O_TMPFILE shows as "DIR/#INODE (deleted)"), or "pipe:[...]" and the like.
std::map<int, std::string> openDescriptors(pid_t pid);

/// Whether a thread of `pid` sleeps in a read of `file` (a FIFO that the
/// test feeds, say).
bool sleepsInReadOf(pid_t pid, const std::filesystem::path& file);

/// The size of the file behind a descriptor of `pid`, also of one without a
/// name.
std::optional<uintmax_t> descriptorSize(pid_t pid, int fd);

}  // namespace mondlst::e2e
