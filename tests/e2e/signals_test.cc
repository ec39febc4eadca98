// The terminal and the files after the ways a run can be cut short: a
// signal at each kind of wait and while a list is written, a window that
// changes size, and an input that ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "piped_run.h"
#include "terminal_harness.h"

extern char** environ;

namespace mondlst::e2e {
namespace {

const char* kMore = "続きがあります。何かキーを押して下さい。";
const char* kAnother = "他のDATAファイルの問題一覧も作成しますか？";

// True for the name of a created file that has not been closed yet.
bool isTemporary(const std::string& name) { return name.starts_with("."); }

// Whether some process is writing a list in `temp`: under a temporary name
// there, or unnamed (open and shown in /proc as "temp/#INODE (deleted)").
bool listBeingWritten(const fs::path& temp) {
  for (const std::string& name : namesIn(temp)) {
    if (isTemporary(name)) return true;
  }
  std::error_code ignored;
  const std::string unnamed = temp.string() + "/#";
  for (const auto& process : fs::directory_iterator("/proc", ignored)) {
    for (const auto& fd : fs::directory_iterator(process.path() / "fd", ignored)) {
      std::string target = fs::read_symlink(fd.path(), ignored).string();
      if (target.starts_with(unnamed)) return true;
    }
  }
  return false;
}

enum class Wait { StartMenu, LineInput, PagePause };

struct Ending {
  const char* name;
  int signal;
  const char* keys;  // sent on the terminal instead of a signal, if set
};

// What the test log shows of a case.
const char* nameOf(Wait wait) {
  static const char* const kWaits[] = {"StartMenu", "LineInput", "PagePause"};
  return kWaits[static_cast<int>(wait)];
}
void PrintTo(Wait wait, std::ostream* os) { *os << nameOf(wait); }
void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class SignalAtAWait : public ::testing::TestWithParam<std::tuple<Wait, Ending>> {};

TEST_P(SignalAtAWait, EndsByTheSignalWithTheTerminalAndTheFilesInOrder) {
  auto [wait, ending] = GetParam();
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  Notebook book = notebook(15);  // 17 list lines: more than a page
  writeFile(dir.path() / "a.dat", book.data);
  Tree expected = treeOf(dir.path());

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  if (wait != Wait::StartMenu) {
    t.send("n");
    ASSERT_TRUE(t.waitForText("FileName="));
  }
  if (wait == Wait::LineInput) {
    t.send("half typed");
    ASSERT_TRUE(t.waitForText("half typed")) << t.screenDump();
  }
  if (wait == Wait::PagePause) {
    t.send("a.dat\r");
    ASSERT_TRUE(t.waitForText(kMore)) << t.screenDump();
    expected["temp/a.csv"] = listOf("a.dat", book);
  }
  t.waitForQuiet(100ms);
  ASSERT_FALSE(t.exited());

  if (ending.keys != nullptr) {
    t.send(ending.keys);
  } else {
    t.sendSignal(ending.signal);
  }
  EXPECT_EQ(t.waitForExit(), ExitResult::signaled(ending.signal)) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored());
  Tree now = treeOf(dir.path());
  EXPECT_EQ(now, expected) << treeDifference(expected, now);
}

std::string nameOfCase(const ::testing::TestParamInfo<std::tuple<Wait, Ending>>& info) {
  return std::string(nameOf(std::get<0>(info.param))) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryWait, SignalAtAWait,
    ::testing::Combine(::testing::Values(Wait::StartMenu, Wait::LineInput, Wait::PagePause),
                       ::testing::Values(Ending{"Terminate", SIGTERM, nullptr},
                                         Ending{"Hangup", SIGHUP, nullptr},
                                         Ending{"CtrlC", SIGINT, "\x03"})),
    nameOfCase);

TEST(Signals, TerminateWhileTheListIsWrittenLeavesTheEarlierList) {
  TempDir dir;
  const fs::path temp = dir.path() / "temp";
  fs::create_directory(temp);
  const std::string earlier = "earlier list\r\n";
  writeFile(temp / "a.csv", earlier);
  // About 3 MB, so that the list takes a while to write.
  Notebook book = notebook(100000, "q");
  writeFile(dir.path() / "a.dat", book.data);

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("n");
  ASSERT_TRUE(t.waitForText("FileName="));
  t.send("a.dat\r");
  // The signal goes as soon as the list is seen being written.
  bool seen = false;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    seen = listBeingWritten(temp);
    if (!seen) std::this_thread::sleep_for(200us);
  }
  if (!seen) {
    GTEST_SKIP() << "the list was never seen being written, so no signal could reach it then";
  }
  t.sendSignal(SIGTERM);
  EXPECT_EQ(t.waitForExit(10000ms), ExitResult::signaled(SIGTERM)) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored());

  std::vector<std::string> names = namesIn(temp);
  EXPECT_EQ(names, std::vector<std::string>{"a.csv"});
  std::string list = readFile(temp / "a.csv");
  if (list != earlier && list == listOf("a.dat", book)) {
    GTEST_SKIP() << "the list was complete before the signal arrived";
  }
  EXPECT_EQ(list, earlier) << "a list of " << list.size() << " bytes replaced the earlier one";
}

