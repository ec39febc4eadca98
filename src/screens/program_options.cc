/*
 * Sorts a command line into an action, and answers the actions that need no screen. Parsing writes
 * nothing: it looks at the first argument alone and keeps a refused one in the result, from which
 * the answer later builds its message. Help and version go out through answerOnOutput, which also
 * supplies their exit status, while a usage error goes to the error stream.
 */
#include "screens/program_options.h"

#include "files/standard_streams.h"

namespace mondlst {

namespace {

// Shared by the help and the usage error, so that both show the same line.
constexpr std::string_view kUsage = "usage: mondlst [--help | --version]\n";

// The help, around the name of the manual, which is the platform's.
constexpr std::string_view kHelpToManual =
    "Makes the question list of a DATA file of the VOKURA notebook, chosen from\n"
    "index.dat in the current directory or typed by its name, writes it to\n"
    "temp/<base name>.csv and shows it page by page. The screens are Japanese;\n"
    "the keys of each are in the manual, ";

// Begins with the full stop of the sentence that the manual's name completes. The doubled
// backslash prints as one, leaving \r for the shell's printf to convert.
constexpr std::string_view kHelpFromManual =
    ".\n"
    "\n"
    "Keys from a pipe or a file are a script, each key typed when the program\n"
    "waits for one; this makes the list of FRUIT.DAT and quits:\n"
    "  printf 'nFRUIT.DAT\\rxny' | mondlst\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when the exit was confirmed, 255 after the error screen, 1 when\n"
    "the input ended first or the terminal could not be set up, 2 for a usage error.\n";

}  // namespace

ProgramOptions parseProgramOptions(const std::vector<std::string>& arguments) {
  ProgramOptions options;
  // The program's name comes first, so fewer than two entries, or none, mean that the screens run.
  if (arguments.size() < 2) return options;
  std::string_view first = arguments[1];
  if (Platform::asksForHelp(first)) {
    options.action = ProgramOptions::Action::help;
  } else if (first == "--version") {
    options.action = ProgramOptions::Action::version;
  } else {
    options.action = ProgramOptions::Action::usageError;
    // Copied into a string, since the view is only good while the arguments exist.
    options.refused = first;
  }
  return options;
}

std::string programHelp() {
  return std::string(kUsage) + std::string(kHelpToManual) + Platform::manualOf("mondlst") +
         std::string(kHelpFromManual);
}

int answerProgramOptions(Platform& platform, const ProgramOptions& options,
                         std::string_view version) {
  switch (options.action) {
    case ProgramOptions::Action::help:
      return answerOnOutput(platform, "mondlst", programHelp(), "help");
    case ProgramOptions::Action::version:
      return answerOnOutput(platform, "mondlst", version, "version");
    case ProgramOptions::Action::usageError: {
      // "-x" gives "unknown option -x"; "FRUIT.DAT", or an empty argument, gives the other
      // wording.
      const char* what =
          options.refused.starts_with('-') ? "unknown option " : "no argument is taken: ";
      writeStandardText(
          platform, Platform::StandardStream::errors,
          "mondlst: " + std::string(what) + options.refused + "\n" + std::string(kUsage));
      return 2;
    }
    // Nothing is written for run, and its 0 equals that of a successful help, so a caller must
    // look at the action and not at the status.
    case ProgramOptions::Action::run: break;
  }
  return 0;
}

}  // namespace mondlst
