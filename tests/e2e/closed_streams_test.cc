// Runs whose standard streams were closed by whoever started them: the
// program's own files and pipes never take those descriptors, and a closed
// input ends the run as an input that ends does.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "process_view.h"
#include "programs.h"
#include "terminal_harness.h"

namespace mondlst::e2e {
namespace {

TEST(ClosedStreams, AClosedInputEndsTheRunAsAnEmptyOneDoes) {
  struct Case {
    const char* what;
    bool screensInAFile;
  } cases[] = {
      {"screens on the terminal", false},
      {"screens in a file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Run {
      ExitResult result;
      std::string transcript;
      std::string screens;
    };
    auto runWith = [&](const char* input) {
      TempDir dir;
      const fs::path screens = dir.path() / "screens";
      Launch launch{.outputTo = c.screensInAFile ? screens.string() : "", .inputFrom = input};
      Terminal t(dir.path(), {}, launch);
      Run run{t.waitForExit(), t.transcript(), readFile(screens)};
      EXPECT_TRUE(t.settingsRestored());
      return run;
    };
    const Run empty = runWith("/dev/null");
    ASSERT_EQ(empty.result, ExitResult::exited(1));
    EXPECT_NE(empty.transcript.find("mondlst: the input ended before the program did\r\n"),
              std::string::npos)
        << empty.transcript;
    const Run closed = runWith("closed");
    EXPECT_EQ(closed.result, empty.result);
    EXPECT_EQ(closed.transcript, empty.transcript);
    EXPECT_EQ(closed.screens, empty.screens);
  }
}

// The list being written in `temp`, by its descriptor, or nothing when the
// program has none open there or has written nothing to it yet.
std::optional<int> listBeingWritten(pid_t pid, const fs::path& temp) {
  const fs::path dir = fs::weakly_canonical(temp);
  for (const auto& [fd, target] : openDescriptors(pid)) {
    if (fs::path(target).parent_path() == dir && descriptorSize(pid, fd).value_or(0) > 0) {
      return fd;
    }
  }
  return std::nullopt;
}

// Starts mondlst-batch in `dir` on `arguments`, with the standard streams
// that `closed` names closed and the others on /dev/null.
pid_t startBatch(const fs::path& dir, const std::vector<int>& closed,
                 std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), batchProgramPath());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string where = dir.string();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int null = open("/dev/null", O_RDWR);
    if (chdir(where.c_str()) != 0 || null < 0) _exit(126);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    close(null);
    for (int fd : closed) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

TEST(ClosedStreams, TheBatchToolKeepsItsFilesOffTheStandardDescriptors) {
  struct Case {
    const char* what;
    std::vector<int> closed;
  } cases[] = {
      {"output", {1}},
      {"output and errors", {1, 2}},
      {"input, output and errors", {0, 1, 2}},
  };
  // About 3 MB, far more than the tool holds before it writes to the list.
  const Notebook book = notebook(100000, "q");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path temp = dir.path() / "temp";
    fs::create_directory(temp);
    // The DATA file is a FIFO that the test holds open, so that the tool is
    // in the middle of it, with the list open, for as long as the test likes.
    const fs::path data = dir.path() / "a.dat";
    ASSERT_EQ(mkfifo(data.c_str(), 0600), 0) << std::strerror(errno);
    int fifo = open(data.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0) << std::strerror(errno);
    fcntl(fifo, F_SETPIPE_SZ, 1 << 20);

    pid_t pid = startBatch(dir.path(), c.closed, {"a.dat"});
    ASSERT_GT(pid, 0);
    // Fed until some of the list has been written and the tool waits for
    // more of the DATA file.
    std::string_view rest = book.data;
    std::optional<int> list;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(list && rest.empty() && sleepsInReadOf(pid, data)) &&
           std::chrono::steady_clock::now() < deadline) {
      ssize_t put = rest.empty() ? 0 : write(fifo, rest.data(), rest.size());
      if (put > 0) rest.remove_prefix(static_cast<size_t>(put));
      if (!list) list = listBeingWritten(pid, temp);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(list) << "no list was being written";
    EXPECT_TRUE(rest.empty()) << rest.size() << " bytes were never taken";
    EXPECT_GE(list.value_or(0), 3);
    for (const auto& [fd, target] : openDescriptors(pid)) {
      SCOPED_TRACE("descriptor " + std::to_string(fd) + ": " + target);
      if (fd <= 2) {
        EXPECT_EQ(target, "/dev/null");
      }
    }
    close(fifo);

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The name of the list is lost on the closed output.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(temp / "a.csv"), listOf("a.dat", book));
  }
}

}  // namespace
}  // namespace mondlst::e2e
