// A DATA file of more than 2^31 lines, made as it is read: its line numbers,
// the list's counts and the check's warnings, past what 32 bits hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "batch/batch_run.h"
#include "lists/data_check.h"
#include "lists/list_pieces.h"
#include "lists/question_rows.h"
#include "platform/scripted_platform.h"
#include "text/sjis_codec.h"

namespace mondlst {
namespace {

// A scripted platform with one more file, BIG.DAT: `head`, then `empty`
// LF line ends, then `tail`, each byte made when it is read, so that no
// gigabytes are kept in memory or written to disk.
class LongFilePlatform : public ScriptedPlatform {
 public:
  LongFilePlatform(std::string head, uint64_t empty, std::string tail)
      : head_(std::move(head)), empty_(empty), tail_(std::move(tail)) {}

  bool openFile(std::string_view name, FileHandle* handle, FileError* err) override {
    if (keyOf(name) != "BIG.DAT") return ScriptedPlatform::openFile(name, handle, err);
    *handle = kHandle;
    position_ = 0;
    return true;
  }
  long readFile(FileHandle handle, char* buffer, size_t count, FileError* err) override {
    if (handle != kHandle) return ScriptedPlatform::readFile(handle, buffer, count, err);
    size_t got = copy(buffer, count);
    position_ += got;
    return static_cast<long>(got);
  }
  long peekFile(FileHandle handle, char* into, size_t count, FileError* err) override {
    if (handle != kHandle) return ScriptedPlatform::peekFile(handle, into, count, err);
    return static_cast<long>(copy(into, std::min(count, kPeekBytes)));
  }
  void takeFile(FileHandle handle, size_t count) override {
    if (handle != kHandle) return ScriptedPlatform::takeFile(handle, count);
    position_ += count;
  }
  bool closeFile(FileHandle handle, FileError* err) override {
    return handle == kHandle || ScriptedPlatform::closeFile(handle, err);
  }

 private:
  static constexpr FileHandle kHandle = 1000;
  static constexpr size_t kPeekBytes = 1024 * 1024;

  // Copies up to `count` bytes of the file from position_; returns how many.
  size_t copy(char* into, size_t count) const {
    uint64_t size = head_.size() + empty_ + tail_.size();
    size_t got = static_cast<size_t>(std::min<uint64_t>(count, size - position_));
    for (size_t done = 0; done < got;) {
      uint64_t at = position_ + done;
      size_t n;
      if (at < head_.size()) {
        n = std::min(got - done, static_cast<size_t>(head_.size() - at));
        std::memcpy(into + done, head_.data() + at, n);
      } else if (at < head_.size() + empty_) {
        n = static_cast<size_t>(std::min<uint64_t>(got - done, head_.size() + empty_ - at));
        std::memset(into + done, '\n', n);
      } else {
        size_t from = static_cast<size_t>(at - head_.size() - empty_);
        n = got - done;
        std::memcpy(into + done, tail_.data() + from, n);
      }
      done += n;
    }
    return got;
  }

  std::string head_;
  uint64_t empty_;
  std::string tail_;
  uint64_t position_ = 0;
};

// Each count can pass 2^31 - 1. Warnings past that would take minutes to
// make, lines but a second, so the types of the counts are held here and
// the lines below.
static_assert(std::is_same_v<decltype(CheckTotals::warnings), int64_t>);
static_assert(std::is_same_v<decltype(CheckTotals::questions), int64_t>);
static_assert(std::is_same_v<decltype(CheckTotals::answers), int64_t>);
static_assert(std::is_same_v<decltype(CheckTotals::lines), int64_t>);
static_assert(std::is_same_v<decltype(ListTotals::questions), int64_t>);
static_assert(std::is_same_v<decltype(ListTotals::lines), int64_t>);
static_assert(std::is_same_v<decltype(RowMaker().questions()), int64_t>);

// Three lines, 2^31 empty ones, and the lines from 2,147,483,652 on, which
// end in a line without its line end.
constexpr uint64_t kEmptyLines = uint64_t{1} << 31;
static_assert(3 + kEmptyLines + 1 == 2147483652);
const char kHead[] = "Q#0001#\r\nfirst\r\nA#0001#\r\n";
const char kTail[] = "Q#0002#\r\nQ#0003#\r\nthree\r\nA#0003#\r\nQ#0003#\r\nA#0003#\r\nend";

int runOnBigFile(LongFilePlatform& platform, std::vector<std::string> options) {
  std::vector<std::string> arguments = {"mondlst-batch"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.emplace_back("BIG.DAT");
  return runBatch(platform, arguments, "mondlst-batch 9.8.7\n");
}

// Each reads 2 GB of line ends, under a second in the ordinary build.
TEST(LongFile, ListNumbersAndCountsPast32Bits) {
  LongFilePlatform platform(kHead, kEmptyLines, kTail);
  ASSERT_EQ(runOnBigFile(platform, {}), 0) << platform.standardErrors;
  auto list = platform.files.find(ScriptedPlatform::keyOf("temp\\BIG.csv"));
  ASSERT_NE(list, platform.files.end());
  EXPECT_EQ(list->second,
            sjis::fromUtf8("問題文開始,解答文開始,問題番号,問題文 (DATAfile=BIG.DAT)\r\n"
                           " 2, 4,0001, first\r\n"
                           " 2147483654, 2147483656,0003, three\r\n"
                           " 2147483657, 2147483658,0003,\r\n"
                           ",,, 以上 問題数= 4問、 総行数= 2147483658行。\r\n"));
}

TEST(LongFile, CheckLineNumbersPast32Bits) {
  LongFilePlatform platform(kHead, kEmptyLines, kTail);
  EXPECT_EQ(runOnBigFile(platform, {"--check"}), 1);
  EXPECT_EQ(platform.standardOutput,
            "BIG.DAT:2147483652: warning: question marker without an answer marker: its text "
            "runs on into the question on line 2147483653 [question-without-answer]\n"
            "BIG.DAT:2147483656: warning: question number \"0003\" is used before, on line "
            "2147483653 [duplicate-number]\n"
            "BIG.DAT:2147483658: warning: last line has no line end: its 3 bytes are never read "
            "[unended-last-line]\n");
  EXPECT_EQ(platform.standardErrors, "1 file checked, 1 with problems, 3 warnings\n");
}

}  // namespace
}  // namespace mondlst
