// What the program has written to a created file and the system has not
// yet been given: the program writes small blocks, the system gets large
// ones. The same on every system; only the write itself differs, and is
// passed in as `writeBlock(data, size)`, which writes all of it or returns
// false with the failure recorded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace mondlst {

class WriteBlocks {
 public:
  /// Each write costs the file system something besides its bytes: a
  /// 31 MB list took 3 to 4 ms less of the processor in blocks of 512 KB
  /// than of 64 KB.
  static constexpr size_t kBlockSize = 512 * 1024;

  /// Collects the bytes, handing the system each block that fills.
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

  /// Hands the system what is collected, if anything.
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
