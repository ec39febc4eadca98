/*
 * Checks how lines are read, how file names are folded and how a list is written, against a
 * ScriptedPlatform that keeps files in memory and records the sizes of reads and writes. The
 * reading tests share a fixture whose platform, end-of-data handler and reader are built anew for
 * each test; the handler has to be armed before a read that may meet the end. The writing tests
 * build their own platform and compare the recorded writes with 128-byte blocks, before and after
 * the close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "files/file_names.h"
#include "files/line_reader.h"
#include "files/list_writer.h"
#include "platform/scripted_platform.h"

namespace mondlst {
namespace {

class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override { textSpace().releaseAll(); }

  /// Every line of a file read with the end-of-data handler armed before
  /// each read, as the reading loops do.
  std::vector<std::string> lines(const std::string& bytes) {
    // Stored in capitals but opened in small letters: the name is folded before the platform is
    // asked for it.
    platform.files["F.TXT"] = bytes;
    reader.open(Text::make("f.txt"));
    std::vector<std::string> result;
    Text line;
    for (;;) {
      // Reaching the end uses the arming up, as the check after the loop shows. Unarmed, the last
      // call would throw failure D instead of returning false.
      endOfData.arm();
      if (!reader.nextLine(&line)) break;
      result.emplace_back(line.view());
    }
    EXPECT_FALSE(reader.isOpen()) << "the end of the data closes the file";
    EXPECT_FALSE(endOfData.armed());
    return result;
  }

  // Members are built in this order, so the platform and the handler exist before the reader is
  // made from them.
  ScriptedPlatform platform;
  EndOfDataHandler endOfData;
  LineReader reader{platform, endOfData};
};

using Lines = std::vector<std::string>;

// A CR, an LF or a CR LF pair ends a line, but LF CR is two ends. The pair must hold across
// blocks: 127 bytes and a CR fill the first 128, so the LF opens the second block and must not
// give an empty line. In the cases with 252 'p', 3 + 252 + 1 = 256, so the CR closes the second
// block; the byte after it is dropped if it is LF and kept if it is 'b'.
TEST_F(TextFiles, LinesAndTheirEnds) {
  std::string block127(127, 'b');
  struct Case {
    const char* what;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"empty file", "", {}},
      {"last line without line end", "a\r\nb", {"a"}},
      {"CR LF, CR and LF", "a\r\nb\rc\nd\r\n", {"a", "b", "c", "d"}},
      {"LF CR", "a\n\rb\r\n", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\n", {"a", ""}},
      {"two CR LF", "a\r\n\r\n", {"a", ""}},
      {"CR LF across two blocks",
       std::string(127, 'x') + "\r\nz\r\n",
       {std::string(127, 'x'), "z"}},
      {"CR last byte of a 128-byte file", block127 + "\r", {block127}},
      {"0x00 ends the data", std::string("a\r\nb\0c\r\nd\r\n", 10), {"a"}},
      {"0x1A is ordinary", "a\r\n\x1a", {"a"}},
      {"0x1A inside a line",
       "a\x1a"
       "b\r\n",
       {"a\x1a"
        "b"}},
      {"a long line gives its first 127 bytes",
       std::string(300, 'l') + "\r\nnext\r\n",
       {std::string(127, 'l'), "next"}},
      {"a long line across blocks ending in CR",
       std::string(255, 'l') + "\r" + "x\n",
       {std::string(127, 'l'), "x"}},
      {"a line from one block into the next",
       std::string(100, 'a') + "\r\n" + std::string(127, 'b') + "\r\nc\r\n",
       {std::string(100, 'a'), std::string(127, 'b'), "c"}},
      {"a longer one from one block into the next",
       std::string(10, 'a') + "\r\n" + std::string(200, 'b') + "\nc\n",
       {std::string(10, 'a'), std::string(127, 'b'), "c"}},
      {"a line from one block to a CR LF at the next one's edge",
       "a\r\n" + std::string(252, 'p') + "\r\nb\r\n",
       {"a", std::string(127, 'p'), "b"}},
      {"a line from one block to a lone CR at the next one's edge",
       "a\r\n" + std::string(252, 'p') + "\rb\r\n",
       {"a", std::string(127, 'p'), "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lines(c.bytes), c.expected);
  }
}

TEST_F(TextFiles, ReadsInBlocksAndNothingAfterAZeroByte) {
  std::string bytes(300, 'x');
  bytes[10] = '\0';
  lines(bytes);
  EXPECT_EQ(platform.readSizes, std::vector<size_t>({128}));
  platform.readSizes.clear();
  // These 258 bytes take three reads. The sizes recorded are those asked for, so the third is 128
  // although 2 bytes are left, and no fourth read follows.
  lines(std::string(256, 'y') + "\r\n");
  EXPECT_EQ(platform.readSizes, std::vector<size_t>({128, 128, 128}));
}

TEST_F(TextFiles, EndOfDataWithNoHandlerIsFailureDAfterTheClose) {
  platform.files["F.TXT"] = "a\r\n";
  reader.open(Text::make("f.txt"));
  Text line;
  // Needs no arming, since a whole line is there; the second call is the one that meets the end.
  EXPECT_TRUE(reader.nextLine(&line));
  try {
    reader.nextLine(&line);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), FailureCode::D);
  }
  EXPECT_FALSE(reader.isOpen());
  reader.close();  // does nothing more
}

TEST_F(TextFiles, ReadFailureIsEAndKeepsTheFileOpen) {
  platform.files["F.TXT"] = std::string(200, 'a') + "\r\n";
  // Byte 150 lies in the second block, and the first holds no line end, so a single call has to
  // read on into the failure. The armed handler does not take it: E still gets out, and the file
  // stays open, unlike at the end of the data.
  platform.failReadAtByte = 150;
  reader.open(Text::make("f.txt"));
  Text line;
  endOfData.arm();
  try {
    reader.nextLine(&line);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), FailureCode::E);
  }
  EXPECT_TRUE(reader.isOpen());
}

TEST_F(TextFiles, EmptyNameIsFailureFWithoutAFileSystemCall) {
  ListWriter writer(platform);
  // The unary plus turns each lambda into a plain function pointer; without it the two would have
  // different types and the list could not be deduced.
  for (auto attempt : {+[](LineReader&r, ListWriter&) { r.open(Text()); },
                       +[](LineReader&, ListWriter&w) { w.create(Text()); }}) {
    try {
      attempt(reader, writer);
      FAIL() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code(), FailureCode::F);
    }
  }
  EXPECT_TRUE(platform.unclosed.empty());
}

// The byte after a high byte keeps its value even where the high byte is a character by itself, as
// 0xB1 is: 'b' stays and 'c' becomes 'C'. The literals are split because a hex escape would
// otherwise take a following letter from a to f as one more digit.
TEST(FileNames, FoldingSparesTheByteAfterAHighByte) {
  struct Case {
    std::string name, folded;
  } cases[] = {
      {"index.dat", "INDEX.DAT"},
      {"temp\\lesson1.csv", "TEMP\\LESSON1.CSV"},
      {"C:\\voc\\a.dat", "C:\\VOC\\A.DAT"},
      {"\x82\x61"
       "a",
       "\x82\x61"
       "A"},  // a second byte in the range of a-z
      {"\xb1"
       "bc",
       "\xb1"
       "bC"},  // after a half-width katakana
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normaliseFileName(Text::make(c.name)), c.folded);
  }
}

TEST(ListWriterBlocks, FullBlocksAtTheir128thByteAndTheRestAtClose) {
  struct Case {
    size_t bytes;
    std::vector<size_t> writes;
  } cases[] = {{0, {}}, {127, {127}}, {128, {128}}, {129, {128, 1}}, {384, {128, 128, 128}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ScriptedPlatform platform;
    ListWriter writer(platform);
    writer.create(Text::make("temp\\a.csv"));
    for (size_t i = 0; i < c.bytes; ++i) {
      writer.writeByte(static_cast<char>('a' + i % 26));
      // A block goes out as soon as its 128th byte arrives.
      EXPECT_EQ(platform.writeSizes.size(), (i + 1) / 128);
    }
    // What is left goes out here: at 129 bytes the loop saw one write, and the close adds one of 1
    // byte. At 384 nothing is left and no empty write is made.
    writer.close();
    EXPECT_EQ(platform.writeSizes, c.writes);
    EXPECT_EQ(platform.files["TEMP\\A.CSV"].size(), c.bytes);
  }
}

TEST(ListWriterBlocks, LongPiecesGoOutInTheSameBlocks) {
  // Writes longer than a block, from every offset in the block being filled.
  std::string all;
  ScriptedPlatform platform;
  ListWriter writer(platform);
  writer.create(Text::make("temp\\a.csv"));
  // The running totals are 5, 305, 306, 434, 634, 761, 890 and 1890, so the last piece starts at
  // offset 122 of a block and leaves 98 bytes for the close.
  for (size_t size : {5, 300, 1, 128, 200, 127, 129, 1000}) {
    std::string piece;
    for (size_t i = 0; i < size; ++i)
      piece.push_back(static_cast<char>('a' + (all.size() + i) % 26));
    writer.writeBytes(piece);
    all += piece;
    EXPECT_EQ(platform.writeSizes.size(), all.size() / 128);
  }
  writer.close();
  EXPECT_EQ(platform.files["TEMP\\A.CSV"], all);
  // Leaves out the last write, which is the short rest.
  for (size_t i = 0; i + 1 < platform.writeSizes.size(); ++i)
    EXPECT_EQ(platform.writeSizes[i], 128u);
}

TEST(ListWriterBlocks, AListNeverClosedIsGivenUpBeforeTheNext) {
  ScriptedPlatform platform;
  platform.files["TEMP\\A.CSV"] = "earlier";
  ListWriter writer(platform);
  writer.create(Text::make("temp\\a.csv"));
  writer.writeBytes(std::string(300, 'a'));  // and then writing it fails
  // Two full blocks, 256 of the 300 bytes, have gone to the platform by now, yet the earlier file
  // must survive: the new contents do not take its place without a close.
  writer.create(Text::make("temp\\b.csv"));
  EXPECT_EQ(platform.unclosed.count("TEMP\\A.CSV"), 0u);
  writer.writeBytes("b\r\n");
  writer.close();
  EXPECT_EQ(platform.files["TEMP\\A.CSV"], "earlier");
  EXPECT_EQ(platform.files["TEMP\\B.CSV"], "b\r\n");
  // Discarded on its own, as mondlst-batch does after a failure.
  writer.create(Text::make("temp\\a.csv"));
  writer.discard();
  EXPECT_TRUE(platform.unclosed.empty());
  EXPECT_EQ(platform.files["TEMP\\A.CSV"], "earlier");
}

}  // namespace
}  // namespace mondlst
