#include "lists/data_check.h"

#include <bit>
#include <charconv>
#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "lists/first_lines.h"
#include "lists/kept_warnings.h"
#include "lists/line_slips.h"
#include "lists/piece_scans.h"
#include "lists/question_rows.h"
#include "text/kernels.h"
#include "text/limits.h"
#include "text/line_marks.h"
#include "text/sjis_codec.h"
#include "text/text_ops.h"

namespace mondlst {

std::string_view checkTagName(CheckTag tag) {
  static constexpr std::string_view kNames[] = {
      "not-shift-jis-file",
      "answer-without-question",
      "answer-number-differs",
      "question-without-answer",
      "long-line",
      "nul-byte",
      "unended-last-line",
      "not-a-marker",
      "marker-like",
      "odd-number",
      "duplicate-number",
      "invalid-shift-jis",
      "index-format-error",
      "screen-lines",
      "too-many-entries",
      "missing-data-file",
      "split-character",
  };
  return kNames[static_cast<size_t>(tag)];
}

namespace {

// The parts of a message, put one after the other.
void appendPart(std::string& to, std::string_view text) { to += text; }
template <std::integral Number>
void appendPart(std::string& to, Number number) {
  char digits[24];
  to.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}
void appendPart(std::string& to, int64_t line) {
  char digits[kLongestFormattedInteger];
  to.append(digits, writeDecimal(digits, line));
}

// Takes the lines of a file as the row maker does, but passes those that
// can have nothing to warn of: all but the markers and the few that
// markPiece() finds. Warnings that come while a question is open are kept
// until it closes, since whether its marker gets a warning of its own,
// which comes first, is known only then; and so are those of a file whose
// lines have all been UTF-8 so far, since whether it gets one warning at
// line 1 for being UTF-8, in place of its invalid-shift-jis ones, is known
// only at a line that is not, or at its end.
class Checker {
 public:
  explicit Checker(CheckReport& report) : report_(report) {}

  /// Checks the lines of the next piece and returns where its bytes that
  /// end no line start.
  size_t checkPiece(const LinePieces& pieces) {
    const PieceMarks& marks = pieces.marks();
    size_t read = lineStartOf(marks, marks.words() * 64);
    if (totals.lines == 0 && maybeUtf8_ && pieces.size() >= kByteOrderMark.size() &&
        std::string_view(pieces.bytes(), kByteOrderMark.size()) == kByteOrderMark) {
      byteOrderMark();
    }
    markPiece(pieces, read);
    const int64_t before = totals.lines;
    MarkedLines lines(pieces.bytes(), marks);
    std::string_view line;
    for (;;) {
      lines.passUnmarkedLines(marked_.data(), firstMarked_);
      size_t start = lines.position();
      if (!lines.take(&line)) break;
      if (start == notUtf8At_) [[unlikely]]
        notUtf8();
      // As the row maker finds markers.
      char kind = line.data()[1] == '#' ? markerKind(line) : 0;
      checkLine(line, kind, lines, start, before + marks.linesBefore(start) + 1);
    }
    totals.lines = before + marks.lines();
    return read;
  }

  void end(uint64_t unended, bool zero, uint64_t fromZero) {
    if (open_) {
      closeQuestion(
          "question marker without an answer marker before the end of the data: it gets no row");
    }
    if (zero) {
      warn(totals.lines + 1, CheckTag::nulByte,
           message("0x00 byte: the data ends here; this line and the rest of the file (", fromZero,
                   " bytes from the 0x00 on) are never read"));
    } else if (unended > 0) {
      warn(totals.lines + 1, CheckTag::unendedLastLine,
           message("last line has no line end: its ", unended,
                   unended == 1 ? " byte is" : " bytes are", " never read"));
    }
    if (!maybeUtf8_) return;
    // Every line is UTF-8: the file is, if it is not Shift-JIS.
    maybeUtf8_ = false;
    bool utf8 = invalidKept_;
    if (utf8) {
      ++totals.warnings;
      report_.warn(1, 0, CheckTag::notShiftJisFile, kUtf8FileMessage);
    }
    int64_t dropped = kept_.release(report_, utf8);
    totals.warnings -= dropped;
  }

  CheckTotals totals;

 private:
  // Finds, for the whole piece at once, the few lines that have something
  // to warn of and that are no marker, so that they are not passed: those
  // that may be long and those that are not Shift-JIS.
  void markPiece(const LinePieces& pieces, size_t read) {
    const PieceMarks& marks = pieces.marks();
    const char* bytes = pieces.bytes();
    dropped_ = pieces.droppedOfFirstLine();
    marked_.assign(marks.stops(), marks.stops() + marks.words() + 1);
    firstMarked_ = dropped_ > 0 || bytes[1] == '#';
    // A line of kLongestLine bytes or more holds a whole word without a
    // line end: the line of each run of such words is found from its first.
    const uint64_t* ends = marks.ends();
    for (size_t w = 0; w < marks.words(); ++w) {
      if (ends[w] == 0 && (w == 0 || ends[w - 1] != 0)) markLine(lineStartOf(marks, w * 64));
    }
    forEachMarkerLikeLine(pieces, [&](size_t start) { markLine(start); });
    notUtf8At_ = maybeUtf8_ ? firstLineNotUtf8(pieces, read) : kNoLine;
    if (notUtf8At_ != kNoLine) markLine(notUtf8At_);
    // Each line that is not Shift-JIS, by its first byte that begins no
    // character; the search goes on at the line after it.
    bad_.clear();
    nextBad_ = 0;
    for (size_t from = 0; from < read;) {
      size_t at = kernels::firstInvalid(bytes, from, read);
      if (at >= read) break;
      bad_.push_back(at);
      markLine(lineStartOf(marks, at));
      from = lineEndOf(marks, at) + 1;
    }
  }

