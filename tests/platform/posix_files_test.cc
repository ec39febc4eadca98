// The POSIX platform's files on a real directory tree in a fresh temporary
// directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/forked_child.h"
#include "platform/platform.h"
#include "platform/posix_system_faults.h"
#include "platform/scratch_directory.h"

namespace mondlst {
namespace {

namespace fs = std::filesystem;
using testing_support::Call;
using testing_support::ChildEnd;
using testing_support::exited;
using testing_support::FaultsArmed;
using testing_support::killedBy;
using testing_support::runInChild;
using testing_support::SystemFaults;
using testing_support::systemFaultsWork;

class PosixFilesTest : public testing_support::InScratchDirectory {
 protected:
  PosixFilesTest() : InScratchDirectory("mondlst-files") {}

  void TearDown() override {
    platform_.reset();
    InScratchDirectory::TearDown();
  }

  Platform& platform() {
    if (!platform_) platform_ = Platform::create();
    return *platform_;
  }

  static void put(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }

  static std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Whether the file system under `dir` makes unnamed files (O_TMPFILE),
  // as the platform does where it can.
  static bool unnamedFilesWork(const char* dir) {
#if defined(MONDLST_HAVE_O_TMPFILE)
    int probe = open(dir, O_TMPFILE | O_WRONLY, 0600);
    if (probe >= 0) close(probe);
    return probe >= 0;
#else
    (void)dir;
    return false;
#endif
  }

  static std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The whole file through the platform in the program's 128-byte reads, or
  // "error: " and the reason.
  std::string readThrough(std::string_view name) {
    FileHandle handle;
    FileError err;
    if (!platform().openFile(name, &handle, &err)) return "error: " + err.text;
    std::string contents;
    char block[128];
    long got;
    while ((got = platform().readFile(handle, block, sizeof block, &err)) > 0) {
      contents.append(block, static_cast<size_t>(got));
    }
    platform().closeFile(handle, &err);
    if (got < 0) return "error: " + err.text;
    return contents;
  }

  // Creates `name` and writes `contents`, leaving it open.
  FileHandle createWith(Platform& p, std::string_view name, const std::string& contents) {
    FileHandle handle = -1;
    FileError err;
    EXPECT_TRUE(p.createFile(name, &handle, &err)) << err.text;
    EXPECT_TRUE(p.writeFile(handle, contents.data(), contents.size(), &err)) << err.text;
    return handle;
  }

  // Reads an open file to its end through reads and bulk reads of random
  // sizes mixed, as the program's readers do. A failure ends it, with the
  // reason in `*failure`; so does a read that gives less than it was asked
  // for (a bulk read: less than whole blocks) anywhere but at the end.
  std::string readInRandomSpans(FileHandle handle, std::mt19937& random, std::string* failure) {
    auto upTo = [&](size_t most) { return static_cast<size_t>(random() % (most + 1)); };
    std::string read;
    std::vector<char> room(70000);
    FileError err;
    bool endSeen = false;
    for (;;) {
      long got;
      if (random() % 2 == 0) {
        size_t asked = 1 + upTo(5000);
        got = platform().readFile(handle, room.data(), asked, &err);
        if (got > 0) read.append(room.data(), static_cast<size_t>(got));
        if (got > 0 && endSeen) *failure = "a short read before the end";
        endSeen = endSeen || (got >= 0 && static_cast<size_t>(got) < asked);
      } else {
        // Whole blocks from where the reads so far have left off.
        bool inStep = read.size() % 128 == 0;
        got = platform().peekFile(handle, room.data(), (1 + upTo(500)) * 128, &err);
        if (got > 0 && endSeen) *failure = "a short read before the end";
        endSeen = endSeen || (inStep && got % 128 != 0);
        // Whole blocks are taken, or all that the end of the file gave.
        size_t take = got > 0 && got % 128 == 0 ? upTo(static_cast<size_t>(got) / 128) * 128
                                                : static_cast<size_t>(std::max(got, 0L));
        read.append(room.data(), take);
        platform().takeFile(handle, take);
      }
      if (got < 0) *failure = err.text;
      if (got <= 0 || !failure->empty()) return read;
    }
  }

