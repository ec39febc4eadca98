// mondlst-batch against the interactive program: the same list for the same
// name, and the exit statuses that scripts rely on.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "piped_run.h"

namespace mondlst::e2e {
namespace {

// A DATA file that takes the builder through its odd corners: a question
// cut at 77 bytes, one left open into the next, an answer with none open,
// Japanese text, a lone CR and a last line without a line end.
std::string awkwardNotebook() {
  return "LESSON\r\nQ#0001#\r\n" +
         toSjis("りんごとみかんとぶどうとももとなしとかきといちごとすいか") +
         "\r\nand a long English line that takes the text well past the cut\r\nA#0001#\r\n"
         "Q#0002#\r\nopen\rQ#0003#\r\nthree\nA#0003#\r\nA#9#\r\nQ#0004#\r\nlast";
}

TEST(Batch, WritesTheListTheProgramWritesForTheSameName) {
  struct Case {
    std::string name;  // as typed and as given on the command line
    std::string list;  // the list file under temp/
  } cases[] = {
      {"lesson.dat", "lesson.csv"},
      {"voc/Words.DAT", "Words.csv"},
      {"C:voc\\words.dat", "words.csv"},
      {"季節.dat", "季節.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir.path() / "temp");
    fs::create_directory(dir.path() / "voc");
    writeFile(dir.path() / "lesson.dat", awkwardNotebook());
    writeFile(dir.path() / "voc" / "Words.DAT", awkwardNotebook() + "\r\n");
    writeFile(dir.path() / "季節.dat", notebook(3).data);

    // The interactive road: the name typed, the list shown, no other, quit.
    PipedRun interactive = runPiped({programPath()}, dir.path(), "n" + c.name + "\r" + "ny");
    ASSERT_TRUE(interactive.ended);
    ASSERT_EQ(interactive.status, 0) << interactive.errors;
    std::string expected = readFile(dir.path() / "temp" / c.list);
    ASSERT_FALSE(expected.empty());
    fs::remove(dir.path() / "temp" / c.list);

    PipedRun batch = runPiped({batchProgramPath(), c.name}, dir.path(), "");
    ASSERT_TRUE(batch.ended);
    EXPECT_EQ(batch.status, 0) << batch.errors;
    EXPECT_EQ(batch.output, "temp/" + c.list + "\n");
    EXPECT_EQ(batch.errors, "");
    EXPECT_EQ(readFile(dir.path() / "temp" / c.list), expected);
  }
}

TEST(Batch, AFileOfManyPiecesGivesTheExactList) {
  // About a megabyte: read and marked in many pieces.
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  Notebook big = notebook(20000, "a question of some length");
  writeFile(dir.path() / "BIG.DAT", big.data);
  PipedRun batch = runPiped({batchProgramPath(), "BIG.DAT"}, dir.path(), "");
  ASSERT_TRUE(batch.ended);
  EXPECT_EQ(batch.status, 0) << batch.errors;
  EXPECT_TRUE(readFile(dir.path() / "temp" / "BIG.csv") == listOf("BIG.DAT", big));
}

TEST(Batch, AFailedListGivesUpWhatItHeldForTheNext) {
  // Reading /proc/self/mem from its start fails: each of these lists is
  // made and fails, more of them than the platform keeps unclosed at once.
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "good.dat", notebook(2).data);
  std::vector<std::string> argv = {batchProgramPath()};
  for (int i = 0; i < 70; ++i) {
    std::string name = "m" + std::to_string(i) + ".dat";
    fs::create_symlink("/proc/self/mem", dir.path() / name);
    argv.push_back(name);
  }
  argv.push_back("good.dat");
  PipedRun run = runPiped(argv, dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "temp/good.csv\n");
  EXPECT_EQ(run.errors.find("good.dat"), std::string::npos) << run.errors;
  EXPECT_EQ(readFile(dir.path() / "temp" / "good.csv"), listOf("good.dat", notebook(2)));
  // Nothing of the failed lists stays.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "temp"), fs::directory_iterator{}),
            1);
}

TEST(Batch, TheOldTemporaryListsOfEndedRunsAreRemoved) {
  // What a run killed in the instant before its rename leaves in temp/: a
  // hidden temporary name of its process. The next run removes it once it
  // is too old to be a live run's, and leaves a fresh one alone.
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "a.dat", notebook(1).data);
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string start = ".B.csv.mondlst-" + std::to_string(ended) + "-";
  const fs::path old = dir.path() / "temp" / (start + "Ab12Cd");
  const fs::path fresh = dir.path() / "temp" / (start + "Ef34Gh");
  writeFile(old, "part of a list");
  writeFile(fresh, "part of a list");
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
  PipedRun run = runPiped({batchProgramPath(), "a.dat"}, dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "temp/a.csv\n");
  EXPECT_EQ(namesIn(dir.path() / "temp"),
            (std::vector<std::string>{fresh.filename().string(), "a.csv"}));
}

