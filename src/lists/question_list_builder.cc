#include "lists/question_list_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "platform/sjis_codec.h"
#include "screens/program.h"
#include "text/short_copy.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

bool isMarker(std::string_view line, char kind) {
  return line.size() >= 2 && line[0] == kind && line[1] == '#' && line.back() == '#';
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

// A text of the builder that grows and is emptied line after line. It holds
// what a made text would (at most the longest made text), without making
// one for every line of a large file.
class Accumulator {
 public:
  void clear() { length_ = 0; }
  void append(std::string_view bytes) {
    size_t take = std::min(bytes.size(), kLongestMadeText - length_);
    copyShort(bytes_ + length_, bytes.data(), take);
    length_ += take;
  }
  void append(char byte) {
    if (length_ < kLongestMadeText) bytes_[length_++] = byte;
  }
  void appendInteger(int32_t v) {
    if (kLongestMadeText - length_ >= 12) {
      length_ += formatIntegerTo(bytes_ + length_, v);
      return;
    }
    char digits[12];
    size_t count = formatIntegerTo(digits, v);
    for (size_t i = 0; i < count; ++i) append(digits[i]);
  }
  std::string_view view() const { return std::string_view(bytes_, length_); }
  size_t size() const { return length_; }

 private:
  char bytes_[kLongestMadeText];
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
  Accumulator questionText;
  Accumulator questionStartText;
  Accumulator questionNumber;
  Accumulator row;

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
    if (isMarker(line, 'Q')) {
      ++questionCount;
      questionStartText.clear();
      questionStartText.appendInteger(lineCounter + 1);
      questionNumber.clear();
      questionNumber.append(line.substr(2, 4));
      inQuestion = true;
      continue;
    }
    bool answer = isMarker(line, 'A');
    if (inQuestion && !answer) {
      questionText.append(' ');
      questionText.append(line);
      // The text stops growing at the first line that takes it past 75
      // bytes; only its first 72 bytes can reach a row anyway.
      if (questionText.size() > 75) inQuestion = false;
      continue;
    }
    if (!answer) continue;
    inQuestion = false;
    row.clear();
    row.append(questionStartText.view());
    row.append(',');
    row.appendInteger(lineCounter + 1);
    row.append(',');
    row.append(questionNumber.view());
    row.append(',');
    row.append(questionText.view().substr(0, 74));
    console.selectChannel(OutputChannel::listChannel);
    console.printLine(row.view().substr(0, 77));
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
