// The rows of a question list, made from a piece of a DATA file held in
// memory. A piece starts where a line starts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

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
/// starts and the question number are each copied in kFieldCopy bytes,
/// the text in kTextCopy; a row shows kLongestRowText bytes of the text at
/// most, and is cut at kLongestRow bytes. A question's text takes no more
/// lines once it is longer than kTextTaken bytes.
inline constexpr size_t kFieldCopy = 16;
inline constexpr size_t kTextCopy = 80;
inline constexpr size_t kLongestRowText = 74;
inline constexpr size_t kLongestRow = 77;
inline constexpr size_t kTextTaken = 75;
/// The longest number a row holds: a sign position and ten digits.
inline constexpr size_t kLongestRowNumber = 11;
/// What a row's fields may write at most, past its end too.
inline constexpr size_t kRowWritten = 128;
static_assert(kFieldCopy + 1 + kLongestRowNumber + 1 + kFieldCopy + 1 + kTextCopy <= kRowWritten);

// A text of the builder: it holds what a made text would, without making one
// for every line of a large file. Its room goes past what it holds, so that a
// line or a field is taken as one copy of fixed size, whatever its length.
template <size_t kHeld>
class Field {
 public:
  static constexpr size_t kRoom = kHeld + kPieceStep;
  void clear() { length_ = 0; }
  /// Appends bytes readable for `kPiece` bytes from their start, up to
  /// kHeld bytes in all.
  template <size_t kPiece>
  void appendPiece(const char* bytes, size_t count) {
    static_assert(kHeld + kPiece <= kRoom);
    if (length_ >= kHeld) return;
    std::memcpy(bytes_ + length_, bytes, kPiece);
    length_ += std::min({count, kPiece, kHeld - length_});
  }
  /// A space and then a line. The length is stored once: a byte stored may
  /// be the length for all the compiler knows, so it would be loaded again
  /// after each.
  void appendSpacedLine(const char* line, size_t count) {
    size_t n = length_;
    if (n >= kHeld) return;
    bytes_[n++] = ' ';
    if (n < kHeld) {
      std::memcpy(bytes_ + n, line, kPieceStep);
      n += std::min({count, kPieceStep, kHeld - n});
    }
    length_ = n;
  }
  void appendNumber(int32_t v) {
    if (length_ >= kHeld) return;
    // Formatted where it goes: the room past kHeld takes what is cut off.
    length_ = std::min(length_ + formatIntegerTo(bytes_ + length_, v), kHeld);
  }
  const char* data() const { return bytes_; }
  size_t size() const { return length_; }

 private:
  char bytes_[kRoom] = {};
  size_t length_ = 0;
};

/// What a line leaves for the lines after it.
struct QuestionState {
  bool inQuestion = false;
  // Only the first 72 bytes of the text can reach a row, and it stops
  // growing at the first line that takes it past kTextTaken.
  Field<kLongestMadeText> text;
  Field<kFieldCopy> start;   // where the question starts
  Field<kFieldCopy> number;  // from its marker

  /// Takes the fields of a question marker on line `line`.
  void startQuestion(std::string_view marker, int32_t line);
  /// Takes the number of a question marker, as startQuestion does.
  void takeNumber(std::string_view marker) {
    number.clear();
    number.appendPiece<kQuestionNumberBytes>(marker.data() + kMarkerHead,
                                             marker.size() - kMarkerHead);
  }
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
/// list.
class RowMaker {
 public:
  /// `number()` gives the line's own number (the first line is 1). Returns
  /// the kind of marker the line was taken for, as markerKind gives it.
  /// Without `kRows`, the rows are not made, nor the question texts and
  /// starts that only rows show: a question marker's number is taken, and
  /// the lines after it are passed as those outside a question are.
  template <bool kRows = true, typename Number>
  char take(std::string_view line, Number number, Rows& rows) {
    QuestionState& s = state;
    // Most lines are no marker, and a marker's second byte is "#".
    char kind = line.data()[1] == '#' ? markerKind(line) : 0;
    if (kind == 'Q') {
      ++questions;
      if constexpr (kRows) {
        s.startQuestion(line, number());
        s.inQuestion = true;
      } else {
        s.takeNumber(line);
      }
    } else if (kind == 'A') {
      s.inQuestion = false;
      if constexpr (kRows) addRow(number(), rows);
      s.text.clear();
    } else if (s.inQuestion) {
      s.text.appendSpacedLine(line.data(), line.size());
      if (s.text.size() > kTextTaken) s.inQuestion = false;
    }
    return kind;
  }

  QuestionState state;
  int32_t questions = 0;

 private:
  void addRow(int32_t number, Rows& rows);
};

inline void QuestionState::startQuestion(std::string_view marker, int32_t line) {
  start.clear();
  start.appendNumber(line + 1);
  takeNumber(marker);
}

inline void RowMaker::addRow(int32_t number, Rows& rows) {
  // Each field is taken as one copy of fixed size, and the row cut where it
  // ends.
  const QuestionState& s = state;
  char* row = rows.end(kRowWritten);
  size_t length = s.start.size();
  std::memcpy(row, s.start.data(), kFieldCopy);
  row[length++] = ',';
  length += formatIntegerTo(row + length, number + 1);
  row[length++] = ',';
  std::memcpy(row + length, s.number.data(), kFieldCopy);
  length += s.number.size();
  row[length++] = ',';
  std::memcpy(row + length, s.text.data(), kTextCopy);
  length += std::min(s.text.size(), kLongestRowText);
  rows.added(std::min(length, kLongestRow));
}

/// What makeRowsWith tells a reader that looks at the lines as the rows are
/// made: the list's, which looks at nothing, so that its loop is the one it
/// would be without.
struct NoLineObserver {
  /// Whether the rows are made, or only the lines taken.
  static constexpr bool kRows = true;
  /// Passes the lines outside a question that it need not see: here those
  /// that cannot matter to a row.
  void passPlainLines(MarkedLines& lines) { lines.passPlainLines(); }
  /// A line, after `maker` took it for a marker of `kind` (or 0); it
  /// started at `start`, and `lines` is past its line end.
  template <typename Number>
  void line(std::string_view, char /*kind*/, const MarkedLines& /*lines*/, size_t /*start*/,
            Number) {}
};

/// Makes the rows of the lines of a marked piece, which follow `before`
/// lines, as `maker` takes them from the state the lines before left, and
/// returns the number of lines read in all.
// Always inlined: the observer's calls are made in the loop itself.
template <typename Observer>
[[gnu::always_inline]] inline int32_t makeRowsWith(const char* bytes, const PieceMarks& marks,
                                                   int32_t before, RowMaker* maker, Rows* rows,
                                                   Observer& observer) {
  MarkedLines lines(bytes, marks);
  std::string_view line;
  for (;;) {
    // Outside a question only markers matter to the rows; without rows, no
    // line is taken for a question's text.
    if (!Observer::kRows || !maker->state.inQuestion) observer.passPlainLines(lines);
    size_t start = lines.position();
    if (!lines.take(&line)) return before + marks.lines();
    // A line's number is counted only where a row needs it.
    auto number = [&] { return before + marks.linesBefore(start) + 1; };
    char kind = maker->template take<Observer::kRows>(line, number, *rows);
    observer.line(line, kind, lines, start, number);
  }
}

/// makeRowsWith for the list.
int32_t makeRows(const char* bytes, const PieceMarks& marks, int32_t before, RowMaker* maker,
                 Rows* rows);

}  // namespace mondlst
