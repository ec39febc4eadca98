// The rows of a question list, made from a piece of a DATA file held in
// memory. A piece starts where a line starts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/byte_order.h"
#include "text/limits.h"
#include "text/line_marks.h"
#include "text/text.h"
#include "text/text_ops.h"

namespace mondlst {

/// How far past its start a line of a piece is read: its bytes are taken in
/// one copy of this size, whatever their number.
inline constexpr size_t kPieceStep = 128;

/// A marker line is "Q#" (a question's) or "A#" (an answer's), its number
/// and "#". The number starts after the first kMarkerHead bytes; a row shows
/// its first kQuestionNumberBytes bytes, and the usual question marker is
/// of kUsualMarkerSize bytes ("Q#0001#").
inline constexpr size_t kMarkerHead = 2;
inline constexpr size_t kQuestionNumberBytes = 4;
inline constexpr size_t kUsualMarkerSize = kMarkerHead + kQuestionNumberBytes + 1;

/// The sizes of a row and of its fields. The line where the question
/// starts is copied in kNumberCopy bytes, the question number in kFieldCopy
/// bytes, the text in kTextCopy; a row shows kLongestRowText bytes of the
/// text at most, and is cut at kLongestRow bytes. A question's text takes no
/// more lines once it is longer than kTextTaken bytes.
inline constexpr size_t kNumberCopy = 24;
inline constexpr size_t kFieldCopy = 16;
inline constexpr size_t kTextCopy = 80;
inline constexpr size_t kLongestRowText = 74;
inline constexpr size_t kLongestRow = 77;
inline constexpr size_t kTextTaken = 75;
/// The longest number a row holds: a sign position and nineteen digits.
inline constexpr size_t kLongestRowNumber = kLongestFormattedInteger;
static_assert(kLongestRowNumber <= kNumberCopy);
/// What a row's fields may write at most, past its end too.
inline constexpr size_t kRowWritten = 160;
static_assert(kNumberCopy + 1 + kLongestRowNumber + 1 + kFieldCopy + 1 + kTextCopy <= kRowWritten);

// A question's text as the builder keeps it, without making a text for
// every line of a large file. Its buffer goes past what it holds, so that a
// line is taken as one copy of fixed size, whatever its length.
class QuestionText {
 public:
  void clear() { length_ = 0; }
  /// A space and then a line readable for kPieceStep bytes from its start,
  /// up to kLongestMadeText bytes in all. The length is stored once: a byte
  /// stored may be the length for all the compiler knows, so it would be
  /// loaded again after each.
  void appendSpacedLine(const char* line, size_t count) {
    size_t n = length_;
    if (n >= kLongestMadeText) return;
    bytes_[n++] = ' ';
    // Only the first kTextCopy bytes ever reach a row: the bytes past them
    // are counted, not copied.
    if (n < kTextCopy) std::memcpy(bytes_ + n, line, kTextCopy);
    if (n < kLongestMadeText) n += std::min({count, kPieceStep, kLongestMadeText - n});
    length_ = n;
  }
  const char* data() const { return bytes_; }
  size_t size() const { return length_; }

 private:
  char bytes_[kLongestMadeText + kPieceStep] = {};
  size_t length_ = 0;
};

/// Rows as the list file holds them, each followed by CR LF.
class Rows {
 public:
  void clear() {
    size_ = 0;
    longest_ = 0;
  }
  /// Where the next row goes, with room for `most` bytes: the caller writes
  /// the row there and counts it with added().
  char* end(size_t most) {
    if (room_ < size_ + most) [[unlikely]]
      reserve(2 * (size_ + most) + 4096);
    return bytes_.get() + size_;
  }
  /// Counts the `length` bytes written at end() as a row, and ends it.
  void added(size_t length) {
    std::memcpy(bytes_.get() + size_ + length, "\r\n", 2);
    size_ += length + 2;
    longest_ = std::max(longest_, length);
  }
  /// Makes room for `bytes` bytes of rows before they come.
  void reserve(size_t bytes);
  std::string_view bytes() const { return std::string_view(bytes_.get(), size_); }
  size_t longest() const { return longest_; }  // without its CR LF

