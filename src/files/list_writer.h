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
  static constexpr size_t kBlockSize = Platform::kFileBlock;

  explicit ListWriter(Platform& platform) : platform_(platform) {}

  /// Creates the list file (replacing one of that name when it is closed).
  /// Raises "F".
  void create(const Text& name);
  /// Takes bytes; each full block is written at once. Raises "F".
  void writeBytes(std::string_view bytes) {
    // A piece no longer than a block fits in the space past the block being
    // filled, so it is taken in one copy.
    if (bytes.size() <= kBlockSize) {
      std::memcpy(block_ + held_, bytes.data(), bytes.size());
      held_ += bytes.size();
      if (held_ >= kBlockSize) writeFullBlock();
      return;
    }
    writeAcrossBlocks(bytes);
  }
  void writeByte(char byte) { writeBytes(std::string_view(&byte, 1)); }
  /// Writes what is still held and closes the file. Raises "F".
  void close();
  /// Gives up a list whose making failed, so that nothing of it stays and
  /// the earlier list of its name is as it was; does nothing when no list
  /// is open.
  void discard();

  bool isOpen() const { return open_; }
  /// The name the list gets in the file tree, as the system spells it.
  const std::string& writtenName() const { return writtenName_; }

 private:
  void writeAcrossBlocks(std::string_view bytes);
  void writeFullBlock();  // the first block of block_, keeping what follows it
  void writeBlock(const char* bytes, size_t count);
  [[noreturn]] void failWrite();

  Platform& platform_;
  FileHandle handle_ = -1;
  bool open_ = false;
  std::string name_;  // as the reason shown when the run ends names it
  std::string writtenName_;
  FileError writeError_;  // kept, so that a write makes no string
  // The block being filled, and space for what runs past it: fewer than
  // kBlockSize bytes are kept between calls.
  char block_[2 * kBlockSize];
  size_t held_ = 0;
};

}  // namespace mondlst
