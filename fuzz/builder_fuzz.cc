// Arbitrary bytes as a DATA file: the list must be, byte for byte, the one
// that a plain account of the input's lines and of the rules of the list
// gives, so that the builder's fast paths are checked against a slow one;
// and the check of the file must never disagree with that list.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console/console.h"
#include "files/line_reader.h"
#include "files/list_writer.h"
#include "lists/data_check.h"
#include "lists/question_list_builder.h"
#include "platform/scripted_platform.h"
#include "text/sjis_codec.h"
#include "text/text_ops.h"

namespace {

using namespace mondlst;

void check(bool ok) {
  if (!ok) std::abort();
}

// The lines of the input by the rules of text files, written out plainly so
// that the reader is checked against a second account of them: the data
// ends at the first 0x00, and a line at CR LF, CR or LF. Each line is cut at
// 127 bytes; `lengths` gets each line's length before the cut.
std::vector<std::string_view> linesOf(std::string_view bytes, std::vector<size_t>* lengths) {
  std::string_view data = bytes.substr(0, bytes.find('\0'));
  // The next CR and the next LF, found by memchr: a byte-by-byte loop costs
  // a call of the coverage instrumentation for every byte.
  auto next = [&](char c, size_t from) {
    if (from >= data.size()) return data.size();
    const void* at = std::memchr(data.data() + from, c, data.size() - from);
    if (at == nullptr) return data.size();
    return static_cast<size_t>(static_cast<const char*>(at) - data.data());
  };
  std::vector<std::string_view> lines;
  // Room for lines of 32 bytes on average, so that the usual input grows
  // neither vector.
  lines.reserve(data.size() / 32 + 4);
  lengths->reserve(data.size() / 32 + 4);
  size_t cr = next('\r', 0), lf = next('\n', 0);
  for (size_t start = 0;;) {
    if (cr < start) cr = next('\r', start);
    if (lf < start) lf = next('\n', start);
    size_t end = std::min(cr, lf);
    if (end == data.size()) break;
    lines.push_back(data.substr(start, std::min<size_t>(end - start, 127)));
    lengths->push_back(end - start);
    start = end + (end == cr && lf == end + 1 ? 2 : 1);
  }
  return lines;
}

bool isMarker(std::string_view line, char kind) {
  return line.size() >= 2 && line[0] == kind && line[1] == '#' && line.back() == '#';
}

// " N", appended.
void appendNumber(std::string& to, long v) {
  char digits[24];
  char* last = std::to_chars(digits, digits + sizeof digits, v).ptr;
  to += ' ';
  to.append(digits, last);
}

// A question row of the plain account: the answer marker's line, and
// whether the row shows any question text.
struct PlainRow {
  long answerLine;
  bool hasText;
};

// The list of those lines, following the rules one line at a time.
std::string listOf(const std::vector<std::string_view>& lines, const std::string& name,
                   std::vector<PlainRow>* rows, long* questionCount) {
  // The texts in Shift-JIS once: converting them is most of the work of a
  // small input.
  static const std::string kHeader =
      sjis::fromUtf8("問題文開始,解答文開始,問題番号,問題文 (DATAfile=");
  static const std::string kSummary = sjis::fromUtf8(",,, 以上 問題数=");
  static const std::string kQuestions = sjis::fromUtf8("問、 総行数=");
  static const std::string kLines = sjis::fromUtf8("行。");
  std::string list = kHeader + name + ")\r\n";
  long questions = 0;
  bool inQuestion = false;
  std::string text, row;
  long start = 0;  // the line after the last question marker; 0 before any
  std::string_view numberField;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    long next = static_cast<long>(i) + 2;  // the number of the line after it
    if (isMarker(line, 'Q')) {
      ++questions;
      start = next;
      numberField = line.substr(2, 4);
      inQuestion = true;
    } else if (!isMarker(line, 'A')) {
      if (inQuestion) {
        text += ' ';
        text += line;
        if (text.size() > 75) inQuestion = false;
      }
    } else {
      inQuestion = false;
      row.clear();
      if (start > 0) appendNumber(row, start);
      row += ',';
      appendNumber(row, next);
      row += ',';
      row += numberField;
      row += ',';
      row.append(text, 0, 74);
      list.append(row, 0, 77);
      list += "\r\n";
      rows->push_back({static_cast<long>(i) + 1, !text.empty()});
      text.clear();
    }
  }
  *questionCount = questions;
  list += kSummary;
  appendNumber(list, questions);
  list += kQuestions;
  appendNumber(list, static_cast<long>(lines.size()) + 1);
  return list + kLines + "\r\n";
}

