// The batch tool on the scripted platform: what each command line prints,
// on which stream, with which status, and which lists it leaves.
#include "batch/batch_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "platform/scripted_platform.h"
#include "text/sjis_codec.h"
#include "text/text.h"

namespace mondlst {
namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

// A list as messages name it, with the system's separator.
std::string shownList(const std::string& base) {
  // Only the "cannot write" and "cannot close" messages are compared through this name. Names on
  // standard output and the "made again" notes are expected with a literal backslash, whatever
  // nameSeparator() gives.
  return std::string("temp") + Platform::nameSeparator() + base;
}

const std::string kNotebook = "Q#0001#\r\nq\r\nA#0001#\r\na\r\n";

// The list of kNotebook under the DATA file's name (UTF-8).
std::string listOfNotebook(const std::string& name) {
  // The row's 2 and 4 are the lines just after the two markers, where the question and answer
  // texts start. The total of 5 is one more than the four line ends of kNotebook. The whole text
  // is turned into Shift-JIS because lists are compared byte for byte.
  return sjis::fromUtf8("問題文開始,解答文開始,問題番号,問題文 (DATAfile=" + name +
                        ")\r\n 2, 4,0001, q\r\n,,, 以上 問題数= 1問、 総行数= 5行。\r\n");
}

// What one call of runBatch leaves: its exit status and the full text of both streams.
struct Ran {
  int status;
  std::string output;
  std::string errors;
};

// Each test puts files into the scripted platform, calls run() and compares status, streams and
// lists. Nothing touches a real disk, and failures are set as members of the platform before the
// run.
class BatchRunTest : public ::testing::Test {
 protected:
  // textSpace() is reached through a free function and not owned by the fixture, so whatever an
  // earlier test left there is released before each test starts.
  void SetUp() override { textSpace().releaseAll(); }

  void addFile(const std::string& utf8Name, const std::string& bytes) {
    // The key goes through keyOf(), so files are found as the platform matches names, whatever
    // their case. Adding a name that is there already replaces its bytes, which the control
    // character test relies on.
    platform.files[ScriptedPlatform::keyOf(sjis::fromUtf8(utf8Name))] = bytes;
  }
  // Gives null when there is no such list. The pointer leads into platform.files, so it must not
  // be used after the platform is assigned anew.
  std::string* listFile(const std::string& utf8Name) {
    auto it = platform.files.find(ScriptedPlatform::keyOf("temp\\" + sjis::fromUtf8(utf8Name)));
    return it == platform.files.end() ? nullptr : &it->second;
  }
  Ran run(const Names& args) {
    // The program's own name comes first, as in argv, so the options and files start at index 1.
    Names arguments = {"mondlst-batch"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    int status = runBatch(platform, arguments, "mondlst-batch 9.8.7\n");
    // Both streams are taken whole from the platform, not just what this call added. A test that
    // calls run() twice on one platform has to clear them in between.
    return {status, platform.standardOutput, platform.standardErrors};
  }

  ScriptedPlatform platform;
};

// Help and version end with status 0 on standard output; a usage error ends with 2 on the error
// stream. A lone "-0" names no file, so it gets the usage line just as an empty command line does,
// without an "unknown option" line before it.
TEST_F(BatchRunTest, HelpVersionAndUsageErrors) {
  const std::string usage =
      "usage: mondlst-batch [-0] [--check] [-q] [--] FILE... (--help tells more)\n";
  struct Case {
    Names args;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"--help", "a.dat"}, 0, std::string(batchHelp()), ""},
      {{"-h"}, 0, std::string(batchHelp()), ""},
      {{"--version"}, 0, "mondlst-batch 9.8.7\n", ""},
      {{}, 2, "", usage},
      {{"-0"}, 2, "", usage},
      {{"-x", "a.dat"}, 2, "", "mondlst-batch: unknown option -x\n" + usage},
      // The option as given, but never a control character.
      {{"-\x1b[2J", "a.dat"}, 2, "", "mondlst-batch: unknown option -\u241B[2J\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    // A fresh platform drops the files, stream texts and injected failures of the case before, so
    // the cases do not depend on their order.
    platform = ScriptedPlatform();
    // The file exists and could be listed, so the empty createdNames below shows that the command
    // line alone kept the tool from making a list.
    addFile("a.dat", kNotebook);
    Ran ran = run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.output, c.output);
    EXPECT_EQ(ran.errors, c.errors);
    EXPECT_TRUE(platform.createdNames.empty());
  }
}

