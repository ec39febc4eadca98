// Screens that later work fills in: until then they say so and go back.
#include "console/console.h"
#include "console/keyboard.h"
#include "lists/index_reader.h"
#include "lists/question_list_builder.h"
#include "screens/program.h"
#include "screens/screens.h"

namespace mondlst {

namespace {

// Stands in for a whole screen: it shows one notice, waits for a key and names the start menu as
// the next screen.
ScreenId notYet(Program& p) {
  static const Text kLine = Text::fromUtf8("この画面はまだありません。何かキーを押して下さい。");
  p.console.clearScreen();
  p.console.selectChannel(OutputChannel::consoleChannel);
  printLines(p.console, {kLine});
  p.keyboard.waitForKey();
  // waitForKey leaves the key unread, so without this it would still be waiting when the start
  // menu is entered.
  p.keyboard.drainKeys();
  return ScreenId::StartMenu;
}

}  // namespace

// The entry is ignored, so the clearing, keeping and prompt-only forms all show the same cleared
// screen.
ScreenId fileNameEntry(Program& p, ScreenId) { return notYet(p); }
ScreenId listViewer(Program& p) { return notYet(p); }
ScreenId repeatPrompt(Program& p) { return notYet(p); }
ScreenId fileSelection(Program& p) { return notYet(p); }
ScreenId indexReader(Program& p) { return notYet(p); }
ScreenId indexNotFound(Program& p) { return notYet(p); }
ScreenId indexFormatError(Program& p) { return notYet(p); }
ScreenId buildQuestionList(Program& p) { return notYet(p); }

}  // namespace mondlst
