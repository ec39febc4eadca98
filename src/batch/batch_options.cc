/*
 * Turns the argument list into a BatchOptions and builds the help texts. The parse walks the
 * arguments once from the left, setting flags until a file name, "--" or an argument that decides
 * the action by itself; what remains becomes the file list. It prints nothing and reports errors
 * through the action, which runBatch switches on. The help and the usage line share one text, so
 * the two cannot drift apart.
 */
#include "batch/batch_options.h"

#include "platform/platform.h"

namespace mondlst {

namespace {

constexpr std::string_view kHelp =
    "usage: mondlst-batch [-0] [--check] [-q] [--] FILE...\n"
    "       mondlst-batch --help | --version\n"
    "Writes the question list of each DATA file to temp/<base name>.csv under the\n"
    "current directory, as mondlst does, and prints the name of each list written.\n"
    "\n"
    "  -0, --null   end each name printed with a NUL byte instead of a newline\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "  --check      write no list, but check each DATA file: one line for each thing\n"
    "               that its list would take otherwise than it looks, as\n"
    "               FILE:LINE: warning: MESSAGE [TAG] (FILE:LINE:COLUMN: where a\n"
    "               place in the line matters, in characters), then one summary\n"
    "               line on the error stream; the manual lists the tags\n"
    "               (e.g. mondlst-batch --check *.dat); a FILE named index.dat,\n"
    "               in any case, is checked as the index of the selection screen,\n"
    "               and then each DATA file that its entries name; with no FILE,\n"
    "               the index.dat of the current directory\n"
    "  -q, --quiet  with --check, print no summary line\n"
    "\n"
    "A name is taken up to its first space, as mondlst takes it, and a note on the\n"
    "error stream names the file read instead. A name with a control character\n"
    "(a line break, a tab) makes no list, since the list's header row holds it;\n"
    "--check reads the file all the same. Messages on the error stream show\n"
    "control characters as symbols.\n"
    "\n"
    "Exit status: 0 when every list was written, 1 when any file failed, 2 for a\n"
    "usage error. With --check: 0 when no file has a warning, 1 when any has one,\n"
    "2 when a file could not be read, the warnings could not be written, or for a\n"
    "usage error.\n";

}  // namespace

BatchOptions parseBatchOptions(const std::vector<std::string>& arguments) {
  BatchOptions options;
  // Element 0 is the program's name.
  size_t first = 1;
  for (; first < arguments.size(); ++first) {
    std::string_view arg = arguments[first];
    if (arg == "--") {
      // Steps past the "--" itself, so that a name after it may begin with a dash.
      ++first;
      break;
    }
    if (arg == "-0" || arg == "--null") {
      options.nulls = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (Platform::asksForHelp(arg)) {
      options.action = BatchOptions::Action::help;
      // The first deciding argument wins: "--help --bogus" shows the help, "--bogus --help" is a
      // usage error.
      return options;
    } else if (arg == "--version") {
      options.action = BatchOptions::Action::version;
      // This test must follow those of the known options, since it matches them too. A lone "-" is
      // too short for it and counts as a file; "-0q" is one unknown option, not two flags.
      return options;
    } else if (arg.size() > 1 && arg[0] == '-') {
      options.action = BatchOptions::Action::usageError;
      options.unknownOption = arg;
      return options;
    } else {
      break;
    }
  }
  // For "-q a.dat -0" the loop stops at index 2, so the files are "a.dat" and "-0".
  if (first < arguments.size()) {
    options.files.assign(arguments.begin() + static_cast<std::ptrdiff_t>(first), arguments.end());
  } else if (options.check) {
    // The notebook of the current directory, as the program finds it.
    options.files = {"index.dat"};
  } else {
    // unknownOption stays empty here, by which runBatch knows to print the usage line alone.
    options.action = BatchOptions::Action::usageError;
  }
  return options;
}

std::string batchHelp() {
  std::string help(kHelp);
  if (Platform::manualsBesidePrograms()) {
    help += "\nThe manual is " + Platform::manualOf("mondlst-batch") + ", beside the program.\n";
  }
  return help;
}

std::string batchUsageLine() {
  // The cut drops the first line's own newline, so the hint lands on the same line.
  return std::string(kHelp.substr(0, kHelp.find('\n'))) + " (--help tells more)\n";
}

}  // namespace mondlst