// Output that cannot be written turns the status from 0 to 1, and the reason goes to the error
// stream. With both options given, the message speaks of the version: the one that comes first is
// obeyed.
TEST_F(BatchRunTest, AHelpOrVersionThatIsLostIsAFailure) {
  struct Case {
    Names args;
    std::string errors;
  } cases[] = {
      {{"--help"}, "mondlst-batch: cannot write the help: No space left on device\n"},
      {{"--version", "--help"},
       "mondlst-batch: cannot write the version: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    platform = ScriptedPlatform();
    platform.failStandardOutput = "No space left on device";
    Ran ran = run(c.args);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.output, "");
    EXPECT_EQ(ran.errors, c.errors);
  }
}

// The ending follows the -0 or --null option alone. Whether standard output is a terminal changes
// nothing, and the last name gets its ending too.
TEST_F(BatchRunTest, EachNameEndsWithANewlineOrANul) {
  struct Case {
    bool terminal;
    Names args;
    // The NUL is added as a char to a std::string. Written inside a plain literal, it would end
    // the expected text there when converted to a string.
    std::string output;
  } cases[] = {
      {false, {"a.dat", "plain.dat"}, "temp\\a.csv\ntemp\\plain.csv\n"},
      {false, {"-0", "a.dat", "plain.dat"}, "temp\\a.csv"s + '\0' + "temp\\plain.csv" + '\0'},
      {true, {"a.dat", "plain.dat"}, "temp\\a.csv\ntemp\\plain.csv\n"},
      {true, {"--null", "a.dat"}, "temp\\a.csv"s + '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    platform = ScriptedPlatform();
    platform.outputTerminal = c.terminal;
    addFile("a.dat", kNotebook);
    addFile("plain.dat", kNotebook);
    Ran ran = run(c.args);
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(ran.output, c.output);
    EXPECT_EQ(ran.errors, "");
    // The assertion leaves the test on null, so the next line never dereferences a missing list.
    ASSERT_NE(listFile("a.csv"), nullptr);
    EXPECT_EQ(*listFile("a.csv"), listOfNotebook("a.dat"));
  }
}

// Each case runs twice on one platform: first to make lists, where the name is refused and the run
// goes on, then with --check, where the same name is read.
TEST_F(BatchRunTest, ANameWithAControlCharacterMakesNoListButIsChecked) {
  struct Case {
    std::string name;
    // A control byte is shown as the character at U+2400 plus its value: LF, 0x0A, as U+240A and
    // ESC, 0x1B, as U+241B. DEL, 0x7F, lies outside that row and is shown as U+2421. The check
    // prints the same form on standard output.
    std::string shown;  // as the error stream shows it
  } cases[] = {
      {"x\ny.dat", "x\u240Ay.dat"},     {"x\r\ny.dat", "x\u240D\u240Ay.dat"},
      {"tab\t.dat", "tab\u2409.dat"},   {"evil\x1b]0;T\x07.dat", "evil\u241B]0;T\u2407.dat"},
      {"del\x7f.dat", "del\u2421.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    platform = ScriptedPlatform();
    addFile(c.name, kNotebook);
    addFile("plain.dat", kNotebook);
    // The file fails and the next is written.
    Ran made = run({c.name, "plain.dat"});
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.output, "temp\\plain.csv\n");
    EXPECT_EQ(made.errors, "mondlst-batch: " + c.shown +
                               ": the name has control characters that a list cannot "
                               "hold\n");
    // Only the second file's list was ever created, so the refusal comes before anything is made
    // for the first.
    EXPECT_EQ(platform.createdNames, Names{"temp\\plain.csv"});
    // A check writes no list, so it reads the file.
    platform.standardErrors.clear();
    // Without clearing both streams, the second result would still hold the text of the first run.
    platform.standardOutput.clear();
    // This replaces the notebook with a lone answer marker, so the check has a warning to print
    // and the name appears in front of it.
    addFile(c.name, "A#0001#\r\n");
    Ran checked = run({"--check", c.name});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.output, c.shown +
                                  ":1: warning: answer marker without a question marker before "
                                  "it: its row has no question text [answer-without-question]\n");
    EXPECT_EQ(checked.errors, "1 file checked, 1 with problems, 1 warning\n");
  }
  // A control character past the first space is not read, and not written.
  platform = ScriptedPlatform();
  addFile("a.dat", kNotebook);
  Ran cut = run({"a.dat x\ny"});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.output, "temp\\a.csv\n");
  EXPECT_EQ(*listFile("a.csv"), listOfNotebook("a.dat"));
}

