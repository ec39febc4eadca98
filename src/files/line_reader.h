// The reader of text files, line by line, in blocks of 128 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/failure.h"
#include "text/limits.h"
#include "text/line_marks.h"
#include "text/text.h"

namespace mondlst {

class LineReader {
 public:
  static constexpr size_t kBlockSize = Platform::kFileBlock;
  // A longer line than kLongestLine is delivered as its first kLongestLine
  // bytes; the rest of it is skipped, so that the lines after it keep their
  // numbers.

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

  /// As nextLine, but gives the line as bytes that stay valid until the next
  /// call, and makes no text: for loops that look at every line and keep few.
  /// The line may be read past its end, for kBlockSize bytes from its start.
  bool nextLineView(std::string_view* line);

  /// What readBlocks gave: the bytes before the end of the data, and
  /// whether the data ended among them.
  struct Blocks {
    size_t size = 0;
    bool ended = false;
    bool zero = false;  // the data ended at a 0x00 byte
  };

  /// Reads the file's next blocks as they are into `into`, `room` bytes at
  /// most (whole blocks), for readers that find the lines themselves: as
  /// many reads of a block each as give them, and none past the block that
  /// holds the end of the data (a 0x00 byte or the end of the file), after
  /// which it reads nothing more. Raises "E" as nextLine does.
  Blocks readBlocks(char* into, size_t room);

  /// After readBlocks ended the data at a 0x00 byte: reads the rest of the
  /// file, which no list ever reads, and gives how many bytes it has from
  /// the 0x00 on. Raises "E" as nextLine does.
  uint64_t countRestFromZero();

  /// Closes the file held, if any.
  void close();

  bool isOpen() const { return open_; }

 private:
  [[noreturn]] void failRead();
  bool endOfData();

  Platform& platform_;
  EndOfDataHandler& endOfData_;
  FileHandle handle_ = -1;
  bool open_ = false;
  std::string name_;
  FileError readError_;  // kept, so that a read makes no string

  // The lines of the blocks read, a block at a time, cut and marked as the
  // list builder cuts its pieces, so that both follow one account of lines.
  LinePieces pieces_{kBlockSize};
  std::optional<MarkedLines> lines_;  // of the last piece
  bool ended_ = false;  // the data ended in the last block read
  size_t takenFromZero_ = 0;  // by readBlocks, of the block that holds a 0x00
};

}  // namespace mondlst