TEST(Signals, WindowResizedMidRunDoesNoHarm) {
  enum class At { StartMenu, PagePause };
  struct Case {
    const char* what;
    At at;
    int cols, rows;
  } cases[] = {
      {"wider and taller at the start menu", At::StartMenu, 120, 40},
      {"narrower and shorter at the page pause", At::PagePause, 60, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.path() / "temp");
    Notebook book = notebook(15);
    writeFile(dir.path() / "a.dat", book.data);

    Terminal t(dir.path());
    ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
    if (c.at == At::StartMenu) {
      t.resize(c.cols, c.rows);
      t.waitForQuiet(100ms);
    }
    t.send("n");
    ASSERT_TRUE(t.waitForText("FileName=")) << t.screenDump();
    t.send("a.dat\r");
    ASSERT_TRUE(t.waitForText(kMore)) << t.screenDump();
    if (c.at == At::PagePause) {
      t.resize(c.cols, c.rows);
      // Too small for the screen: the notice, and the page again once the
      // window is large enough.
      ASSERT_TRUE(t.waitForText("Please make the terminal at least 80×25.")) << t.screenDump();
      t.resize(80, 25);
      ASSERT_TRUE(t.waitForText(kMore)) << t.screenDump();
    }
    t.send(" ");
    ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
    t.send("n");
    ASSERT_TRUE(t.waitForText("よろしいですか")) << t.screenDump();
    t.send("y");
    EXPECT_EQ(t.waitForExit(), ExitResult::exited(0)) << t.screenDump();
    EXPECT_TRUE(t.settingsRestored());
    EXPECT_EQ(namesIn(dir.path() / "temp"), std::vector<std::string>{"a.csv"});
    EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", book));
  }
}

TEST(InputThatEnds, EndsWithOneAtAnyWaitButTheFatalScreenKeeps255) {
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string errors;
  } cases[] = {
      {"at the exit confirmation's key wait", "e", 1,
       "mondlst: the input ended before the program did\n"},
      {"in the middle of a typed name", "nhalf typ", 1,
       "mondlst: the input ended before the program did\n"},
      {"at the fatal error screen", "nmissing.dat\r", 255,
       "mondlst: F error: cannot open missing.dat: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.path() / "temp");
    Tree before = treeOf(dir.path());
    PipedRun run = runPiped({MONDLST_BINARY}, dir.path(), c.input);
    ASSERT_TRUE(run.ended) << "still running at the deadline";
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(treeOf(dir.path()), before);
  }
}

}  // namespace
}  // namespace mondlst::e2e
