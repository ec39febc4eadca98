#include "lists/data_check.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lists/question_rows.h"
#include "text/limits.h"
#include "text/line_marks.h"
#include "files/line_reader.h"
#include "text/kernels.h"
#include "text/sjis_codec.h"
#include "text/text_ops.h"


namespace mondlst {

std::string_view checkTagName(CheckTag tag) {
  static constexpr std::string_view kNames[] = {
      "answer-without-question",
      "question-without-answer",
      "long-line",
      "nul-byte",
      "unended-last-line",
      "not-a-marker",
      "odd-number",
      "duplicate-number",
      "invalid-shift-jis",
  };
  return kNames[static_cast<size_t>(tag)];
}

namespace {

// The position after the last line end of a piece, or 0: where the bytes
// that end no line start.
size_t afterLastLineEnd(const PieceMarks& marks) {
  for (size_t w = marks.words(); w > 0; --w) {
    if (uint64_t word = marks.ends()[w - 1]; word != 0)
      return (w - 1) * 64 + static_cast<size_t>(64 - std::countl_zero(word));
  }
  return 0;
}

// The start of the line that holds the byte at `position`.
size_t lineStartOf(const PieceMarks& marks, size_t position) {
  size_t w = position / 64;
  uint64_t word = marks.ends()[w] & ((uint64_t{1} << (position % 64)) - 1);
  while (word == 0 && w > 0) word = marks.ends()[--w];
  return word == 0 ? 0 : w * 64 + static_cast<size_t>(64 - std::countl_zero(word));
}

// The position of the line end that ends the line holding `position`.
size_t lineEndOf(const PieceMarks& marks, size_t position) {
  size_t w = position / 64;
  uint64_t word = marks.ends()[w] & (~uint64_t{0} << (position % 64));
  while (word == 0) word = marks.ends()[++w];
  return w * 64 + static_cast<size_t>(std::countr_zero(word));
}

// The line of each question number's first marker. A file may hold as many
// numbers as it has questions; most are four decimal digits, and those are
// found by their value, in a table small enough to stay in the cache. The
// others are found by a key of their length and bytes, in a table of open
// addressing.
class FirstLines {
 public:
  // The table of four-digit numbers is cleared in one go, not an element
  // at a time: a check of a small file must not be slowed by it.
  FirstLines() : digits_(std::make_unique<int32_t[]>(10000)) {}

  /// The line where `number` (at most four bytes) was seen first, taking
  /// `line` for it if it was not.
  int32_t firstOf(std::string_view number, int32_t line) {
    if (number.size() == 4) {
      // The four bytes as one word, the first in the low byte: each less
      // "0" is a digit when neither it nor it plus 0x76 passes 0x7F.
      uint32_t word;
      std::memcpy(&word, number.data(), 4);
      uint32_t less = word - 0x30303030u;
      bool digits = ((less | (less + 0x76767676u) | word) & 0x80808080u) == 0;
      if (digits) {
        uint32_t pairs = less * 10 + (less >> 8);  // bytes 0 and 2: two digits each
        unsigned value = (pairs & 0xFF) * 100 + ((pairs >> 16) & 0xFF);
        int32_t& first = digits_[value];
        if (first == 0) first = line;
        return first;
      }
    }
    uint64_t key = number.size();
    for (size_t i = 0; i < number.size(); ++i) {
      key |= uint64_t{static_cast<uint8_t>(number[i])} << (8 * (i + 1));
    }
    return firstOfKey(key, line);
  }

 private:
  int32_t firstOfKey(uint64_t key, int32_t line) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    Slot& slot = find(slots_, key);
    if (slot.line == 0) {
      slot = {key, line};
      ++count_;
    }
    return slot.line;
  }

  struct Slot {
    uint64_t key = 0;
    int32_t line = 0;  // 0 for a free slot: lines start at 1
  };
  static Slot& find(std::vector<Slot>& slots, uint64_t key) {
    size_t mask = slots.size() - 1;
    // The high bits of the product: those that all the key's bytes reach.
    int shift = 64 - std::countr_zero(slots.size());
    for (size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);;
         i = (i + 1) & mask) {
      if (slots[i].line == 0 || slots[i].key == key) return slots[i];
    }
  }
  void grow() {
    std::vector<Slot> bigger(std::max<size_t>(1024, 2 * slots_.size()));
    for (const Slot& slot : slots_) {
      if (slot.line != 0) find(bigger, slot.key) = slot;
    }
    slots_ = std::move(bigger);
  }

