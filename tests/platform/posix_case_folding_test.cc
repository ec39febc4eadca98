// The POSIX platform's files on a file system that ignores case, as FAT
// does (a USB stick, a memory card) and APFS and HFS+ as macOS makes them:
// on any file system with lstat made to ignore case, and on a FAT image,
// mounted by the kernel's vfat or else by fusefat, where the machine allows
// it (as root, with dosfstools).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "platform/posix_system_faults.h"

namespace mondlst {
namespace {

namespace fs = std::filesystem;

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A FAT file system mounted on a fresh directory for the test's life, or
// the reason why none could be.
class FatMount {
 public:
  FatMount() {
    std::string pattern = (fs::temp_directory_path() / "mondlst-fat-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      reason_ = "no temporary directory";
      return;
    }
    root_ = pattern;
    fs::create_directory(path());
    std::string image = (root_ / "fat.img").string();
    std::ofstream(image).close();
    fs::resize_file(image, 8 << 20);
    if (geteuid() != 0) {
      reason_ = "only root can mount a FAT image";
    } else if (run("mkfs.vfat " + image) != 0) {
      reason_ = "no mkfs.vfat (dosfstools) to make a FAT image";
    } else if (run("mount -t vfat -o loop " + image + " " + path().string()) == 0 ||
               run("fusefat -o rw+ " + image + " " + path().string()) == 0) {
      mounted_ = true;
    } else {
      reason_ = "neither the kernel's vfat nor fusefat can mount a FAT image here";
    }
  }
  ~FatMount() {
    if (mounted_) run("umount " + path().string());
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;

  fs::path path() const { return root_ / "mount"; }
  const std::string& reason() const { return reason_; }

 private:
  fs::path root_;
  bool mounted_ = false;
  std::string reason_;
};

std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An existing file keeps its own spelling, which the directory gives, not
// the one typed, although the file system finds it by either; a new one
// is spelled as typed, as on any other file system. Checked in the current
// directory, which is empty.
void checkSpellings() {
  fs::create_directory("Temp");
  std::ofstream("Temp/FRUIT.csv") << "earlier";
  std::ofstream("Book.Dat") << "a book";
  struct Row {
    const char* typed;
    const char* made;  // the created file's name
    std::set<std::string> names;
  };
  const Row rows[] = {
      {"TEMP\\fruit.csv", "Temp/FRUIT.csv", {"FRUIT.csv"}},
      {"temp\\Fruit.CSV", "Temp/FRUIT.csv", {"FRUIT.csv"}},
      {"temp\\FRUIT.csv", "Temp/FRUIT.csv", {"FRUIT.csv"}},
      {"TEMP\\New.csv", "Temp/New.csv", {"FRUIT.csv", "New.csv"}},
      {"temp\\NEW.CSV", "Temp/New.csv", {"FRUIT.csv", "New.csv"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    std::unique_ptr<Platform> platform = Platform::create();
    FileHandle handle = -1;
    FileError err;
    ASSERT_TRUE(platform->createFile(row.typed, &handle, &err)) << err.text;
    EXPECT_EQ(platform->createdName(handle), row.made);
    ASSERT_TRUE(platform->writeFile(handle, row.typed, 4, &err)) << err.text;
    ASSERT_TRUE(platform->closeFile(handle, &err)) << err.text;
    EXPECT_EQ(namesIn("Temp"), row.names);
    EXPECT_EQ(contentsOf(row.made), std::string(row.typed, 4));
  }
  // And a file read is found by any spelling.
  std::unique_ptr<Platform> platform = Platform::create();
  FileHandle handle = -1;
  FileError err;
  EXPECT_TRUE(platform->openFile("BOOK.DAT", &handle, &err)) << err.text;
  char bytes[16];
  EXPECT_EQ(platform->readFile(handle, bytes, sizeof bytes, &err), 6);
  EXPECT_TRUE(platform->closeFile(handle, &err));
}

// The current directory for a scope.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(before_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path before_;
};

// On any file system, with lstat made to ignore case as a case-insensitive
// one does: the rule itself, on every machine that runs the tests.
TEST(CaseFolding, AnExistingFileKeepsTheSpellingOfTheDirectoryWhereLstatIgnoresCase) {
#if defined(MONDLST_NO_WRAPPED_CALLS)
  GTEST_SKIP() << "this linker has no --wrap, by which lstat is made to ignore case";
#else
  ASSERT_TRUE(testing_support::systemFaultsWork()) << "linked without the wrapped calls";
  std::string pattern = (fs::temp_directory_path() / "mondlst-case-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  testing_support::SystemFaults faults;
  faults.namesIgnoreCase = true;
  {
    InDirectory in(pattern);
    testing_support::FaultsArmed armed(faults);
    struct stat st;
    std::ofstream("Probe") << "";
    ASSERT_EQ(lstat("PROBE", &st), 0) << "lstat was not made to ignore case";
    fs::remove("Probe");
    checkSpellings();
  }
  fs::remove_all(pattern);
#endif
}

// On a real file system that ignores case, where the machine can mount one:
// that needs root and a loop device or FUSE, which a container may lack, so
// this one alone may be skipped; the rule itself is held on every machine by
// the test above, which this confirms against a real FAT.
TEST(CaseFolding, AnExistingFileKeepsTheSpellingOfTheDirectory) {
  FatMount fat;
  if (!fat.reason().empty()) GTEST_SKIP() << fat.reason();
  InDirectory in(fat.path());
  checkSpellings();
}

}  // namespace
}  // namespace mondlst
