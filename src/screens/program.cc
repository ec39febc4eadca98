/*
 * Runs the program as a loop in which each screen returns the one to enter next. A failure thrown
 * by a screen does not end the loop: its message is shown, its code and reason are kept for the
 * diagnostic at exit, and the screen named by failureHandler at that moment comes next. Only the
 * end of the input is answered here by ending the run.
 */
#include "screens/program.h"

#include <new>

#include "files/file_names.h"
#include "lists/failure_reason.h"
#include "screens/screens.h"
#include "text/failure_message.h"

namespace mondlst {

// Members are built in the order of their declaration in program.h, which keeps endOfData ahead of
// lineReader, listWriter ahead of console, and console ahead of keyboard.
Program::Program(Platform& p)
    : platform(p),
      listWriter(p),
      lineReader(p, endOfData),
      console(p, listWriter),
      keyboard(p, console) {}

void Program::run() {
  console.setLineWidth(OutputChannel::listChannel, 200);
  ScreenId next = ScreenId::StartMenu;
  auto recover = [&](const Failure& failure) {
    console.printOnConsole(failureMessage(failure.code()));
    // The failure has ended the reading loop that armed the end-of-data
    // handler.
    endOfData.disarm();
    lastFailure = failure.code();
    // Said as the batch tool says it; the screen has shown the letter.
    lastFailureDetail = failureReason(failure, shownFileName(state.listFileName.view()));
    next = failureHandler;
  };
  for (;;) {
    try {
      next = enter(next);
    } catch (const Failure& failure) {
      recover(failure);
    } catch (const std::bad_alloc&) {
      // Running out of memory is treated like a full text space: "M".
      recover(Failure(FailureCode::M, "out of memory"));
    } catch (const InputEnded&) {
      // fatalErrorScreen catches InputEnded itself while it waits for a key, so its status 255 is
      // not replaced by this 1.
      platform.terminate(1, "mondlst: the input ended before the program did");
    }
  }
}

ScreenId Program::enter(ScreenId screen) {
  switch (screen) {
    case ScreenId::StartMenu: return startMenu(*this);
    case ScreenId::ExitConfirmationClearing: return exitConfirmation(*this, true);
    case ScreenId::ExitConfirmationKeeping: return exitConfirmation(*this, false);
    // This call ends the run and does not return, so control never falls through to the file name
    // entry.
    case ScreenId::FatalErrorScreen: fatalErrorScreen(*this);
    case ScreenId::FileNameEntryClearing:
    case ScreenId::FileNameEntryKeeping:
    case ScreenId::FileNameEntryPrompt: return fileNameEntry(*this, screen);
    case ScreenId::IndexReader: return indexReader(*this);
    case ScreenId::IndexNotFound: return indexNotFound(*this);
    case ScreenId::IndexFormatError: return indexFormatError(*this);
    case ScreenId::FileSelection: return fileSelection(*this);
    case ScreenId::QuestionListBuilder: return buildQuestionList(*this);
    case ScreenId::ListViewer: return listViewer(*this);
    case ScreenId::RepeatPrompt: return repeatPrompt(*this);
  }
  // Each enumerator has its case above; only a value outside the enumeration gets here.
  return ScreenId::StartMenu;
}

}  // namespace mondlst
