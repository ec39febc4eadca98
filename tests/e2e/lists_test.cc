// Whole runs on a terminal along both roads: lists built from real files,
// shown page by page, and what is left on disk.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "piped_run.h"
#include "terminal_harness.h"

namespace mondlst::e2e {
namespace {

const char* kMore = "続きがあります。何かキーを押して下さい。";
const char* kAnother = "他のDATAファイルの問題一覧も作成しますか？";

TEST(Lists, TypedNameTwoListsPagedAndQuit) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  Notebook book = notebook(15);  // 17 list lines: a page of 11 and the rest
  writeFile(dir.path() / "Lesson1.dat", book.data);
  fs::create_directory(dir.path() / "voc");
  writeFile(dir.path() / "voc" / "LESSON2.DAT", book.data);

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("n");
  ASSERT_TRUE(t.waitForText("FileName="));
  t.send("lesson1.dat\r");
  ASSERT_TRUE(t.waitForText(kMore)) << t.screenDump();
  // The first page: the reading message, 11 list lines, the pause.
  EXPECT_EQ(t.row(0), "   一覧ファイルを読み込んでいます。");
  EXPECT_EQ(t.row(2), " 2, 4,0001, word 1");
  EXPECT_EQ(t.row(11), " 38, 40,0010, word 10");
  t.send(" ");
  ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
  t.send("y");
  ASSERT_TRUE(t.waitForText("FileName="));
  // A drive without a separator is the current directory; "/" separates too.
  t.send("C:voc/Lesson2.DAT\r");
  ASSERT_TRUE(t.waitForText(kMore)) << t.screenDump();
  t.send("x");
  ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
  t.send("n");
  ASSERT_TRUE(t.waitForText("よろしいですか"));
  t.send("y");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(0));
  EXPECT_TRUE(t.settingsRestored());

  // Each list under the name the screen showed, and nothing half-written.
  EXPECT_EQ(namesIn(dir.path() / "temp"), (std::vector<std::string>{"Lesson2.csv", "lesson1.csv"}));
  EXPECT_EQ(readFile(dir.path() / "temp" / "lesson1.csv"), listOf("lesson1.dat", book));
  EXPECT_EQ(readFile(dir.path() / "temp" / "Lesson2.csv"), listOf("C:voc/Lesson2.DAT", book));
}

TEST(Lists, FailingBuildLeavesTheEarlierListAndEndsWith255) {
  struct Case {
    const char* what;
    const char* typed;
    bool makeTemp;
    std::string_view error;  // the line on the error stream, after the screen
  } cases[] = {
      {"no temp directory", "a.dat\r", false,
       "mondlst: F error: cannot write temp/a.csv: there is no temp directory here (make it with: "
       "mkdir temp)\r\n"},
      {"a name that cannot be opened", "missing.dat\r", true,
       "mondlst: F error: cannot open missing.dat: No such file or directory\r\n"},
      {"a directory as the name", "voc\r", true,
       "mondlst: F error: cannot open voc: Is a directory\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "a.dat", notebook(3).data);
    fs::create_directory(dir.path() / "voc");
    if (c.makeTemp) {
      fs::create_directory(dir.path() / "temp");
      writeFile(dir.path() / "temp" / "a.csv", "earlier\r\n");
    }
    Terminal t(dir.path());
    ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
    t.send("n");
    ASSERT_TRUE(t.waitForText("FileName="));
    t.send(c.typed);
    ASSERT_TRUE(t.waitForText("エラーが発生しましたので")) << t.screenDump();
    t.send("k");
    EXPECT_EQ(t.waitForExit(), ExitResult::exited(255));
    EXPECT_TRUE(t.settingsRestored());
    EXPECT_TRUE(t.transcript().ends_with(c.error)) << t.transcript();
    if (c.makeTemp) {
      EXPECT_EQ(namesIn(dir.path() / "temp"), std::vector<std::string>{"a.csv"});
      EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), "earlier\r\n");
    }
  }
}