// The plain account of an input, made once and compared with every cut.
struct Plain {
  std::vector<std::string_view> lines;  // into the input
  std::vector<size_t> lengths;          // of each line before the cut
  std::string list;
  std::vector<PlainRow> rows;
  long questions = 0;
  std::vector<std::tuple<long, CheckTag, long>> warnings;  // as warningsOf() gives them
  size_t zero = 0;                                         // where the first 0x00 is, or npos
  size_t dataEnd = 0;                                      // the bytes before it
  size_t unended = 0;  // the bytes of the data after its last line end
};

// The list as the builder writes it, with the file cut into pieces of
// `pieceBytes` and handed over by the platform `peekBytes` at a time.
void checkBuild(const std::string& bytes, const Plain& plain, size_t pieceBytes, size_t peekBytes) {
  textSpace().releaseAll();
  ScriptedPlatform platform;
  platform.files["A.DAT"] = bytes;
  platform.peekBytes = peekBytes;
  platform.readSizes.reserve(bytes.size() / 128 + 1);
  platform.writeSizes.reserve(plain.list.size() / 128 + 1);
  EndOfDataHandler endOfData;
  ListWriter writer(platform);
  LineReader reader(platform, endOfData);
  Console console(platform, writer);
  console.setLineWidth(OutputChannel::listChannel, 200);
  writeQuestionList(reader, writer, console, endOfData, Text::make("A.DAT"),
                    Text::make("temp\\A.csv"), pieceBytes);

  const std::string& list = platform.files.at("TEMP\\A.CSV");
  check(list == plain.list);
  // One read of 128 bytes for every block up to the end of the data, and
  // the list written in blocks of 128 and the rest.
  check(platform.readSizes.size() == plain.dataEnd / 128 + 1);
  for (size_t asked : platform.readSizes) check(asked == 128);
  check(platform.writeSizes.size() == (list.size() + 127) / 128);
  for (size_t i = 0; i + 1 < platform.writeSizes.size(); ++i) check(platform.writeSizes[i] == 128);
}

// The input as a file of the scripted platform, open in a line reader.
struct OpenFile {
  explicit OpenFile(const std::string& bytes) {
    textSpace().releaseAll();
    platform.files["A.DAT"] = bytes;
    platform.readSizes.reserve(bytes.size() / 128 + 1);
    reader.open(Text::constant("A.DAT"));
  }
  ScriptedPlatform platform;
  EndOfDataHandler endOfData;
  LineReader reader{platform, endOfData};
};

// The lines as the line reader gives them one by one, for the index and the
// list viewer: the same account of lines, a read of a block at a time.
void checkLineByLine(const std::string& bytes, const Plain& plain) {
  OpenFile file(bytes);
  LineReader& reader = file.reader;
  EndOfDataHandler& endOfData = file.endOfData;
  size_t count = 0;
  for (;; ++count) {
    endOfData.arm();
    std::string_view line;
    if (!reader.nextLineView(&line)) break;
    check(count < plain.lines.size() && line == plain.lines[count]);
  }
  check(count == plain.lines.size());
  check(!reader.isOpen());
  check(file.platform.readSizes.size() == plain.dataEnd / 128 + 1);
}

// A warning as the check told it, its message kept in Warnings::text.
struct Warning {
  int64_t line;
  int32_t column;
  CheckTag tag;
  size_t start, size;
};

// Keeps the warnings, their messages in one string, or with `expected`
// compares each one with the next of those as it comes, keeping none.
class Warnings : public CheckReport {
 public:
  explicit Warnings(const Warnings* expected = nullptr) : expected_(expected) {}
  void warn(int64_t line, int32_t column, CheckTag tag, std::string_view message) override {
    if (expected_ == nullptr) {
      all.push_back({line, column, tag, text.size(), message.size()});
      text += message;
      return;
    }
    check(compared < expected_->all.size());
    const Warning& w = expected_->all[compared++];
    check(w.line == line && w.column == column && w.tag == tag &&
          expected_->messageOf(w) == message);
  }
  std::string_view messageOf(const Warning& w) const {
    return std::string_view(text).substr(w.start, w.size);
  }
  std::vector<Warning> all;
  std::string text;
  size_t compared = 0;

