// What a file being read holds between the system's reads and the
// program's: the bytes read and not yet given out, and the last bulk read,
// whose bytes may be in that block or in the reader's own room. The same on
// every system; only the read itself differs, and is passed in as
// `readWhole(into, count)`: it reads until `count` bytes or the end of the
// file and returns their count, or -1 with the failure recorded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace mondlst {

class ReadBlocks {
 public:
  /// The system is asked for this much at a time.
  static constexpr size_t kBlockSize = 64 * 1024;

  /// The whole count, unless the file ends first: the caller takes a short
  /// read for the end of the file.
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

  /// A bulk read: what is held first, else a read straight into the
  /// reader's room, with no copy of the program's own.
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

  /// The first `count` bytes of the last peek are given out; the rest are
  /// kept, to be given again.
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
