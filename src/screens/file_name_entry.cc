/*
 * Asks for the name of a DATA file and chooses the next screen by what was typed: nothing leads to
 * the start menu, a first byte below 33, such as a space (32), to this screen again, and other
 * names to the question list builder.
 */
#include "console/console.h"
#include "console/keyboard.h"
#include "screens/program.h"
#include "screens/screens.h"
#include "text/text_ops.h"

namespace mondlst {

ScreenId fileNameEntry(Program& p, ScreenId entry) {
  static const Text kLines[] = {
      Text::fromUtf8("DATAファイルの名前を入力して、Enterキーを押して下さい。"),
      Text::fromUtf8("mondlst.exe と同じディレクトリにないときには、"),
      Text::fromUtf8("ドライブ名(「C:」など)からフルパスで入力して下さい。"),
      Text::fromUtf8("何も入力しないで Enterキーを押すと、"),
      Text::fromUtf8("「INDEX ファイル(index.dat)を使用しますか？」の画面に戻ります。"),
  };
  static const Text kFileName = Text::constant("FileName=");
  Console& console = p.console;
  if (entry == ScreenId::FileNameEntryClearing) console.clearScreen();
  if (entry != ScreenId::FileNameEntryPrompt) {
    printLines(console, {kLines[0], kLines[1], kLines[2], kLines[3], kLines[4]});
  }
  printAt(console, 0, 5, kFileName);
  console.moveCursor(10, 5);
  Text typed = p.keyboard.readLine();
  p.state.dataFileName = typed;
  if (typed.empty()) return ScreenId::StartMenu;
  // A typed name brings no index header to set this count. With 14, the list viewer pauses after
  // each 14 - 3 = 11 lines.
  p.state.screenLines = 14;
  if (firstByte(typed) < 33) return ScreenId::FileNameEntryClearing;
  return ScreenId::QuestionListBuilder;
}

}  // namespace mondlst