 private:
  const Warnings* expected_;
};

// Whether a line as read is UTF-8, by the code points that its bytes make:
// each no shorter than its bytes need, no surrogate and none past U+10FFFF.
// A character that the cut of a long line leaves unfinished counts when
// some bytes would finish it.
bool isUtf8(std::string_view line, bool cut) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  auto valid = [](char32_t cp, size_t size) {
    return cp >= kLeast[size] && (cp < 0xD800 || cp > 0xDFFF) && cp <= 0x10FFFF;
  };
  for (size_t k = 0; k < line.size();) {
    auto b = static_cast<uint8_t>(line[k]);
    size_t size = b < 0x80 ? 1 : b >> 5 == 6 ? 2 : b >> 4 == 14 ? 3 : b >> 3 == 30 ? 4 : 0;
    if (size == 0) return false;
    char32_t cp = size == 1 ? b : b & (0x7F >> size);
    for (size_t j = 1; j < size; ++j) {
      if (k + j == line.size()) {
        // The least and the greatest code points that the bytes would make.
        size_t missing = 6 * (size - j);
        char32_t least = cp << missing, most = least | ((char32_t{1} << missing) - 1);
        return cut && (valid(least, size) || valid(most, size));
      }
      auto c = static_cast<uint8_t>(line[k + j]);
      if (c >> 6 != 2) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    if (!valid(cp, size)) return false;
    k += size;
  }
  return true;
}

// A warning of the plain account: its line, tag and column.
using PlainWarning = std::tuple<long, CheckTag, long>;

// The column of the byte at `at` of a line, in Shift-JIS characters from 1.
long columnOf(std::string_view line, size_t at) {
  long column = 1;
  for (size_t k = 0; k < at; ++column) k += sjis::isLeadByte(static_cast<uint8_t>(line[k])) ? 2 : 1;
  return column;
}

// The column of the first Shift-JIS byte of a line that begins no character,
// or 0.
long invalidColumn(std::string_view line, size_t length) {
  for (size_t k = 0; k < line.size();) {
    auto b = static_cast<uint8_t>(line[k]);
    size_t step = 1;
    bool bad = false;
    if (sjis::isLeadByte(b)) {
      // A lead byte whose second byte is past the cut is not looked at.
      if (k + 1 == line.size()) {
        bad = length <= 127;
      } else {
        bad =
            sjis::toUnicode(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(line[k + 1]))) == 0;
        step = 2;
      }
    } else {
      bad = b >= 0x80 && sjis::toUnicode(b) == 0;
    }
    if (bad) return columnOf(line, k);
    k += step;
  }
  return 0;
}

// Whether a line that is no marker looks like one: "q#" or "a#", or after
// spaces and tabs "Q#", "A#", "q#" or "a#", or, after any of those, the
// full-width "Ｑ＃" or "Ａ＃".
bool isMarkerLike(std::string_view line) {
  size_t blanks = line.find_first_not_of(" \t");
  if (blanks == std::string::npos) return false;
  std::string_view rest = line.substr(blanks);
  bool ascii = rest.size() >= 2 && rest[1] == '#' && std::string("QAqa").find(rest[0]) < 4;
  bool lower = ascii && (rest[0] == 'q' || rest[0] == 'a');
  bool wide = rest.starts_with("\x82\x70\x81\x94") || rest.starts_with("\x82\x60\x81\x94");
  return wide || lower || (ascii && blanks > 0);
}

