// The Windows platform's files on a real directory tree (under wine here)
// in a fresh temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace mondlst {
namespace {

namespace fs = std::filesystem;

// Runs each test in a new current folder, with a platform that is made at its first use and can be
// ended in the middle of a test. The helpers put, contentsOf and namesIn go through the standard
// library instead of the platform, so they check its work independently.
class WindowsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("mondlst-files-" + std::to_string(seed()));
    fs::create_directories(root_);
    previousDir_ = fs::current_path();
    fs::current_path(root_);
  }

  void TearDown() override {
    // Ended before the folder goes: lists still open are discarded while their folder exists, and
    // Windows may refuse to remove files that are open.
    platform_.reset();
    fs::current_path(previousDir_);
    fs::remove_all(root_);
  }

  // After endPlatform() the next call makes a new platform, so handles from the earlier one must
  // not be used with it.
  Platform& platform() {
    if (!platform_) platform_ = Platform::create(Platform::Terminal::leave);
    return *platform_;
  }
  void endPlatform() { platform_.reset(); }

  static void put(const fs::path& path, const std::string& contents) {
    // A bare name such as A.DAT has an empty parent, for which there is nothing to create.
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    // Binary, so that "\r\n" reaches the disk as these two bytes instead of having its line feed
    // expanded again.
    std::ofstream(path, std::ios::binary) << contents;
  }

  static std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Creates `name` and writes `contents`, leaving it open.
  FileHandle createWith(std::string_view name, const std::string& contents) {
    FileHandle handle = -1;
    FileError err;
    // EXPECT_ and not ASSERT_, because the ASSERT_ macros work only in functions that return void.
    EXPECT_TRUE(platform().createFile(name, &handle, &err)) << err.text;
    EXPECT_TRUE(platform().writeFile(handle, contents.data(), contents.size(), &err)) << err.text;
    return handle;
  }

  fs::path root_;

 private:
  fs::path previousDir_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(WindowsFilesTest, FailuresSayWhetherANameIsMissing) {
  put("A.DAT", "data\r\n");
  put("SUB/IN.DAT", "data\r\n");
  using Kind = FileError::Kind;
  struct Row {
    const char* name;
    bool create;
    Kind kind;
    const char* words;  // the platform's own message, where it has one
  };
  // A missing folder counts as notFound just as a missing file does, but a file used as a folder,
  // as in A.DAT\B.CSV, is notADirectory. SUB\.. leads back to the test's own folder, so it too is
  // refused as a directory.
  const Row rows[] = {
      {"NOPE.DAT", false, Kind::notFound, nullptr},
      {"NODIR\\A.DAT", false, Kind::notFound, nullptr},
      {"SUB", false, Kind::other, "Is a directory"},
      {"", false, Kind::notFound, nullptr},
      {"NODIR\\A.CSV", true, Kind::notFound, nullptr},
      {"A.DAT\\B.CSV", true, Kind::notADirectory, "Not a directory"},
      {"SUB", true, Kind::other, "Is a directory"},
      {"SUB\\", true, Kind::other, "Is a directory"},
      {"SUB\\..", true, Kind::other, "Is a directory"},
      // A lead byte with nothing after it names no file at all.
      {"A\x82", false, Kind::other, nullptr},
      {"A\x82", true, Kind::other, nullptr},
  };
  for (const Row& row : rows) {
    // PrintToString escapes bytes like 0x82, which would otherwise garble the trace.
    SCOPED_TRACE(std::string(row.create ? "create " : "open ") + testing::PrintToString(row.name));
    FileHandle handle;
    FileError err;
    bool done = row.create ? platform().createFile(row.name, &handle, &err)
                           : platform().openFile(row.name, &handle, &err);
    EXPECT_FALSE(done);
    EXPECT_EQ(err.kind, row.kind) << err.text;
    EXPECT_FALSE(err.text.empty());
    if (row.words != nullptr) {
      EXPECT_EQ(err.text, row.words);
    }
  }
  // The refused creations must leave nothing behind, neither the file asked for nor a temporary
  // one.
  EXPECT_EQ(namesIn("."), (std::set<std::string>{"A.DAT", "SUB"}));
  EXPECT_EQ(namesIn("SUB"), (std::set<std::string>{"IN.DAT"}));
}

TEST_F(WindowsFilesTest, TheEarlierListStaysUntilTheNewOneIsClosedAndKeepsItsSpelling) {
  put("temp/List.csv", "earlier\r\n");
  FileHandle handle = createWith("TEMP\\LIST.CSV", "new list\r\n");
  // The folder stays as the caller typed it, TEMP, while the last part takes the spelling of the
  // file already there, List.csv.
  EXPECT_EQ(platform().createdName(handle), "TEMP\\List.csv");
  EXPECT_EQ(contentsOf("temp/List.csv"), "earlier\r\n");
  EXPECT_EQ(namesIn("temp").size(), 2u) << "the new list is written beside the earlier one";
  FileError err;
  // Closing is the step that puts the new list in the earlier one's place; until then a reader
  // finds the earlier contents.
  ASSERT_TRUE(platform().closeFile(handle, &err)) << err.text;
  EXPECT_EQ(namesIn("temp"), (std::set<std::string>{"List.csv"}));
  EXPECT_EQ(contentsOf("temp/List.csv"), "new list\r\n");
}

