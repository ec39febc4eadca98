#include "lists/data_check.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lists/question_rows.h"
#include "text/limits.h"
#include "text/line_marks.h"
#include "text/line_reader.h"
#include "text/sjis_codec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The position of the first byte of 0x80 or above in a line readable for
// kPieceStep bytes from its start, or its size: most lines of most files
// have none and need no more look.
size_t firstHighByte(std::string_view line) {
  static_assert((kLongestLine + 15) / 16 * 16 <= kPieceStep);
  for (size_t i = 0; i < line.size(); i += 16) {
#if defined(__SSE2__)
    auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i))));
    if (high != 0) return std::min(line.size(), i + static_cast<size_t>(std::countr_zero(high)));
#else
    for (size_t k = i; k < i + 16; ++k) {
      if (static_cast<uint8_t>(line.data()[k]) >= 0x80) return std::min(line.size(), k);
    }
#endif
  }
  return line.size();
}

// Code page 932 as the check asks it, from the conversion's own table: a
// byte alone, and a lead byte with the byte after it.
class Cp932Characters {
 public:
  Cp932Characters() {
    for (unsigned b = 0; b < 256; ++b) {
      single_[b] = sjis::toUnicode(static_cast<uint16_t>(b)) != 0;
      if (!sjis::isLeadByte(static_cast<uint8_t>(b))) continue;
      for (unsigned t = 0; t < 256; ++t) {
        unsigned code = b << 8 | t;
        codes_[code] = sjis::toUnicode(static_cast<uint16_t>(code)) != 0;
      }
    }
  }
  bool single(uint8_t b) const { return single_[b]; }
  /// A lead byte (high) and the byte after it.
  bool code(uint16_t code) const { return codes_[code] != 0; }

 private:
  bool single_[256] = {};
  // A byte for each code, not a bit: one load for each of the characters
  // that are looked up together.
  uint8_t codes_[65536] = {};
};

// The position of the first byte from `from` on that begins no character
// of code page 932 in `line` (readable for kPieceStep bytes from its start),
// or npos. A lead byte that ends a line cut at kLongestLine has its second
// byte past the cut, where nothing is read.
size_t firstInvalidByte(std::string_view line, size_t from, bool cut) {
  static const Cp932Characters characters;
  const char* p = line.data();
  size_t n = line.size();
  for (size_t i = from; i < n;) {
#if defined(__SSE2__)
    // Where the next sixteen bytes are eight double-byte characters (each
    // even one a lead byte), as in most Japanese text, the eight are looked
    // up with no lookup waiting on the one before.
    if (i + 16 <= n) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i fromFirst = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(0x81)));
      __m128i fromSecond = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0)));
      __m128i leads = _mm_or_si128(
          _mm_cmpeq_epi8(_mm_min_epu8(fromFirst, _mm_set1_epi8(0x9F - 0x81)), fromFirst),
          _mm_cmpeq_epi8(_mm_min_epu8(fromSecond, _mm_set1_epi8(0xFC - 0xE0)), fromSecond));
      if ((_mm_movemask_epi8(leads) & 0x5555) == 0x5555) {
        // Each character's code, the lead byte high.
        alignas(16) uint16_t codes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(codes),
                        _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
        unsigned all = 1;
        for (uint16_t code : codes) all &= characters.code(code);
        if (all != 0) {
          i += 16;
          continue;
        }
      }
    }
#endif
    // Then a character at a time, for as many bytes.
    for (size_t stop = std::min(n, i + 16); i < stop;) {
      auto b = static_cast<uint8_t>(p[i]);
      if (b < 0x80) {
        ++i;
      } else if (sjis::isLeadByte(b)) {
        if (i + 1 == n) return cut ? std::string_view::npos : i;
        if (!characters.code(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(p[i + 1]))))
          return i;
        i += 2;
      } else if (characters.single(b)) {
        ++i;
      } else {
        return i;
      }
    }
  }
  return std::string_view::npos;
}

// The line of each question number's first marker. A file may hold as many
// numbers as it has questions; most are four decimal digits, and those are
// found by their value, in a table small enough to stay in the cache. The
// others are found by a key of their length and bytes, in a table of open
// addressing.
class FirstLines {
 public:
  FirstLines() : digits_(10000) {}

