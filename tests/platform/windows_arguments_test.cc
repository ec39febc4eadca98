// The arguments of a Windows program: the command line's splitter against
// the system's own (CommandLineToArgvW, under wine here), and wildcards
// expanded against a real folder.
#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/windows_arguments.h"
#include "platform/windows_paths.h"
#include "terminal/wildcards.h"

namespace mondlst {
namespace {

namespace fs = std::filesystem;

// The reference answer, in UTF-8 so that it compares with ownSplit. The system returns the array
// and its strings as one block, which a single LocalFree releases. A failed call gives an empty
// vector.
std::vector<std::string> systemSplit(const std::wstring& line) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> out;
  if (args == nullptr) return out;
  for (int i = 0; i < count; ++i) out.push_back(windows::utf8Of(args[i]));
  LocalFree(args);
  return out;
}

std::vector<std::string> ownSplit(const std::wstring& line) {
  std::vector<std::string> out;
  for (const wildcards::Argument& argument : wildcards::splitCommandLine(windows::utf8Of(line))) {
    out.push_back(argument.text);
  }
  return out;
}

TEST(WindowsArgumentsTest, SplitsCommandLinesAsTheSystemDoes) {
  const std::vector<std::wstring> lines = {
      L"prog",
      L"prog a b",
      L"\"C:\\Program Files\\prog.exe\" a",
      L"\"a b\"c d",
      L" a b",
      L"\ta",
      L"C:\\x\\\"y z",
      L"prog \"a b\" c\"d e\"f",
      L"prog \"\" x",
      L"prog a\\b c\\\\d",
      L"prog a\\\"b",
      L"prog a\\\\\"b c\"",
      L"prog a\\\\\\\"b",
      L"prog words\\",
      L"prog \"a\"\"b\" c",
      L"prog \"\"\"a\"\"\" b",
      L"prog \"\"\"\" b",
      L"prog a\"\"\"\"\"\"b c",
      L"prog \"*.DAT\" \"季 節\"\\?.dat",
      L"prog \"unclosed *",
      L"prog a  ",
  };
  for (const std::wstring& line : lines) {
    SCOPED_TRACE(windows::utf8Of(line));
    EXPECT_EQ(ownSplit(line), systemSplit(line));
  }
}

// Lines of the characters that the rules tell apart, at random (with a
// fixed seed, so that a failure comes back).
TEST(WindowsArgumentsTest, SplitsRandomLinesAsTheSystemDoes) {
  // The quote and the backslash stand in it twice, so each is drawn 2 times in 11 and runs of
  // them, where the rules are hardest, come up often.
  const std::wstring alphabet = L"ab \t\"\\\"\\*?季";
  std::mt19937 random(20240601);
  for (int n = 0; n < 3000; ++n) {
    std::wstring line;
    std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
    // At least one character: for an empty line CommandLineToArgvW returns the path of the running
    // program instead of splitting anything.
    auto length = std::uniform_int_distribution<size_t>(1, 14)(random);
    for (size_t i = 0; i < length; ++i) line.push_back(alphabet[letter(random)]);
    SCOPED_TRACE(windows::utf8Of(line));
    ASSERT_EQ(ownSplit(line), systemSplit(line));
  }
}

// Gives each test a new folder with known files and makes it the current one, since the patterns
// are relative. The current folder belongs to the whole process, so these tests cannot share a
// process with others running at the same time.
class WindowsWildcardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("mondlst-arguments-" + std::to_string(seed()));
    fs::create_directories(root_ / L"words");
    // A folder whose name matches *.DAT, to show that patterns give files and not folders.
    fs::create_directories(root_ / L"OLD.DAT");
    for (const wchar_t* name : {L"VERBS.DAT", L"index.dat", L"季節.dat", L"ANIMALS.DAT", L"季.dat",
                                L"notes.txt", L"words\\Colours.dat", L"words\\numbers.DAT"}) {
      std::ofstream(root_ / name) << "Q#0001#\r\n";
    }
    previousDir_ = fs::current_path();
    fs::current_path(root_);
  }

  void TearDown() override {
    // Leaves the folder first, because Windows does not remove the current folder of a process.
    fs::current_path(previousDir_);
    fs::remove_all(root_);
  }

  fs::path root_;

 private:
  fs::path previousDir_;
};

TEST_F(WindowsWildcardsTest, ExpandsPatternsToTheFilesOfARealFolder) {
  struct Row {
    std::wstring line;
    std::vector<std::string> expected;
  };
  // Matches come sorted without regard to case, so index.dat stands between ANIMALS.DAT and
  // VERBS.DAT. A ? takes one character, not one byte: 季 is three bytes in UTF-8. The folder part
  // and its separator stay as typed. A quoted wildcard is an ordinary character, and a pattern
  // that matches no file, or has its wildcard in the folder part, is passed on unchanged.
  const Row rows[] = {
      {L"prog *.DAT", {"prog", "ANIMALS.DAT", "index.dat", "VERBS.DAT", "季.dat", "季節.dat"}},
      {L"prog --check ?.dat ??.DAT", {"prog", "--check", "季.dat", "季節.dat"}},
      {L"prog words\\*.dat words/c*",
       {"prog", "words\\Colours.dat", "words\\numbers.DAT", "words/Colours.dat"}},
      {L"prog \"*.DAT\" \"words\"\\N*", {"prog", "*.DAT", "words\\numbers.DAT"}},
      {L"prog *.csv nowhere\\*.dat w*\\Colours.dat /?",
       {"prog", "*.csv", "nowhere\\*.dat", "w*\\Colours.dat", "/?"}},
      {L"prog OLD.* n*", {"prog", "OLD.*", "notes.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(windows::utf8Of(row.line));
    EXPECT_EQ(windows::argumentsOf(row.line), row.expected);
  }
  // A full name, from the drive prefix on, its folder quoted as a name
  // with spaces would be.
  std::string words = windows::utf8Of(root_.wstring()) + "\\words\\";
  // The last backslash of the folder is cut off and put after the closing quote. Left before it,
  // the backslash would escape the quote, and the rest of the line would still be inside the
  // quotes.
  EXPECT_EQ(windows::argumentsOf(
                windows::wide("prog \"" + words.substr(0, words.size() - 1) + "\"\\*.dat")),
            (std::vector<std::string>{"prog", words + "Colours.dat", words + "numbers.DAT"}));
}

TEST_F(WindowsWildcardsTest, ListsAFolderAsTypedAndNothingForAMissingOne) {
  std::optional<std::vector<wildcards::FolderEntry>> words = windows::folderEntries("words/");
  ASSERT_TRUE(words.has_value());
  std::vector<std::string> names;
  for (const wildcards::FolderEntry& entry : *words) {
    EXPECT_FALSE(entry.directory) << entry.name;
    names.push_back(entry.name);
  }
  // The order in which a folder is listed is not part of what is tested, so the names are sorted
  // before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Colours.dat", "numbers.DAT"}));

  std::optional<std::vector<wildcards::FolderEntry>> here = windows::folderEntries("");
  ASSERT_TRUE(here.has_value());
  size_t directories = 0;
  for (const wildcards::FolderEntry& entry : *here) directories += entry.directory ? 1 : 0;
  EXPECT_EQ(here->size(), 8u);  // six files, "words" and "OLD.DAT", no "." or ".."
  EXPECT_EQ(directories, 2u);
  // A missing folder gives no value at all, which a caller can tell from a folder that is there
  // but has no entries.
  EXPECT_FALSE(windows::folderEntries("nowhere\\").has_value());
}

}  // namespace
}  // namespace mondlst
