// The write buffer of a created file, shared by the POSIX and Windows
// platforms: the program writes small blocks, and the system is given large
// ones. Only the system write differs between platforms; it is passed in as
// `writeBlock(data, size, err)`, which writes all of it or sets `*err` and
// returns false.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace mondlst {

class WriteBlocks {
 public:
  /// How much is collected before it is handed to the system.
  // Each write costs the file system something besides its bytes: a 31 MB
  // list took 3 to 4 ms less processor time in blocks of 512 KB than of
  // 64 KB.
  static constexpr size_t kBlockSize = 512 * 1024;

  /// Appends the bytes, handing each full buffer to `writeBlock`. Returns
  /// false with `*err` set when this write or an earlier one failed.
  template <class WriteBlock>
  bool put(const char* bytes, size_t count, FileError* err, WriteBlock&& writeBlock) {
    if (failed(err)) return false;
    if (pending_.empty()) pending_.resize(kBlockSize);
    for (;;) {
      size_t take = std::min(count, kBlockSize - count_);
      std::memcpy(pending_.data() + count_, bytes, take);
      count_ += take;
      bytes += take;
      count -= take;
      if (count_ < kBlockSize) return true;
      if (!flush(err, writeBlock)) return false;
    }
  }

  /// Hands what is collected, if anything, to `writeBlock`, and empties the
  /// buffer either way. Returns false with `*err` set when this write or an
  /// earlier one failed.
  template <class WriteBlock>
  bool flush(FileError* err, WriteBlock&& writeBlock) {
    size_t count = count_;
    count_ = 0;
    if (failed(err)) return false;
    if (count == 0 || writeBlock(pending_.data(), count, &failure_)) return true;
    *err = failure_;
    return false;
  }

 private:
  // Once a write has failed, every later one reports the same error.
  bool failed(FileError* err) const {
    if (failure_.kind == FileError::Kind::none) return false;
    *err = failure_;
    return true;
  }

  std::vector<char> pending_;
  size_t count_ = 0;
  FileError failure_;
};

}  // namespace mondlst
