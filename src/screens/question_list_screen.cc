// Making a question list, and the screen shown meanwhile.
#include "console/console.h"
#include "lists/question_list_builder.h"
#include "screens/program.h"
#include "screens/screens.h"
#include "text/text_ops.h"

namespace mondlst {

// Derives both file names from the chosen one and keeps them in the run state, since the list
// viewer opens listFileName after this screen has returned.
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
  // listFileName must be set before this call: if it throws, Program::run uses that name for the
  // failure's reason.
  writeQuestionList(p.lineReader, p.listWriter, p.console, p.endOfData, s.dataFileName,
                    s.listFileName);
  return ScreenId::ListViewer;
}

}  // namespace mondlst