 private:
  // Room that is never cleared: only the bytes written to it are touched.
  std::unique_ptr<char[]> bytes_;
  size_t room_ = 0;
  size_t size_ = 0;
  size_t longest_ = 0;
};

/// Whether a line starts as a marker does, with "Q#" or "A#", for a line
/// readable for kMarkerHead bytes from its start.
inline bool startsLikeMarker(std::string_view line) {
  auto head = loadLittle<uint16_t>(line.data());  // the first byte in the low byte
  static_assert(sizeof head == kMarkerHead);
  // "A" and "Q" differ in one bit only; both are followed by "#".
  return ((head | 0x10) == ('#' << 8 | 'Q')) & (line.size() >= kMarkerHead);
}

/// The kind of marker a line is ('Q' or 'A'), or 0, for a line readable for
/// kPieceStep bytes from its start.
inline char markerKind(std::string_view line) {
  // The bytes are tested together rather than one after the other: which
  // lines are markers follows no pattern that a processor could guess.
  size_t n = line.size();
  const char* p = line.data();
  bool marker = startsLikeMarker(line) & (p[(n - 1) % kPieceStep] == '#');
  return marker ? p[0] : 0;
}

/// Takes the lines of a DATA file one after the other by the rules of the
/// list, and makes a row for each answer marker.
class RowMaker {
 public:
  /// `number()` gives the line's own number (the first line is 1).
  template <typename Number>
  void take(std::string_view line, Number number, Rows& rows) {
    // Most lines are no marker, and a marker's second byte is "#".
    char kind = line.data()[1] == '#' ? markerKind(line) : 0;
    if (kind == 'Q') {
      ++pieceQuestions_;
      startQuestion(line, number());
    } else if (kind == 'A') {
      inQuestion_ = false;
      addRow(number(), rows);
      text_.clear();
    } else if (inQuestion_) {
      text_.appendSpacedLine(line.data(), line.size());
      if (text_.size() > kTextTaken) inQuestion_ = false;
    }
  }
  /// Whether the next line may go into a question's text: outside one,
  /// only markers matter to the rows.
  bool inQuestion() const { return inQuestion_; }
  /// Adds the question markers of the piece just taken to questions().
  void endPiece() {
    questions_ += pieceQuestions_;
    pieceQuestions_ = 0;
  }
  /// The question markers of the pieces taken so far.
  int64_t questions() const { return questions_; }

 private:
  void startQuestion(std::string_view marker, int64_t line);
  void addRow(int64_t number, Rows& rows);

  bool inQuestion_ = false;
  // The markers of the piece being taken, counted in 32 bits (a piece is far
  // shorter than 2^31 lines): a 64-bit count here left GCC fewer registers
  // for the loop over the lines, 1.5% more instructions for a list.
  int32_t pieceQuestions_ = 0;
  int64_t questions_ = 0;
  // Only the first kLongestRowText bytes of the text reach a row, and it
  // takes no more lines once it is longer than kTextTaken bytes.
  QuestionText text_;
  // Where the question starts and its number, from its marker, copied into
  // a row as kNumberCopy and kFieldCopy bytes.
  char start_[kNumberCopy] = {};
  size_t startSize_ = 0;
  char number_[kFieldCopy] = {};
  size_t numberSize_ = 0;
};

inline void RowMaker::startQuestion(std::string_view marker, int64_t line) {
  startSize_ = formatIntegerTo(start_, line + 1);
  std::memcpy(number_, marker.data() + kMarkerHead, kQuestionNumberBytes);
  numberSize_ = std::min(marker.size() - kMarkerHead, kQuestionNumberBytes);
  inQuestion_ = true;
}

inline void RowMaker::addRow(int64_t number, Rows& rows) {
  // Each field is taken as one copy of fixed size, and the row cut where it
  // ends.
  char* row = rows.end(kRowWritten);
  size_t length = startSize_;
  std::memcpy(row, start_, kNumberCopy);
  row[length++] = ',';
  length += formatIntegerTo(row + length, number + 1);
  row[length++] = ',';
  std::memcpy(row + length, number_, kFieldCopy);
  length += numberSize_;
  row[length++] = ',';
  std::memcpy(row + length, text_.data(), kTextCopy);
  length += std::min(text_.size(), kLongestRowText);
  rows.added(std::min(length, kLongestRow));
}

/// Makes the rows of the lines of a marked piece, which follow `before`
/// lines, as `maker` takes them from the state the lines before left, ends
/// the piece for `maker` and returns the number of lines read in all.
int64_t makeRows(const char* bytes, const PieceMarks& marks, int64_t before, RowMaker* maker,
                 Rows* rows);

}  // namespace mondlst
