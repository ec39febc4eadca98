// Runs that meet real file-system trouble: each either ends on the fatal
// error screen with the tree as it was, or, for the index file, carries on
// at the name prompt.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "terminal_harness.h"

namespace mondlst::e2e {
namespace {

const char* kFatal = "  エラーが発生しましたので、MONDLST を終了します。";

// A small tmpfs, unmounted however the test ends.
class TmpfsMount {
 public:
  // Empty on success, else why it could not be mounted.
  std::string mount(const fs::path& at, const char* options) {
    if (geteuid() != 0) return "the test does not run as root";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0) {
      return std::string("mount -t tmpfs failed: ") + std::strerror(errno);
    }
    at_ = at;
    return {};
  }
  ~TmpfsMount() {
    if (at_.empty()) return;
    if (umount2(at_.c_str(), 0) != 0) umount2(at_.c_str(), MNT_DETACH);
  }

 private:
  fs::path at_;
};

struct FatalCase {
  const char* name;
  // Makes the trouble in the run's directory; returns why the case cannot
  // run here, or nothing.
  std::function<std::optional<std::string>(const fs::path& dir, TmpfsMount& mount)> setUp;
  const char* typed;
  char letter;
  const char* diagnosticStart;
  const char* reason;  // the system's words at the end of the diagnostic
};

// What the test log shows of a case.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class Faults : public ::testing::TestWithParam<FatalCase> {
 protected:
  // Declared in this order so that the mount goes before the directory.
  TempDir dir_;
  TmpfsMount mount_;
};

TEST_P(Faults, FatalScreenThenStatus255WithTheTreeAsItWas) {
  const FatalCase& c = GetParam();
  if (auto why = c.setUp(dir_.path(), mount_)) GTEST_SKIP() << *why;
  Tree before = treeOf(dir_.path());

  Terminal t(dir_.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("n");
  ASSERT_TRUE(t.waitForText("FileName="));
  t.send(c.typed);
  ASSERT_TRUE(t.waitUntil([&] { return t.row(0) == kFatal; }, 10000ms)) << t.screenDump();
  EXPECT_EQ(t.row(1), "  何かキーを押して下さい。");

  // The letter was on the console before the fatal screen cleared it.
  const std::string& shown = t.transcript();
  size_t message = shown.rfind(std::string(1, c.letter) + " error ");
  size_t fatal = shown.rfind("エラーが発生しましたので");
  ASSERT_NE(message, std::string::npos) << "no \"" << c.letter << " error \" was shown";
  EXPECT_LT(message, fatal);

  // The run waits for a key there.
  ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();
  size_t beforeKey = t.transcript().size();
  t.send("k");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(255)) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored());

  // One line on the error stream, after the key, naming the failure.
  std::string after = t.transcript().substr(beforeKey);
  size_t at = after.find("mondlst: ");
  ASSERT_NE(at, std::string::npos) << "nothing on the error stream: " << after;
  EXPECT_EQ(after.find("mondlst: ", at + 1), std::string::npos) << after;
  size_t end = after.find("\r\n", at);
  ASSERT_NE(end, std::string::npos) << after;
  std::string line = after.substr(at, end - at);
  EXPECT_TRUE(line.starts_with(c.diagnosticStart)) << line;
  EXPECT_TRUE(line.ends_with(c.reason)) << line;

  // Neither a list nor a temporary file came of it.
  Tree now = treeOf(dir_.path());
  EXPECT_EQ(now, before) << treeDifference(before, now);
}

const std::string kEarlier = "earlier list\r\n";

INSTANTIATE_TEST_SUITE_P(
    RealFiles, Faults,
    ::testing::Values(
        FatalCase{"TempIsAFile",
                  [](const fs::path& dir, TmpfsMount&) -> std::optional<std::string> {
                    writeFile(dir / "a.dat", notebook(3).data);
                    writeFile(dir / "temp", "a file, not a directory\r\n");
                    return std::nullopt;
                  },
                  // As mondlst-batch says it; mkdir would fail on the file.
                  "a.dat\r", 'F', "mondlst: F error: cannot write temp/a.csv: ",
                  "temp is not a directory (it is a file)"},
        FatalCase{"DataNameIsADirectory",
                  [](const fs::path& dir, TmpfsMount&) -> std::optional<std::string> {
                    fs::create_directory(dir / "book.dat");
                    writeFile(dir / "book.dat" / "inside.dat", notebook(1).data);
                    fs::create_directory(dir / "temp");
                    writeFile(dir / "temp" / "book.csv", kEarlier);
                    return std::nullopt;
                  },
                  "BOOK.DAT\r", 'F', "mondlst: F error: cannot open BOOK.DAT", "Is a directory"},
        FatalCase{"DiskFullWhileTheListIsWritten",
                  [](const fs::path& dir, TmpfsMount& mount) -> std::optional<std::string> {
                    fs::create_directory(dir / "temp");
                    if (std::string why = mount.mount(dir / "temp", "size=16k"); !why.empty()) {
                      return "cannot make a full disk (" + why + ")";
                    }
                    writeFile(dir / "temp" / "a.csv", kEarlier);
                    // A list of over 100 KB, many times what the disk holds.
                    writeFile(dir / "a.dat",
                              notebook(2000, "a question of some length, to make rows long").data);
                    return std::nullopt;
                  },
                  "a.dat\r", 'F', "mondlst: F error: cannot ", "No space left on device"}),
    [](const ::testing::TestParamInfo<FatalCase>& param) { return std::string(param.param.name); });

TEST(IndexFaults, IndexThatIsADirectoryIsNotFoundAndTheRunGoesOn) {
  TempDir dir;
  fs::create_directory(dir.path() / "index.dat");
  fs::create_directory(dir.path() / "temp");
  Notebook book = notebook(2);
  writeFile(dir.path() / "a.dat", book.data);

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("y");
  ASSERT_TRUE(t.waitForText("FileName=")) << t.screenDump();
  EXPECT_EQ(t.row(0), "   INDEXファイルを読み込んでいます。");
  EXPECT_EQ(t.row(1), "F error INDEXファイルが見つかりません。");
  EXPECT_EQ(t.row(5), "FileName= ?");

  // The name prompt works as ever: a list, then the way out with status 0.
  t.send("a.dat\r");
  ASSERT_TRUE(t.waitForText("他のDATAファイルの問題一覧も作成しますか？")) << t.screenDump();
  t.send("n");
  ASSERT_TRUE(t.waitForText("よろしいですか"));
  t.send("y");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(0)) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored());
  EXPECT_EQ(t.transcript().find("エラーが発生しましたので"), std::string::npos);
  EXPECT_EQ(t.transcript().find("mondlst: "), std::string::npos)
      << "a diagnostic for a run that went well";
  EXPECT_EQ(namesIn(dir.path() / "temp"), std::vector<std::string>{"a.csv"});
  EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", book));
}

}  // namespace
}  // namespace mondlst::e2e