  std::unique_ptr<int32_t[]> digits_;  // by value; 0 for none
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// Messages put together where they are kept, with room for the longest
// made sure of before each part: a warning may come for every line of a
// file, and a message made elsewhere and copied here would be loaded while
// its bytes are still being stored.
class MessageBytes {
 public:
  // No message is longer: the parts are sentences, numbers, and question
  // numbers of four bytes.
  static constexpr size_t kMostMessage = 256;
  /// Where the next part goes, with room for kMostMessage bytes.
  char* end() {
    if (room_ - size_ < kMostMessage) [[unlikely]] grow();
    return bytes_.get() + size_;
  }
  /// Counts the bytes put at end(), up to `to`.
  void added(const char* to) { size_ = static_cast<size_t>(to - bytes_.get()); }
  size_t size() const { return size_; }
  std::string_view view(size_t from, size_t size) const { return {bytes_.get() + from, size}; }
  void clear() { size_ = 0; }

 private:
  void grow() {
    room_ = 2 * room_ + 4 * kMostMessage;
    std::unique_ptr<char[]> bytes(new char[room_]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
  }
  std::unique_ptr<char[]> bytes_;
  size_t room_ = 0;
  size_t size_ = 0;
};

// The parts of a message, put one after the other.
void putPart(char*& to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  to += text.size();
}
// A part of a size known when built: copied with no call.
template <size_t kSize>
void putPart(char*& to, const char (&text)[kSize]) {
  std::memcpy(to, text, kSize - 1);
  to += kSize - 1;
}
void putPart(char*& to, uint64_t number) { to = std::to_chars(to, to + 20, number).ptr; }
void putPart(char*& to, int32_t line) { to = std::to_chars(to, to + 11, line).ptr; }
// A number, and the space of its sign position before it.
struct SpacedNumber {
  int32_t value;
};
void putPart(char*& to, SpacedNumber number) { to += formatIntegerTo(to, number.value); }
// A question number, which its field holds with room past it.
struct QuestionNumber {
  std::string_view bytes;
};
void putPart(char*& to, QuestionNumber number) {
  // Its four bytes as they were stored, in one copy that loads them as
  // stored: a wider one would wait for the store to land.
  if (number.bytes.size() <= 4) [[likely]] {
    std::memcpy(to, number.bytes.data(), 4);
    to += number.bytes.size();
  } else {
    putPart(to, number.bytes);
  }
}
void appendHex(MessageBytes& to, uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char* p = to.end();
  p[0] = '0';
  p[1] = 'x';
  p[2] = kDigits[b >> 4];
  p[3] = kDigits[b & 15];
  to.added(p + 4);
}
template <typename... Parts>
void append(MessageBytes& to, const Parts&... parts) {
  char* p = to.end();
  (putPart(p, parts), ...);
  to.added(p);
}

// Looks at each line that the row maker takes, as it took it, and at the
// lines that it would pass but that startPiece() finds have something to
// warn of. Warnings that come while a question is open are held until it
// closes, since whether its marker gets a warning of its own, which comes
// first, is known only then.
class Checker {
 public:
  // The rows would be forgotten.
  static constexpr bool kRows = false;

  /// `state`: that of the row maker that takes the lines.
  Checker(CheckReport& report, const QuestionState& state) : report_(report), state_(state) {}