TEST(Batch, NamesCannotDriveATerminalNorSplitAList) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  const std::string hostile = "evil\x1b]0;T\x07";
  writeFile(dir.path() / (hostile + ".dat"), notebook(1).data);
  writeFile(dir.path() / "x\ny.dat", notebook(1).data);
  writeFile(dir.path() / "plain.dat", notebook(1).data);
  // A name with a control character would put it into the list's header
  // row, where a line break splits the row: such a file makes no list, and
  // the others are made.
  PipedRun nulls = runPiped({batchProgramPath(), "-0", hostile + ".dat", "x\ny.dat", "plain.dat"},
                            dir.path(), "");
  EXPECT_EQ(nulls.status, 1);
  EXPECT_EQ(nulls.output, std::string("temp/plain.csv") + '\0');
  EXPECT_EQ(
      nulls.errors,
      "mondlst-batch: evil\u241B]0;T\u2407.dat: the name has control characters that a list "
      "cannot hold\n"
      "mondlst-batch: x\u240Ay.dat: the name has control characters that a list cannot hold\n");
  EXPECT_EQ(namesIn(dir.path() / "temp"), std::vector<std::string>{"plain.csv"});
  // The error stream shows every control character as a symbol.
  PipedRun missing =
      runPiped({batchProgramPath(), "--check", "\x1b]0;pwned\x07\x1b[2J\x08.dat"}, dir.path(), "");
  EXPECT_EQ(missing.status, 2);
  for (char c : missing.errors) {
    if (c == '\n') continue;  // the ends of its two lines
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "a control byte reached the error stream";
  }
  EXPECT_NE(missing.errors.find("\u241B]0;pwned\u2407\u241B[2J\u2408.dat"), std::string::npos)
      << missing.errors;
}

TEST(Batch, ThePrintedNameIsTheListWritten) {
  // A list of the name in another case is the one replaced, and its name
  // is the one printed.
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "FRUIT.DAT", notebook(1).data);
  writeFile(dir.path() / "temp" / "fruit.CSV", "earlier\r\n");
  PipedRun run = runPiped({batchProgramPath(), "FRUIT.DAT"}, dir.path(), "");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "temp/fruit.CSV\n");
  EXPECT_EQ(readFile(dir.path() / "temp" / "fruit.CSV"), listOf("FRUIT.DAT", notebook(1)));
  EXPECT_FALSE(fs::exists(dir.path() / "temp" / "FRUIT.csv"));
}

TEST(Batch, OfTwoFilesWhoseNamesDifferInCaseTheOneNamedIsRead) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "a.dat", notebook(1).data);
  writeFile(dir.path() / "A.DAT", notebook(2).data + "Q#0003#\r\n");
  PipedRun lower = runPiped({batchProgramPath(), "a.dat"}, dir.path(), "");
  EXPECT_EQ(lower.status, 0) << lower.errors;
  EXPECT_EQ(lower.output, "temp/a.csv\n");
  EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", notebook(1)));
  PipedRun checks = runPiped({batchProgramPath(), "--check", "a.dat", "A.DAT"}, dir.path(), "");
  EXPECT_EQ(checks.status, 1);
  EXPECT_EQ(checks.output,
            "A.DAT:9: warning: question marker without an answer marker before the end of the "
            "data: it gets no row [question-without-answer]\n");
  EXPECT_EQ(checks.errors, "2 files checked, 1 with problems, 1 warning\n");
  // The list of the other one replaces that list, as a list in another
  // case always does.
  PipedRun upper = runPiped({batchProgramPath(), "A.DAT"}, dir.path(), "");
  EXPECT_EQ(upper.status, 0) << upper.errors;
  EXPECT_EQ(upper.output, "temp/a.csv\n");
  // Its header and rows are A.DAT's.
  std::string rows = listOf("A.DAT", notebook(2));
  rows.resize(rows.find(notebook(2).rows) + notebook(2).rows.size());
  EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv").substr(0, rows.size()), rows);
}

