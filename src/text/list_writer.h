// The writer of the list file: collects the bytes of the list channel and
// writes them in blocks of 128.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/text.h"

namespace mondlst {

class ListWriter {
 public:
  static constexpr size_t kBlockSize = 128;

  explicit ListWriter(Platform& platform) : platform_(platform) {}

  /// Creates the list file (replacing one of that name when it is closed).
  /// Raises "F".
  void create(const Text& name);
  /// Takes bytes; each full block is written at once. Raises "F".
  void writeBytes(std::string_view bytes) {
    // Most pieces fit in the block being filled.
    if (held_ + bytes.size() < kBlockSize) {
      std::memcpy(block_ + held_, bytes.data(), bytes.size());
      held_ += bytes.size();
      return;
    }
    writeAcrossBlocks(bytes);
  }
  void writeByte(char byte) { writeBytes(std::string_view(&byte, 1)); }
  /// Writes what is still held and closes the file. Raises "F".
  void close();

  bool isOpen() const { return open_; }

 private:
  void writeAcrossBlocks(std::string_view bytes);
  void writeBlock(size_t count);

  Platform& platform_;
  FileHandle handle_ = -1;
  bool open_ = false;
  std::string name_;  // for the reason shown when the run ends
  char block_[kBlockSize];
  size_t held_ = 0;
};

}  // namespace mondlst
