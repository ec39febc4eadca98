// The write buffer of a created file, shared by the POSIX and Windows
// platforms: the program writes small blocks, and the system is given large
// ones. Only the system write differs between platforms; it is passed in as
// `writeBlock(data, size)`, which writes all of it or records the failure
// and returns false.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace mondlst {

class WriteBlocks {
 public:
  /// How much is collected before it is handed to the system.
  // Each write costs the file system something besides its bytes: a 31 MB
  // list took 3 to 4 ms less processor time in blocks of 512 KB than of
  // 64 KB.
  static constexpr size_t kBlockSize = 512 * 1024;

  /// Appends the bytes, handing each full buffer to `writeBlock`. Returns
  /// false when a write fails.
  template <class WriteBlock>
  bool put(const char* bytes, size_t count, WriteBlock&& writeBlock) {
    if (pending_.empty()) pending_.resize(kBlockSize);
    for (;;) {
      size_t take = std::min(count, kBlockSize - count_);
      std::memcpy(pending_.data() + count_, bytes, take);
      count_ += take;
      bytes += take;
      count -= take;
      if (count_ < kBlockSize) return true;
      if (!flush(writeBlock)) return false;
    }
  }

  /// Hands what is collected, if anything, to `writeBlock`, and empties the
  /// buffer either way. Returns false when the write fails.
  template <class WriteBlock>
  bool flush(WriteBlock&& writeBlock) {
    size_t count = count_;
    count_ = 0;
    return count == 0 || writeBlock(pending_.data(), count);
  }

 private:
  std::vector<char> pending_;
  size_t count_ = 0;
};

}  // namespace mondlst