// The note goes to the error stream and leaves the status alone: "lesson 1.dat" still ends with 0
// when "lesson" can be read. A name that starts with a space is cut to nothing, which then fails
// as an empty file name.
TEST_F(BatchRunTest, ANameCutAtItsFirstSpaceIsNotedInBothModes) {
  struct Case {
    Names args;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"lesson 1.dat"},
       0,
       "temp\\lesson.csv\n",
       "mondlst-batch: lesson 1.dat: reads lesson instead (a name is taken up to its first "
       "space)\n"},
      {{"--check", "lesson 1.dat"},
       0,
       "",
       "mondlst-batch: lesson 1.dat: reads lesson instead (a name is taken up to its first "
       "space)\n1 file checked, 0 with problems, 0 warnings\n"},
      // The cut name fails as any other.
      {{"missing.dat and more"},
       1,
       "",
       "mondlst-batch: missing.dat and more: reads missing.dat instead (a name is taken up to its "
       "first space)\n"
       "mondlst-batch: missing.dat and more: cannot open missing.dat: No such file or directory\n"},
      {{" lesson"},
       1,
       "",
       "mondlst-batch:  lesson: reads nothing instead (a name is taken up to its first space)\n"
       "mondlst-batch:  lesson: empty file name\n"},
      // A name without a space has no note.
      {{"lesson"}, 0, "temp\\lesson.csv\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    platform = ScriptedPlatform();
    addFile("lesson", kNotebook);
    Ran ran = run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.output, c.output);
    EXPECT_EQ(ran.errors, c.errors);
  }
  // The platform of the last case is still in place here, so this is the list made from the plain
  // name "lesson".
  EXPECT_EQ(*listFile("lesson.csv"), listOfNotebook("lesson"));
}

// Six of the eight names below test a limit or a failure of some kind, or a name outside ASCII.
// Messages and list names keep the order of the command line, and one failure is enough for status
// 1.
TEST_F(BatchRunTest, AFileThatFailsIsReportedAndTheOthersAreWritten) {
  addFile("a.dat", kNotebook);
  addFile("c.dat", kNotebook);
  addFile("季節.dat", kNotebook);
  addFile("nolist.dat", kNotebook);
  // The file itself can be read, and only the creation of its list fails.
  platform.uncreatable.insert(ScriptedPlatform::keyOf("temp\\nolist.csv"));
  // 124 + 4 = 128 bytes, one more than a name may have. The name of 123 + 4 = 127 bytes further
  // down is just at the limit.
  const std::string longName = std::string(124, 'n') + ".dat";
  Ran ran = run(
      {"a.dat", "missing.dat", "c.dat", "nolist.dat", "caf\u00e9.dat", longName, "", "季節.dat"});
  EXPECT_EQ(ran.status, 1);
  // Names are printed in UTF-8, as they were given, although addFile() stores the file under its
  // Shift-JIS name.
  EXPECT_EQ(ran.output, "temp\\a.csv\ntemp\\c.csv\ntemp\\季節.csv\n");
  EXPECT_EQ(ran.errors,
            "mondlst-batch: missing.dat: cannot open missing.dat: No such file or directory\n"
            "mondlst-batch: nolist.dat: cannot write " +
                shownList("nolist.csv") +
                ": there is no temp directory here (make it with: mkdir temp)\n"
                "mondlst-batch: caf\u00e9.dat: the name has characters that Shift-JIS cannot hold\n"
                "mondlst-batch: " +
                longName +
                ": a DATA file's name takes 1 to 127 bytes\n"
                "mondlst-batch: : a DATA file's name takes 1 to 127 bytes\n");
  EXPECT_EQ(*listFile("a.csv"), listOfNotebook("a.dat"));
  EXPECT_EQ(*listFile("季節.csv"), listOfNotebook("季節.dat"));
  EXPECT_EQ(listFile("nolist.csv"), nullptr);
  // A name of 127 bytes is taken.
  platform = ScriptedPlatform();
  const std::string longest = std::string(123, 'n') + ".dat";
  addFile(longest, kNotebook);
  EXPECT_EQ(run({longest}).status, 0) << platform.standardErrors;
}

