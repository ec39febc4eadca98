// Whole runs along both paths through the program ("roads"): a DATA file
// chosen from index.dat, and one typed by its name.
#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace mondlst {
namespace {

using Roads = ProgramTest;

const std::string kData = "Q#0001#\r\napple\r\nA#0001#\r\n" + sjisOf("りんご") + "\r\n";

size_t count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

TEST_F(Roads, TypedNameListAnotherAndQuit) {
  platform.files["LESSON1.DAT"] = kData;
  platform.files["C:\\VOC\\LESSON2.DAT"] = kData + kData;
  // The first list, another one, then the exit confirmation declined once.
  platform.type(
      "n"
      "lesson1.dat\r"
      "y"
      "C:\\VOC\\LESSON2.DAT\r"
      "n"
      "n"
      "\x1b"
      "y");
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(platform.files["TEMP\\LESSON1.CSV"],
            lineOf("問題文開始,解答文開始,問題番号,問題文 (DATAfile=lesson1.dat)") +
                " 2, 4,0001, apple\r\n" + lineOf(",,, 以上 問題数= 1問、 総行数= 5行。"));
  EXPECT_EQ(count(platform.files["TEMP\\LESSON2.CSV"], "0001, apple\r\n"), 2u);
  // The viewer showed each list; the repeat prompt came back after the
  // declined confirmation.
  EXPECT_EQ(count(platform.screen, " 2, 4,0001, apple\r\n"), 2u);
  EXPECT_EQ(count(platform.screen, lineOf("他のDATAファイルの問題一覧も作成しますか？")), 3u);
  EXPECT_EQ(
      count(platform.screen, lineOf("DATAファイルの名前を入力して、Enterキーを押して下さい。")),
      2u);
}

TEST_F(Roads, IndexRoadReturnsToTheSamePageAfterEachList) {
  platform.files["INDEX.DAT"] =
      "words\r\nscreen lines = 6\r\n#0001 ONE.DAT  first\r\n"
      "#0002 TWO.DAT  second\r\n#0003 THREE.DAT  third\r\n";
  platform.files["ONE.DAT"] = kData;
  platform.files["THREE.DAT"] = kData;
  // Page down to entries 2-3, choose row 2 (THREE), end the viewer's pause
  // (three rows make a page of six screen lines), another, row 1 (TWO,
  // missing): the fatal error screen.
  platform.type(
      "\r"
      "N"
      "2");
  platform.laterKeys = {"p", "y", "1", "k"};
  ProgramEnded ended = run();
  EXPECT_EQ(ended.status, 255);
  EXPECT_EQ(ended.diagnostic, "mondlst: F error: cannot open TWO.DAT: No such file or directory");
  EXPECT_TRUE(platform.files.count("TEMP\\THREE.CSV"));
  EXPECT_EQ(program.state.topEntry, 2);
}

TEST_F(Roads, TypingANameInsteadMakesTheRepeatPromptAskForANameAgain) {
  platform.files["INDEX.DAT"] = "words\r\nscreen lines = 20\r\n#0001 ONE.DAT\r\n";
  platform.files["ONE.DAT"] = kData;
  platform.type(
      "y"
      "f"
      "one.dat\r"
      "y"
      "\r"
      "\x1b\x1b");
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(program.state.useIndex, 0);
  // After the list, "another" led to the name entry, not the selection page.
  EXPECT_EQ(
      count(platform.screen, lineOf("DATAファイルの名前を入力して、Enterキーを押して下さい。")),
      2u);
}

}  // namespace
}  // namespace mondlst
