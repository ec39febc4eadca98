// The POSIX platform's names on a real directory tree: a name spelled as a
// file is that file, another is found ignoring the case of its letters,
// and a directory is listed for it at most once while it stays unchanged.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "files/list_writer.h"
#include "platform/forked_child.h"
#include "platform/platform.h"
#include "platform/posix_system_faults.h"
#include "platform/scratch_directory.h"
#include "text/failure.h"
#include "text/text.h"

namespace mondlst {
namespace {

namespace fs = std::filesystem;
using testing_support::Call;
using testing_support::FaultsArmed;
using testing_support::SystemFaults;

// The first line of a file, read as the program reads a DATA file or a
// list, or "error: " and the reason.
std::string readThrough(Platform& platform, std::string_view name) {
  EndOfDataHandler endOfData;
  LineReader reader(platform, endOfData);
  try {
    reader.open(Text::make(name));
    Text line;
    endOfData.arm();
    if (!reader.nextLine(&line)) return "";
    reader.close();
    return std::string(line.view());
  } catch (const Failure& failure) {
    return "error: " + failure.detail();
  }
}

// Writes a list of one line, `line`, as the program writes one; returns
// the name it got, or "error: " and the reason.
std::string createThrough(Platform& platform, std::string_view name, const std::string& line) {
  ListWriter writer(platform);
  try {
    writer.create(Text::make(name));
    writer.writeBytes(line + "\r\n");
    writer.close();
    return writer.writtenName();
  } catch (const Failure& failure) {
    return "error: " + failure.detail();
  }
}

class PosixNamesTest : public testing_support::InScratchDirectory {
 protected:
  PosixNamesTest() : InScratchDirectory("mondlst-names") {}

  void SetUp() override {
    textSpace().releaseAll();
    InScratchDirectory::SetUp();
  }

  void TearDown() override {
    std::error_code ignored;
    fs::permissions(root_ / "xonly", fs::perms::owner_all, ignored);
    InScratchDirectory::TearDown();
  }

  static void put(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << contents << "\r\n";
  }

  static std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(PosixNamesTest, ANameSpelledAsAFileIsThatFileAndAnotherIsFoundInAnyCase) {
  put("a.dat", "lower a");
  put("A.DAT", "upper A");
  put("b.dat", "only lower b");
  put("C.DAT", "only upper C");
  put("index.dat", "lower index");
  put("INDEX.DAT", "upper index");
  put("Mixed.Dat", "mixed");
  put("temp/x.csv", "lower temp");
  put("TEMP/x.csv", "upper TEMP");
  struct Row {
    const char* name;
    const char* contents;
  };
  const Row reads[] = {
      {"a.dat", "lower a"},
      {"A.DAT", "upper A"},
      {"A.dat", "upper A"},  // spelled as neither: the upper-case one
      {"b.dat", "only lower b"},
      {"B.DAT", "only lower b"},
      {"c.dat", "only upper C"},
      {"index.dat", "lower index"},
      {"INDEX.DAT", "upper index"},
      {"MIXED.DAT", "mixed"},
      {"temp\\x.csv", "lower temp"},
      {"TEMP\\X.CSV", "upper TEMP"},
      {"Temp/x.csv", "upper TEMP"},
      {"missing.dat", "error: cannot open missing.dat: No such file or directory"},
  };
  std::unique_ptr<Platform> platform = Platform::create();
  for (const Row& row : reads) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readThrough(*platform, row.name), row.contents);
  }
  // A file created under a name is the one read under it; the file of the
  // other spelling stays as it was; an existing file found in another case
  // keeps its spelling.
  struct Creation {
    const char* name;
    const char* made;
    const char* untouched;  // a file of another spelling, and its contents
    const char* itsContents;
  };
  const Creation creations[] = {
      {"temp\\x.csv", "temp/x.csv", "TEMP/x.csv", "upper TEMP"},
      {"TEMP\\x.csv", "TEMP/x.csv", "temp/x.csv", "temp\\x.csv"},
      {"temp\\new.csv", "temp/new.csv", "TEMP/x.csv", "TEMP\\x.csv"},
      {"a.dat", "a.dat", "A.DAT", "upper A"},
      {"A.DAT", "A.DAT", "a.dat", "a.dat"},
      {"B.DAT", "b.dat", "C.DAT", "only upper C"},
      {"index.dat", "index.dat", "INDEX.DAT", "upper index"},
  };
  for (const Creation& row : creations) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(createThrough(*platform, row.name, row.name), row.made);
    EXPECT_EQ(readThrough(*platform, row.name), row.name);
    EXPECT_EQ(contentsOf(row.untouched), std::string(row.itsContents) + "\r\n");
  }
}