// The warnings of those lines, by line, tag and column, taken plainly one
// line at a time, so that the check is held against a second account of
// its rules.
std::vector<PlainWarning> warningsOf(const std::vector<std::string_view>& lines,
                                     const std::vector<size_t>& lengths, bool zero, size_t unended,
                                     bool byteOrderMark) {
  std::vector<PlainWarning> warnings;
  std::map<std::string_view, long> firstLines;  // keys into the input
  bool questionOpen = false;
  long questionLine = 0;
  std::string_view questionNumber;
  bool utf8 = true, invalid = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    long n = static_cast<long>(i) + 1;
    bool question = isMarker(line, 'Q'), answer = isMarker(line, 'A');
    if (answer) {
      if (!questionOpen) warnings.push_back({n, CheckTag::answerWithoutQuestion, 0});
      if (questionOpen && line.substr(2, 4) != questionNumber)
        warnings.push_back({n, CheckTag::answerNumberDiffers, 0});
      questionOpen = false;
    }
    if (question) {
      if (questionOpen) warnings.push_back({questionLine, CheckTag::questionWithoutAnswer, 0});
      questionOpen = true;
      questionLine = n;
      questionNumber = line.substr(2, 4);
    }
    if (lengths[i] > 127) warnings.push_back({n, CheckTag::longLine, 0});
    if (!question && !answer && line.size() >= 2 && (line[0] == 'Q' || line[0] == 'A') &&
        line[1] == '#') {
      size_t hash = line.find_last_of('#');
      warnings.push_back({n, CheckTag::notAMarker, hash >= 2 ? columnOf(line, hash + 1) : 0});
    } else if (!question && !answer && isMarkerLike(line)) {
      warnings.push_back({n, CheckTag::markerLike, 0});
    }
    if (question) {
      if (line.size() != 7) warnings.push_back({n, CheckTag::oddNumber, 0});
      if (!firstLines.emplace(line.substr(2, 4), n).second)
        warnings.push_back({n, CheckTag::duplicateNumber, 0});
    }
    if (long column = invalidColumn(line, lengths[i]); column > 0) {
      warnings.push_back({n, CheckTag::invalidShiftJis, column});
      invalid = true;
    }
    utf8 = utf8 && isUtf8(line, lengths[i] > 127);
  }
  long end = static_cast<long>(lines.size()) + 1;
  if (questionOpen) warnings.push_back({questionLine, CheckTag::questionWithoutAnswer, 0});
  if (zero) {
    warnings.push_back({end, CheckTag::nulByte, 0});
  } else if (unended > 0) {
    warnings.push_back({end, CheckTag::unendedLastLine, 0});
  }
  // A file saved as UTF-8 gets one warning for all its bytes that are no
  // Shift-JIS.
  if (byteOrderMark || (utf8 && invalid)) {
    std::erase_if(warnings, [](const PlainWarning& w) {
      return std::get<1>(w) == CheckTag::invalidShiftJis;
    });
    warnings.push_back({1, CheckTag::notShiftJisFile, 0});
  }
  std::stable_sort(warnings.begin(), warnings.end());
  return warnings;
}

// The plain account of `bytes`.
Plain plainOf(const std::string& bytes) {
  Plain plain;
  plain.lines = linesOf(bytes, &plain.lengths);
  plain.list = listOf(plain.lines, "A.DAT", &plain.rows, &plain.questions);
  plain.zero = bytes.find('\0');
  plain.dataEnd = std::min(plain.zero, bytes.size());
  size_t lastEnd = std::string_view(bytes).substr(0, plain.dataEnd).find_last_of("\r\n");
  plain.unended = plain.dataEnd - (lastEnd == std::string::npos ? 0 : lastEnd + 1);
  bool byteOrderMark = std::string_view(bytes).substr(0, plain.dataEnd).starts_with("\xEF\xBB\xBF");
  plain.warnings = warningsOf(plain.lines, plain.lengths, plain.zero != std::string::npos,
                              plain.unended, byteOrderMark);
  return plain;
}

// The check counts what the list counts, and the warnings it reported.
void checkTotals(const CheckTotals& totals, const Plain& plain, size_t warnings) {
  check(static_cast<size_t>(totals.answers) == plain.rows.size());
  check(totals.questions == plain.questions);
  check(static_cast<size_t>(totals.lines) == plain.lines.size());
  check(static_cast<size_t>(totals.warnings) == warnings);
}