TEST(Lists, IndexRoadChooseByDigitPageWithArrowsTwoLists) {
  TempDir dir;
  fs::create_directory(dir.path() / "TEMP");
  fs::create_directory(dir.path() / "words");
  Notebook book = notebook(2);
  writeFile(dir.path() / "ANIMALS.DAT", book.data);
  writeFile(dir.path() / "words" / "Colours.dat", book.data);
  std::string index =
      toSjis("; 単語帳\r\nDATA file index\r\nscreen lines =  6\r\n") + "#0001 ANIMALS.DAT  " +
      toSjis("動物の名前") + "\r\n" + "#0002 NONE.DAT  missing\r\n" + "L0003  W003 " +
      std::string("words\\colours.dat").append(42 - 17, ' ') + toSjis("色") + "\r\n";
  writeFile(dir.path() / "Index.Dat", index);

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("\x1b[A");  // the up arrow: use index.dat
  ASSERT_TRUE(t.waitForText("ファイル番号")) << t.screenDump();
  // Two rows a page: the frame closes in column 79, the label at its cells.
  EXPECT_EQ(t.cellAt(1, 79), "*");
  EXPECT_EQ(t.cellAt(2, 79), "*");
  EXPECT_EQ(t.cellAt(4, 79), "*");
  EXPECT_EQ(t.columnOf(1, "動物の名前"), 23);
  // A narrow arrow is followed by a blank, so that it fills its two cells.
  EXPECT_EQ(t.columnOf(3, "↓ /N=次の行へ"), 41);
  EXPECT_EQ(t.cursor(), (CursorPos{4, 18}));
  t.send("1");
  // Six screen lines make pages of three list lines.
  ASSERT_TRUE(t.waitForText(kMore)) << t.screenDump();
  t.send(" ");
  ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
  t.send("\r");
  ASSERT_TRUE(t.waitForText("ファイル番号"));
  t.send("\x1b[B");  // a row down: entries 2 and 3
  ASSERT_TRUE(t.waitUntil([&] { return t.row(2).find("W003") != std::string::npos; }))
      << t.screenDump();
  EXPECT_EQ(t.columnOf(2, "色"), 2 + 8 + 42 + 6);
  t.send("2");
  ASSERT_TRUE(t.waitForText(kMore)) << t.screenDump();
  t.send(" ");
  ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitForText("よろしいですか"));
  t.send("Y");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(0));
  EXPECT_TRUE(t.settingsRestored());
  EXPECT_EQ(readFile(dir.path() / "TEMP" / "ANIMALS.csv"), listOf("ANIMALS.DAT", book));
  EXPECT_EQ(readFile(dir.path() / "TEMP" / "colours.csv"), listOf("words\\colours.dat", book));
}

TEST(Lists, NoIndexFileThenTypingAJapaneseName) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  writeFile(dir.path() / "季節.dat", notebook(1).data);
  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("y");
  ASSERT_TRUE(t.waitForText("FileName=")) << t.screenDump();
  EXPECT_EQ(t.row(0), "   INDEXファイルを読み込んでいます。");
  EXPECT_EQ(t.row(1), "F error INDEXファイルが見つかりません。");
  EXPECT_EQ(t.row(5), "FileName= ?");
  EXPECT_EQ(t.cursor(), (CursorPos{5, 12}));
  t.send("季節.dat\r");
  ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
  t.send("n");
  ASSERT_TRUE(t.waitForText("よろしいですか"));
  t.send("\x1b");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(0));
  EXPECT_EQ(readFile(dir.path() / "temp" / "季節.csv"), listOf(toSjis("季節.dat"), notebook(1)));
}

}  // namespace
}  // namespace mondlst::e2e

namespace mondlst::e2e {
namespace {

// Keys from a pipe are a script: each key is typed when the program waits
// for one, so the keys after a page pause's key are not swept away with it.
TEST(Scripts, APipedScriptGetsPastPagePausesAndMakesTwoLists) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  Notebook first = notebook(15);   // 17 list lines: one pause
  Notebook second = notebook(25);  // 27 list lines: two pauses
  writeFile(dir.path() / "a.dat", first.data);
  writeFile(dir.path() / "b.dat", second.data);

  PipedRun run = runPiped({programPath()}, dir.path(), "na.dat\r\n yb.dat\r\n  ny");
  ASSERT_TRUE(run.ended) << "still running at the deadline";
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  size_t pauses = 0;
  // The output is what a terminal would be sent: UTF-8.
  const std::string more = kMore;
  for (size_t at = run.output.find(more); at != std::string::npos;
       at = run.output.find(more, at + 1)) {
    ++pauses;
  }
  EXPECT_EQ(pauses, 3u);
  EXPECT_NE(run.output.find("MONDLST を終了します。よろしいですか？"), std::string::npos);
  EXPECT_EQ(namesIn(dir.path() / "temp"), (std::vector<std::string>{"a.csv", "b.csv"}));
  EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", first));
  EXPECT_EQ(readFile(dir.path() / "temp" / "b.csv"), listOf("b.dat", second));
}

// Of two files whose names differ only in case, and of temp/ beside TEMP/,
// the one spelled as named is read, written and shown.
TEST(Scripts, TheFilesSpelledAsNamedAreReadWrittenAndShown) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  fs::create_directory(dir.path() / "TEMP");
  writeFile(dir.path() / "a.dat", notebook(1, "lower").data);
  writeFile(dir.path() / "A.DAT", notebook(2, "upper").data);

  PipedRun run = runPiped({programPath()}, dir.path(), "na.dat\r\nny");
  ASSERT_TRUE(run.ended) << "still running at the deadline";
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find("lower 1"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("upper"), std::string::npos) << run.output;
  EXPECT_EQ(namesIn(dir.path() / "temp"), std::vector<std::string>{"a.csv"});
  EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", notebook(1, "lower")));
  EXPECT_EQ(namesIn(dir.path() / "TEMP"), std::vector<std::string>{});
}

}  // namespace
}  // namespace mondlst::e2e