  /// Finds, for the whole piece at once, the few lines that the row maker
  /// passes and that have something to warn of, so that they are not
  /// passed: those that may be long and those that are not Shift-JIS.
  /// `read`: where the bytes that end no line start.
  void startPiece(const LinePieces& pieces, size_t read) {
    const PieceMarks& marks = pieces.marks();
    const char* bytes = pieces.bytes();
    dropped_ = pieces.droppedOfFirstLine();
    marked_.assign(marks.stops(), marks.stops() + marks.words() + 1);
    firstMarked_ = dropped_ > 0 || bytes[1] == '#';
    // A line of kLongestLine bytes or more holds a whole word without a
    // line end. Such words are few: they are looked for four at a time,
    // and the line of each run of them found from its first.
    const uint64_t* ends = marks.ends();
    size_t words = marks.words();
    for (size_t w = 0; w < words; w += 4) {
      if (w + 4 <= words && ((ends[w] == 0) | (ends[w + 1] == 0) | (ends[w + 2] == 0) | (ends[w + 3] == 0)) == 0)
        continue;
      for (size_t k = w; k < std::min(w + 4, words); ++k) {
        if (ends[k] == 0 && (k == 0 || ends[k - 1] != 0)) markLine(lineStartOf(marks, k * 64));
      }
    }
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

  void passPlainLines(MarkedLines& lines) { lines.passUnmarkedLines(marked_.data(), firstMarked_); }

  template <typename Number>
  [[gnu::always_inline]] void line(std::string_view line, char kind, const MarkedLines& lines,
                                   size_t start, Number number) {
    if (kind == 'A') {
      answer(number());
    } else if (kind == 'Q') {
      // Counted once for all that a question marker is told.
      int32_t at = number();
      question(at);
      questionNumber(at, line.size());
    }
    bool cut = false;
    if (line.size() == kLongestLine) {
      // The line end's last byte is the one before the position.
      size_t whole = lines.lengthOf(start, lines.position() - 1) + (start == 0 ? dropped_ : 0);
      cut = whole > kLongestLine;
      if (cut) longLine(number(), whole, kind);
    }
    if (kind == 0 && line.size() >= 2 && line[1] == '#' && (line[0] == 'Q' || line[0] == 'A')) {
      notAMarker(number(), line);
    }
    if (nextBad_ < bad_.size() && bad_[nextBad_] < lines.position()) [[unlikely]] {
      // Found in the whole line: only what is read of it counts, and a lead
      // byte that a cut leaves last has its second byte past the cut.
      size_t at = bad_[nextBad_++] - start;
      if (at < line.size() &&
          !(cut && at + 1 == line.size() && sjis::isLeadByte(static_cast<uint8_t>(line[at]))))
        invalidBytes(number(), line, at);
    }
  }

  void end(int32_t lines, uint64_t unended, bool zero, uint64_t fromZero) {
    if (open_) {
      open_ = false;
      append(message(),
             "question marker without an answer marker before the end of the data: it gets no row");
      closeQuestion();
    }
    if (zero) {
      append(message(), "0x00 byte: the data ends here; this line and the rest of the file (",
             fromZero, " bytes from the 0x00 on) are never read");
      warn(lines + 1, CheckTag::nulByte);
    } else if (unended > 0) {
      append(message(), "last line has no line end: its ", unended,
             unended == 1 ? " byte is" : " bytes are", " never read");
      warn(lines + 1, CheckTag::unendedLastLine);
    }
  }

  CheckTotals totals;

 private:
  struct Held {
    int32_t line;
    CheckTag tag;
    size_t from, size;  // of the message in heldBytes_
  };

  void answer(int32_t line) {
    ++totals.answers;
    if (open_) {
      flush();
    } else {
      append(message(),
             "answer marker without a question marker before it: its row has no question text");
      warn(line, CheckTag::answerWithoutQuestion);
    }
  }

  void question(int32_t line) {
    ++totals.questions;
    if (open_) {
      open_ = false;
      append(
          message(),
          "question marker without an answer marker: its text runs on into the question on line ",
          line);
      closeQuestion();
    }
    open_ = true;
    openLine_ = line;
  }

  // With its message put together, out of the open question: the warning
  // comes before all that the question held, on its marker's line or after.
  void closeQuestion() {
    warn(openLine_, CheckTag::questionWithoutAnswer);
    flush();
  }

  void longLine(int32_t line, size_t whole, char kind) {
    MessageBytes& text = message();
    append(text, "line of ", whole, " bytes: only its first ", kLongestLine, " are read");
    if (kind == 'Q') append(text, ", which make it a question marker");
    if (kind == 'A') append(text, ", which make it an answer marker");
    warn(line, CheckTag::longLine);
  }

  void notAMarker(int32_t line, std::string_view text) {
    bool question = text[0] == 'Q';
    append(message(), question ? "starts with \"Q#\" but " : "starts with \"A#\" but ",
           text.back() == ' ' || text.back() == '\t' ? "ends in a space, not \"#\""
                                                     : "does not end with \"#\"",
           ": it is read as text, not as ", question ? "a question marker" : "an answer marker");
    warn(line, CheckTag::notAMarker);
  }

  // A marker's number is only judged here. Its warnings are made when its
  // question closes, once, where they go out: a file of many questions
  // repeats their numbers.
  void questionNumber(int32_t line, size_t markerSize) {
    // At most the four bytes after "Q#", in a field with room past them.
    std::string_view number(state_.number.data(), state_.number.size());
    std::memcpy(number_, number.data(), sizeof number_);
    numberSize_ = number.size();
    oddNumber_ = markerSize != 7;
    firstOfNumber_ = firstLineOf_.firstOf(number, line);
  }

  // The warnings of the closing question's number, if any.
  [[gnu::noinline]] void numberWarnings() {
    std::string_view number(number_, numberSize_);
    if (oddNumber_) {
      append(message(), "marker is not \"Q#\", four bytes and \"#\": the question number is \"",
             QuestionNumber{number}, "\"");
      warn(openLine_, CheckTag::oddNumber);
    }
    if (firstOfNumber_ != openLine_) {
      append(message(), "question number \"", QuestionNumber{number}, "\" is used before, on line",
             SpacedNumber{firstOfNumber_});
      warn(openLine_, CheckTag::duplicateNumber);
    }
  }

  void invalidBytes(int32_t line, std::string_view text, size_t at) {
    auto b = static_cast<uint8_t>(text[at]);
    MessageBytes& to = message();
    bool pair = sjis::isLeadByte(b) && at + 1 < text.size();
    append(to, pair ? "bytes " : "byte ");
    appendHex(to, b);
    if (pair) {
      append(to, " ");
      appendHex(to, static_cast<uint8_t>(text[at + 1]));
    }
    append(to, " at byte ", at + 1, " of the line");
    append(to, pair                  ? " are no Shift-JIS character"
               : sjis::isLeadByte(b) ? " begins a double-byte character that has no second byte"
                                     : " is no Shift-JIS character");
    warn(line, CheckTag::invalidShiftJis);
  }

  // Where the next warning's message is put together: after those held
  // while a question is open, so that it is made where it is kept.
  MessageBytes& message() {
    if (open_) {
      from_ = heldBytes_.size();
      return heldBytes_;
    }
    message_.clear();
    return message_;
  }

  // The warning whose message was put together at message().
  void warn(int32_t line, CheckTag tag) {
    ++totals.warnings;
    if (!open_) {
      report_.warn(line, tag, message_.view(0, message_.size()));
      return;
    }
    held_.push_back({line, tag, from_, heldBytes_.size() - from_});
  }

  // The open question is closed: what was held goes, in the order of lines
  // and of tags. Most questions held nothing, and their number is told, if
  // at all, in a call of its own.
  void flush() {
    open_ = false;
    if (held_.empty()) [[likely]] {
      if (oddNumber_ || firstOfNumber_ != openLine_) numberWarnings();
      return;
    }
    flushHeld();
  }

  // What was held was held in the order of lines and tags, the lines taken
  // one after the other and each line's warnings made in the order of their
  // tags, but for the marker's number, which is told here: after the marker
  // line's long line and before its Shift-JIS.
  [[gnu::noinline]] void flushHeld() {
    size_t i = 0;
    auto report = [&](const Held& h) { report_.warn(h.line, h.tag, heldBytes_.view(h.from, h.size)); };
    for (; i < held_.size() && held_[i].line == openLine_ && held_[i].tag < CheckTag::oddNumber; ++i)
      report(held_[i]);
    numberWarnings();
    for (; i < held_.size(); ++i) report(held_[i]);
    held_.clear();
    heldBytes_.clear();
  }

  // Marks the line that starts at `start` as one not to pass.
  void markLine(size_t start) {
    if (start == 0) {
      firstMarked_ = true;
    } else {
      marked_[(start - 1) / 64] |= uint64_t{1} << ((start - 1) % 64);
    }
  }

  CheckReport& report_;
  const QuestionState& state_;
  size_t dropped_ = 0;
  // The lines not to pass, as PieceMarks::stops() has them.
  std::vector<uint64_t> marked_;
  bool firstMarked_ = false;
  std::vector<size_t> bad_;  // the first byte that begins no character
  size_t nextBad_ = 0;
  bool open_ = false;  // a question marker since the last answer marker
  int32_t openLine_ = 0;
  // The open question's number, and what is wrong with it.
  char number_[4] = {};
  size_t numberSize_ = 0;
  bool oddNumber_ = false;
  int32_t firstOfNumber_ = 0;
  MessageBytes message_;
  size_t from_ = 0;  // of the message being put together in heldBytes_
  std::vector<Held> held_;
  MessageBytes heldBytes_;
  FirstLines firstLineOf_;
};

int32_t checkRows(const char* bytes, const PieceMarks& marks, int32_t before, RowMaker* maker,
                  Rows* rows, Checker* checker) {
  return makeRowsWith(bytes, marks, before, maker, rows, *checker);
}

}  // namespace

CheckTotals checkDataFile(LineReader& reader, CheckReport& report, size_t pieceBytes) {
  RowMaker maker;
  Checker checker(report, maker.state);
  // The lines are taken as for a list, but no row is made.
  Rows rows;
  int32_t lines = 0;
  uint64_t unended = 0;
  bool zero = false;
  readPieces(reader, pieceBytes, [&](const LinePieces& pieces, LineReader::Blocks got) {
    if (pieces.size() == 0 && !got.ended) return;
    size_t rest = afterLastLineEnd(pieces.marks());
    checker.startPiece(pieces, rest);
    lines = checkRows(pieces.bytes(), pieces.marks(), lines, &maker, &rows, &checker);
    if (got.ended) {
      unended = pieces.size() - rest + (rest == 0 ? pieces.droppedOfFirstLine() : 0);
      zero = got.zero;
    }
  });
  uint64_t fromZero = zero ? reader.countRestFromZero() : 0;
  reader.close();
  checker.end(lines, unended, zero, fromZero);
  CheckTotals totals = checker.totals;
  totals.lines = lines;
  return totals;
}

}  // namespace mondlst