// Reads in a directory that may be searched but not listed, for a process
// that is not root; the results, one after another, each ended by a NUL.
// Where root's privileges cannot be dropped (in a user namespace without
// nobody, say), or the process may list the directory all the same, the
// listing is refused by the wrapped opendir instead, as the kernel refuses
// it to another user, so that the case runs on every machine.
std::string readsInExecuteOnlyDirectory(const std::vector<std::string>& names) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  testing_support::ChildEnd end = testing_support::runInChild([&] {
    close(fds[0]);
    // As nobody, with no group of root's, where root's privileges can be
    // dropped; otherwise the wrapped opendir refuses the listing.
    bool nobody =
        geteuid() == 0 && setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    testing_support::SystemFaults faults;
    if (DIR* d = opendir("xonly")) {
      closedir(d);
      if (!testing_support::systemFaultsWork()) return nobody ? 3 : 2;
      faults.failNth(testing_support::Call::opendir, testing_support::SystemFaults::kEveryCall,
                     EACCES);
    }
    testing_support::FaultsArmed armed(faults);
    std::unique_ptr<Platform> platform = Platform::create(Platform::Terminal::leave);
    std::string results;
    for (const std::string& name : names) {
      results += readThrough(*platform, name);
      results.push_back('\0');
    }
    bool written =
        write(fds[1], results.data(), results.size()) == static_cast<ssize_t>(results.size());
    return written ? 0 : 1;
  });
  close(fds[1]);
  std::string results;
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
    results.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (end == testing_support::exited(2) || end == testing_support::exited(3)) {
    return end == testing_support::exited(2)
               ? "root's privileges cannot be dropped, and no wrapped opendir can refuse a listing"
               : "nobody may list a directory of mode 311, and no wrapped opendir can refuse it";
  }
  if (end != testing_support::exited(0)) return "the child ended badly";
  return results;
}

TEST_F(PosixNamesTest, AFileIsFoundAsWrittenInADirectoryThatCannotBeListed) {
  put("xonly/a.dat", "lower a");
  put("xonly/B.DAT", "upper B");
  fs::permissions("xonly", fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec |
                               fs::perms::others_exec);
  // The test's directory may be searched by the process that reads.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  struct Row {
    std::string name;
    std::string contents;
  };
  const Row rows[] = {
      {"xonly\\a.dat", "lower a"},
      {"xonly/b.dat", "upper B"},  // spelled as folded
      // Only a listing would show the file of another spelling.
      {"xonly\\A.dat", std::string("error: cannot open xonly\\A.dat: ") + strerror(EACCES)},
  };
  std::vector<std::string> names;
  for (const Row& row : rows) names.push_back(row.name);
  std::string results = readsInExecuteOnlyDirectory(names);
  std::vector<std::string> got;
  std::istringstream in(results);
  for (std::string one; std::getline(in, one, '\0');) got.push_back(one);
  ASSERT_EQ(got.size(), std::size(rows)) << results;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(got[i], rows[i].contents);
  }
}

#if !defined(MONDLST_NO_WRAPPED_CALLS)
// The name of the i-th file of a large directory, in the case of `w`.
std::string numbered(char w, int i, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%05d.%s", w, i, extension);
  return name;
}

// Changes `dir` until its change time differs from `before`, which a
// clock of coarse ticks may need more than one change for.
void changeUntilSeen(const fs::path& dir, const struct stat& before) {
  struct stat now;
  for (;;) {
    std::ofstream(dir / ".scratch").close();
    fs::remove(dir / ".scratch");
    if (stat(dir.c_str(), &now) != 0 || now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
        now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) {
      return;
    }
  }
}

#endif

TEST_F(PosixNamesTest, ADirectoryIsListedAtMostOnceWhileOnlyTheProgramChangesIt) {
#if defined(MONDLST_NO_WRAPPED_CALLS)
  GTEST_SKIP() << "this linker has no --wrap, by which the listings are counted";
#else
  ASSERT_TRUE(testing_support::systemFaultsWork()) << "linked without the wrapped calls";
  for (int i = 0; i < 20000; ++i) put("many/" + numbered('w', i, "dat"), std::to_string(i));
  std::unique_ptr<Platform> platform = Platform::create();
  SystemFaults faults;
  FaultsArmed armed(faults);
  auto listings = [&] { return faults.made[static_cast<size_t>(Call::opendir)]; };
  // Names spelled as the files are found without a listing; names in
  // another case by one listing of each directory on the way.
  int wrong = 0;
  for (int i = 1000; i < 2000; ++i) {
    wrong += readThrough(*platform, "many\\" + numbered('w', i, "dat")) != std::to_string(i);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(listings(), 0);
  for (int i = 1000; i < 2000; ++i) {
    wrong += readThrough(*platform, "MANY\\" + numbered('W', i, "DAT")) != std::to_string(i);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(listings(), 2) << "the test's directory and many/";
  // Lists that the program makes there, new or replacing a file of another
  // spelling, keep the listing up to date rather than have it read again;
  // the first one has the folder searched for leftovers of killed runs
  // (posix_temp_names.h), once.
  for (int i = 0; i < 100; ++i) {
    std::string name = numbered('N', i, "CSV");
    wrong += createThrough(*platform, "many\\" + name, name) != "many/" + name;
  }
  EXPECT_EQ(createThrough(*platform, "many\\W00007.DAT", "seven"), "many/w00007.dat");
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(readThrough(*platform, "many\\n00042.csv"), "N00042.CSV");
  EXPECT_EQ(readThrough(*platform, "many\\W00007.DAT"), "seven");
  EXPECT_EQ(listings(), 3);
  // A file that another program adds is found: the listing is read again.
  struct stat before;
  ASSERT_EQ(stat("many", &before), 0);
  put("many/Late.dat", "late");
  changeUntilSeen("many", before);
  EXPECT_EQ(readThrough(*platform, "many\\LATE.DAT"), "late");
  EXPECT_EQ(listings(), 4);
#endif
}

}  // namespace
}  // namespace mondlst
