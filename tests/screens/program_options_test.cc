// mondlst's command line on the scripted platform: which arguments run the
// screens, and what the others print, on which stream, with which status.
#include "screens/program_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/scripted_platform.h"

namespace mondlst {
namespace {

using Action = ProgramOptions::Action;
using Names = std::vector<std::string>;

const std::string kUsage = "usage: mondlst [--help | --version]\n";

TEST(ProgramOptions, TheFirstArgumentDecides) {
  struct Case {
    Names args;  // after the program's name
    Action action;
    std::string refused;
  } cases[] = {
      {{}, Action::run, ""},
      {{"--help"}, Action::help, ""},
      {{"-h"}, Action::help, ""},
      {{"--version"}, Action::version, ""},
      // Help and version together: the first wins, as in mondlst-batch.
      {{"--help", "--version"}, Action::help, ""},
      {{"--version", "--help"}, Action::version, ""},
      {{"--version", "-h", "a.dat"}, Action::version, ""},
      {{"-h", "--frobnicate"}, Action::help, ""},
      // Anything else first is refused, whatever follows it.
      {{"a.dat"}, Action::usageError, "a.dat"},
      {{"a.dat", "--help"}, Action::usageError, "a.dat"},
      {{"--verbose", "--version"}, Action::usageError, "--verbose"},
      {{"--"}, Action::usageError, "--"},
      {{""}, Action::usageError, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    Names arguments = {"mondlst"};
    arguments.insert(arguments.end(), c.args.begin(), c.args.end());
    ProgramOptions options = parseProgramOptions(arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.refused, c.refused);
  }
}

TEST(ProgramOptions, EachAnswerOnItsStreamWithItsStatus) {
  struct Case {
    Names args;
    std::optional<std::string> outputFails;  // why every write of the output fails
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"--help", "--version"}, {}, 0, programHelp(), ""},
      {{"--version", "--help"}, {}, 0, "mondlst 9.8.7\n", ""},
      {{"a.dat"}, {}, 2, "", "mondlst: no argument is taken: a.dat\n" + kUsage},
      {{"--verbose"}, {}, 2, "", "mondlst: unknown option --verbose\n" + kUsage},
      // An answer that never reached the output is a failure, not an empty
      // answer.
      {{"--help"},
       "No space left on device",
       1,
       "",
       "mondlst: cannot write the help: No space left on device\n"},
      {{"--version"}, "Broken pipe", 1, "", "mondlst: cannot write the version: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ScriptedPlatform platform;
    platform.failStandardOutput = c.outputFails;
    Names arguments = {"mondlst"};
    arguments.insert(arguments.end(), c.args.begin(), c.args.end());
    int status = answerProgramOptions(platform, parseProgramOptions(arguments), "mondlst 9.8.7\n");
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(platform.standardOutput, c.output);
    EXPECT_EQ(platform.standardErrors, c.errors);
    EXPECT_EQ(platform.screen, "") << "the screens were drawn";
  }
}

TEST(ProgramOptions, TheHelpBeginsWithTheUsageLineAndNamesEveryOption) {
  EXPECT_TRUE(programHelp().starts_with(kUsage));
  for (const char* option : {"-h, --help ", "--version "}) {
    SCOPED_TRACE(option);
    EXPECT_NE(programHelp().find(std::string("\n  ") + option), std::string::npos);
  }
  EXPECT_NE(programHelp().find(Platform::manualOf("mondlst")), std::string::npos);
  EXPECT_TRUE(programHelp().ends_with("2 for a usage error.\n"));
}

}  // namespace
}  // namespace mondlst
