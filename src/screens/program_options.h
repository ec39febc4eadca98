// The command line of mondlst: its options, its help, and the line that a
// usage error shows. The screens take no argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace mondlst {

/// What the command line asks for.
struct ProgramOptions {
  enum class Action { run, help, version, usageError };
  Action action = Action::run;
  /// For a usage error: the argument that is not taken.
  std::string refused;
};

/// Reads the arguments, the program's name first. The first argument
/// decides: help or version whatever follows it, as in mondlst-batch, and
/// any other a usage error.
ProgramOptions parseProgramOptions(const std::vector<std::string>& arguments);

/// The help, as --help prints it.
std::string programHelp();

/// Answers a command line that does not run the screens, on the standard
/// streams, and returns the exit status: 0 for the help and the version,
/// 1 when they cannot be written (with the reason on the error stream),
/// 2 for a usage error. `version` is what --version prints.
int answerProgramOptions(Platform& platform, const ProgramOptions& options,
                         std::string_view version);

}  // namespace mondlst