// Covers a write that fails partway through a run in which an older list of the same name exists.
// The old bytes must survive, so the new list may take their place only once it is complete.
TEST_F(BatchRunTest, AListThatFailsLeavesTheEarlierOneAndTheNextIsWritten) {
  addFile("a.dat", kNotebook);
  addFile("b.dat", kNotebook);
  platform.files[ScriptedPlatform::keyOf("temp\\a.csv")] = "earlier\r\n";
  // The first write of the run belongs to the list of a.dat. The later ones go through, so b.dat
  // is listed as usual.
  platform.failWriteNumber = 1;
  Ran ran = run({"a.dat", "b.dat"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.output, "temp\\b.csv\n");
  EXPECT_EQ(ran.errors, "mondlst-batch: a.dat: cannot write " + shownList("a.csv") +
                            ": No space left on device\n");
  EXPECT_EQ(*listFile("a.csv"), "earlier\r\n");
  EXPECT_EQ(*listFile("b.csv"), listOfNotebook("b.dat"));
  // The handle of the failed list has to be closed as well, not only that of the finished one.
  EXPECT_TRUE(platform.unclosed.empty());
}

// The reason depends on the step that failed. When the list cannot be created, the message also
// depends on whether something named temp exists: with nothing there it offers mkdir, with a plain
// file there it says so.
TEST_F(BatchRunTest, AListThatCannotBeMadeIsNamedWithTheSystemsSeparator) {
  struct Case {
    const char* what;
    // Applied to the fresh platform after a.dat is added and before the run.
    std::function<void(ScriptedPlatform&)> inject;
    std::string reason;
  } cases[] = {
      {"no temp folder",
       [](ScriptedPlatform& p) { p.uncreatable.insert(ScriptedPlatform::keyOf("temp\\a.csv")); },
       "cannot write " + shownList("a.csv") +
           ": there is no temp directory here (make it with: mkdir temp)"},
      // mkdir would fail there, so it is not offered.
      {"a file named temp",
       [](ScriptedPlatform& p) { p.files[ScriptedPlatform::keyOf("temp")] = "a file\r\n"; },
       "cannot write " + shownList("a.csv") + ": temp is not a directory (it is a file)"},
      {"a write fails", [](ScriptedPlatform& p) { p.failWriteNumber = 1; },
       "cannot write " + shownList("a.csv") + ": No space left on device"},
      {"the close fails", [](ScriptedPlatform& p) { p.failCloseOfCreated = true; },
       "cannot close " + shownList("a.csv") + ": Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform = ScriptedPlatform();
    addFile("a.dat", kNotebook);
    c.inject(platform);
    Ran ran = run({"a.dat"});
    EXPECT_EQ(ran.status, 1);
    // A list's name is printed only after its close has succeeded, as the last case shows: there
    // every write works and still no name appears.
    EXPECT_EQ(ran.output, "");
    EXPECT_EQ(ran.errors, "mondlst-batch: a.dat: " + c.reason + "\n");
    // After a failed write or close no partial list may stay behind under the final name.
    EXPECT_EQ(listFile("a.csv"), nullptr);
  }
}

// A replaced list makes the status 1 although each list was written, and its name is printed once
// for each time it was made. The note names the last file that really made the list: with three
// files, c/X.DAT replaces the list of b/X.DAT, not that of a/X.DAT.
TEST_F(BatchRunTest, AListMadeTwiceIsReportedAndTheLastWins) {
  struct Case {
    const char* what;
    Names args;
    std::string output;
    std::string errors;
    std::string listFrom;  // the DATA file that the list is made from at the end
  } cases[] = {
      {"one base name in two folders",
       {"a/X.DAT", "b/X.DAT"},
       "temp\\X.csv\ntemp\\X.csv\n",
       "temp\\X.csv: made again from b/X.DAT; the list of a/X.DAT is replaced\n",
       "b/X.DAT"},
      // Matched as the file system matches names, whatever their case.
      {"in another case",
       {"a/x.dat", "B\\X.Dat"},
       "temp\\x.csv\ntemp\\X.csv\n",
       "temp\\X.csv: made again from B\\X.Dat; the list of a/x.dat is replaced\n",
       "B\\X.Dat"},
      {"three times",
       {"a/X.DAT", "b/X.DAT", "c/X.DAT"},
       "temp\\X.csv\ntemp\\X.csv\ntemp\\X.csv\n",
       "temp\\X.csv: made again from b/X.DAT; the list of a/X.DAT is replaced\n"
       "temp\\X.csv: made again from c/X.DAT; the list of b/X.DAT is replaced\n",
       "c/X.DAT"},
      {"the same name twice",
       {"a/X.DAT", "a/X.DAT"},
       "temp\\X.csv\ntemp\\X.csv\n",
       "temp\\X.csv: made again from a/X.DAT; the list of a/X.DAT is replaced\n",
       "a/X.DAT"},
      // A list that fails replaces nothing.
      {"the second fails",
       {"a/X.DAT", "none/X.DAT"},
       "temp\\X.csv\n",
       "mondlst-batch: none/X.DAT: cannot open none/X.DAT: No such file or directory\n",
       "a/X.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform = ScriptedPlatform();
    // Covers each spelling of a folder that the cases use. The folder "none/" is left out, so
    // opening a file in it fails.
    for (const char* folder : {"a/", "b/", "B\\", "c/"}) {
      addFile(std::string(folder) + "X.DAT", kNotebook);
    }
    Ran ran = run(c.args);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.output, c.output);
    EXPECT_EQ(ran.errors, c.errors);
    // Takes the part after the last slash or backslash, then the part before the dot: "B\X.Dat"
    // gives "X.Dat", and that gives "X.csv". Without a separator, npos + 1 is 0 and the whole name
    // is kept.
    std::string base = c.listFrom.substr(c.listFrom.find_last_of("/\\") + 1);
    std::string* list = listFile(base.substr(0, base.find('.')) + ".csv");
    ASSERT_NE(list, nullptr);
    // All the notebooks hold the same bytes, so the DATA file name in the heading is the only
    // thing that tells which of them made the list.
    EXPECT_EQ(*list, listOfNotebook(c.listFrom));
  }
  // Lists of two names are two lists, and a check makes none.
  const Names distinct = {"a/X.DAT", "b/Y.DAT"};
  const Names checked = {"--check", "a/X.DAT", "b/X.DAT"};
  for (const Names& args : {distinct, checked}) {
    SCOPED_TRACE(args[0]);
    platform = ScriptedPlatform();
    addFile("a/X.DAT", kNotebook);
    addFile("b/X.DAT", kNotebook);
    addFile("b/Y.DAT", kNotebook);
    Ran ran = run(args);
    EXPECT_EQ(ran.status, 0) << ran.errors;
    // Looks only for the note and does not ask for an empty stream, because a check prints its
    // summary there.
    EXPECT_EQ(ran.errors.find("made again"), std::string::npos) << ran.errors;
  }
}

// Losing the printed names is a failure of the run, not of one file, so the message names no DATA
// file.
TEST_F(BatchRunTest, NamesThatCannotBeWrittenFailTheRun) {
  addFile("a.dat", kNotebook);
  platform.failStandardOutput = "No space left on device";
  Ran ran = run({"a.dat"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors,
            "mondlst-batch: cannot write the names of the lists: No space left on device\n");
  // The list itself is written all the same.
  EXPECT_EQ(*listFile("a.csv"), listOfNotebook("a.dat"));
}

TEST_F(BatchRunTest, CheckPrintsEachFilesWarningsAndCountsThem) {
  addFile("clean.dat", kNotebook);
  addFile("bad.dat", "A#1#\r\nQ#0001#\r\nq\r\nQ#0001#\r\nA#0001# \r\n");
  addFile("evil\x1b[2J.dat", "Q#0001#\r\nA#0001#\r\nend");
  // あ takes two bytes in Shift-JIS, so the four bytes after "Q#" are those two, 0x01 and the "#"
  // that should have closed the marker. That is why the number is shown with a "#" at its end.
  addFile("odd.dat", sjis::fromUtf8("Q#あ") + "\x01#\r\nA#1#\r\n");
  Ran ran = run({"--check", "bad.dat", "missing.dat", "evil\x1b[2J.dat", "odd.dat", "clean.dat"});
  EXPECT_EQ(
      ran.output,
      "bad.dat:1: warning: answer marker without a question marker before it: its row has "
      "no question text [answer-without-question]\n"
      "bad.dat:2: warning: question marker without an answer marker: its text runs on into "
      "the question on line 4 [question-without-answer]\n"
      "bad.dat:4: warning: question marker without an answer marker before the end of the "
      "data: it gets no row [question-without-answer]\n"
      "bad.dat:4: warning: question number \"0001\" is used before, on line 2 "
      "[duplicate-number]\n"
      "bad.dat:5:8: warning: starts with \"A#\" but ends in a space after its last \"#\": it "
      "is read as text, not as an answer marker [not-a-marker]\n"
      "evil\u241B[2J.dat:3: warning: last line has no line end: its 3 bytes are never read "
      "[unended-last-line]\n"
      "odd.dat:1: warning: marker is not \"Q#\", four bytes and \"#\": the question number "
      "is \"あ\u2401#\" [odd-number]\n"
      "odd.dat:2: warning: answer marker's number \"1#\" differs from the number \"あ\u2401#\" "
      "of its question on line 1 [answer-number-differs]\n");
  // The missing file is not among the 4 checked. The warnings are 5 for bad.dat, 1 for the name
  // with the escape and 2 for odd.dat, which makes 8 in 3 files.
  EXPECT_EQ(ran.errors,
            "mondlst-batch: missing.dat: cannot open missing.dat: No such file or directory\n"
            "4 files checked, 3 with problems, 8 warnings, 1 could not be read\n");
  EXPECT_EQ(ran.status, 2);
  EXPECT_TRUE(platform.createdNames.empty());
}

// Status 0 means no warnings, 1 means some, and 2 means a file could not be read, which outranks
// the warnings. -q and --quiet drop only the summary; warnings and read errors stay. With --check,
// -0 is accepted and changes nothing here.
TEST_F(BatchRunTest, ACheckEndsWithOneSummaryAndItsStatus) {
  const std::string missing =
      "mondlst-batch: missing.dat: cannot open missing.dat: No such file or directory\n";
  const std::string warning =
      "bad.dat:3: warning: last line has no line end: its 1 byte is never read "
      "[unended-last-line]\n";
  struct Case {
    Names args;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"--check", "-0", "a.dat", "b.dat"},
       0,
       "",
       "2 files checked, 0 with problems, 0 warnings\n"},
      {{"--check", "-q", "a.dat", "b.dat"}, 0, "", ""},
      {{"--check", "bad.dat", "a.dat"},
       1,
       warning,
       "2 files checked, 1 with problems, 1 warning\n"},
      {{"--check", "--quiet", "bad.dat"}, 1, warning, ""},
      // A file not read leaves the check undone, whatever the others hold.
      {{"--check", "a.dat", "missing.dat"},
       2,
       "",
       missing + "1 file checked, 0 with problems, 0 warnings, 1 could not be read\n"},
      {{"--check", "-q", "bad.dat", "missing.dat"}, 2, warning, missing},
  };
  for (const Case& c : cases) {
    // Every case has at least three arguments, so both indexes exist.
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    platform = ScriptedPlatform();
    addFile("a.dat", kNotebook);
    addFile("b.dat", kNotebook);
    addFile("bad.dat", "Q#0001#\r\nA#0001#\r\nx");
    Ran ran = run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.output, c.output);
    EXPECT_EQ(ran.errors, c.errors);
  }
}

