// The terminal and the files after the ways a run can be cut short: a
// signal at each kind of wait and while a list is written, a window that
// changes size, and an input that ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "piped_run.h"
#include "process_view.h"
#include "terminal_harness.h"

extern char** environ;

namespace mondlst::e2e {
namespace {

const char* kMore = "続きがあります。何かキーを押して下さい。";
const char* kAnother = "他のDATAファイルの問題一覧も作成しますか？";

// The size of the list that `pid` has open in `temp`, whatever its name: as
// the program makes it, a file without one (an O_TMPFILE, "#INODE
// (deleted)" in /proc) or under a temporary one (".NAME.XXXXXX"). Nothing if
// it has none open.
std::optional<uintmax_t> listBeingWritten(pid_t pid, const fs::path& temp) {
  const fs::path dir = fs::weakly_canonical(temp);
  for (const auto& [fd, target] : openDescriptors(pid)) {
    if (fs::path(target).parent_path() == dir) return descriptorSize(pid, fd);
  }
  return std::nullopt;
}

// A FIFO held open by the test for writing (and reading, so that opening
// it waits for no one), fed without blocking.
class Fifo {
 public:
  explicit Fifo(const fs::path& path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A larger pipe takes the data in fewer rounds.
    if (fd_ >= 0) fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
  }
  ~Fifo() {
    if (fd_ >= 0) close(fd_);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Writes as much of `bytes` as the pipe takes now; gives how much.
  size_t feed(std::string_view bytes) {
    ssize_t put = bytes.empty() ? 0 : write(fd_, bytes.data(), bytes.size());
    return put > 0 ? static_cast<size_t>(put) : 0;
  }

 private:
  int fd_ = -1;
};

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
  ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();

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

INSTANTIATE_TEST_SUITE_P(EveryWait, SignalAtAWait,
                         ::testing::Combine(::testing::Values(Wait::StartMenu, Wait::LineInput,
                                                              Wait::PagePause),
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
  // The DATA file is a FIFO that the test holds open: the program reads what
  // it is fed and then waits for more, so that it is in the middle of the
  // list for as long as the test likes, and can never finish it.
  const fs::path data = dir.path() / "a.dat";
  Fifo fifo(data);
  ASSERT_TRUE(fifo.isOpen()) << "cannot make a FIFO: " << std::strerror(errno);
  // About 3 MB, far more than the program holds before it writes to the list.
  const std::string book = notebook(100000, "q").data;

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("n");
  ASSERT_TRUE(t.waitForText("FileName="));
  t.send("a.dat\r");
  // Fed until some of the list has been written, and then no more.
  size_t fed = 0;
  std::optional<uintmax_t> written;
  ASSERT_TRUE(t.waitUntil(
      [&] {
        fed += fifo.feed(std::string_view(book).substr(fed));
        written = listBeingWritten(t.programId(), temp);
        return written.value_or(0) > 0;
      },
      20000ms))
      << "after " << fed << " of " << book.size() << " bytes fed, "
      << (written ? "nothing of the list was written" : "no list was being written") << "\n"
      << t.screenDump();
  // The program has read all it was given and waits for the rest.
  ASSERT_TRUE(t.waitForReadOf(data)) << t.screenDump();
  ASSERT_TRUE(listBeingWritten(t.programId(), temp)) << "the list is no longer open";

  t.sendSignal(SIGTERM);
  EXPECT_EQ(t.waitForExit(), ExitResult::signaled(SIGTERM)) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored());
  // Neither the list that was cut short nor a temporary file of it is left.
  EXPECT_EQ(namesIn(temp), std::vector<std::string>{"a.csv"});
  EXPECT_EQ(readFile(temp / "a.csv"), earlier);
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
      // The menu painted again on the larger window, and the key wait back.
      ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();
      EXPECT_EQ(t.row(3), "N/Space/↓  : index.dat を使用しない。") << t.screenDump();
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
    PipedRun run = runPiped({programPath()}, dir.path(), c.input);
    ASSERT_TRUE(run.ended) << "still running at the deadline";
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(treeOf(dir.path()), before);
  }
}

}  // namespace
}  // namespace mondlst::e2e
