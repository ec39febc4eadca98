#include "lists/index_reader.h"

#include <algorithm>

#include "console/console.h"
#include "screens/program.h"
#include "screens/screens.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

const Text kComment = Text::constant(";");

// The next line that is not a comment. No end-of-data handler is armed, so
// a file that ends here is the failure "D".
Text nextHeaderLine(Program& p) {
  Text line;
  do {
    p.endOfData.disarm();
    p.lineReader.nextLine(&line);
  } while (textLeft(line, 1) == kComment);
  return line;
}

}  // namespace

ScreenId indexReader(Program& p) {
  static const Text kReading = Text::fromUtf8("   INDEXファイルを読み込んでいます。");
  static const Text kIndexFile = Text::constant("index.dat");
  static const Text kEntry = Text::constant("#");
  static const Text kListEntry = Text::constant("L");
  static const Text kListEntryLower = Text::constant("l");
  static const Text kLabelGap = Text::constant("      ");
  RunState& s = p.state;

  p.failureHandler = ScreenId::IndexNotFound;
  p.console.clearScreen();
  printLines(p.console, {kReading});
  p.lineReader.open(kIndexFile);
  nextHeaderLine(p);
  Text second = nextHeaderLine(p);
  s.screenLines = parseInteger(textMid(second, 16, 2));
  p.failureHandler = ScreenId::FatalErrorScreen;

  // Entry lines past the table's capacity are still read and checked for
  // their kind, but not kept.
  int count = 0;
  Text line;
  for (;;) {
    p.endOfData.arm();
    if (!p.lineReader.nextLine(&line)) break;
    Text kind = textLeft(line, 1);
    if (kind == kComment) continue;
    bool entry = kind == kEntry;
    bool listEntry = kind == kListEntry || kind == kListEntryLower;
    if (!entry && !listEntry) {
      p.endOfData.disarm();
      return ScreenId::IndexFormatError;
    }
    ++count;
    if (count > IndexTable::kCapacity) continue;
    IndexEntry& e = s.indexTable.entry(count);
    if (entry) {
      e.code = textMid(line, 2, 4);
      e.label = textMid(line, 7, 72);
      e.fileField = textMid(line, 7, 48);
    } else {
      e.code = textMid(line, 8, 4);
      e.fileField = textMid(line, 13, 42);
      e.label = join(e.fileField, kLabelGap, textMid(line, 55, 24));
    }
  }
  s.indexTable.entryCount = static_cast<int16_t>(std::min(count, IndexTable::kCapacity));
  s.visibleRows = static_cast<int16_t>(s.screenLines - 4);
  if (s.visibleRows > s.indexTable.entryCount) s.visibleRows = s.indexTable.entryCount;
  if (s.visibleRows > 9) s.visibleRows = 9;
  s.topEntry = 1;
  return ScreenId::FileSelection;
}

ScreenId indexNotFound(Program& p) {
  static const Text kLines[] = {
      Text::fromUtf8("INDEXファイルが見つかりません。"),
      Text::fromUtf8("ドライブ名(「C:」など)からフルパスで入力して下さい。"),
      Text::fromUtf8("何も入力しないで Enterキーを押すと、"),
      Text::fromUtf8("「INDEX ファイル(index.dat)を使用しますか？」の画面に戻ります。"),
  };
  p.console.selectChannel(OutputChannel::consoleChannel);
  printLines(p.console, {kLines[0], kLines[1], kLines[2], kLines[3]});
  p.state.useIndex = 0;
  p.failureHandler = ScreenId::FatalErrorScreen;
  return ScreenId::FileNameEntryPrompt;
}

ScreenId indexFormatError(Program& p) {
  static const Text kLine = Text::fromUtf8("INDEXファイルの書式に誤りがあります。");
  p.lineReader.close();
  p.console.clearScreen();
  printLines(p.console, {kLine});
  p.state.useIndex = 0;
  return ScreenId::FileNameEntryKeeping;
}

}  // namespace mondlst
