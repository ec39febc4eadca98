#include "lists/question_list_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "platform/sjis_codec.h"
#include "screens/program.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

// The kind of marker a line of the reader is ('Q' or 'A'), or 0. The
// reader's lines may be read past their end, for a block from their start,
// so the bytes are tested together rather than one after the other: which
// lines are markers follows no pattern that a processor could guess.
char markerKind(std::string_view line) {
  size_t n = line.size();
  const char* p = line.data();
  uint16_t head;  // the first two bytes, the first in the low byte
  std::memcpy(&head, p, 2);
  // "A" and "Q" differ in one bit only; both are followed by "#".
  bool marker = ((head | 0x10) == ('#' << 8 | 'Q')) & (n >= 2) &
                (p[(n - 1) % LineReader::kBlockSize] == '#');
  return marker ? p[0] : 0;
}

}  // namespace

Text listBaseName(const Text& dataFileName) {
  static const Text kCsv = Text::constant("csv");
  static const Text kDotCsv = Text::constant(".csv");
  std::string_view name = dataFileName.view();
  size_t start = 0;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    start = 2;
  }
  for (size_t i = start; i < name.size(); ++i) {
    auto b = static_cast<uint8_t>(name[i]);
    if (sjis::isLeadByte(b)) {
      ++i;  // its second byte may be 0x5C, which is no separator there
    } else if (b == '\\' || b == '/') {
      start = i + 1;
    }
  }
  std::string_view last = name.substr(start);
  size_t dot = last.find('.');
  Text component = Text::make(last.substr(0, dot == std::string_view::npos ? last.size() : dot + 1));
  return join(component, dot == std::string_view::npos ? kDotCsv : kCsv);
}

ListNames listNamesFor(const Text& dataFileName) {
  static const Text kSpace = Text::constant(" ");
  static const Text kTempDirectory = Text::constant("temp\\");
  ListNames names;
  int space = textFind(dataFileName, kSpace);
  names.dataFileName = space > 0 ? textLeft(dataFileName, space - 1) : dataFileName;
  names.baseName = listBaseName(names.dataFileName);
  names.listFileName = join(kTempDirectory, names.baseName);
  return names;
}

namespace {

// A text of the builder: it holds what a made text would, without making one
// for every line of a large file. Its room goes a block past what it holds,
// so that a line of the reader (readable for a block from its start) or a
// field is taken as one copy of fixed size, whatever its length.
template <size_t kHeld>
class Field {
 public:
  static constexpr size_t kRoom = kHeld + LineReader::kBlockSize;
  void clear() { length_ = 0; }
  /// Appends a reader's line or another field's bytes (readable for
  /// `kPiece` bytes from their start), up to kHeld bytes in all.
  template <size_t kPiece>
  void appendPiece(const char* bytes, size_t count) {
    static_assert(kHeld + kPiece <= kRoom);
    if (length_ >= kHeld) return;
    std::memcpy(bytes_ + length_, bytes, kPiece);
    length_ += std::min({count, kPiece, kHeld - length_});
  }
  /// A space and appendPiece<kBlockSize>(line, count), for a reader's
  /// line. The length is stored once: a byte stored may be the length for
  /// all the compiler knows, so it would be loaded again after each.
  void appendSpacedLine(const char* line, size_t count) {
    size_t n = length_;
    if (n >= kHeld) return;
    bytes_[n++] = ' ';
    if (n < kHeld) {
      std::memcpy(bytes_ + n, line, LineReader::kBlockSize);
      n += std::min({count, LineReader::kBlockSize, kHeld - n});
    }
    length_ = n;
  }
  void appendNumber(RisingNumberFormatter& numbers, int32_t v) {
    if (length_ >= kHeld) return;
    // Formatted where it goes: the room past kHeld takes what is cut off.
    length_ = std::min(length_ + numbers.formatTo(bytes_ + length_, v), kHeld);
  }
  const char* data() const { return bytes_; }
  size_t size() const { return length_; }

 private:
  char bytes_[kRoom] = {};
  size_t length_ = 0;
};

}  // namespace

