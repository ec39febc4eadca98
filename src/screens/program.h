// The program: everything that lives for the whole run, and the screen loop
// that passes control from screen to screen.
#pragma once

#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "files/line_reader.h"
#include "files/list_writer.h"
#include "platform/platform.h"
#include "screens/run_state.h"
#include "text/failure.h"

namespace mondlst {

class Program {
 public:
  explicit Program(Platform& platform);

  /// Runs the screens, beginning with the start menu. Never returns: the
  /// run ends only through the platform's terminate().
  [[noreturn]] void run();

  /// Enters one screen and returns the screen it names next.
  ScreenId enter(ScreenId screen);

  Platform& platform;
  EndOfDataHandler endOfData;
  ListWriter listWriter;
  LineReader lineReader;
  Console console;
  Keyboard keyboard;
  RunState state;
  /// The screen entered when a failure is raised.
  ScreenId failureHandler = ScreenId::FatalErrorScreen;
  /// What the last failure was, for the line shown when the run ends.
  FailureCode lastFailure = FailureCode::F;
  std::string lastFailureDetail;
};

}  // namespace mondlst
