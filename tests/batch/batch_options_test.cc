/*
 * Checks how the batch program's arguments become a BatchOptions, and that its help agrees with
 * what the parser takes. The first test runs a table of argument lists through parseBatchOptions;
 * the others compare the texts of batchHelp and batchUsageLine and feed the options of the usage
 * line back to the parser.
 */
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace mondlst {
namespace {

using Action = BatchOptions::Action;
using Names = std::vector<std::string>;

// Each row gives the whole expected result, so a flag set by mistake fails as well as one missed.
// Parsing stops at help, version or an unknown option: flags read before it stay set, and files
// after it are not collected.
TEST(BatchOptions, OptionsComeBeforeTheFirstFile) {
  struct Case {
    Names args;  // after the program's name
    Action action;
    bool nulls, check, quiet;
    Names files;
    // Empty also for the usage error of naming no file, which tells the two kinds of usage error
    // apart.
    std::string unknown;
  } cases[] = {
      {{"a.dat", "b.dat"}, Action::run, false, false, false, {"a.dat", "b.dat"}, ""},
      {{"-0", "--check", "a.dat"}, Action::run, true, true, false, {"a.dat"}, ""},
      {{"--null", "a.dat"}, Action::run, true, false, false, {"a.dat"}, ""},
      {{"--check", "-q", "a.dat"}, Action::run, false, true, true, {"a.dat"}, ""},
      {{"--quiet", "--check", "a.dat"}, Action::run, false, true, true, {"a.dat"}, ""},
      // After the first file, and after "--", everything is a file.
      {{"a.dat", "--check", "-q"},
       Action::run,
       false,
       false,
       false,
       {"a.dat", "--check", "-q"},
       ""},
      {{"--check", "--", "-0", "--"}, Action::run, false, true, false, {"-0", "--"}, ""},
      {{"-", "-0"}, Action::run, false, false, false, {"-", "-0"}, ""},
      // Help and version as soon as they come, whatever follows.
      {{"--help", "--frobnicate"}, Action::help, false, false, false, {}, ""},
      {{"-0", "-h"}, Action::help, true, false, false, {}, ""},
      {{"--version", "a.dat"}, Action::version, false, false, false, {}, ""},
      // Usage errors: an option not known, or no file to make a list of.
      {{"--check", "-x", "a.dat"}, Action::usageError, false, true, false, {}, "-x"},
      {{"--Check", "a.dat"}, Action::usageError, false, false, false, {}, "--Check"},
      {{}, Action::usageError, false, false, false, {}, ""},
      {{"--"}, Action::usageError, false, false, false, {}, ""},
      // A check of no file is that of the current directory's index.
      {{"-0", "--check"}, Action::run, true, true, false, {"index.dat"}, ""},
      {{"--check", "-q", "--"}, Action::run, false, true, true, {"index.dat"}, ""},
  };
  for (const Case& c : cases) {
    // The joined arguments name the failing row in the test's output.
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    // The parser is given the program's name first, as in argv, and must not take it for a file.
    Names arguments = {"mondlst-batch"};
    arguments.insert(arguments.end(), c.args.begin(), c.args.end());
    BatchOptions options = parseBatchOptions(arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.nulls, c.nulls);
    EXPECT_EQ(options.check, c.check);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.files, c.files);
    EXPECT_EQ(options.unknownOption, c.unknown);
  }
}

TEST(BatchOptions, TheUsageLineIsTheHelpsFirst) {
  EXPECT_TRUE(
      batchHelp().starts_with("usage: mondlst-batch [-0] [--check] [-q] [--] FILE...\n"
                              "       mondlst-batch --help | --version\n"));
  // Where the manuals are files beside the programs, the help ends by
  // naming its own.
  const std::string end = Platform::manualsBesidePrograms()
                              ? "usage error.\n\nThe manual is mondlst-batch.html, beside the "
                                "program.\n"
                              : "usage error.\n";
  // Matching the very end also proves that the manual's line is absent where the platform has no
  // manuals beside the programs.
  EXPECT_TRUE(batchHelp().ends_with(end)) << batchHelp();
  // The short form is the help's first line with a pointer to --help before the line break.
  EXPECT_EQ(batchUsageLine(),
            "usage: mondlst-batch [-0] [--check] [-q] [--] FILE... (--help tells more)\n");
}

TEST(BatchOptions, TheHelpNamesEveryOptionThatIsTaken) {
  const std::string help = batchHelp();
  // Only the first line is searched, since the option list further down would also hold these
  // names.
  const std::string usage = help.substr(0, help.find('\n'));
  for (const char* option : {"-0", "--check", "-q", "--"}) {
    SCOPED_TRACE(option);
    // The closing bracket matters: "[--" alone would be found in "[--check]" even if "[--]" were
    // gone.
    EXPECT_NE(usage.find(std::string("[") + option + "]"), std::string::npos) << usage;
    // A file is given because "--" with nothing after it is a usage error by itself.
    EXPECT_NE(parseBatchOptions({"mondlst-batch", option, "a.dat"}).action, Action::usageError);
  }
  for (const char* option : {"-0, --null", "-h, --help", "--version", "--check", "-q, --quiet"}) {
    SCOPED_TRACE(option);
    // The line break and two spaces tie the match to the start of an entry, and the space after it
    // keeps a longer option name from passing.
    EXPECT_NE(help.find(std::string("\n  ") + option + " "), std::string::npos) << help;
  }
}

}  // namespace
}  // namespace mondlst