// The check found a warning but could not deliver it, so the status is 2 and not 1. The summary
// goes to the other stream and still counts it.
TEST_F(BatchRunTest, WarningsThatCannotBeWrittenLeaveTheCheckUndone) {
  addFile("bad.dat", "Q#0001#\r\nA#0001#\r\nx");
  platform.failStandardOutput = "No space left on device";
  Ran ran = run({"--check", "bad.dat"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.errors,
            "mondlst-batch: cannot write the warnings: No space left on device\n"
            "1 file checked, 1 with problems, 1 warning\n");
}

// Without a file name the check reads index.dat, and it shows the index's name as it was given or
// assumed. Warnings of the index come first, then those of the files it names.
TEST_F(BatchRunTest, ACheckOfAnIndexChecksItsDataFilesAfterIt) {
  struct Case {
    Names args;
    std::string shown;  // the index's name in the warnings
  } cases[] = {
      {{"--check"}, "index.dat"},
      {{"--check", "INDEX.DAT"}, "INDEX.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    platform = ScriptedPlatform();
    addFile("index.dat",
            "DATA file index\r\nscreen lines = 20\r\n#0001 clean.dat  clean\r\n#0002 GONE.DAT\r\n"
            "#0003 bad.dat  bad\r\n#0004 CLEAN.DAT  again\r\n#0005 sub\\index.dat\r\n\r\n");
    addFile("clean.dat", kNotebook);
    addFile("bad.dat", "Q#0001#\r\nq\r\nA#0001#\r\nend");
    // Named by an index, a file of that name is a DATA file.
    addFile("sub\\index.dat", kNotebook);
    Ran ran = run(c.args);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.output,
              c.shown +
                  ":4: warning: cannot open the DATA file \"GONE.DAT\": No such file or directory; "
                  "choosing this entry ends the program on the error screen [missing-data-file]\n" +
                  c.shown +
                  ":8: warning: empty line after the header: the program shows the format error "
                  "screen here and offers no entry (the 5 entries before it are lost) "
                  "[index-format-error]\n"
                  "bad.dat:4: warning: last line has no line end: its 3 bytes are never read "
                  "[unended-last-line]\n");
    // The 4 files are the index, clean.dat, bad.dat and sub\index.dat: CLEAN.DAT is clean.dat
    // again and is not counted twice. GONE.DAT counts as a warning of the index, not as an
    // unreadable file, so the status is 1 and not 2.
    EXPECT_EQ(ran.errors, "4 files checked, 2 with problems, 3 warnings\n");
    EXPECT_TRUE(platform.createdNames.empty());
  }
}

TEST_F(BatchRunTest, ADataFileThatAnIndexNamesIsCheckedOnceInTheRun) {
  const std::string unended = "Q#0001#\r\nA#0001#\r\nx";
  addFile("a.dat", unended);
  addFile("b.dat", unended);
  addFile("c.dat", kNotebook);
  addFile("index.dat", "t\r\nscreen lines = 20\r\n#0001 A.DAT\r\n#0002 b.dat\r\n#0003 c.dat\r\n");
  // No missing file is reported for these entries, so they name the files added above and not
  // files inside sub.
  addFile("sub\\index.dat", "t\r\nscreen lines = 20\r\n#0001 c.dat\r\n#0002 a.dat\r\n");
  // As *.dat gives them: the index among its own notebooks. A name given
  // twice is still checked twice.
  Ran ran = run({"--check", "a.dat", "b.dat", "b.dat", "index.dat", "c.dat", "sub\\index.dat"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.output,
            "a.dat:3: warning: last line has no line end: its 1 byte is never read "
            "[unended-last-line]\n"
            "b.dat:3: warning: last line has no line end: its 1 byte is never read "
            "[unended-last-line]\n"
            "b.dat:3: warning: last line has no line end: its 1 byte is never read "
            "[unended-last-line]\n");
  // The 6 are the six arguments, with b.dat counted twice. The entries of both indexes add none,
  // since each names a file that the command line names too, and A.DAT matches a.dat.
  EXPECT_EQ(ran.errors, "6 files checked, 3 with problems, 3 warnings\n");
}

// The assumed index.dat is missing, so nothing is checked. The a.dat that lies there is not picked
// up in its place.
TEST_F(BatchRunTest, ACheckOfNoFileWithoutAnIndexCannotRead) {
  addFile("a.dat", kNotebook);
  Ran ran = run({"--check"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.output, "");
  EXPECT_EQ(ran.errors,
            "mondlst-batch: index.dat: cannot open index.dat: No such file or directory\n"
            "0 files checked, 0 with problems, 0 warnings, 1 could not be read\n");
}

}  // namespace
}  // namespace mondlst
