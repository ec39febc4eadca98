// Threads that move a file's bytes beside the program, for the POSIX
// platform: while the program works through one piece of a file, the system
// copies the next one, so that the copying stands less in the program's way.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mondlst {

/// Starts a thread that takes no signals, so that the program's handlers run
/// where the program expects them, on its own thread. `name` (15 bytes at
/// most) tells it from the others in `top -H` and in profiles. Throws
/// std::system_error when the system starts no more threads.
std::thread startQuietThread(const char* name, std::function<void()> body);

/// Writes all `count` bytes to a file; returns 0, or the error number of the
/// write that failed (ENOSPC for one that stored nothing and named none).
int writeWhole(int fd, const char* data, size_t count);

/// Writes the pieces handed to it, in order, on a thread of its own, and
/// starts each piece on its way to the disk; a created file's data is then
/// mostly out of the program's way when the file is closed and renamed, and
/// the file system has little left to write out at the rename. At most a
/// few pieces wait at a time: handing over one more waits for room.
class WriteBehind {
 public:
  explicit WriteBehind(int fd);
  ~WriteBehind() { finish(); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  /// A buffer whose writing is over, or a new one, of `size` bytes.
  std::vector<char> takeBuffer(size_t size);
  /// Writes the first `count` bytes of `buffer` after everything before.
  void submit(std::vector<char> buffer, size_t count);
  /// The error number of the first write that failed, or 0. After one has
  /// failed nothing more is written.
  int error() const { return error_.load(std::memory_order_acquire); }
  /// Waits until everything handed over has been written; returns error().
  int finish();

 private:
  struct Piece {
    std::vector<char> bytes;
    size_t count;
  };
  static constexpr size_t kMostWaiting = 4;
  static constexpr size_t kWakeWhenWaiting = 2;
  static constexpr std::chrono::microseconds kLookFor{500};  // before sleeping

  void run();

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> waiting_;
  std::vector<std::vector<char>> spare_;
  bool stopping_ = false;
  bool writerSleeps_ = false;
  bool submitterWaits_ = false;
  // Pieces handed over and taken so far, and the stop: a thread that waits
  // looks at them for a while, without the lock, before it sleeps.
  std::atomic<uint64_t> given_{0};
  std::atomic<uint64_t> taken_{0};
  std::atomic<bool> stopRequested_{false};
  std::atomic<int> error_{0};
  std::thread thread_;
};

/// Reads a regular file ahead, piece after piece, on a thread of its own, up
/// to a few pieces ahead of the program. The pieces come in order, each with
/// what the read gave: a count, 0 at the end, or an error.
class ReadAhead {
 public:
  ReadAhead(int fd, size_t pieceSize);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Waits for the next piece: puts its bytes in `buffer` (whose old bytes
  /// are taken back for a later read) and returns the read's count, 0 at
  /// the end of the file, or -1 with `*error` set.
  long next(std::vector<char>* buffer, int* error);

 private:
  struct Piece {
    std::vector<char> bytes;
    long count;
  };
  static constexpr size_t kMostAhead = 4;
  static constexpr size_t kWakeWhenLeft = 2;
  static constexpr std::chrono::microseconds kLookFor{500};  // before sleeping

  void run();

  int fd_;
  size_t pieceSize_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> ready_;
  std::vector<std::vector<char>> spare_;
  bool stopping_ = false;
  bool readerSleeps_ = false;
  bool takerWaits_ = false;
  // As for writing (a failed read or the end counts as a piece given).
  std::atomic<uint64_t> given_{0};
  std::atomic<uint64_t> taken_{0};
  std::atomic<bool> stopRequested_{false};
  // The end of the file or a failed read, given for every later read.
  bool ended_ = false;
  long endCount_ = 0;
  int endError_ = 0;
  std::thread thread_;
};

}  // namespace mondlst