TEST(Batch, AListMadeTwiceInOneRunIsAFailure) {
  // Two notebooks of one base name make one list, and the second wins; in
  // another case the file system finds the same list.
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  fs::create_directory(dir.path() / "a");
  fs::create_directory(dir.path() / "b");
  writeFile(dir.path() / "a" / "X.DAT", notebook(1).data);
  writeFile(dir.path() / "b" / "x.dat", notebook(2).data);
  PipedRun run = runPiped({batchProgramPath(), "a/X.DAT", "b/x.dat"}, dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "temp/X.csv\ntemp/X.csv\n");
  EXPECT_EQ(run.errors, "temp/X.csv: made again from b/x.dat; the list of a/X.DAT is replaced\n");
  EXPECT_EQ(readFile(dir.path() / "temp" / "X.csv"), listOf("b/x.dat", notebook(2)));
  EXPECT_EQ(namesIn(dir.path() / "temp"), std::vector<std::string>{"X.csv"});
}

TEST(Batch, MemoryThatRunsOutFailsTheFileAndTheRunGoesOn) {
  // Under address space limits from too small to enough, each run either
  // ends cleanly or says that memory ran out for a file: never an abort.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need more address space than any limit here";
#endif
  if (underEmulator()) {
    GTEST_SKIP() << "ulimit -v would limit the emulator's own address space, which is not the "
                    "program's";
  }
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "a.dat", notebook(50).data);
  writeFile(dir.path() / "b.dat", notebook(50).data);
  bool ranOut = false;
  for (int megabytes = 4; megabytes <= 80; ++megabytes) {
    SCOPED_TRACE(megabytes);
    std::string limit = "ulimit -v " + std::to_string(megabytes * 1024) + "; exec ";
    // Below some limit the C++ runtime cannot set aside the memory it
    // throws an exception in before main() runs, and any throw then aborts:
    // no program can handle that, and it shows as a version that cannot
    // be printed.
    PipedRun starts =
        runPiped({"/bin/sh", "-c", limit + batchProgramPath() + " --version"}, dir.path(), "");
    if (!starts.ended || starts.status != 0) continue;
    std::string command = limit + batchProgramPath() + " a.dat b.dat";
    PipedRun run = runPiped({"/bin/sh", "-c", command}, dir.path(), "");
    ASSERT_TRUE(run.ended);
    EXPECT_NE(run.status, -1) << "a signal ended the run: " << run.errors;
    EXPECT_EQ(run.errors.find("terminate called"), std::string::npos) << run.errors;
    if (run.errors.find("out of memory") != std::string::npos) {
      ranOut = true;
      EXPECT_EQ(run.status, 1);
    }
  }
  // Limits a megabyte apart always have one between the program's start and
  // its lists, so a run that never ran out tested nothing.
  EXPECT_TRUE(ranOut) << "no limit from 4 to 80 MB made a list run out of memory";
}

TEST(Batch, OutputThatIsLostIsAFailure) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "a.dat", notebook(2).data);
  for (const char* outputTo : {"/dev/full", "closed"}) {
    SCOPED_TRACE(outputTo);
    PipedRun run = runPiped({batchProgramPath(), "a.dat"}, dir.path(), "", outputTo);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("mondlst-batch: cannot write the names of the lists"),
              std::string::npos)
        << run.errors;
    // The list itself is written all the same.
    EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", notebook(2)));
  }
}

TEST(Batch, EachFileOnItsOwnAndTheStatusSaysWhetherAnyFailed) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "a.dat", notebook(2).data);
  writeFile(dir.path() / "b.dat", "Q#0009#\r\nleft open\r\n");
  writeFile(dir.path() / "c.dat", "A#1#\r\n");
  PipedRun run =
      runPiped({batchProgramPath(), "a.dat", "missing.dat", "b.dat", "c.dat"}, dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "temp/a.csv\ntemp/b.csv\ntemp/c.csv\n");
  EXPECT_EQ(run.errors,
            "mondlst-batch: missing.dat: cannot open missing.dat: No such file or directory\n");
  EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", notebook(2)));
  // The question left open in b.dat does not reach c.dat's row.
  EXPECT_EQ(readFile(dir.path() / "temp" / "c.csv"),
            toSjis("問題文開始,解答文開始,問題番号,問題文 (DATAfile=c.dat)\r\n, 2,,\r\n"
                   ",,, 以上 問題数= 0問、 総行数= 2行。\r\n"));
}