TEST_F(WindowsFilesTest, AListThatIsNotClosedLeavesTheEarlierOneAndNothingElse) {
  put("temp/A.csv", "earlier\r\n");
  put("temp/B.csv", "earlier\r\n");
  platform().discardFile(createWith("temp\\A.csv", "given up\r\n"));
  // Never closed: destroying the platform discards it.
  createWith("temp/B.csv", "cut off\r\n");
  // Has to come before the checks, since the unfinished B.csv is discarded only when the platform
  // goes.
  endPlatform();
  EXPECT_EQ(namesIn("temp"), (std::set<std::string>{"A.csv", "B.csv"}));
  EXPECT_EQ(contentsOf("temp/A.csv"), "earlier\r\n");
  EXPECT_EQ(contentsOf("temp/B.csv"), "earlier\r\n");
}

TEST_F(WindowsFilesTest, NamesInShiftJisAndFromTheRoot) {
  // 表 ends in 0x5C, which separates nothing.
  const std::string sjisName = "\x95\x5c\\\x8b\x47\x90\xdf.DAT";  // 表\季節.DAT
  // Made from UTF-8 literals, so the names on disk are right whatever the code page, and opening
  // them tests the conversion from Shift-JIS.
  put(fs::path(u8"表") / u8"季節.DAT", "Q#1#\r\n");
  FileHandle handle;
  FileError err;
  ASSERT_TRUE(platform().openFile(sjisName, &handle, &err)) << err.text;
  platform().closeFile(handle, &err);
  // From the root of the current drive, and with the drive.
  std::string fromRoot = root_.string().substr(2) + "\\" + sjisName;
  ASSERT_TRUE(platform().openFile(fromRoot, &handle, &err)) << fromRoot << ": " << err.text;
  platform().closeFile(handle, &err);
  std::string withDrive = root_.string().substr(0, 2) + fromRoot;
  ASSERT_TRUE(platform().openFile(withDrive, &handle, &err)) << withDrive << ": " << err.text;
  platform().closeFile(handle, &err);
}

TEST_F(WindowsFilesTest, EveryByteComesBackWhateverTheSizesOfReadsAndWrites) {
  // One generator with a fixed seed gives the bytes and the sizes of the pieces, so a failure can
  // be repeated.
  std::mt19937 random(12345);
  for (size_t size : {size_t{0}, size_t{127}, size_t{128}, size_t{65536 + 5}, size_t{1300000}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Written in uneven chunks, some larger than the platform's blocks.
    FileHandle handle = -1;
    FileError err;
    ASSERT_TRUE(platform().createFile("F.BIN", &handle, &err)) << err.text;
    for (size_t at = 0; at < size;) {
      // From 1 to 700000 bytes but no more than is left; never 0, so the loop ends. The 1300000
      // bytes need two writes at least. For size 0 nothing is written, and closing must still make
      // an empty file.
      size_t piece = std::min(size - at, size_t{1} + random() % 700000);
      ASSERT_TRUE(platform().writeFile(handle, bytes.data() + at, piece, &err)) << err.text;
      at += piece;
    }
    ASSERT_TRUE(platform().closeFile(handle, &err)) << err.text;
    // Checked on disk before anything is read back, so that a fault in writing is not taken for
    // one in reading.
    ASSERT_EQ(contentsOf("F.BIN"), bytes);
    // Read back by 128-byte reads and by bulk reads that take only part of
    // what they were given, mixed.
    ASSERT_TRUE(platform().openFile("F.BIN", &handle, &err)) << err.text;
    std::string back;
    std::vector<char> room(200000);
    for (int turn = 0;; ++turn) {
      long got;
      if (turn % 3 == 0) {
        got = platform().readFile(handle, room.data(), 128, &err);
        if (got > 0) back.append(room.data(), static_cast<size_t>(got));
      } else {
        // A peek shows bytes without passing them; only takeFile moves on. If 200000 bytes are
        // shown and 115200 taken, the other 84800 must come again at the next read or peek.
        got = platform().peekFile(handle, room.data(), room.size(), &err);
        if (got > 0) {
          // A multiple of 128, from 128 to 115200, unless fewer bytes were shown, as near the end
          // of the file. It is at least 1, so each turn makes progress.
          size_t take = std::min(static_cast<size_t>(got), size_t{128} * (1 + random() % 900));
          platform().takeFile(handle, take);
          back.append(room.data(), take);
        }
      }
      ASSERT_GE(got, 0) << err.text;
      if (got == 0) break;
    }
    platform().closeFile(handle, &err);
    EXPECT_EQ(back.size(), bytes.size());
    // Compared inside EXPECT_TRUE, so that a difference does not print over a million random
    // bytes.
    EXPECT_TRUE(back == bytes);
  }
}

}  // namespace
}  // namespace mondlst
