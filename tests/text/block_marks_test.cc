#include "text/block_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace mondlst {
namespace {

using block_marks_detail::markPortably;
using block_marks_detail::markWithAvx2;

std::string blockOf(std::string bytes) {
  bytes.resize(kMarkedBlockSize, 'x');
  return bytes;
}

uint64_t low(const uint64_t words[2]) { return words[0]; }

TEST(BlockMarks, EndsAndPossibleMarkersOfWorkedBlocks) {
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t ends, stops;  // of the first 64 bytes
    bool holdsZero;
  } cases[] = {
      {"CR LF is one end, at its CR", blockOf("a\r\nQ#1#\r\n"), 0b10000010, 0b10, false},
      {"a lone CR and a lone LF", blockOf("a\rb\nc"), 0b1010, 0, false},
      {"LF CR is two ends", blockOf("a\n\rA#"), 0b110, 0b100, false},
      {"after a lone CR or LF the second byte is two on",
       blockOf("\n##\r##"), 0b1001, 0b1001, false},
      {"0x00 ends a line too", blockOf(std::string("a\0b", 3)), 0b10, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockMarks marks;
    markPortably(c.bytes.data(), &marks);
    EXPECT_EQ(low(marks.ends), c.ends);
    EXPECT_EQ(low(marks.stops), c.stops);
    EXPECT_EQ(marks.holdsZero, c.holdsZero);
  }
}

TEST(BlockMarks, TheVectorUnitMarksAsThePortableWay) {
  BlockMarks probe;
  std::string sample = blockOf("");
  if (!markWithAvx2(sample.data(), &probe)) GTEST_SKIP() << "no AVX2 here";
  // Blocks of the bytes that matter, dense enough that every pair and
  // triple of them meets at every place, the edges of each 32 and 64 bytes
  // included.
  const char alphabet[] = {'\r', '\n', '\0', '#', 'Q', 'x'};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string block(kMarkedBlockSize, 'x');
    size_t kinds = 2 + round % 5;
    for (char& b : block) b = alphabet[random() % kinds];
    BlockMarks portable, vector;
    markPortably(block.data(), &portable);
    ASSERT_TRUE(markWithAvx2(block.data(), &vector));
    for (int w = 0; w < 2; ++w) {
      ASSERT_EQ(vector.ends[w], portable.ends[w]) << testing::PrintToString(block);
      ASSERT_EQ(vector.stops[w], portable.stops[w]) << testing::PrintToString(block);
    }
    ASSERT_EQ(vector.holdsZero, portable.holdsZero) << testing::PrintToString(block);
  }
}

}  // namespace
}  // namespace mondlst
