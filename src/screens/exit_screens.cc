// The two screens that end the run.
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "screens/program.h"
#include "screens/screens.h"

namespace mondlst {

ScreenId exitConfirmation(Program& p, bool clearing) {
  static const Text kLines[] = {
      Text::constant(" "),
      Text::fromUtf8("暗記用手帖VOKURA支援ソフト ＭＯＮＤＬＳＴ ver.1.10"),
      Text::fromUtf8("            MONDLST を終了します。よろしいですか？"),
      Text::fromUtf8("               Esc/Y=終了する   N=終了しない"),
  };
  if (clearing) p.console.clearScreen();
  printLines(p.console, {kLines[0], kLines[1], kLines[2], kLines[3]});
  p.keyboard.waitForKey();
  // The raw byte decides here, not the key name, so "E", which is Esc's key
  // on the other screens, declines.
  std::string_view key = p.keyboard.pollKey().view();
  if (key == "\x1b" || key == "y" || key == "Y") p.platform.terminate(0, {});
  switch (p.state.returnScreen) {
    case kReturnToFileSelection: return ScreenId::FileSelection;
    case kReturnToRepeatPrompt: return ScreenId::RepeatPrompt;
    default: return ScreenId::StartMenu;
  }
}

void fatalErrorScreen(Program& p) {
  static const Text kLines[] = {
      Text::fromUtf8("  エラーが発生しましたので、MONDLST を終了します。"),
      Text::fromUtf8("  何かキーを押して下さい。"),
  };
  p.console.clearScreen();
  p.console.selectChannel(OutputChannel::consoleChannel);
  printLines(p.console, {kLines[0], kLines[1]});
  try {
    p.keyboard.waitForKey();
  } catch (const InputEnded&) {
    // The run ends here anyway, with the status of this screen.
  }
  // Clearing the screen took the failure message out of view, so the
  // diagnostic at exit says again which failure it was.
  std::string diagnostic = std::string("mondlst: ") + static_cast<char>(p.lastFailure) + " error";
  if (!p.lastFailureDetail.empty()) diagnostic += ": " + p.lastFailureDetail;
  p.platform.terminate(255, diagnostic);
  // The platform's terminate does not return; the compiler cannot rely on
  // that for a call through the interface.
  std::abort();
}

}  // namespace mondlst
