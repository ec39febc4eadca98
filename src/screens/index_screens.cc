// Reading "index.dat" on screen, and the two screens shown when that
// fails.
#include "console/console.h"
#include "lists/index_reader.h"
#include "screens/program.h"
#include "screens/screens.h"

namespace mondlst {

// Fills the index table and derives the page size for fileSelection. Entries that cannot be
// accepted are reported by a return value and not by a thrown failure, so they lead to a screen of
// their own.
ScreenId indexReader(Program& p) {
  static const Text kReading = Text::fromUtf8("   INDEXファイルを読み込んでいます。");
  RunState& s = p.state;
  // Holds for the header only: a failure thrown while it is read leads to indexNotFound, one
  // thrown later to the fatal error screen.
  p.failureHandler = ScreenId::IndexNotFound;
  p.console.clearScreen();
  printLines(p.console, {kReading});
  s.screenLines = readIndexHeader(p.lineReader, p.endOfData);
  p.failureHandler = ScreenId::FatalErrorScreen;
  if (!readIndexEntries(p.lineReader, p.endOfData, &s.indexTable))
    return ScreenId::IndexFormatError;
  // drawPage needs four lines besides the entries: the title and three below. 14 lines leave 10
  // rows, cut to 9 so that one digit can name each.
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
  // The failure skipped the reset in indexReader; without this one, later failures would come back
  // here.
  p.failureHandler = ScreenId::FatalErrorScreen;
  return ScreenId::FileNameEntryPrompt;
}

ScreenId indexFormatError(Program& p) {
  static const Text kLine = Text::fromUtf8("INDEXファイルの書式に誤りがあります。");
  // The question list is read through this same reader, so the index is let go first.
  p.lineReader.close();
  p.console.clearScreen();
  printLines(p.console, {kLine});
  p.state.useIndex = 0;
  return ScreenId::FileNameEntryKeeping;
}

}  // namespace mondlst