TEST(Batch, CheckTellsEachFilesProblemsAndWritesNoList) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "clean.dat", notebook(3).data);
  writeFile(dir.path() / "bad.dat", "A#1#\r\nQ#0001#\r\nq\r\nQ#0001#\r\nA#0001# \r\n");
  const std::string hostile = "evil\x1b[2J.dat";
  writeFile(dir.path() / hostile, "Q#0001#\r\nA#0001#\r\nend");

  PipedRun clean = runPiped({batchProgramPath(), "--check", "clean.dat"}, dir.path(), "");
  ASSERT_TRUE(clean.ended);
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.output, "");
  EXPECT_EQ(clean.errors, "1 file checked, 0 with problems, 0 warnings\n");

  // -0 is for the names of lists, and there are none.
  PipedRun run = runPiped(
      {batchProgramPath(), "-0", "--check", "bad.dat", "missing.dat", hostile, "clean.dat"},
      dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.output,
      "bad.dat:1: warning: answer marker without a question marker before it: its row has no "
      "question "
      "text [answer-without-question]\n"
      "bad.dat:2: warning: question marker without an answer marker: its text runs on into the "
      "question "
      "on line 4 [question-without-answer]\n"
      "bad.dat:4: warning: question marker without an answer marker before the end of the data: it "
      "gets "
      "no row [question-without-answer]\n"
      "bad.dat:4: warning: question number \"0001\" is used before, on line 2 [duplicate-number]\n"
      "bad.dat:5:8: warning: starts with \"A#\" but ends in a space after its last \"#\": it is "
      "read as text, not as an answer marker [not-a-marker]\n"
      "evil\u241B[2J.dat:3: warning: last line has no line end: its 3 bytes are never read "
      "[unended-last-line]\n");
  EXPECT_EQ(run.errors,
            "mondlst-batch: missing.dat: cannot open missing.dat: No such file or directory\n"
            "3 files checked, 2 with problems, 6 warnings, 1 could not be read\n");
  EXPECT_EQ(fs::directory_iterator(dir.path() / "temp"), fs::directory_iterator{});
}