  // Marks the line that starts at `start` as one not to pass.
  void markLine(size_t start) {
    if (start == 0) {
      firstMarked_ = true;
    } else {
      marked_[(start - 1) / 64] |= uint64_t{1} << ((start - 1) % 64);
    }
  }

  // A line that started at `start`, where `lines` is past its line end. The
  // warnings that only odd lines get are cold, which keeps the loop small.
  [[gnu::always_inline]] void checkLine(std::string_view line, char kind, const MarkedLines& lines,
                                        size_t start, int64_t number) {
    if (kind == 'A') answer(line, number);
    if (kind == 'Q') question(line, number);
    bool cut = false;
    if (line.size() == kLongestLine) {
      // The line end's last byte is the one before the position.
      size_t whole = lines.lengthOf(start, lines.position() - 1) + (start == 0 ? dropped_ : 0);
      cut = whole > kLongestLine;
      if (cut) longLine(number, whole, kind);
    }
    if (kind == 'Q') questionNumber(line, number);
    if (kind == 0) textLine(number, line);
    if (nextBad_ < bad_.size() && bad_[nextBad_] < lines.position()) [[unlikely]] {
      // Found in the whole line: only what is read of it counts, and a lead
      // byte that a cut leaves last has its second byte past the cut.
      size_t at = bad_[nextBad_++] - start;
      if (at < line.size() &&
          !(cut && at + 1 == line.size() && sjis::isLeadByte(static_cast<uint8_t>(line[at]))))
        invalidBytes(number, line, at);
    }
  }

  void answer(std::string_view marker, int64_t line) {
    ++totals.answers;
    if (!open_) {
      warn(line, CheckTag::answerWithoutQuestion,
           "answer marker without a question marker before it: its row has no question text");
      return;
    }
    open_ = false;
    flush();
    // The list takes the question's number; the answer's is only read here.
    if (numberKey(marker) != openNumber_) [[unlikely]]
      numberDiffers(marker, line);
  }

  // A marker's number, the bytes that a row shows, as one number that
  // holds them and their count, for every marker: markers are read for
  // kPieceStep bytes from their start.
  static uint64_t numberKey(std::string_view marker) {
    size_t size = std::min(marker.size() - kMarkerHead, kQuestionNumberBytes);
    uint64_t bytes = loadLittle<uint32_t>(marker.data() + kMarkerHead);
    return uint64_t{size} << 32 | (bytes & ((uint64_t{1} << (8 * size)) - 1));
  }

  [[gnu::cold]] void numberDiffers(std::string_view marker, int64_t line) {
    char question[kQuestionNumberBytes];
    storeLittle(question, static_cast<uint32_t>(openNumber_));
    warn(line, CheckTag::answerNumberDiffers,
         message("answer marker's number \"", marker.substr(kMarkerHead, kQuestionNumberBytes),
                 "\" differs from the number \"",
                 std::string_view(question, static_cast<size_t>(openNumber_ >> 32)),
                 "\" of its question on line ", openLine_));
  }

  void question(std::string_view marker, int64_t line) {
    ++totals.questions;
    if (open_) {
      closeQuestion(message(
          "question marker without an answer marker: its text runs on into the question on line ",
          line));
    }
    open_ = true;
    openLine_ = line;
    openKept_ = kept_.size();
    openNumber_ = numberKey(marker);
  }

  // The open question's warning comes before those kept while it was open.
  void closeQuestion(std::string_view text) {
    open_ = false;
    ++totals.warnings;
    kept_.insert(openKept_, openLine_, 0, CheckTag::questionWithoutAnswer, text);
    flush();
  }

  [[gnu::cold]] void longLine(int64_t line, size_t whole, char kind) {
    std::string_view marker = kind == 'Q'   ? ", which make it a question marker"
                              : kind == 'A' ? ", which make it an answer marker"
                                            : "";
    warn(line, CheckTag::longLine,
         message("line of ", whole, " bytes: only its first ", kLongestLine, " are read", marker));
  }

