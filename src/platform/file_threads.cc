#include "platform/file_threads.h"

#include "platform/spin_wait.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace mondlst {

std::thread startQuietThread(const char* name, std::function<void()> body) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  // The caller's signals come back even when no thread can be started.
  struct Restore {
    sigset_t* mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, mask, nullptr); }
  } restore{&before};
  // Named by itself: naming another thread goes through a file in /proc.
  return std::thread([name, body = std::move(body)] {
    pthread_setname_np(pthread_self(), name);
    body();
  });
}

namespace {

// Before a thread sleeps on its condition it looks for a while, without the
// lock, for the other thread to move `count` (or to stop): the first time,
// it then takes the lock again and returns true, for the caller to look at
// its condition once more. Only a wait that begins under the lock, with the
// flag that the other thread looks at set, can be woken: a piece handed
// over between the last look and the lock would never be announced.
bool lookAwhile(std::unique_lock<std::mutex>& lock, bool& looked, const std::atomic<uint64_t>& count,
                const std::atomic<bool>& stopping, std::chrono::microseconds limit) {
  if (looked) return false;
  looked = true;
  uint64_t seen = count.load();
  lock.unlock();
  spinUntil([&] { return count.load() != seen || stopping.load(); }, limit);
  lock.lock();
  return true;
}

}  // namespace

int writeWhole(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n > 0) {
      data += n;
      count -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write that stores nothing and names no error has run out of room.
    return n < 0 ? errno : ENOSPC;
  }
  return 0;
}

// --- WriteBehind -----------------------------------------------------------

WriteBehind::WriteBehind(int fd) : fd_(fd) {
  thread_ = startQuietThread("write-behind", [this] { run(); });
}

std::vector<char> WriteBehind::takeBuffer(size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_.empty()) return std::vector<char>(size);
  std::vector<char> buffer = std::move(spare_.back());
  spare_.pop_back();
  buffer.resize(size);
  return buffer;
}

void WriteBehind::submit(std::vector<char> buffer, size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool looked = false;
  while (waiting_.size() >= kMostWaiting) {
    if (lookAwhile(lock, looked, taken_, stopRequested_, kLookFor)) continue;
    submitterWaits_ = true;
    changed_.wait(lock);
    submitterWaits_ = false;
  }
  waiting_.push_back(Piece{std::move(buffer), count});
  given_.fetch_add(1);
  // Waking a thread costs more than a piece's writing saves, so the writer
  // sleeps until a few pieces wait.
  bool wake = writerSleeps_ && waiting_.size() >= kWakeWhenWaiting;
  lock.unlock();
  if (wake) changed_.notify_one();
}

int WriteBehind::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    stopRequested_.store(true);
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return error();
}

void WriteBehind::run() {
  off_t offset = 0;
  for (;;) {
    Piece piece;
    bool wake;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      bool looked = false;
      while (waiting_.empty() && !stopping_) {
        if (lookAwhile(lock, looked, given_, stopRequested_, kLookFor)) continue;
        writerSleeps_ = true;
        changed_.wait(lock);
        writerSleeps_ = false;
      }
      if (waiting_.empty()) return;
      piece = std::move(waiting_.front());
      waiting_.pop_front();
      taken_.fetch_add(1);
      wake = submitterWaits_;
    }
    if (wake) changed_.notify_one();
    if (error() == 0) {
      if (int failed = writeWhole(fd_, piece.bytes.data(), piece.count)) {
        error_.store(failed, std::memory_order_release);
      } else {
#if defined(__linux__)
        // Starting the write-out now costs the program nothing, and leaves
        // the file system little to do when the file replaces an earlier one.
        sync_file_range(fd_, offset, static_cast<off_t>(piece.count), SYNC_FILE_RANGE_WRITE);
#endif
      }
      offset += static_cast<off_t>(piece.count);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(piece.bytes));
  }
}

// --- ReadAhead -------------------------------------------------------------

ReadAhead::ReadAhead(int fd, size_t pieceSize) : fd_(fd), pieceSize_(pieceSize) {
  thread_ = startQuietThread("read-ahead", [this] { run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    stopRequested_.store(true);
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

long ReadAhead::next(std::vector<char>* buffer, int* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool looked = false;
  while (ready_.empty() && !ended_) {
    if (lookAwhile(lock, looked, given_, stopRequested_, kLookFor)) continue;
    takerWaits_ = true;
    changed_.wait(lock);
    takerWaits_ = false;
  }
  if (ready_.empty()) {
    *error = endError_;
    return endCount_;
  }
  if (buffer->size() == pieceSize_) spare_.push_back(std::move(*buffer));
  Piece piece = std::move(ready_.front());
  ready_.pop_front();
  taken_.fetch_add(1);
  *buffer = std::move(piece.bytes);
  // As for writing: the reader sleeps until a few pieces have been taken.
  bool wake = readerSleeps_ && ready_.size() <= kWakeWhenLeft;
  lock.unlock();
  if (wake) changed_.notify_one();
  return piece.count;
}

void ReadAhead::run() {
  for (;;) {
    std::vector<char> bytes;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      bool looked = false;
      while (ready_.size() >= kMostAhead && !stopping_) {
        if (lookAwhile(lock, looked, taken_, stopRequested_, kLookFor)) continue;
        readerSleeps_ = true;
        changed_.wait(lock);
        readerSleeps_ = false;
      }
      if (stopping_) return;
      if (!spare_.empty()) {
        bytes = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    bytes.resize(pieceSize_);
    ssize_t n;
    do {
      n = read(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    int readError = n < 0 ? errno : 0;
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (n > 0) {
        ready_.push_back(Piece{std::move(bytes), static_cast<long>(n)});
        given_.fetch_add(1);
      } else {
        // Nothing is read after the end of the file or a failed read.
        ended_ = true;
        endCount_ = n < 0 ? -1 : 0;
        endError_ = readError;
        given_.fetch_add(1);
      }
      wake = takerWaits_;
    }
    if (wake) changed_.notify_one();
    if (n <= 0) return;
  }
}

}  // namespace mondlst
