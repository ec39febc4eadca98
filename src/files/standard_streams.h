// What the programs write to their standard streams themselves, beside the
// screens and the lists: the help, the version and their messages.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace mondlst {

/// Writes `text` to a standard stream, whether or not it can be written:
/// for what has no better place to say that it was lost.
void writeStandardText(Platform& platform, Platform::StandardStream stream, std::string_view text);

/// Writes a line to the error stream, its control characters shown as
/// symbols, so that a name in it can never drive a terminal.
void printError(Platform& platform, std::string_view line);

/// Writes the help or the version (`what`) to the standard output and
/// returns 0; when it cannot be written, says so on the error stream as
/// "PROGRAM: cannot write the WHAT: REASON" and returns 1, since a script
/// that reads it must not take a lost output for an empty one.
int answerOnOutput(Platform& platform, std::string_view program, std::string_view text,
                   std::string_view what);

}  // namespace mondlst
