// The reader of text files, line by line, in blocks of 128 bytes.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "text/failure.h"
#include "text/text.h"

namespace mondlst {

class LineReader {
 public:
  static constexpr size_t kBlockSize = 128;
  /// A longer line is delivered as its first kLongestLine bytes; the rest of
  /// it is skipped, so that the lines after it keep their numbers.
  static constexpr size_t kLongestLine = 127;

  LineReader(Platform& platform, EndOfDataHandler& endOfData)
      : platform_(platform), endOfData_(endOfData) {}

  /// Opens a file for reading, closing the one held before. Raises "F".
  void open(const Text& name);

  /// Sets `*line` to the next complete line, without its line end (CR LF, a
  /// lone CR or a lone LF), and returns true. At the end of the data (the
  /// end of the file or a 0x00 byte) closes the file and returns false when
  /// an end-of-data handler is armed, consuming the arming; raises "D" when
  /// none is. A last line without a line end is never delivered. Raises "E"
  /// when a read fails and "M" when the text space is full.
  bool nextLine(Text* line);

  /// Closes the file held, if any.
  void close();

  bool isOpen() const { return open_; }

 private:
  bool refill();  // false when the data has ended
  bool endOfData();

  Platform& platform_;
  EndOfDataHandler& endOfData_;
  FileHandle handle_ = -1;
  bool open_ = false;
  std::string name_;
  char block_[kBlockSize];
  size_t valid_ = 0;
  size_t pos_ = 0;
  bool lastBlock_ = false;  // a short block came: nothing follows it
};

}  // namespace mondlst
