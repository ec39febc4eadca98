// Reads a text file line by line, in blocks of 128 bytes.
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

  LineReader(Platform& platform, EndOfDataHandler& endOfData)
      : platform_(platform), endOfData_(endOfData) {}

  /// Opens a file for reading, closing the one open before. Raises "F" when
  /// it cannot be opened (with FileTrouble::fileMissing when it does not
  /// exist). Failures name the file by `shownName` when one is given, and
  /// otherwise by `name`.
  void open(const Text& name, std::string_view shownName = {});
  /// As open(), but where open() raises "F" returns false with the system's
  /// reason in `*error`: for a caller that only asks whether a file opens.
  /// `name` is not empty.
  bool tryOpen(const Text& name, FileError* error, std::string_view shownName = {});

  /// Sets `*line` to the next complete line, without its line end (CR LF, a
  /// lone CR or a lone LF), and returns true. A line longer than
  /// kLongestLine is given as its first kLongestLine bytes, and the rest of
  /// it is skipped, so that the lines after it keep their numbers. At the
  /// end of the data (the end of the file or a 0x00 byte) closes the file
  /// and returns false when an end-of-data handler is armed, disarming it;
  /// raises "D" when none is. A last line without a line end is never
  /// returned. Raises "E" when a read fails and "M" when the text space is
  /// full.
  bool nextLine(Text* line);

  /// As nextLine, but returns the line as bytes that stay valid until the
  /// next call, and makes no text: for loops that look at every line and
  /// keep few. The caller may read past the line's end, up to kBlockSize
  /// bytes from its start.
  bool nextLineView(std::string_view* line);

  /// What readBlocks returns: the count of bytes before the end of the data,
  /// and whether the data ended among them.
  struct Blocks {
    size_t size = 0;
    bool ended = false;
    bool zero = false;  // the data ended at a 0x00 byte
  };

  /// Reads the file's next blocks unchanged into `into`, at most `capacity`
  /// bytes (whole blocks), for readers that find the lines themselves. It
  /// counts as one read of a block for each block, reads nothing past the
  /// block that contains the end of the data (a 0x00 byte or the end of the
  /// file), and nothing at all after that. Raises "E" as nextLine does.
  Blocks readBlocks(char* into, size_t capacity);

  /// After readBlocks ended the data at a 0x00 byte: reads the rest of the
  /// file, which no list uses, and returns how many bytes the file has from
  /// the 0x00 on. Raises "E" as nextLine does.
  uint64_t countRestFromZero();

  /// Closes the open file, if any.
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
  FileError readError_;  // a member, so that a read allocates no string

  // The lines of the blocks read, a block at a time, cut into pieces and
  // marked as the list builder does it (text/line_marks.h), so that both
  // find the same lines.
  LinePieces pieces_{kBlockSize};
  std::optional<MarkedLines> lines_;  // of the last piece
  bool ended_ = false;                // the data ended in the last block read
  size_t takenFromZero_ = 0;          // bytes from the 0x00 on that readBlocks took
};

}  // namespace mondlst
