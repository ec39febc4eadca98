// The question list of a DATA file: a header row, a row for every answer
// marker and a summary row, written to "temp\<base name>csv".
#pragma once

#include "screens/run_state.h"
#include "text/text.h"

namespace mondlst {

class Program;

/// The list file's name without its directory: the last component of
/// `dataFileName` (after "\", "/" or a drive's ":"; never the second byte of
/// a double-byte character) up to and including its first ".", then "csv";
/// a component without "." gets ".csv".
Text listBaseName(const Text& dataFileName);

/// Builds the list file of `dataFileName` and enters the list viewer.
ScreenId buildQuestionList(Program& p);

}  // namespace mondlst