  // The number of a question marker, as a row shows it.
  void questionNumber(std::string_view marker, int64_t line) {
    // The message tells the usual number's size in words.
    static_assert(kQuestionNumberBytes == 4);
    std::string_view number = marker.substr(kMarkerHead, kQuestionNumberBytes);
    if (marker.size() != kUsualMarkerSize) {
      warn(line, CheckTag::oddNumber,
           message("marker is not \"Q#\", four bytes and \"#\": the question number is \"", number,
                   "\""));
    }
    if (int64_t first = firstLineOf_.firstOf(number, line); first != line) {
      warn(line, CheckTag::duplicateNumber,
           message("question number \"", number, "\" is used before, on line ", first));
    }
  }

  // A line that the builder takes as text, and that may look like a marker.
  [[gnu::cold]] void textLine(int64_t line, std::string_view text) {
    if (startsLikeMarker(text)) {
      int32_t column = 0;
      std::string named = notAMarkerMessage(text, &column);
      warnAt(line, column, CheckTag::notAMarker, named);
    } else if (text.size() >= 2 &&
               (kMayStartMarkerLike[static_cast<uint8_t>(text[0])] || text[1] == '#')) {
      // Most lines come here for their length: these are the few that may
      // look like markers.
      std::string named = markerLikeMessage(text);
      if (!named.empty()) warn(line, CheckTag::markerLike, named);
    }
  }

  [[gnu::cold]] void invalidBytes(int64_t line, std::string_view text, size_t at) {
    if (utf8File_) return;  // named once, for the whole file
    bool pair = sjis::isLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < text.size();
    InvalidBytes bytes{text[at], pair ? text[at + 1] : '\0', static_cast<uint8_t>(at), pair};
    int32_t column = columnOf(text, at);
    ++totals.warnings;
    if (holding()) {
      invalidKept_ = invalidKept_ || maybeUtf8_;
      kept_.addInvalidBytes(line, column, bytes);
    } else {
      text_.clear();
      appendInvalidBytesMessage(text_, bytes);
      report_.warn(line, column, CheckTag::invalidShiftJis, text_);
    }
  }

  // A byte-order mark: the file is UTF-8, whatever follows.
  void byteOrderMark() {
    maybeUtf8_ = false;
    utf8File_ = true;
    warn(1, CheckTag::notShiftJisFile, kByteOrderMarkMessage);
  }

  // A line that is not UTF-8: the file's warnings need not wait for its end.
  void notUtf8() {
    maybeUtf8_ = false;
    invalidKept_ = false;
    flush();
  }

  // A message put together of its parts, in a buffer that the next one
  // takes over: a warning may come for every line of a file.
  template <typename... Parts>
  std::string_view message(const Parts&... parts) {
    text_.clear();
    (appendPart(text_, parts), ...);
    return text_;
  }

  void warn(int64_t line, CheckTag tag, std::string_view text) { warnAt(line, 0, tag, text); }

  bool holding() const { return open_ || maybeUtf8_; }

  // A warning goes out at once, or is kept until what comes before it is known.
  void warnAt(int64_t line, int32_t column, CheckTag tag, std::string_view text) {
    ++totals.warnings;
    if (holding()) {
      kept_.add(line, column, tag, text);
    } else {
      report_.warn(line, column, tag, text);
    }
  }

  // The warnings kept go in the order in which they came, that of lines and
  // of tags within a line, once nothing holds them.
  void flush() {
    if (!holding() && !kept_.empty()) kept_.release(report_);
  }

  CheckReport& report_;
  size_t dropped_ = 0;
  // The lines not to pass, as PieceMarks::stops() has them.
  std::vector<uint64_t> marked_;
  bool firstMarked_ = false;
  std::vector<size_t> bad_;  // the first byte that begins no character
  size_t nextBad_ = 0;
  bool open_ = false;  // a question marker since the last answer marker
  int64_t openLine_ = 0;
  size_t openKept_ = 0;      // the warnings kept before it opened
  uint64_t openNumber_ = 0;  // as numberKey() gives it
  // Every line so far is UTF-8 (and the file has no byte-order mark).
  bool maybeUtf8_ = true;
  bool invalidKept_ = false;    // an invalid-shift-jis warning kept while so
  bool utf8File_ = false;       // a byte-order mark
  size_t notUtf8At_ = kNoLine;  // the piece's first line that is not UTF-8
  std::string text_;            // the message being put together
  KeptWarnings kept_;
  FirstLines firstLineOf_;
};

}  // namespace

CheckTotals checkDataFile(LineReader& reader, CheckReport& report, size_t pieceBytes) {
  Checker checker(report);
  uint64_t unended = 0;
  bool zero = false;
  readPieces(reader, pieceBytes, [&](const LinePieces& pieces, LineReader::Blocks got) {
    if (pieces.size() == 0 && !got.ended) return;
    size_t rest = checker.checkPiece(pieces);
    if (got.ended) {
      unended = pieces.size() - rest + (rest == 0 ? pieces.droppedOfFirstLine() : 0);
      zero = got.zero;
    }
  });
  uint64_t fromZero = zero ? reader.countRestFromZero() : 0;
  reader.close();
  checker.end(unended, zero, fromZero);
  return checker.totals;
}

}  // namespace mondlst
