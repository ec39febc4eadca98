// The screens. Each draws its text, waits for the user or does its work, and
// returns the screen that comes next; none calls another.
#pragma once

#include <initializer_list>

#include "screens/run_state.h"
#include "text/text.h"

namespace mondlst {

class Program;
class Console;

ScreenId startMenu(Program& p);
ScreenId exitConfirmation(Program& p, bool clearing);
[[noreturn]] void fatalErrorScreen(Program& p);
ScreenId fileNameEntry(Program& p, ScreenId entry);
ScreenId listViewer(Program& p);
ScreenId repeatPrompt(Program& p);
ScreenId fileSelection(Program& p);
/// Reads "index.dat". A failure in its header leads to indexNotFound, an
/// entry line of no known kind to indexFormatError.
ScreenId indexReader(Program& p);
ScreenId indexNotFound(Program& p);
ScreenId indexFormatError(Program& p);
/// Works out the list's names, shows which list it is making, writes the
/// list and returns the list viewer.
ScreenId buildQuestionList(Program& p);

/// Prints each text followed by a line end.
void printLines(Console& console, std::initializer_list<Text> lines);
/// Prints `text` and a line end from a 0-based column and row.
void printAt(Console& console, int column, int row, const Text& text);

}  // namespace mondlst