TEST(Batch, CheckShowsAQuestionNumberOfOtherBytesSafely) {
  // A message quotes a question number as the file has it: shown in UTF-8,
  // a control byte as its picture, the rest of the line as for any other.
  TempDir dir;
  const std::string marker = toSjis("Q#あ") + "\x01#\r\n";
  writeFile(dir.path() / "odd.dat", marker + "A#1#\r\n" + marker + "A#1#\r\n");
  PipedRun run = runPiped({batchProgramPath(), "--check", "odd.dat"}, dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  const std::string odd =
      ": warning: marker is not \"Q#\", four bytes and \"#\": the question number is \"あ\u2401#\" "
      "[odd-number]\n";
  const std::string differs =
      ": warning: answer marker's number \"1#\" differs from the number \"あ\u2401#\" of its "
      "question on line ";
  EXPECT_EQ(run.output,
            "odd.dat:1" + odd + "odd.dat:2" + differs + "1 [answer-number-differs]\n" +
                "odd.dat:3" + odd +
                "odd.dat:3: warning: question number \"あ\u2401#\" is used before, on line 1 "
                "[duplicate-number]\n" +
                "odd.dat:4" + differs + "3 [answer-number-differs]\n");
  EXPECT_EQ(run.errors, "1 file checked, 1 with problems, 5 warnings\n");
}

// The notebooks among the samples: the files named *.dat in any case but
// the indexes, and nothing that a run leaves beside them (the lists in the
// temp folders, a script's screen, an editor's backup), so that a checkout
// where the samples have been tried, with or without git, gives the same.
std::vector<std::string> sampleNotebooks(const fs::path& examples) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(examples)) {
    std::string name = entry.path().filename().string();
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::path relative = fs::relative(entry.path(), examples);
    bool inTemp = std::find(relative.begin(), relative.end(), fs::path("temp")) != relative.end();
    if (entry.is_regular_file() && folded.ends_with(".dat") && folded != "index.dat" && !inTemp) {
      names.push_back(relative.string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Batch, TheSampleNotebooksAreTheDatFilesButTheIndexes) {
  // What a user leaves in a copy of the samples is not taken for one.
  TempDir dir;
  for (const char* folder : {"temp", "many", "many/temp"}) {
    fs::create_directory(dir.path() / folder);
  }
  for (const char* name :
       {"A.DAT", "b.dat", "index.dat", "screen.txt", "temp/A.csv", "temp/old.dat", "many/C.Dat",
        "many/INDEX.DAT", "many/temp/C.csv", ".keep"}) {
    writeFile(dir.path() / name, "");
  }
  EXPECT_EQ(sampleNotebooks(dir.path()),
            (std::vector<std::string>{"A.DAT", "b.dat", "many/C.Dat"}));
}

TEST(Batch, TheSampleNotebooksHaveNoProblems) {
  std::vector<std::string> argv = {batchProgramPath(), "--check"};
  for (const std::string& name : sampleNotebooks(MONDLST_EXAMPLES_DIR)) argv.push_back(name);
  // The three of examples/, words/Colours.dat, 季節.dat and the thirty of many/.
  ASSERT_GE(argv.size(), 2u + 35u);
  PipedRun run = runPiped(argv, MONDLST_EXAMPLES_DIR, "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            std::to_string(argv.size() - 2) + " files checked, 0 with problems, 0 warnings\n");
}

TEST(Batch, TheSampleIndexesAndTheirNotebooksHaveNoProblems) {
  struct Case {
    const char* folder;
    int notebooks;  // that the index names
  } cases[] = {{".", 4}, {"many", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    PipedRun run =
        runPiped({batchProgramPath(), "--check"}, fs::path(MONDLST_EXAMPLES_DIR) / c.folder, "");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    // The index and each of its notebooks.
    EXPECT_EQ(run.errors,
              std::to_string(1 + c.notebooks) + " files checked, 0 with problems, 0 warnings\n");
  }
}

// Names found as the program finds them, whatever their case, and the
// system's reason for one that is not there.
TEST(Batch, TheCheckOfAnIndexLooksForItsFilesAsTheProgramDoes) {
  TempDir dir;
  fs::create_directory(dir.path() / "Words");
  writeFile(dir.path() / "Words" / "lesson.dat", "Q#0001#\r\nq\r\nA#0001#\r\nend");
  writeFile(dir.path() / "INDEX.DAT",
            "title\r\nscreen lines = 25\r\n#0001 WORDS\\LESSON.DAT  a lesson\r\n"
            "#0002 gone.dat\r\n");
  PipedRun run = runPiped({batchProgramPath(), "--check"}, dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "index.dat:4: warning: cannot open the DATA file \"gone.dat\": No such file or "
            "directory; choosing this entry ends the program on the error screen "
            "[missing-data-file]\n"
            "WORDS\\LESSON.DAT:4: warning: last line has no line end: its 3 bytes are never read "
            "[unended-last-line]\n");
  EXPECT_EQ(run.errors, "2 files checked, 2 with problems, 2 warnings\n");
}

TEST(Batch, MissingTempAndUsageErrors) {
  TempDir dir;
  writeFile(dir.path() / "a.dat", notebook(1).data);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;     // exactly, or
    std::string errorPart;  // a part of the error stream
  } cases[] = {
      {{"a.dat"},
       1,
       "",
       "mondlst-batch: a.dat: cannot write temp/a.csv: there is no temp directory here (make it "
       "with: mkdir temp)\n"},
      {{}, 2, "", "usage: mondlst-batch [-0] [--check] [-q] [--] FILE... (--help tells more)\n"},
      {{"--frobnicate", "a.dat"}, 2, "", "unknown option --frobnicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    std::vector<std::string> argv = {batchProgramPath()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    PipedRun run = runPiped(argv, dir.path(), "");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.output);
    EXPECT_NE(run.errors.find(c.errorPart), std::string::npos) << run.errors;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "temp"));
}

TEST(Batch, ATempThatIsAFileIsNotTakenForAMissingOne) {
  TempDir dir;
  writeFile(dir.path() / "a.dat", notebook(1).data);
  writeFile(dir.path() / "b.dat", notebook(1).data);
  writeFile(dir.path() / "temp", "a file\r\n");
  PipedRun run = runPiped({batchProgramPath(), "a.dat", "b.dat"}, dir.path(), "");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(
      run.errors,
      "mondlst-batch: a.dat: cannot write temp/a.csv: temp is not a directory (it is a file)\n"
      "mondlst-batch: b.dat: cannot write temp/b.csv: temp is not a directory (it is a file)\n");
  EXPECT_EQ(readFile(dir.path() / "temp"), "a file\r\n");
}

// Help and version on the output with status 0; anything else on the
// command line a usage line on the error stream with status 2, and no run.
TEST(Options, BothProgramsTellHowTheyAreUsed) {
  TempDir dir;
  const std::string usage = "usage: mondlst [--help | --version]\n";
  const std::string batchUsage = "usage: mondlst-batch [-0] [--check] [-q] [--] FILE...";
  const std::string batchUsageError = batchUsage + " (--help tells more)\n";
  struct Case {
    std::vector<std::string> argv;
    int status;
    std::string outputStart;  // what the output begins with
    std::string errors;       // exactly
  } cases[] = {
      {{programPath(), "--help"}, 0, usage, ""},
      {{programPath(), "--version"}, 0, "mondlst " MONDLST_VERSION "\n", ""},
      // Of the two together, the first is answered.
      {{programPath(), "--help", "--version"}, 0, usage, ""},
      {{programPath(), "--version", "--help"}, 0, "mondlst " MONDLST_VERSION "\n", ""},
      {{batchProgramPath(), "--help", "--version"}, 0, batchUsage + "\n", ""},
      {{batchProgramPath(), "--version", "-h"}, 0, "mondlst-batch " MONDLST_VERSION "\n", ""},
      {{programPath(), "a.dat"}, 2, "", "mondlst: no argument is taken: a.dat\n" + usage},
      {{programPath(), "--verbose"}, 2, "", "mondlst: unknown option --verbose\n" + usage},
      {{batchProgramPath(), "--help"},
       0,
       batchUsage + "\n       mondlst-batch --help | --version\n",
       ""},
      {{batchProgramPath(), "--version"}, 0, "mondlst-batch " MONDLST_VERSION "\n", ""},
      {{batchProgramPath()}, 2, "", batchUsageError},
      {{batchProgramPath(), "-x", "a.dat"},
       2,
       "",
       "mondlst-batch: unknown option -x\n" + batchUsageError},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.argv) shown += arg + " ";
    SCOPED_TRACE(shown);
    PipedRun run = runPiped(c.argv, dir.path(), "");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.output.starts_with(c.outputStart)) << run.output;
    if (c.outputStart.empty()) {
      EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(run.errors, c.errors);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The version names the kernel set in use; MONDLST_KERNELS forces one, and
// a name that is no set is refused before anything else, with status 2.
TEST(Options, TheKernelSetIsNamedAndCanBeForced) {
  TempDir dir;
  const std::string kEnv = "/usr/bin/env";
  for (std::string program : {"mondlst", "mondlst-batch"}) {
    std::string binary = program == "mondlst" ? programPath() : batchProgramPath();
    std::string first = program + " " MONDLST_VERSION "\n";
    PipedRun best = runPiped({kEnv, "-u", "MONDLST_KERNELS", binary, "--version"}, dir.path(), "");
    SCOPED_TRACE(program);
    ASSERT_TRUE(best.ended);
    EXPECT_EQ(best.status, 0);
    EXPECT_TRUE(best.output == first + "kernels: portable\n" ||
                best.output == first + "kernels: sse2\n" ||
                best.output == first + "kernels: avx2\n")
        << best.output;
    PipedRun empty = runPiped({kEnv, "MONDLST_KERNELS=", binary, "--version"}, dir.path(), "");
    EXPECT_EQ(empty.output, best.output);
    PipedRun portable =
        runPiped({kEnv, "MONDLST_KERNELS=portable", binary, "--version"}, dir.path(), "");
    EXPECT_EQ(portable.status, 0);
    EXPECT_EQ(portable.output, first + "kernels: portable\n");
    EXPECT_EQ(portable.errors, "");
    for (std::vector<std::string> args : {std::vector<std::string>{"--version"}, {"--help"}, {}}) {
      std::vector<std::string> argv = {kEnv, "MONDLST_KERNELS=avx9", binary};
      argv.insert(argv.end(), args.begin(), args.end());
      PipedRun refused = runPiped(argv, dir.path(), "");
      EXPECT_EQ(refused.status, 2);
      EXPECT_EQ(refused.output, "");
      EXPECT_EQ(refused.errors, program +
                                    ": MONDLST_KERNELS=avx9: no kernel set is named avx9 "
                                    "(there are: portable sse2 avx2)\n");
    }
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Every set that the processor has gives the same check, warnings and all;
// one that it lacks is refused with what it has.
TEST(Options, EveryKernelSetChecksAlike) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  std::string bad = awkwardNotebook() + "\r\n";
  for (int i = 0; i < 40; ++i) {
    bad += "Q#000" + std::to_string(i % 7) + "#\r\n" + std::string(i, 'x') + "\x82\x20" +
           toSjis("りんご") + "\xfd\r\nA#0001#\r\n";
  }
  writeFile(dir.path() / "bad.dat", bad);
  PipedRun expected = runPiped(
      {"/usr/bin/env", "MONDLST_KERNELS=portable", batchProgramPath(), "--check", "bad.dat"},
      dir.path(), "");
  ASSERT_EQ(expected.status, 1) << expected.errors;
  ASSERT_NE(expected.output.find("[invalid-shift-jis]"), std::string::npos);
  for (std::string set : {"sse2", "avx2"}) {
    SCOPED_TRACE(set);
    PipedRun run = runPiped(
        {"/usr/bin/env", "MONDLST_KERNELS=" + set, batchProgramPath(), "--check", "bad.dat"},
        dir.path(), "");
    if (run.status == 2) {
      EXPECT_TRUE(run.errors.starts_with("mondlst-batch: MONDLST_KERNELS=" + set +
                                         ": this processor has no " + set + " (it has: portable"))
          << run.errors;
      continue;
    }
    EXPECT_EQ(run.status, expected.status);
    EXPECT_EQ(run.output, expected.output);
    EXPECT_EQ(run.errors, expected.errors);
  }
}

// Output that cannot be written, to a full disk or to no output at all:
// a message on the error stream and status 1 (2 for a check), never a
// silent success.
TEST(Options, OutputThatCannotBeWrittenIsReported) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "FRUIT.DAT", notebook(12).data);
  struct Case {
    std::vector<std::string> argv;
    std::string keys;
    std::string what;  // what cannot be written
  } cases[] = {
      {{programPath(), "--help"}, "", "mondlst: cannot write the help"},
      {{programPath(), "--version"}, "", "mondlst: cannot write the version"},
      {{batchProgramPath(), "--help"}, "", "mondlst-batch: cannot write the help"},
      {{batchProgramPath(), "--version"}, "", "mondlst-batch: cannot write the version"},
      // The screens of a script: the run ends at the first, before any list.
      {{programPath()}, "nFRUIT.DAT\rxny", "mondlst: cannot write the screen"},
  };
  struct Output {
    const char* to;
    const char* reason;
  } outputs[] = {{"/dev/full", "No space left on device"}, {"closed", "Bad file descriptor"}};
  for (const Case& c : cases) {
    for (const Output& o : outputs) {
      SCOPED_TRACE(c.argv.back() + " > " + o.to);
      PipedRun run = runPiped(c.argv, dir.path(), c.keys, o.to);
      ASSERT_TRUE(run.ended);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.errors, c.what + ": " + o.reason + "\n");
      EXPECT_TRUE(fs::is_empty(dir.path() / "temp"));
    }
  }
  // Warnings that are lost leave the check undone, as a file not read does.
  writeFile(dir.path() / "BAD.DAT", "Q#0001#\r\nA#0001#\r\nend");
  for (const Output& o : outputs) {
    SCOPED_TRACE(std::string("--check > ") + o.to);
    PipedRun run = runPiped({batchProgramPath(), "--check", "BAD.DAT"}, dir.path(), "", o.to);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, std::string("mondlst-batch: cannot write the warnings: ") + o.reason +
                              "\n1 file checked, 1 with problems, 1 warning\n");
  }
}

}  // namespace
}  // namespace mondlst::e2e
