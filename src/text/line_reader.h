// The reader of text files, line by line, in blocks of 128 bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/block_marks.h"
#include "text/failure.h"
#include "text/limits.h"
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
  bool nextLineView(std::string_view* line) {
    // The usual line ends in the last block read and starts there or in the
    // block before, which is kept just below it: found from the block's mark
    // of line ends, it is given where it lies.
    size_t word = marks_.ends[0] != 0 ? 0 : 1;
    uint64_t bits = marks_.ends[word];
    if (bits != 0) {
      size_t end = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      char c = block()[end];
      if (c == '\n' || (c == '\r' && end + 1 < valid_)) {
        marks_.ends[word] = bits & (bits - 1);
        ptrdiff_t start = pos_;
        pos_ = static_cast<ptrdiff_t>(end) + 1;
        pos_ += c == '\r' && block()[pos_] == '\n';  // the LF of a CR LF ends no line
        *line = std::string_view(block() + start,
                                 std::min(static_cast<size_t>(static_cast<ptrdiff_t>(end) - start),
                                          kLongestLine));
        return true;
      }
    }
    return nextLineAcrossBlocks(line);
  }

  /// What readBlocks gave: the bytes before the end of the data, and
  /// whether the data ended among them.
  struct Blocks {
    size_t size = 0;
    bool ended = false;
  };

  /// Reads the file's next blocks as they are into `into`, `room` bytes at
  /// most (whole blocks), for readers that find the lines themselves: as
  /// many reads of a block each as give them, and none past the block that
  /// holds the end of the data (a 0x00 byte or the end of the file), after
  /// which it reads nothing more. Raises "E" as nextLine does.
  Blocks readBlocks(char* into, size_t room);

  /// Closes the file held, if any.
  void close();

  bool isOpen() const { return open_; }

 private:
  // The block read last; the one before it lies just below, so that a line
  // that began there is still in one piece.
  char* block() { return window_ + kBlockSize; }
  const char* block() const { return window_ + kBlockSize; }
  bool nextLineAcrossBlocks(std::string_view* line);
  bool endLine(size_t end, ptrdiff_t start, std::string_view* line);
  bool longLine(std::string_view* line);
  bool refill();  // false when the data has ended
  [[noreturn, gnu::noinline, gnu::cold]] void failRead();
  bool refillAfterCr();
  bool endOfData();
  void dropEnd(size_t at) { marks_.ends[at / 64] &= ~(uint64_t{1} << (at % 64)); }
  /// The first line end not yet taken, or valid_.
  size_t firstEnd() const {
    if (marks_.ends[0] != 0) return static_cast<size_t>(std::countr_zero(marks_.ends[0]));
    if (marks_.ends[1] != 0) return 64 + static_cast<size_t>(std::countr_zero(marks_.ends[1]));
    return valid_;
  }

  Platform& platform_;
  EndOfDataHandler& endOfData_;
  FileHandle handle_ = -1;
  bool open_ = false;
  std::string name_;
  FileError readError_;  // kept, so that a read makes no string

  // The block before the last and the last, with a block's room past them:
  // a piece of a line is gathered as one copy of a block's size, whatever
  // its length, and a line given from them may be read for a block from its
  // start.
  char window_[3 * kBlockSize] = {};
  // Where the block's lines end, one bit a line end, cleared as the line is
  // taken. Found once per block, so that a line costs no test per byte.
  BlockMarks marks_ = {};
  char gathered_[kBlockSize] = {};  // the start of a line that runs across more blocks
  size_t valid_ = 0;
  // Where the next line starts, in the last block: below 0 for one that
  // began in the block before, while it is being found.
  ptrdiff_t pos_ = 0;
  bool lastBlock_ = false;  // a short block came: nothing follows it
  bool ended_ = false;      // readBlocks came to the end of the data
};

}  // namespace mondlst
