// The temporary names of the POSIX platform's lists, and the removal of
// those that a killed run left, on a real directory.
#include "platform/posix_temp_names.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace mondlst::posix {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t endedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

class TempNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mondlst-names-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(TempNamesTest, ANameSaysWhichProcessMadeIt) {
  std::minstd_rand random(7);
  const std::string start = "temp/.LIST.CSV.mondlst-" + std::to_string(getpid()) + "-";
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    std::string name = tempNameBeside("temp/LIST.CSV", random);
    SCOPED_TRACE(name);
    ASSERT_TRUE(name.starts_with(start));
    std::string letters = name.substr(start.size());
    EXPECT_EQ(letters.size(), 6u);
    for (char c : letters) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 100u);
  EXPECT_TRUE(tempNameBeside("LIST.CSV", random).starts_with(".LIST.CSV.mondlst-"));
}

TEST_F(TempNamesTest, OnlyTheOldFilesOfEndedRunsAreRemoved) {
  const std::string ended = std::to_string(endedProcess());
  const std::string live = std::to_string(getpid());
  struct Row {
    std::string name;
    char kind;  // 'f' a file, 'd' a directory, 'l' a symbolic link
    bool old;
    bool removed;
  };
  const Row rows[] = {
      {".LIST.CSV.mondlst-" + ended + "-Ab12Cd", 'f', true, true},
      {".a.mondlst-b.csv.mondlst-" + ended + "-zzzzzz", 'f', true, true},
      // Changed lately: perhaps a run on another machine, still writing.
      {".LIST.CSV.mondlst-" + ended + "-Ef34Gh", 'f', false, false},
      // A run that still runs, this one.
      {".LIST.CSV.mondlst-" + live + "-Ij56Kl", 'f', true, false},
      {".DIR.mondlst-" + ended + "-aaaaaa", 'd', true, false},
      {".LINK.mondlst-" + ended + "-bbbbbb", 'l', true, false},
      // Names that no run of the program makes.
      {"LIST.CSV", 'f', true, false},
      {".LIST.CSV.Ab12Cd", 'f', true, false},
      {"LIST.CSV.mondlst-" + ended + "-cccccc", 'f', true, false},
      {".mondlst-" + ended + "-dddddd", 'f', true, false},
      {".LIST.CSV.mondlst-" + ended + "-eeeee", 'f', true, false},
      {".LIST.CSV.mondlst-" + ended + "-fffffff", 'f', true, false},
      {".LIST.CSV.mondlst-" + ended + "-ggg.gg", 'f', true, false},
      {".LIST.CSV.mondlst-1x" + ended + "-hhhhhh", 'f', true, false},
      {".LIST.CSV.mondlst--iiiiii", 'f', true, false},
      {".LIST.CSV.mondlst-0-jjjjjj", 'f', true, false},
  };
  for (const Row& row : rows) {
    fs::path path = dir_ / row.name;
    if (row.kind == 'f') std::ofstream(path) << "part of a list";
    if (row.kind == 'd') fs::create_directory(path);
    if (row.kind == 'l') fs::create_symlink("LIST.CSV", path);
    if (row.old && row.kind != 'l') {
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
  }
  // A link's own time cannot be set through std::filesystem; it is old
  // enough when its target is, and that is not what decides.
  removeLeftovers(dir_.string());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(!fs::exists(fs::symlink_status(dir_ / row.name)), row.removed);
  }
}

TEST_F(TempNamesTest, TheCurrentDirectoryIsTheEmptyName) {
  fs::path leftover = dir_ / (".L.mondlst-" + std::to_string(endedProcess()) + "-Ab12Cd");
  std::ofstream(leftover) << "x";
  fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(2));
  fs::path before = fs::current_path();
  fs::current_path(dir_);
  removeLeftovers("");
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(leftover));
}

}  // namespace
}  // namespace mondlst::posix
