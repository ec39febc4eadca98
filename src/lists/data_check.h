// What the list builder will do with a DATA file that its author may not
// mean: the file read as the builder reads it, by the same code, and each
// line that the builder takes otherwise than it looks reported. No list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lists/list_pieces.h"

namespace mondlst {

class LineReader;

/// What is wrong, in the order in which the warnings of one line come.
enum class CheckTag : uint8_t {
  notShiftJisFile,  // the file as a whole, at line 1
  answerWithoutQuestion,
  answerNumberDiffers,
  questionWithoutAnswer,
  longLine,
  nulByte,
  unendedLastLine,
  notAMarker,
  markerLike,
  oddNumber,
  duplicateNumber,
  invalidShiftJis,
  // Those of an index (lists/index_check.h).
  indexFormatError,
  screenLines,
  tooManyEntries,
  missingDataFile,
  splitCharacter,
};

/// The tag as a warning shows it, such as "long-line".
std::string_view checkTagName(CheckTag tag);

/// Where the warnings go, in the order of the file's lines.
class CheckReport {
 public:
  virtual ~CheckReport() = default;
  /// A warning about line `line` (the builder's number, the first line is
  /// 1) at character `column` of it (the first is 1, a double-byte
  /// character counts once), or 0 when no place in the line matters.
  /// `message` is a sentence in ASCII, but for what it quotes of the DATA
  /// file (a question number, a line's bytes), which it quotes as the file
  /// has it; it is valid only during the call.
  virtual void warn(int64_t line, int32_t column, CheckTag tag, std::string_view message) = 0;
};

/// What the builder would count, as the check saw it.
struct CheckTotals {
  int64_t warnings = 0;
  int64_t questions = 0;  // question markers: the list's count
  int64_t answers = 0;    // answer markers: the list's rows
  int64_t lines = 0;      // the lines read
};

/// Reads the file open in `reader` as the list builder does (to the end of
/// its data; then, after a 0x00 byte, the rest, only to count it) and
/// reports what is wrong in it. A file that an editor saved as UTF-8 (a
/// UTF-8 byte-order mark at its start, or lines that are all UTF-8 and not
/// all Shift-JIS) gets one not-shift-jis-file warning at line 1 in place
/// of its invalid-shift-jis warnings. Closes the file. Raises "E" as the
/// reader does. `pieceBytes` (whole blocks) is for tests that cut the file
/// small.
CheckTotals checkDataFile(LineReader& reader, CheckReport& report, size_t pieceBytes = kPieceBytes);

}  // namespace mondlst
