// The state that lives for the whole run, and the screens of the run.
#pragma once

#include <cstdint>

#include "lists/index_table.h"
#include "text/text.h"

namespace mondlst {

/// A screen and how it is entered: some screens have several entries.
enum class ScreenId {
  StartMenu,
  ExitConfirmationClearing,
  ExitConfirmationKeeping,  ///< drawn below what is on the screen
  FatalErrorScreen,
  FileNameEntryClearing,
  FileNameEntryKeeping,  ///< its five lines from the cursor's row, no clearing
  FileNameEntryPrompt,   ///< only the prompt row
  IndexReader,
  IndexNotFound,
  IndexFormatError,
  FileSelection,
  QuestionListBuilder,
  ListViewer,
  RepeatPrompt,
};

/// What ExitConfirmation returns to when the user declines.
enum ReturnScreen : int16_t {
  kReturnToStartMenu = 1,
  kReturnToFileSelection = 2,
  kReturnToRepeatPrompt = 3,
};

struct RunState {
  int16_t useIndex = 0;      ///< 1 while DATA files are chosen from the index
  int16_t returnScreen = 0;  ///< a ReturnScreen, set before each exit prompt
  int16_t screenLines = 0;   ///< screen lines, from which page sizes follow
  int16_t visibleRows = 0;   ///< index entries on one selection page
  int16_t topEntry = 0;      ///< the entry on the selection page's first row
  Text dataFileName;
  Text listFileName;
  IndexTable indexTable;
};

}  // namespace mondlst
