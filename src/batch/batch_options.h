// The command line of mondlst-batch: its options, its help, and the line
// that a usage error shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mondlst {

/// What the command line asks for.
struct BatchOptions {
  enum class Action { run, help, version, usageError };
  Action action = Action::run;
  bool nulls = false;  ///< -0: each name printed ends with a NUL byte
  bool check = false;  ///< --check: the files' warnings, and no list
  bool quiet = false;  ///< -q: no summary line after a check
  /// The DATA files, as given.
  std::vector<std::string> files;
  /// For a usage error: the option that is not known, or empty when no
  /// file was named.
  std::string unknownOption;
};

/// Reads the arguments, the program's name first. Options come before the
/// first file, or "--" ends them; the first that is not known is a usage
/// error, and so is a command line without a file, but for --check, which
/// then checks "index.dat".
BatchOptions parseBatchOptions(const std::vector<std::string>& arguments);

/// The help, as --help prints it.
std::string batchHelp();

/// A usage error's last line: the help's first, and where the rest is.
std::string batchUsageLine();

}  // namespace mondlst
