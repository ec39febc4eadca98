#include <gtest/gtest.h>

#include <algorithm>

#include "support/program_fixture.h"

namespace mondlst {
namespace {

class Viewer : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    program.state.listFileName = Text::make("temp\\a.csv");
  }
  void storeList(int rows) {
    std::string list;
    for (int i = 1; i <= rows; ++i) list += "row " + std::to_string(i) + "\r\n";
    platform.files["TEMP\\A.CSV"] = list;
  }
  /// The rows and pause lines the viewer printed, one letter each: "r" for a
  /// row, "P" for a pause.
  std::string pages(const std::string& shown) {
    std::string pattern;
    const std::string pause = lineOf("続きがあります。何かキーを押して下さい。");
    for (size_t i = 0; i < shown.size();) {
      if (shown.compare(i, 4, "row ") == 0) {
        pattern += 'r';
        i = shown.find("\r\n", i) + 2;
      } else if (shown.compare(i, pause.size(), pause) == 0) {
        pattern += 'P';
        i += pause.size();
      } else {
        ADD_FAILURE() << "unexpected output at " << i;
        break;
      }
    }
    return pattern;
  }
};

const std::string kReading = "\x1b[2J" + lineOf("   一覧ファイルを読み込んでいます。");

TEST_F(Viewer, PausesAfterEveryPageOfScreenLinesLessThree) {
  struct Case {
    int screenLines, rows;
    std::string pattern;
  } cases[] = {
      {14, 2, "rr"},             // a short list: no pause
      {14, 11, "rrrrrrrrrrrP"},  // exactly a page: the pause follows the last row
      {14, 12, "rrrrrrrrrrrPr"},
      {6, 7, "rrrPrrrPr"},
      {4, 3, "rPrPrP"},  // one row a page
      {3, 2, "rPrP"},    // no row a page still pauses after each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenLines);
    SCOPED_TRACE(c.rows);
    program.state.screenLines = static_cast<int16_t>(c.screenLines);
    storeList(c.rows);
    takeScreen();
    size_t pauses = std::count(c.pattern.begin(), c.pattern.end(), 'P');
    platform.laterKeys.assign(pauses, "k");
    EXPECT_EQ(enter(ScreenId::ListViewer), ScreenId::RepeatPrompt);
    std::string shown = takeScreen();
    ASSERT_EQ(shown.substr(0, kReading.size()), kReading);
    EXPECT_EQ(pages(shown.substr(kReading.size())), c.pattern);
    EXPECT_TRUE(platform.laterKeys.empty());
    EXPECT_EQ(platform.pendingKeys(), "");
  }
}

TEST_F(Viewer, KeysTypedAheadEndOnePauseAndAreDrained) {
  program.state.screenLines = 4;
  storeList(3);
  platform.type("abc");
  platform.laterKeys.assign(2, "k");
  EXPECT_EQ(enter(ScreenId::ListViewer), ScreenId::RepeatPrompt);
  // The first pause ended on the keys typed ahead; the other two waited.
  EXPECT_TRUE(platform.laterKeys.empty());
  EXPECT_EQ(platform.pendingKeys(), "");
}

TEST_F(Viewer, DrainStopsAtTheZeroOfATwoByteKey) {
  program.state.screenLines = 4;
  storeList(1);
  // At the pause: "a", then an arrow's 0 and 0x48. The drain stops at the 0
  // and leaves 0x48 for the repeat prompt, which reads it as "B".
  platform.type(std::string("a\0H", 3));
  EXPECT_EQ(enter(ScreenId::ListViewer), ScreenId::RepeatPrompt);
  EXPECT_EQ(platform.pendingKeys(), "H");
}

TEST_F(Viewer, MissingListFileIsAFailure) {
  program.state.screenLines = 14;
  try {
    enter(ScreenId::ListViewer);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::F);
  }
}

TEST_F(Viewer, RepeatPromptLeadsByTheWayTheFileWasChosen) {
  const std::string prompt = lineOf(" ") + lineOf("他のDATAファイルの問題一覧も作成しますか？") +
                             lineOf("Y/Enter/↑ : 作成する。") +
                             lineOf("N/Esc/↓   : 作成せずに、MONDLST を終了する。");
  struct Case {
    std::string keys;
    int16_t useIndex;
    ScreenId next;
    std::string after;  // printed after the prompt
  } cases[] = {
      // Every key that the README's table gives this screen.
      {"y", 1, ScreenId::FileSelection, ""},
      {"B", 1, ScreenId::FileSelection, ""},
      {"N", 1, ScreenId::ExitConfirmationKeeping, ""},
      {"\r", 0, ScreenId::FileNameEntryClearing, "\x1b[2J"},
      {"MV0F7H", 0, ScreenId::FileNameEntryClearing, "\x1b[2J"},
      {"e", 1, ScreenId::ExitConfirmationKeeping, ""},
      {" ", 0, ScreenId::ExitConfirmationKeeping, ""},
      {std::string("\0P", 2), 0, ScreenId::ExitConfirmationKeeping, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    program.state.useIndex = c.useIndex;
    program.state.returnScreen = 0;
    platform.type(c.keys);
    takeScreen();
    EXPECT_EQ(enter(ScreenId::RepeatPrompt), c.next);
    EXPECT_EQ(takeScreen(), prompt + c.after);
    if (c.next == ScreenId::ExitConfirmationKeeping) {
      EXPECT_EQ(program.state.returnScreen, 3);
    }
  }
}

TEST_F(Viewer, AnotherListFromATypedNameGivesTheTextSpaceBack) {
  program.state.useIndex = 0;
  program.state.dataFileName = Text::make("lesson1.dat");
  ASSERT_GT(textSpace().used(), 0u);
  platform.type("y");
  EXPECT_EQ(enter(ScreenId::RepeatPrompt), ScreenId::FileNameEntryClearing);
  EXPECT_EQ(textSpace().used(), 0u);
}

}  // namespace
}  // namespace mondlst
