// Where the lines of a piece of a text file end, found for the whole piece at
// once, and the lines taken from those marks: the one account of the rules
// of lines that every reader of text files follows. A line ends at an LF, at
// a CR, or at a CR LF (whose LF is the mark); only its first kLongestLine
// bytes are given; a last line without its line end is no line.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "text/kernels.h"
#include "text/limits.h"

// Scans of the marks' bits compare masks and word counts, never a byte of
// a file. In the fuzz builds they are kept out of the coverage
// instrumentation, and so out of line: their comparison callbacks were a
// tenth of the builder target's time and told the fuzzer nothing.
#if defined(__has_feature)
#if __has_feature(coverage_sanitizer)
#define MONDLST_UNTRACED __attribute__((no_sanitize("coverage"), noinline))
#endif
#endif
#ifndef MONDLST_UNTRACED
#define MONDLST_UNTRACED
#endif

namespace mondlst {

/// The bytes a piece's buffer must have past the piece: a line, a field or
/// a row is taken as one copy of fixed size, read past its end.
inline constexpr size_t kPieceSlack = 256;

/// Where the lines of a piece end, found for the whole piece at once, one
/// bit a byte (bit i of word i / 64): the last byte of each line end (the
/// LF of a CR LF), and among those the ends after which a line starts whose
/// second byte is "#", the only lines that may be markers.
class PieceMarks {
 public:
  /// Marks a piece, whose byte at `size` must be a CR that is not the
  /// piece's, with kPieceSlack bytes readable past it, and returns how many
  /// lines end in it. A last line without its line end is no line.
  int32_t mark(const char* bytes, size_t size);
  /// Makes room for the marks of a piece of `size` bytes before it comes.
  void reserve(size_t size);

  const uint64_t* ends() const { return ends_.get(); }
  const uint64_t* stops() const { return stops_.get(); }
  size_t words() const { return words_; }
  /// The lines that end before `position`, and in the whole piece.
  MONDLST_UNTRACED int32_t linesBefore(size_t position) const {
    size_t w = position / 64;
    return before_[w] + kernels::bitCount(ends_[w] & ((uint64_t{1} << (position % 64)) - 1));
  }
  int32_t lines() const { return lines_; }

 private:
  std::unique_ptr<uint64_t[]> ends_;
  std::unique_ptr<uint64_t[]> stops_;
  std::unique_ptr<int32_t[]> before_;  // the lines that end before each word
  size_t room_ = 0;
  size_t words_ = 0;
  int32_t lines_ = 0;
};

/// The lines of a marked piece, from its start, each as its first
/// kLongestLine bytes at most.
class MarkedLines {
 public:
  MarkedLines(const char* bytes, const PieceMarks& marks) : bytes_(bytes), marks_(marks) {}
  /// The lines of a piece cut by LinePieces.
  explicit MarkedLines(const class LinePieces& pieces);

  /// Sets `*line` to the line that starts at position(); false when no
  /// line end follows.
  bool take(std::string_view* line) {
    size_t end;
    if (!firstBit(marks_.ends(), pos_, &end)) return false;
    *line = std::string_view(bytes_ + pos_, std::min(lengthOf(pos_, end), kLongestLine));
    pos_ = end + 1;
    return true;
  }
  /// The bytes of the line that starts at `start` and whose line end's
  /// last byte is at `end`, without the line end and before any cut.
  size_t lengthOf(size_t start, size_t end) const {
    return end - start - (bytes_[end] == '\n' && end > start && bytes_[end - 1] == '\r');
  }
  /// Passes the lines before the next one that may be a marker (whose
  /// second byte is "#"), or all the rest.
  void passPlainLines() {
    if (bytes_[pos_ + 1] == '#') return;
    size_t stop;
    pos_ = firstBit(marks_.stops(), pos_, &stop) ? stop + 1 : marks_.words() * 64;
  }
  /// Passes the lines before the next one marked in `marked` (words as
  /// ends() has them, and a last word of none), as stops() marks lines:
  /// by the line end before it, or by `firstMarked` for the piece's first
  /// line. Or all the rest.
  void passUnmarkedLines(const uint64_t* marked, bool firstMarked) {
    if (pos_ == 0 ? firstMarked : (marked[(pos_ - 1) / 64] >> ((pos_ - 1) % 64) & 1) != 0) return;
    size_t stop;
    pos_ = firstBit(marked, pos_, &stop) ? stop + 1 : marks_.words() * 64;
  }
  size_t position() const { return pos_; }

 private:
  // The first bit set at `from` or after it. The usual one is in the word
  // of `from` or the next (past the last word is one of no bits), and
  // which of the two follows no pattern, so it is chosen without a branch.
  MONDLST_UNTRACED bool firstBit(const uint64_t* words, size_t from, size_t* at) const {
    size_t w = from / 64;
    if (w >= marks_.words()) return false;
    uint64_t here = words[w] & (~uint64_t{0} << (from % 64));
    uint64_t next = words[w + 1];
    if ((here | next) == 0) [[unlikely]] {
      for (w += 2; w < marks_.words(); ++w) {
        if (words[w] != 0) {
          *at = w * 64 + static_cast<size_t>(std::countr_zero(words[w]));
          return true;
        }
      }
      return false;
    }
    bool inNext = here == 0;
    *at = (w + inNext) * 64 + static_cast<size_t>(std::countr_zero(inNext ? next : here));
    return true;
  }

  const char* bytes_;
  const PieceMarks& marks_;
  size_t pos_ = 0;
};

/// A text file cut into pieces of whole lines as its blocks come: the bytes
/// read go at freeSpace(), and cut() closes the piece at its last line start
/// and marks it, keeping the unfinished line for the next piece, which next()
/// starts.
class LinePieces {
 public:
  /// A buffer for `most` bytes at a time.
  explicit LinePieces(size_t most);
  LinePieces(const LinePieces&) = delete;
  LinePieces& operator=(const LinePieces&) = delete;

  /// Where the next bytes go, after the unfinished line: `most` bytes free.
  char* freeSpace() { return bytes_.get() + carried_; }
  /// Closes the piece after `count` bytes put at freeSpace(); `ended` when the
  /// data ended there, so that a line without its line end is no line.
  void cut(size_t count, bool ended);
  /// The piece's lines, all of which end in it, and their marks.
  const char* bytes() const { return bytes_.get(); }
  size_t size() const { return size_; }
  const PieceMarks& marks() const { return marks_; }
  /// The bytes of the piece's first line that came in earlier pieces past
  /// its first kLongestLine, and so are not in this one.
  size_t droppedOfFirstLine() const { return dropped_; }
  /// Starts the next piece with the line carried.
  void next();
  /// Forgets the line carried, for a new file.
  void clear() { carried_ = dropped_ = carriedDropped_ = 0; }

 private:
  // What a line that goes on past a piece keeps for the next: its first
  // kLongestLine bytes (all that is ever given of it) and a CR that may be
  // the first half of a CR LF.
  static constexpr size_t kMostCarried = kLongestLine + 1;
  void carry(const char* tail, size_t size);

  std::unique_ptr<char[]> bytes_;  // the carried line, the piece, the slack
  size_t size_ = 0;
  char carry_[kMostCarried] = {};
  size_t carried_ = 0;
  size_t dropped_ = 0;         // of the piece's first line
  size_t carriedDropped_ = 0;  // of the line carried
  PieceMarks marks_;
};

}  // namespace mondlst
