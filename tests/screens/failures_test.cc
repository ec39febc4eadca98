// Whole runs that hit a file failure: what the console shows, how the run
// ends, and which files are left.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <set>

#include "support/program_fixture.h"

namespace mondlst {
namespace {

// A scripted platform on which someone else may delete each list file as
// soon as it has been closed, before the viewer opens it.
class DeletingPlatform : public ScriptedPlatform {
 public:
  bool deleteListsOnClose = false;

  bool createFile(std::string_view name, FileHandle* handle, FileError* err) override {
    bool ok = ScriptedPlatform::createFile(name, handle, err);
    if (ok) created_[*handle] = keyOf(name);
    return ok;
  }
  bool closeFile(FileHandle handle, FileError* err) override {
    bool ok = ScriptedPlatform::closeFile(handle, err);
    auto it = created_.find(handle);
    if (it != created_.end()) {
      if (ok && deleteListsOnClose) files.erase(it->second);
      created_.erase(it);
    }
    return ok;
  }

 private:
  std::map<FileHandle, std::string> created_;
};

// A scripted platform on which the memory runs out when a list is made.
class NoMemoryPlatform : public ScriptedPlatform {
 public:
  bool createFile(std::string_view, FileHandle*, FileError*) override { throw std::bad_alloc(); }
};

const std::string kClear = "\x1b[2J";
const std::string kEarlier = "earlier list\r\n";

std::string fatalScreen() {
  return kClear + lineOf("  エラーが発生しましたので、MONDLST を終了します。") +
         lineOf("  何かキーを押して下さい。");
}

std::set<std::string> namesOf(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

TEST(Failures, EachEndsOnTheFatalScreenWithItsLetterOnTheConsole) {
  // Large enough that the list takes several blocks, and that a read can
  // fail well inside the DATA file.
  std::string data;
  for (int i = 0; i < 60; ++i) data += "Q#0001#\r\nquestion text\r\nA#0001#\r\nanswer\r\n";
  const std::string building = kClear + lineOf("   一覧ファイル(A.csv)を作成しています。");
  const std::string viewing = kClear + lineOf("   一覧ファイルを読み込んでいます。");
  // The list as messages name it, with the system's separator.
  const std::string list = std::string("temp") + Platform::nameSeparator() + "A.csv";

  struct Case {
    const char* what;
    std::function<void(DeletingPlatform&)> inject;
    char letter;
    std::string diagnostic;
    // What the console showed last before the failure's message.
    std::string before;
    bool earlierListKept;
  } cases[] = {
      {"a read fails in the middle of the DATA file",
       [](DeletingPlatform& p) { p.failReadAtByte = 1000; }, 'E',
       "mondlst: E error: cannot read A.DAT: Input/output error", building, true},
      {"the list has no folder to go in",
       [](DeletingPlatform& p) { p.uncreatable.insert("TEMP\\A.CSV"); }, 'F',
       "mondlst: F error: cannot write " + list +
           ": there is no temp directory here (make it with: mkdir temp)",
       building, true},
      {"a write fails: the disk is full", [](DeletingPlatform& p) { p.failWriteNumber = 3; }, 'F',
       "mondlst: F error: cannot write " + list + ": No space left on device", building, true},
      {"the close of the list fails", [](DeletingPlatform& p) { p.failCloseOfCreated = true; }, 'F',
       "mondlst: F error: cannot close " + list + ": Input/output error", building, true},
      {"the list is deleted between the build and the viewer",
       [](DeletingPlatform& p) { p.deleteListsOnClose = true; }, 'F',
       "mondlst: F error: cannot open " + list + ": No such file or directory", viewing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    textSpace().releaseAll();
    DeletingPlatform platform;
    Program program(platform);
    platform.files["A.DAT"] = data;
    platform.files["TEMP\\A.CSV"] = kEarlier;
    c.inject(platform);
    platform.type(
        "n"
        "A.DAT\r");
    // The only key typed once the name is in: the fatal screen waits for it.
    platform.laterKeys = {"k"};

    ProgramEnded ended{};
    try {
      program.run();
    } catch (const ProgramEnded& e) {
      ended = e;
    }
    EXPECT_EQ(ended.status, 255);
    EXPECT_EQ(ended.diagnostic, c.diagnostic);
    EXPECT_TRUE(platform.laterKeys.empty()) << "the fatal screen took no key";

    // The letter reaches the console even while the list channel is current
    // (every failure of the build happens after the list's header was
    // written), and the fatal screen follows it at once.
    std::string tail = c.before + std::string(1, c.letter) + " error " + fatalScreen();
    ASSERT_GE(platform.screen.size(), tail.size());
    EXPECT_EQ(platform.screen.substr(platform.screen.size() - tail.size()), tail);
    for (const auto& [name, bytes] : platform.unclosed) {
      EXPECT_EQ(bytes.find(" error "), std::string::npos) << "the message went into " << name;
    }

    // Only the files there were before, the earlier list unchanged; the
    // list that failed never became a file.
    if (c.earlierListKept) {
      EXPECT_EQ(namesOf(platform.files), (std::set<std::string>{"A.DAT", "TEMP\\A.CSV"}));
      EXPECT_EQ(platform.files["TEMP\\A.CSV"], kEarlier);
    } else {
      EXPECT_EQ(namesOf(platform.files), std::set<std::string>{"A.DAT"});
    }
  }
}

TEST(Failures, MemoryThatRunsOutIsFailureMAndTheFatalScreen) {
  textSpace().releaseAll();
  NoMemoryPlatform p;
  Program program(p);
  p.files["A.DAT"] = "Q#1#\r\nq\r\nA#1#\r\n";
  p.type("na.dat\r");
  p.laterKeys.push_back(" ");
  try {
    program.run();
    ADD_FAILURE() << "the run did not end";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 255);
    EXPECT_EQ(ended.diagnostic, "mondlst: M error: out of memory");
  }
  EXPECT_NE(p.screen.find("M error "), std::string::npos);
}

}  // namespace
}  // namespace mondlst
