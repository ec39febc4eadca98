// The read buffer of a file opened for reading, shared by the POSIX and
// Windows platforms: the bytes read and not yet returned to the program
// (the "held" bytes), and the state of the last bulk read (peek). The system
// read is passed in as `readWhole(into, count)`, which reads until `count`
// bytes or the end of the file and returns their count, or -1.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace mondlst {

class ReadBlocks {
 public:
  /// How much the system is asked for at a time.
  static constexpr size_t kBlockSize = 64 * 1024;

  /// Copies `count` bytes into `into`, refilling the buffer from the system
  /// as needed, and returns their count: fewer only when the file ends
  /// first, which the caller takes as the end of the file. Returns -1 when a
  /// system read fails.
  template <class ReadWhole>
  long read(char* into, size_t count, ReadWhole&& readWhole) {
    size_t given = 0;
    while (given < count) {
      if (start_ == end_) {
        block_.resize(kBlockSize);
        long n = readWhole(block_.data(), block_.size());
        if (n < 0) return -1;
        if (n == 0) break;
        start_ = 0;
        end_ = static_cast<size_t>(n);
      }
      size_t take = std::min(count - given, end_ - start_);
      std::memcpy(into + given, block_.data() + start_, take);
      start_ += take;
      given += take;
    }
    return static_cast<long>(given);
  }

  /// Bulk read: copies the held bytes, at most `count`, when there are any;
  /// otherwise reads from the system straight into `into`, so that the bytes
  /// are not copied through the buffer. Returns the count, or -1 as
  /// readWhole does. Nothing counts as read until take().
  template <class ReadWhole>
  long peek(char* into, size_t count, ReadWhole&& readWhole) {
    peekedInto_ = into;
    peekedHeld_ = start_ < end_;
    if (peekedHeld_) {
      peeked_ = std::min(count, end_ - start_);
      std::memcpy(into, block_.data() + start_, peeked_);
      return static_cast<long>(peeked_);
    }
    long n = readWhole(into, count);
    peeked_ = n < 0 ? 0 : static_cast<size_t>(n);
    return n;
  }

  /// Marks the first `count` bytes of the last peek as read; the rest are
  /// kept in the buffer, to be returned again.
  void take(size_t count) {
    count = std::min(count, peeked_);
    if (peekedHeld_) {
      start_ += count;
    } else if (count < peeked_) {
      size_t rest = peeked_ - count;
      block_.resize(std::max(block_.size(), rest));
      std::memcpy(block_.data(), peekedInto_ + count, rest);
      start_ = 0;
      end_ = rest;
    }
    peeked_ = 0;
  }

 private:
  std::vector<char> block_;
  size_t start_ = 0, end_ = 0;
  const char* peekedInto_ = nullptr;
  size_t peeked_ = 0;
  bool peekedHeld_ = false;
};

}  // namespace mondlst