void writeQuestionList(LineReader& reader, ListWriter& writer, Console& console,
                       EndOfDataHandler& endOfData, const Text& dataFileName,
                       const Text& listFileName) {
  static const Text kHeader = Text::fromUtf8("問題文開始,解答文開始,問題番号,問題文 (DATAfile=");
  static const Text kHeaderEnd = Text::constant(")");
  static const Text kSummaryQuestions = Text::fromUtf8(",,, 以上 問題数=");
  static const Text kSummaryLines = Text::fromUtf8("問、 総行数=");
  static const Text kSummaryEnd = Text::fromUtf8("行。");

  // Counters are wider than the rest of the system's integers, so that line
  // numbers past 32767 stay right. The question's values start empty for
  // each file, so that a list never shows text of another file.
  int32_t lineCounter = 0;
  int32_t questionCount = 0;
  bool inQuestion = false;
  // Only the first 72 bytes of the text can reach a row, and it stops
  // growing at the first line that takes it past 75.
  Field<kLongestMadeText> questionText;
  Field<16> questionStartText;
  Field<16> questionNumber;
  char row[128] = {};
  RisingNumberFormatter lineNumbers;  // where questions and answers start

  reader.open(dataFileName);
  writer.create(listFileName);
  console.selectChannel(OutputChannel::listChannel);
  console.printText(join(kHeader, dataFileName, kHeaderEnd));
  console.newLine();

  std::string_view line;
  for (;;) {
    // Outside a question only markers matter: the lines between them are
    // counted a block at a time.
    if (!inQuestion) lineCounter += static_cast<int32_t>(reader.skipPlainLines());
    endOfData.arm();
    ++lineCounter;
    if (!reader.nextLineView(&line)) break;
    char kind = markerKind(line);
    if (kind == 'Q') {
      ++questionCount;
      questionStartText.clear();
      questionStartText.appendNumber(lineNumbers, lineCounter + 1);
      questionNumber.clear();
      questionNumber.appendPiece<4>(line.data() + 2, line.size() - 2);
      inQuestion = true;
      continue;
    }
    if (kind != 'A') {
      if (inQuestion) {
        questionText.appendSpacedLine(line.data(), line.size());
        if (questionText.size() > 75) inQuestion = false;
      }
      continue;
    }
    inQuestion = false;
    // The row is put together with its length held apart from its bytes
    // (it is never longer than its room: 16 + 1 + 11 + 1 + 16 + 1 + 74).
    size_t length = questionStartText.size();
    std::memcpy(row, questionStartText.data(), 16);
    row[length++] = ',';
    length += lineNumbers.formatTo(row + length, lineCounter + 1);
    row[length++] = ',';
    std::memcpy(row + length, questionNumber.data(), 16);
    length += questionNumber.size();
    row[length++] = ',';
    std::memcpy(row + length, questionText.data(), 80);
    length += std::min<size_t>(questionText.size(), 74);
    console.selectChannel(OutputChannel::listChannel);
    console.printLine(std::string_view(row, std::min<size_t>(length, 77)));
    questionText.clear();
  }

  console.selectChannel(OutputChannel::listChannel);
  console.printText(join(kSummaryQuestions, formatInteger(questionCount), kSummaryLines,
                         formatInteger(lineCounter), kSummaryEnd));
  console.newLine();
  reader.close();
  writer.close();
}

ScreenId buildQuestionList(Program& p) {
  static const Text kMakingBefore = Text::fromUtf8("   一覧ファイル(");
  static const Text kMakingAfter = Text::fromUtf8(")を作成しています。");
  RunState& s = p.state;
  ListNames names = listNamesFor(s.dataFileName);
  s.dataFileName = names.dataFileName;
  s.listFileName = names.listFileName;
  p.console.clearScreen();
  p.console.printText(join(kMakingBefore, names.baseName, kMakingAfter));
  p.console.newLine();
  writeQuestionList(p.lineReader, p.listWriter, p.console, p.endOfData, s.dataFileName,
                    s.listFileName);
  return ScreenId::ListViewer;
}

}  // namespace mondlst