 private:
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixFilesTest, FindsEachComponentWhateverItsCase) {
  put("voc/Lesson1.dat", "lesson1");
  put("voc/LESSON2.DAT", "exact");
  put("voc/lesson2.dat", "lower");
  put("voc/Mixed.txt", "upper M");
  put("voc/mixed.TXT", "lower m");
  put("表/ソ.dat", "sjis");
  put("data/sub/x.dat", "deep");
  // The root of the tree by its full name, in upper case and backslashes.
  std::string fromRoot = "C:";
  for (char c : root_.string()) {
    fromRoot.push_back(c == '/' ? '\\'
                                : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  struct Row {
    std::string name;
    std::string expected;
  };
  const Row rows[] = {
      {"VOC\\LESSON1.DAT", "lesson1"},
      {"VOC/LESSON1.DAT", "lesson1"},
      {"VOC\\LESSON2.DAT", "exact"},
      {"VOC\\MIXED.TXT", "upper M"},
      {"\x95\x5c\\\x83\x5c.DAT", "sjis"},
      {"DATA\\SUB\\..\\..\\VOC\\.\\LESSON1.DAT", "lesson1"},
      {"C:VOC\\LESSON1.DAT", "lesson1"},
      {fromRoot + "\\VOC\\LESSON1.DAT", "lesson1"},
      {"VOC\\MISSING.DAT", "error: No such file or directory"},
      {"NOPE\\LESSON1.DAT", "error: No such file or directory"},
      {"VOC", "error: Is a directory"},
      {"C:\\", "error: Is a directory"},
      {"VOC\\LESSON1.DAT\\X", std::string("error: ") + strerror(ENOTDIR)},
      {"\x85\x40.DAT", std::string("error: ") + strerror(EILSEQ)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    EXPECT_EQ(readThrough(row.name), row.expected);
  }
}

// The read system calls of this process so far, or -1 when the system does
// not count them.
long readCallsSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return -1;
}

TEST_F(PosixFilesTest, ReadsComeWholeUntilTheEndOfTheFile) {
  // The program takes a short read for the end of the file, so a read must
  // not return early at the end of a block; 1000 does not divide the block
  // size.
  std::string big;
  for (int i = 0; i < 200003; ++i) big.push_back(static_cast<char>(i * 7 % 251));
  put("BIG.DAT", big);
  for (size_t size : {size_t{128}, size_t{1000}}) {
    SCOPED_TRACE(size);
    FileHandle handle;
    FileError err;
    ASSERT_TRUE(platform().openFile("BIG.DAT", &handle, &err)) << err.text;
    std::string read;
    std::vector<char> block(size);
    long got;
    while ((got = platform().readFile(handle, block.data(), size, &err)) ==
           static_cast<long>(size)) {
      read.append(block.data(), size);
    }
    ASSERT_GE(got, 0) << err.text;
    read.append(block.data(), static_cast<size_t>(got));
    EXPECT_EQ(got, static_cast<long>(big.size() % size));
    EXPECT_EQ(read, big);
    EXPECT_EQ(platform().readFile(handle, block.data(), size, &err), 0);
    EXPECT_TRUE(platform().closeFile(handle, &err)) << err.text;
  }
}

// The file through bulk reads, taking a part of each peek and reading a
// small block after it, or what went wrong.
std::string peekThrough(Platform& platform, std::string_view name) {
  FileHandle handle;
  FileError err;
  if (!platform.openFile(name, &handle, &err)) return "open: " + err.text;
  std::vector<char> room(2048);
  std::string read;
  bool ended = false;
  for (long got; (got = platform.peekFile(handle, room.data(), room.size(), &err)) > 0;) {
    // Only the end of the file comes in a part of a block.
    if (ended) return "more after a peek of part of a block";
    ended = got % 128 != 0;
    size_t take =
        ended ? static_cast<size_t>(got)
              : std::min<size_t>(static_cast<size_t>(got), 128 * (3 + read.size() / 128 % 4));
    read.append(room.data(), take);
    platform.takeFile(handle, take);
    char block[128];
    long small = platform.readFile(handle, block, sizeof block, &err);
    if (small < 0) return "read: " + err.text;
    read.append(block, static_cast<size_t>(small));
  }
  platform.closeFile(handle, &err);
  return read;
}

TEST_F(PosixFilesTest, BulkReadsGiveAgainWhatIsNotTaken) {
  // A regular file, and a pipe that a writer fills a few bytes at a time:
  // a peek returns whole blocks even so, and the bytes not taken are
  // returned again before what follows them, also by the program's small
  // reads.
  std::string contents;
  for (int i = 0; i < 5000; ++i) contents.push_back(static_cast<char>('a' + i % 26));
  put("FILE.DAT", contents);
  EXPECT_EQ(peekThrough(platform(), "FILE.DAT"), contents);
  ASSERT_EQ(mkfifo("PIPE.DAT", 0600), 0);
  std::thread writer([&] {
    std::ofstream pipe("PIPE.DAT", std::ios::binary);
    for (size_t at = 0; at < contents.size(); at += 100) {
      pipe << contents.substr(at, 100) << std::flush;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_EQ(peekThrough(platform(), "PIPE.DAT"), contents);
  writer.join();
}

TEST_F(PosixFilesTest, SmallReadsAreServedFromLargeBlocks) {
  put("BIG.DAT", std::string(1 << 20, 'x'));
  long before = readCallsSoFar();
  if (before < 0) GTEST_SKIP() << "no count of read calls in /proc/self/io";
  EXPECT_EQ(readThrough("BIG.DAT").size(), size_t{1} << 20);
  // 8192 reads of 128 bytes; a few dozen calls at most for 1 MiB.
  EXPECT_LT(readCallsSoFar() - before, 100);
}

TEST_F(PosixFilesTest, CreatedFileIsSpelledAsGivenInTheDirectoryFound) {
  fs::create_directory("temp");
  FileHandle handle = createWith(platform(), "TEMP\\LESSON1.CSV", "a,b\r\n");
  FileError err;
  ASSERT_TRUE(platform().closeFile(handle, &err)) << err.text;
  EXPECT_EQ(namesIn("temp"), std::set<std::string>{"LESSON1.CSV"});
  EXPECT_EQ(contentsOf("temp/LESSON1.CSV"), "a,b\r\n");
}

TEST_F(PosixFilesTest, CreateReplacesTheFileOfTheNameInAnyCase) {
  put("temp/lesson1.csv", "old");
  FileHandle handle = createWith(platform(), "TEMP\\LESSON1.CSV", "new");
  FileError err;
  ASSERT_TRUE(platform().closeFile(handle, &err)) << err.text;
  EXPECT_EQ(namesIn("temp"), std::set<std::string>{"lesson1.csv"});
  EXPECT_EQ(contentsOf("temp/lesson1.csv"), "new");
}

TEST_F(PosixFilesTest, EarlierFileStaysUntilTheCreatedOneIsClosed) {
  put("temp/LIST.CSV", "earlier");
  FileHandle handle = createWith(platform(), "TEMP\\LIST.CSV", "later");
  EXPECT_EQ(contentsOf("temp/LIST.CSV"), "earlier");
  // Until it is closed, the new list has no name, or only a temporary one
  // beside the target.
  EXPECT_LE(namesIn("temp").size(), 2u);
  EXPECT_EQ(namesIn("temp").count("LIST.CSV"), 1u);
  FileError err;
  ASSERT_TRUE(platform().closeFile(handle, &err)) << err.text;
  EXPECT_EQ(namesIn("temp"), std::set<std::string>{"LIST.CSV"});
  EXPECT_EQ(contentsOf("temp/LIST.CSV"), "later");
}

#if !defined(__SANITIZE_ADDRESS__)
// A real fault: a write through a pointer that the compiler cannot know
// to be null.
void writeThroughNull() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
#endif

TEST_F(PosixFilesTest, UnclosedCreateIsDiscardedOnEveryWayOut) {
  struct Row {
    const char* way;
    std::function<void(Platform&)> end;
    ChildEnd expected;
  };
  const Row rows[] = {
    {"terminate(0)", [](Platform& p) { p.terminate(0, {}); }, exited(0)},
    {"terminate(255)", [](Platform& p) { p.terminate(255, {}); }, exited(255)},
    {"SIGTERM", [](Platform&) { raise(SIGTERM); }, killedBy(SIGTERM)},
    {"SIGINT", [](Platform&) { raise(SIGINT); }, killedBy(SIGINT)},
    {"SIGHUP", [](Platform&) { raise(SIGHUP); }, killedBy(SIGHUP)},
    {"abort", [](Platform&) { abort(); }, killedBy(SIGABRT)},
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers take a fault for themselves.
    {"a fault", [](Platform&) { writeThroughNull(); }, killedBy(SIGSEGV)},
    {"a fault on a thread", [](Platform&) { std::thread(writeThroughNull).join(); },
     killedBy(SIGSEGV)},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.way);
    put("temp/LIST.CSV", "earlier");
    ChildEnd end = runInChild([&] {
      std::unique_ptr<Platform> p = Platform::create();
      createWith(*p, "TEMP\\LIST.CSV", "partial");
      row.end(*p);
      return 91;
    });
    EXPECT_EQ(end, row.expected);
    EXPECT_EQ(namesIn("temp"), std::set<std::string>{"LIST.CSV"});
    EXPECT_EQ(contentsOf("temp/LIST.CSV"), "earlier");
  }
}

TEST_F(PosixFilesTest, AListKilledWhileItIsMadeLeavesNothingThatStays) {
  // Where the file system supports unnamed files (O_TMPFILE), a SIGKILL,
  // which no handler sees, leaves no temporary file. Elsewhere it leaves the
  // named one, which the next run that writes a list there removes once it
  // is old enough: a later run of the same second must leave it alone.
  fs::create_directories("temp");
  bool unnamed = unnamedFilesWork("temp");
  put("temp/LIST.CSV", "earlier");
  ChildEnd end = runInChild([&] {
    std::unique_ptr<Platform> p = Platform::create();
    createWith(*p, "TEMP\\LIST.CSV", std::string(200000, 'x'));
    raise(SIGKILL);
    return 91;
  });
  EXPECT_EQ(end, killedBy(SIGKILL));
  EXPECT_EQ(contentsOf("temp/LIST.CSV"), "earlier");
  std::set<std::string> left = namesIn("temp");
  left.erase("LIST.CSV");
  if (unnamed) {
    EXPECT_EQ(left, std::set<std::string>{});
    return;
  }
  ASSERT_EQ(left.size(), 1u);
  const std::string leftover = "temp/" + *left.begin();
  EXPECT_TRUE(left.begin()->starts_with(".LIST.CSV.mondlst-")) << leftover;
  auto listOnce = [&](const char* name) {
    std::unique_ptr<Platform> p = Platform::create();
    FileHandle handle = createWith(*p, name, "later");
    FileError err;
    EXPECT_TRUE(p->closeFile(handle, &err)) << err.text;
  };
  listOnce("TEMP\\OTHER.CSV");
  EXPECT_TRUE(fs::exists(leftover));
  // An hour later.
  auto anHourAgo = fs::last_write_time(leftover) - std::chrono::hours(1);
  fs::last_write_time(leftover, anHourAgo);
  listOnce("TEMP\\OTHER.CSV");
  EXPECT_EQ(namesIn("temp"), (std::set<std::string>{"LIST.CSV", "OTHER.CSV"}));
}

TEST_F(PosixFilesTest, AKillAtTheRenameLeavesNoNameThatStays) {
  // A SIGKILL in the instant before a finished list's rename, as the
  // wrapped rename makes it. An unnamed list that replaces none is linked
  // under its own name and needs no rename. A temporary name that the kill
  // leaves is removed by a later run once it is too old to be a live run's,
  // and not sooner.
#if defined(MONDLST_NO_WRAPPED_CALLS)
  GTEST_SKIP() << "this linker has no --wrap, by which the system calls are made to fail";
#endif
  ASSERT_TRUE(systemFaultsWork()) << "the tests were linked without the wrapped calls";
  fs::create_directories("temp");
  const bool unnamed = unnamedFilesWork("temp");
  auto listOnce = [&](const char* name) {
    std::unique_ptr<Platform> p = Platform::create();
    FileHandle handle = createWith(*p, name, "other");
    FileError err;
    EXPECT_TRUE(p->closeFile(handle, &err)) << err.text;
  };
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier list" : "no earlier list");
    fs::remove_all("temp");
    fs::create_directories("temp");
    std::set<std::string> lists;
    if (earlier) {
      put("temp/LIST.CSV", "earlier");
      lists.insert("LIST.CSV");
    }
    ChildEnd end = runInChild([&] {
      SystemFaults faults;
      faults.killAtRename = true;
      FaultsArmed armed(faults);
      std::unique_ptr<Platform> p = Platform::create();
      FileHandle handle = createWith(*p, "TEMP\\LIST.CSV", "later");
      FileError err;
      return p->closeFile(handle, &err) ? 0 : 90;
    });
    if (unnamed && !earlier) {
      EXPECT_EQ(end, exited(0));
      EXPECT_EQ(namesIn("temp"), std::set<std::string>{"LIST.CSV"});
      EXPECT_EQ(contentsOf("temp/LIST.CSV"), "later");
      continue;
    }
    EXPECT_EQ(end, killedBy(SIGKILL));
    if (earlier) {
      EXPECT_EQ(contentsOf("temp/LIST.CSV"), "earlier");
    }
    std::set<std::string> left = namesIn("temp");
    for (const std::string& list : lists) left.erase(list);
    ASSERT_EQ(left.size(), 1u);
    const std::string leftover = "temp/" + *left.begin();
    EXPECT_TRUE(left.begin()->starts_with(".LIST.CSV.mondlst-")) << leftover;
    EXPECT_EQ(contentsOf(leftover), "later");
    // Its run has ended, but the file is fresh: it may be a run's on another
    // machine that shares the directory.
    listOnce("TEMP\\OTHER.CSV");
    lists.insert("OTHER.CSV");
    EXPECT_TRUE(fs::exists(leftover));
    fs::last_write_time(leftover, fs::last_write_time(leftover) - std::chrono::hours(1));
    listOnce("TEMP\\OTHER.CSV");
    EXPECT_EQ(namesIn("temp"), lists);
  }
}

TEST_F(PosixFilesTest, ANewListThatFailsAsItIsNamedLeavesNoFile) {
  // A list that replaces none is linked under its own name before it is
  // closed; when the link or the close fails, no file of that name stays.
#if defined(MONDLST_NO_WRAPPED_CALLS)
  GTEST_SKIP() << "this linker has no --wrap, by which the system calls are made to fail";
#endif
  ASSERT_TRUE(systemFaultsWork()) << "the tests were linked without the wrapped calls";
  fs::create_directories("temp");
  const bool unnamed = unnamedFilesWork("temp");
  struct Row {
    Call call;
    int error;
  };
  for (const Row& row : {Row{Call::linkat, EMLINK}, Row{Call::close, EIO}}) {
    SCOPED_TRACE(strerror(row.error));
    // A named temporary file is never linked.
    if (row.call == Call::linkat && !unnamed) continue;
    SystemFaults faults;
    faults.failNth(row.call, 1, row.error);
    FileError err;
    bool closed;
    {
      FaultsArmed armed(faults);
      FileHandle handle = createWith(platform(), "TEMP\\NEW.CSV", "a list");
      closed = platform().closeFile(handle, &err);
    }
    EXPECT_TRUE(faults.struck(row.call));
    EXPECT_FALSE(closed);
    EXPECT_EQ(err.text, strerror(row.error));
    EXPECT_EQ(namesIn("temp"), std::set<std::string>{});
  }
}

TEST_F(PosixFilesTest, CreateFailsWithTheSystemsReason) {
  put("temp/sub/x.csv", "");
  struct Row {
    std::string name;
    std::string expected;
  };
  const Row rows[] = {
      {"NOPE\\LIST.CSV", "No such file or directory"},
      {"TEMP", "Is a directory"},
      {"TEMP\\SUB", "Is a directory"},
      {"TEMP\\", "Is a directory"},
      {"TEMP\\SUB\\X.CSV\\Y.CSV", strerror(ENOTDIR)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    FileHandle handle;
    FileError err;
    EXPECT_FALSE(platform().createFile(row.name, &handle, &err));
    EXPECT_EQ(err.text, row.expected);
  }
  EXPECT_EQ(namesIn("temp"), std::set<std::string>{"sub"});
}

TEST_F(PosixFilesTest, AFailureSaysWhetherANameIsMissing) {
  put("temp/a.csv", "a list");
  put("book.dat", "a book");
  struct Row {
    const char* what;
    bool create;
    const char* name;
    FileError::Kind kind;
  } rows[] = {
      {"a file that is not there", false, "NONE.DAT", FileError::Kind::notFound},
      {"a directory that is not there", true, "NODIR\\A.CSV", FileError::Kind::notFound},
      {"a file on the way", true, "BOOK.DAT\\A.CSV", FileError::Kind::notADirectory},
      {"a file on the way to read", false, "BOOK.DAT\\A.DAT", FileError::Kind::notADirectory},
      {"a directory to read", false, "TEMP", FileError::Kind::other},
      {"a directory to replace", true, "TEMP", FileError::Kind::other},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FileHandle handle;
    FileError err;
    bool ok = row.create ? platform().createFile(row.name, &handle, &err)
                         : platform().openFile(row.name, &handle, &err);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.kind, row.kind);
    EXPECT_FALSE(err.text.empty());
  }
}

TEST_F(PosixFilesTest, FailedWriteIsReportedAndTheEarlierFileStays) {
  put("temp/BIG.CSV", "earlier");
  // A file size limit makes a write store part of its bytes and then fail,
  // as a full disk would. Small writes are collected, so the failure shows
  // at the write that hands the system a large block, or at the close.
  for (size_t blocks : {2u, 1000u}) {
    SCOPED_TRACE(blocks);
    ChildEnd end = runInChild([&] {
      // The platform ignores SIGXFSZ itself, so that the write fails.
      rlimit limit{1000, 1000};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::unique_ptr<Platform> p = Platform::create();
      FileHandle handle;
      FileError err;
      std::string block(600, 'x');
      if (!p->createFile("TEMP\\BIG.CSV", &handle, &err)) return 90;
      size_t failedAt = 0;
      for (size_t i = 1; i <= blocks && failedAt == 0; ++i) {
        if (!p->writeFile(handle, block.data(), block.size(), &err)) failedAt = i;
      }
      if (blocks > 1000 / 600 + 64 * 1024 / 600 && failedAt == 0) return 91;
      if (failedAt != 0 && err.text != strerror(EFBIG)) return 93;
      if (p->closeFile(handle, &err)) return 94;
      if (err.text != strerror(EFBIG)) return 95;
      return 0;
    });
    EXPECT_EQ(end, exited(0));
    EXPECT_EQ(namesIn("temp"), std::set<std::string>{"BIG.CSV"});
    EXPECT_EQ(contentsOf("temp/BIG.CSV"), "earlier");
  }
}

TEST_F(PosixFilesTest, LargeFilesAreWrittenAndReadBackWhole) {
  // Many blocks, more than the write buffer collects at once, and a last
  // one that is short; then read back in small reads.
  std::string big;
  for (int i = 0; i < (1 << 20) + 77; ++i) big.push_back(static_cast<char>(i * 13 % 253));
  auto writeAndReadBack = [&] {
    put("temp/BIG.CSV", "earlier");
    FileHandle handle;
    FileError err;
    if (!platform().createFile("TEMP\\BIG.CSV", &handle, &err)) return "create: " + err.text;
    for (size_t at = 0; at < big.size(); at += 128) {
      size_t count = std::min<size_t>(128, big.size() - at);
      if (!platform().writeFile(handle, big.data() + at, count, &err)) return "write: " + err.text;
    }
    if (!platform().closeFile(handle, &err)) return "close: " + err.text;
    if (contentsOf("temp/BIG.CSV") != big) return std::string("written wrong");
    if (readThrough("TEMP\\BIG.CSV") != big) return std::string("read wrong");
    return std::string();
  };
  EXPECT_EQ(writeAndReadBack(), "");
}

TEST_F(PosixFilesTest, RandomSizesOfFilesReadsAndWritesKeepEveryByte) {
  // Files of random sizes written in writes of random sizes, then read
  // back in reads and bulk reads of random sizes mixed; and, with a file
  // size limit that a write reaches, a list that fails and leaves the
  // existing one unchanged and no temporary file beside it.
  std::mt19937 random(20261220);
  auto upTo = [&](size_t most) { return static_cast<size_t>(random() % (most + 1)); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(upTo(300000), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    put("temp/R.CSV", "earlier");
    size_t limit = round % 4 == 3 && !bytes.empty() ? upTo(bytes.size() - 1) : 0;
    ChildEnd end = runInChild([&] {
      if (limit != 0) {
        rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
      }
      Platform& p = platform();
      FileHandle handle;
      FileError err;
      if (!p.createFile("TEMP\\R.CSV", &handle, &err)) return 90;
      bool failed = false;
      for (size_t at = 0; at < bytes.size() && !failed;) {
        size_t count = std::min(bytes.size() - at, 1 + upTo(70000));
        failed = !p.writeFile(handle, bytes.data() + at, count, &err);
        at += count;
      }
      failed = !p.closeFile(handle, &err) || failed;
      if (failed != (limit != 0 && limit < bytes.size())) return 91;
      return 0;
    });
    ASSERT_EQ(end, exited(0));
    EXPECT_EQ(namesIn("temp"), std::set<std::string>{"R.CSV"});
    if (limit != 0) {
      EXPECT_EQ(contentsOf("temp/R.CSV"), "earlier");
      continue;
    }
    ASSERT_EQ(contentsOf("temp/R.CSV").size(), bytes.size());
    FileHandle handle;
    FileError err;
    ASSERT_TRUE(platform().openFile("TEMP\\R.CSV", &handle, &err)) << err.text;
    std::string failure;
    std::string read = readInRandomSpans(handle, random, &failure);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(platform().closeFile(handle, &err)) << err.text;
    EXPECT_TRUE(read == bytes) << read.size() << " bytes read of " << bytes.size();
  }
}

TEST_F(PosixFilesTest, CallsThatFailOrFallShortLoseNoByteAndLeaveNothing) {
  // Under the file services, the system calls transfer only part of what
  // they are asked for, are interrupted, or fail, as pipes, signals, full
  // disks and failing devices make them do. A failure is reported by the
  // service that hit it; a list that failed leaves the existing one and no
  // temporary file, and frees its slot for the next; otherwise every byte
  // arrives.
#if defined(MONDLST_NO_WRAPPED_CALLS)
  GTEST_SKIP() << "this linker has no --wrap, by which the system calls are made to fail";
#endif
  ASSERT_TRUE(systemFaultsWork()) << "the tests were linked without the wrapped calls";
  std::mt19937 random(20261221);
  auto upTo = [&](size_t most) { return static_cast<size_t>(random() % (most + 1)); };
  struct Failure {
    Call call;
    int error;
  };
  const Failure kWriting[] = {{Call::write, ENOSPC},
                              {Call::write, EIO},
                              {Call::close, EIO},
                              {Call::linkat, EMLINK},
                              {Call::rename, EACCES}};
  int listsFailed = 0;
  int readsFailed = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(upTo(1200000), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    put("temp/F.CSV", "earlier");

    SystemFaults writing;
    writing.random.seed(static_cast<unsigned>(round));
    writing.shortTransfers = random() % 2 == 0;
    writing.interrupts = random() % 2 == 0;
    const Failure* failure = nullptr;
    if (round % 3 != 0) {
      failure = &kWriting[random() % std::size(kWriting)];
      writing.failNth(failure->call, failure->call == Call::write ? 1 + upTo(3) : 1,
                      failure->error);
    }
    std::string reason;
    {
      FaultsArmed armed(writing);
      FileHandle handle;
      FileError err;
      ASSERT_TRUE(platform().createFile("TEMP\\F.CSV", &handle, &err)) << err.text;
      bool wrote = true;
      for (size_t at = 0; at < bytes.size() && wrote;) {
        size_t count = std::min(bytes.size() - at, 1 + upTo(70000));
        wrote = platform().writeFile(handle, bytes.data() + at, count, &err);
        at += count;
      }
      if (!wrote) {
        reason = err.text;
        // The program abandons a list that failed; closing it must fail too.
        if (random() % 2 == 0) {
          platform().discardFile(handle);
        } else {
          EXPECT_FALSE(platform().closeFile(handle, &err));
          EXPECT_EQ(err.text, reason);
        }
      } else if (!platform().closeFile(handle, &err)) {
        reason = err.text;
      }
    }
    bool failed = !reason.empty();
    EXPECT_EQ(failed, writing.anyStruck()) << reason;
    if (failure != nullptr && failed) {
      EXPECT_EQ(reason, strerror(failure->error));
    }
    EXPECT_EQ(namesIn("temp"), std::set<std::string>{"F.CSV"});
    if (failed) {
      ++listsFailed;
      EXPECT_EQ(contentsOf("temp/F.CSV"), "earlier");
      continue;
    }
    ASSERT_TRUE(contentsOf("temp/F.CSV") == bytes);

    SystemFaults reading;
    reading.random.seed(static_cast<unsigned>(round) + 1000);
    reading.shortTransfers = random() % 2 == 0;
    reading.interrupts = random() % 2 == 0;
    if (round % 2 == 0) reading.failNth(Call::read, 1 + upTo(bytes.size() / 65536 + 1), EIO);
    std::string readFailure;
    std::string read;
    {
      FaultsArmed armed(reading);
      FileHandle handle;
      FileError err;
      ASSERT_TRUE(platform().openFile("TEMP\\F.CSV", &handle, &err)) << err.text;
      read = readInRandomSpans(handle, random, &readFailure);
      EXPECT_TRUE(platform().closeFile(handle, &err)) << err.text;
    }
    EXPECT_EQ(!readFailure.empty(), reading.struck(Call::read));
    if (readFailure.empty()) {
      EXPECT_TRUE(read == bytes) << read.size() << " bytes read of " << bytes.size();
    } else {
      ++readsFailed;
      EXPECT_EQ(readFailure, strerror(EIO));
      EXPECT_TRUE(bytes.starts_with(read))
          << "a read that failed gave bytes that are not the file's";
    }
  }
  // Both kinds of failure happened often enough for the test to mean
  // something.
  EXPECT_GE(listsFailed, 20);
  EXPECT_GE(readsFailed, 5);
}

TEST_F(PosixFilesTest, AFileIsOnlyReadOrWrittenTheWayItWasOpened) {
  // Each wrong use twice in a row, between reads and writes that succeed,
  // so that the cached files of the last read and the last write are used.
  put("IN.DAT", std::string(1000, 'x'));
  fs::create_directory("temp");
  FileHandle in, out;
  FileError err;
  ASSERT_TRUE(platform().openFile("IN.DAT", &in, &err)) << err.text;
  ASSERT_TRUE(platform().createFile("temp\\OUT.CSV", &out, &err)) << err.text;
  char block[128] = {};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(platform().readFile(in, block, 128, &err), 128) << err.text;
    EXPECT_TRUE(platform().writeFile(out, block, 128, &err)) << err.text;
    for (int again = 0; again < 2; ++again) {
      err = {};
      EXPECT_FALSE(platform().writeFile(in, block, 128, &err));
      EXPECT_NE(err.kind, FileError::Kind::none);
    }
    for (int again = 0; again < 2; ++again) {
      err = {};
      EXPECT_EQ(platform().readFile(out, block, 128, &err), -1);
      EXPECT_NE(err.kind, FileError::Kind::none);
    }
  }
  EXPECT_TRUE(platform().closeFile(out, &err)) << err.text;
  EXPECT_TRUE(platform().closeFile(in, &err)) << err.text;
  EXPECT_EQ(contentsOf("temp/OUT.CSV"), std::string(256, 'x'));
}

TEST_F(PosixFilesTest, AReplacedFileKeepsItsMode) {
  put("temp/a.csv", "earlier");
  ASSERT_EQ(chmod("temp/a.csv", 0600), 0);
  FileHandle handle = createWith(platform(), "TEMP\\A.CSV", "new");
  FileError err;
  ASSERT_TRUE(platform().closeFile(handle, &err)) << err.text;
  struct stat st;
  ASSERT_EQ(stat("temp/a.csv", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(contentsOf("temp/a.csv"), "new");
}

TEST_F(PosixFilesTest, NewFileHasTheModeOfAnyNewFile) {
  fs::create_directory("temp");
  mode_t before = umask(027);
  FileHandle handle = createWith(platform(), "TEMP\\LIST.CSV", "x");
  umask(before);
  FileError err;
  ASSERT_TRUE(platform().closeFile(handle, &err)) << err.text;
  struct stat st;
  ASSERT_EQ(stat("temp/LIST.CSV", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace mondlst
