#include "lists/question_list_builder.h"

#include <cstdint>

#include "console/console.h"
#include "platform/sjis_codec.h"
#include "screens/program.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

bool isMarker(const Text& line, char kind) {
  std::string_view b = line.view();
  return b.size() >= 2 && b[0] == kind && b[1] == '#' && b.back() == '#';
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

ScreenId buildQuestionList(Program& p) {
  static const Text kSpace = Text::constant(" ");
  static const Text kComma = Text::constant(",");
  static const Text kTempDirectory = Text::constant("temp\\");
  static const Text kMakingBefore = Text::fromUtf8("   一覧ファイル(");
  static const Text kMakingAfter = Text::fromUtf8(")を作成しています。");
  static const Text kHeader = Text::fromUtf8("問題文開始,解答文開始,問題番号,問題文 (DATAfile=");
  static const Text kHeaderEnd = Text::constant(")");
  static const Text kSummaryQuestions = Text::fromUtf8(",,, 以上 問題数=");
  static const Text kSummaryLines = Text::fromUtf8("問、 総行数=");
  static const Text kSummaryEnd = Text::fromUtf8("行。");

  RunState& s = p.state;
  Console& console = p.console;
  int space = textFind(s.dataFileName, kSpace);
  if (space > 0) s.dataFileName = textLeft(s.dataFileName, space - 1);
  Text baseName = listBaseName(s.dataFileName);
  s.listFileName = join(kTempDirectory, baseName);

  console.clearScreen();
  console.printText(join(kMakingBefore, baseName, kMakingAfter));
  console.newLine();

  // Counters are wider than the rest of the system's integers, so that line
  // numbers past 32767 stay right. The question's values start empty for
  // each file, so that a list never shows text of another file.
  int32_t lineCounter = 0;
  int32_t questionCount = 0;
  bool inQuestion = false;
  Text questionText;
  Text questionStartText;
  Text questionNumber;

  p.lineReader.open(s.dataFileName);
  p.listWriter.create(s.listFileName);
  console.selectChannel(OutputChannel::listChannel);
  console.printText(join(kHeader, s.dataFileName, kHeaderEnd));
  console.newLine();

  Text line;
  for (;;) {
    p.endOfData.arm();
    ++lineCounter;
    if (!p.lineReader.nextLine(&line)) break;
    if (isMarker(line, 'Q')) {
      ++questionCount;
      questionStartText = formatInteger(lineCounter + 1);
      questionNumber = textMid(line, 3, 4);
      inQuestion = true;
      continue;
    }
    bool answer = isMarker(line, 'A');
    if (inQuestion && !answer) {
      questionText = join(questionText, kSpace, line);
      // The text stops growing at the first line that takes it past 75
      // bytes; only its first 72 bytes can reach a row anyway.
      if (textLength(questionText) > 75) inQuestion = false;
      continue;
    }
    if (!answer) continue;
    inQuestion = false;
    Text answerStartText = formatInteger(lineCounter + 1);
    Text row = textLeft(join(questionStartText, kComma, answerStartText, kComma,
                             questionNumber, kComma, textLeft(questionText, 74)),
                        77);
    console.selectChannel(OutputChannel::listChannel);
    console.printText(row);
    console.newLine();
    questionText = Text();
  }

  console.selectChannel(OutputChannel::listChannel);
  console.printText(join(kSummaryQuestions, formatInteger(questionCount), kSummaryLines,
                         formatInteger(lineCounter), kSummaryEnd));
  console.newLine();
  p.lineReader.close();
  p.listWriter.close();
  return ScreenId::ListViewer;
}

}  // namespace mondlst
