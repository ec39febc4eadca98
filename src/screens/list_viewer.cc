// The list viewer and the repeat prompt that follows every list.
#include "console/console.h"
#include "console/keyboard.h"
#include "files/file_names.h"
#include "screens/program.h"
#include "screens/screens.h"
#include "text/text_ops.h"

namespace mondlst {

ScreenId listViewer(Program& p) {
  static const Text kReading = Text::fromUtf8("   一覧ファイルを読み込んでいます。");
  static const Text kMore = Text::fromUtf8("続きがあります。何かキーを押して下さい。");
  Console& console = p.console;
  const int16_t pageLines = static_cast<int16_t>(p.state.screenLines - 3);
  console.clearScreen();
  console.selectChannel(OutputChannel::consoleChannel);
  printLines(console, {kReading});
  p.lineReader.open(p.state.listFileName, shownFileName(p.state.listFileName.view()));
  int16_t linesOnPage = 0;
  Text line;
  for (;;) {
    p.endOfData.arm();
    ++linesOnPage;
    if (!p.lineReader.nextLine(&line)) break;
    console.printText(line);
    console.newLine();
    if (linesOnPage < pageLines) continue;
    printLines(console, {kMore});
    p.keyboard.waitForKey();
    // Keys typed while the page was printed end this pause only, and are
    // discarded. A script's keys (from a pipe) are never typed ahead: the
    // platform releases one per wait, so the drain discards only that one.
    p.keyboard.drainKeys();
    linesOnPage = 0;
  }
  p.lineReader.close();
  return ScreenId::RepeatPrompt;
}

ScreenId repeatPrompt(Program& p) {
  static const Text kLines[] = {
      Text::constant(" "),
      Text::fromUtf8("他のDATAファイルの問題一覧も作成しますか？"),
      Text::fromUtf8("Y/Enter/↑ : 作成する。"),
      Text::fromUtf8("N/Esc/↓   : 作成せずに、MONDLST を終了する。"),
  };
  printLines(p.console, {kLines[0], kLines[1], kLines[2], kLines[3]});
  const KeyNames& k = keyNames();
  for (;;) {
    Text name = p.keyboard.readKeyName();
    if (name == k.b || name == k.y || name == k.enter) {
      if (p.state.useIndex == 1) return ScreenId::FileSelection;
      releaseAllTexts();
      // Nothing reads these before they are set again; clearing them now
      // frees their text blocks as well.
      p.state.dataFileName = Text();
      p.state.listFileName = Text();
      p.state.indexTable = IndexTable();
      p.console.clearScreen();
      return ScreenId::FileNameEntryClearing;
    }
    if (name == k.esc || name == k.n || name == k.space) {
      p.state.returnScreen = kReturnToRepeatPrompt;
      return ScreenId::ExitConfirmationKeeping;
    }
  }
}

}  // namespace mondlst
