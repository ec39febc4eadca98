#include "lists/question_list_builder.h"

#include <cstdint>

#include "console/console.h"
#include "files/line_reader.h"
#include "lists/list_pieces.h"
#include "terminal/path_names.h"
#include "text/failure.h"
#include "text/text_ops.h"

namespace mondlst {

Text listBaseName(const Text& dataFileName) {
  static const Text kCsv = Text::constant("csv");
  static const Text kDotCsv = Text::constant(".csv");
  std::string_view last = paths::lastComponent(dataFileName.view());
  size_t dot = last.find('.');
  Text component =
      Text::make(last.substr(0, dot == std::string_view::npos ? last.size() : dot + 1));
  return join(component, dot == std::string_view::npos ? kDotCsv : kCsv);
}

Text dataFileNameFor(const Text& givenName) {
  static const Text kSpace = Text::constant(" ");
  int space = textFind(givenName, kSpace);
  return space > 0 ? textLeft(givenName, space - 1) : givenName;
}

ListNames listNamesFor(const Text& dataFileName) {
  static const Text kFolder = Text::constant(kListFolder);
  static const Text kSeparator = Text::constant("\\");
  ListNames names;
  names.dataFileName = dataFileNameFor(dataFileName);
  names.baseName = listBaseName(names.dataFileName);
  names.listFileName = join(kFolder, kSeparator, names.baseName);
  return names;
}

void writeQuestionList(LineReader& reader, ListWriter& writer, Console& console,
                       EndOfDataHandler& endOfData, const Text& dataFileName,
                       const Text& listFileName, size_t pieceBytes) {
  static const Text kHeader = Text::fromUtf8("問題文開始,解答文開始,問題番号,問題文 (DATAfile=");
  static const Text kHeaderEnd = Text::constant(")");
  static const Text kSummaryQuestions = Text::fromUtf8(",,, 以上 問題数=");
  static const Text kSummaryLines = Text::fromUtf8("問、 総行数=");
  static const Text kSummaryEnd = Text::fromUtf8("行。");

  reader.open(dataFileName);
  writer.create(listFileName);
  console.selectChannel(OutputChannel::listChannel);
  console.printText(join(kHeader, dataFileName, kHeaderEnd));
  console.newLine();
  // Counters are wider than the rest of the system's integers, so that line
  // numbers past 32767 stay right. The rows of each file start from nothing,
  // so that a list never shows text of another file.
  ListTotals totals = printQuestionRows(reader, console, pieceBytes);
  // The data's end was taken as an armed handler takes it.
  endOfData.disarm();

  console.printText(join(kSummaryQuestions, formatInteger(totals.questions), kSummaryLines,
                         formatInteger(totals.lines), kSummaryEnd));
  console.newLine();
  writer.close();
}

}  // namespace mondlst
