/*
 * Asks whether to use index.dat, records the answer in the shared run state and returns the next
 * screen's id; the two print helpers send text through the console.
 */
#include "console/console.h"
#include "console/keyboard.h"
#include "screens/program.h"
#include "screens/screens.h"

namespace mondlst {

void printLines(Console& console, std::initializer_list<Text> lines) {
  for (const Text& line : lines) {
    console.printText(line);
    console.newLine();
  }
}

// The line end is printed too, so the cursor does not stay behind the text.
void printAt(Console& console, int column, int row, const Text& text) {
  console.moveCursor(column, row);
  printLines(console, {text});
}

ScreenId startMenu(Program& p) {
  // Static, so the texts are converted on the first call and reused whenever the menu is shown
  // again.
  static const Text kLines[] = {
      Text::fromUtf8("INDEX ファイル(index.dat)を使用しますか？ 選択して下さい。"),
      Text::fromUtf8("Y/Enter/↑ : index.dat を使用する。"),
      Text::fromUtf8("          (mondlst.exe と同じディレクトリに index.dat が必要です)。"),
      Text::fromUtf8("N/Space/↓ : index.dat を使用しない。"),
      Text::fromUtf8("E/Esc      : MONDLST を終了する。"),
  };
  p.failureHandler = ScreenId::FatalErrorScreen;
  p.console.clearScreen();
  p.console.selectChannel(OutputChannel::consoleChannel);
  printLines(p.console, {kLines[0], kLines[1], kLines[2], kLines[3], kLines[4]});
  const KeyNames& k = keyNames();
  for (;;) {
    // Row 5 lies just below the five menu lines in rows 0 to 4; a key that matches no choice leads
    // back here without redrawing them.
    p.console.moveCursor(0, 5);
    Text name = p.keyboard.readKeyName();
    if (name == k.esc) {
      // Set before leaving, because the returned id does not say which screen asked for the
      // confirmation.
      p.state.returnScreen = kReturnToStartMenu;
      return ScreenId::ExitConfirmationClearing;
    }
    if (name == k.b || name == k.y || name == k.enter) {
      p.state.useIndex = 1;
      return ScreenId::IndexReader;
    }
    if (name == k.n || name == k.space) {
      // Both answers write the flag, so one left from an earlier pass through the menu cannot
      // persist.
      p.state.useIndex = 0;
      return ScreenId::FileNameEntryClearing;
    }
  }
}

}  // namespace mondlst