  /// The line where `number` (at most four bytes) was seen first, taking
  /// `line` for it if it was not.
  int32_t firstOf(std::string_view number, int32_t line) {
    if (number.size() == 4) {
      unsigned value = 0;
      bool digits = true;
      for (char c : number) {
        digits &= c >= '0' && c <= '9';
        value = value * 10 + static_cast<unsigned>(c - '0');
      }
      if (digits) {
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

  std::vector<int32_t> digits_;  // by value; 0 for none
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// The parts of a message, appended where it is kept.
void appendPart(std::string& to, std::string_view text) { to.append(text); }
void appendPart(std::string& to, uint64_t number) {
  char digits[20];
  to.append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr -
                                        digits));
}
void appendHex(std::string& to, uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const char text[4] = {'0', 'x', kDigits[b >> 4], kDigits[b & 15]};
  to.append(text, 4);
}
template <typename... Parts>
void append(std::string& to, const Parts&... parts) {
  (appendPart(to, parts), ...);
}

// Looks at every line as the row maker took it. Warnings that come while a
// question is open are held until it closes, since whether its marker gets
// a warning of its own, which comes first, is known only then.
class Checker {
 public:
  static constexpr bool kEveryLine = true;

  /// `state`: that of the row maker that takes the lines.
  Checker(CheckReport& report, const QuestionState& state) : report_(report), state_(state) {}

  void startPiece(size_t droppedOfFirstLine) { dropped_ = droppedOfFirstLine; }

  template <typename Number>
  [[gnu::always_inline]] void line(std::string_view line, char kind, const MarkedLines& lines,
                                   size_t start, Number number) {
    if (kind == 'A') {
      answer(number());
    } else if (kind == 'Q') {
      question(number());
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
    if (kind == 'Q') questionNumber(number(), line.size());
    if (size_t high = firstHighByte(line); high < line.size()) {
      size_t at = firstInvalidByte(line, high, cut);
      if (at != std::string_view::npos) [[unlikely]]
        invalidBytes(number(), line, at);
    }
  }

  void end(int32_t lines, uint64_t unended, bool zero, uint64_t fromZero) {
    if (open_) {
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
      append(
          message(),
          "question marker without an answer marker: its text runs on into the question on line ",
          static_cast<uint64_t>(line));
      closeQuestion();
    }
    open_ = true;
    openLine_ = line;
  }

  // With its message put together.
  void closeQuestion() {
    warn(openLine_, CheckTag::questionWithoutAnswer);
    flush();
  }

  void longLine(int32_t line, size_t whole, char kind) {
    std::string& text = message();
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

  void questionNumber(int32_t line, size_t markerSize) {
    std::string_view number(state_.number.data(), state_.number.size());
    if (markerSize != 7) {
      append(message(), "marker is not \"Q#\", four bytes and \"#\": the question number is \"",
             number, "\"");
      warn(line, CheckTag::oddNumber);
    }
    int32_t first = firstLineOf_.firstOf(number, line);
    if (first != line) {
      append(message(), "question number \"", number, "\" is used before, on line ",
             static_cast<uint64_t>(first));
      warn(line, CheckTag::duplicateNumber);
    }
  }

  void invalidBytes(int32_t line, std::string_view text, size_t at) {
    auto b = static_cast<uint8_t>(text[at]);
    std::string& to = message();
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
  std::string& message() {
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
      report_.warn(line, tag, message_);
      return;
    }
    held_.push_back({line, tag, from_, heldBytes_.size() - from_});
  }

  // The open question is closed: what was held goes, in the order of lines.
  void flush() {
    open_ = false;
    // No two warnings have the same line and tag.
    auto before = [](const Held& a, const Held& b) {
      return a.line != b.line ? a.line < b.line : a.tag < b.tag;
    };
    if (!std::is_sorted(held_.begin(), held_.end(), before))
      std::sort(held_.begin(), held_.end(), before);
    for (const Held& h : held_) {
      report_.warn(h.line, h.tag, std::string_view(heldBytes_).substr(h.from, h.size));
    }
    held_.clear();
    heldBytes_.clear();
  }

  CheckReport& report_;
  const QuestionState& state_;
  size_t dropped_ = 0;
  bool open_ = false;  // a question marker since the last answer marker
  int32_t openLine_ = 0;
  std::string message_;
  size_t from_ = 0;  // of the message being put together in heldBytes_
  std::vector<Held> held_;
  std::string heldBytes_;
  FirstLines firstLineOf_;
};

MONDLST_ROWS_FOR_THIS_PROCESSOR
int32_t checkRows(const char* bytes, const PieceMarks& marks, int32_t before, RowMaker* maker,
                  Rows* rows, Checker* checker, size_t* rest) {
  return makeRowsWith(bytes, marks, before, maker, rows, *checker, rest);
}

}  // namespace

CheckTotals checkDataFile(LineReader& reader, CheckReport& report, size_t pieceBytes) {
  RowMaker maker;
  Checker checker(report, maker.state);
  // The rows are made as for a list, and forgotten.
  Rows rows;
  rows.reserve(pieceBytes);
  int32_t lines = 0;
  uint64_t unended = 0;
  bool zero = false;
  readPieces(reader, pieceBytes, [&](const LinePieces& pieces, LineReader::Blocks got) {
    if (pieces.size() == 0 && !got.ended) return;
    rows.clear();
    checker.startPiece(pieces.droppedOfFirstLine());
    size_t rest = 0;
    lines = checkRows(pieces.bytes(), pieces.marks(), lines, &maker, &rows, &checker, &rest);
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