// The check of the file, cut into pieces of `pieceBytes`: it counts what the
// list counts, an answer it calls one without a question has a row without
// question text, the bytes it says are never read are those, and its
// warnings come in the order of lines. Gives the warnings.
Warnings checkAgreement(const std::string& bytes, const Plain& plain, size_t pieceBytes) {
  OpenFile file(bytes);
  Warnings warnings;
  CheckTotals totals = checkDataFile(file.reader, warnings, pieceBytes);
  check(!file.reader.isOpen());
  checkTotals(totals, plain, warnings.all.size());

  const std::vector<std::string_view>& lines = plain.lines;
  const std::vector<PlainRow>& rows = plain.rows;

  size_t zero = plain.zero;
  size_t unended = plain.unended;
  bool toldEnd = false;
  for (size_t i = 0; i < warnings.all.size(); ++i) {
    const Warning& w = warnings.all[i];
    check(w.line >= 1 && static_cast<size_t>(w.line) <= lines.size() + 1);
    if (i > 0) check(warnings.all[i - 1].line <= w.line);
    if (w.tag == CheckTag::answerWithoutQuestion) {
      // The rows come in the order of their answer lines.
      auto row = std::lower_bound(rows.begin(), rows.end(), w.line,
                                  [](const PlainRow& r, long line) { return r.answerLine < line; });
      check(row != rows.end() && row->answerLine == w.line && !row->hasText);
    }
    if (w.tag == CheckTag::nulByte) {
      check(zero != std::string::npos && static_cast<size_t>(w.line) == lines.size() + 1);
      check(warnings.messageOf(w).find("(" + std::to_string(bytes.size() - zero) + " bytes") !=
            std::string::npos);
      toldEnd = true;
    }
    if (w.tag == CheckTag::unendedLastLine) {
      check(zero == std::string::npos && static_cast<size_t>(w.line) == lines.size() + 1);
      check(warnings.messageOf(w).find("its " + std::to_string(unended) + " byte") !=
            std::string::npos);
      toldEnd = true;
    }
  }
  check(toldEnd == (zero != std::string::npos || unended > 0));
  std::vector<PlainWarning> told;
  told.reserve(warnings.all.size());
  for (const Warning& w : warnings.all) told.push_back({w.line, w.tag, w.column});
  check(told == plain.warnings);
  return warnings;
}

// The check of the file cut into pieces of `pieceBytes` gives the same
// totals and, one by one, `warnings`: those of another cut, which
// checkAgreement() has compared with the plain account.
void checkSameWarnings(const std::string& bytes, const Plain& plain, size_t pieceBytes,
                       const Warnings& warnings) {
  OpenFile file(bytes);
  Warnings same(&warnings);
  CheckTotals totals = checkDataFile(file.reader, same, pieceBytes);
  check(!file.reader.isOpen());
  check(same.compared == warnings.all.size());
  checkTotals(totals, plain, warnings.all.size());
}

}  // namespace

// Under libFuzzer each input is built and checked as one piece, and one
// of the four runs at smaller cuts, picked by its length, is added: so an
// input costs four runs of the code under test instead of seven, and every
// cut is still tried as the inputs change. The kept corpus, run as a test,
// takes every cut of every input.
#if defined(MONDLST_EVERY_CUT)
constexpr bool kEveryCut = true;
#else
constexpr bool kEveryCut = false;
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // As a file of one piece, and cut into the smallest pieces, handed over
  // a block at a time, or into pieces of two blocks handed over three at a
  // time. One piece: room for the whole input and no more, so that a build
  // allocates in proportion to its input.
  size_t whole = (bytes.size() / 128 + 1) * 128;
  auto picked = [&](size_t run) { return kEveryCut || size % 4 == run; };
  // The plain account does not depend on the cut, so it is made once.
  Plain plain = plainOf(bytes);
  // A cut that is the one piece already is not run twice.
  checkBuild(bytes, plain, whole, whole);
  if (picked(0) && whole != 128) checkBuild(bytes, plain, 128, 128);
  if (picked(1)) checkBuild(bytes, plain, 256, 384);
  checkLineByLine(bytes, plain);
  // The check, the same however the file is cut.
  Warnings warnings = checkAgreement(bytes, plain, whole);
  if (picked(2) && whole != 128) checkSameWarnings(bytes, plain, 128, warnings);
  if (picked(3) && whole != 256) checkSameWarnings(bytes, plain, 256, warnings);
  return 0;
}
