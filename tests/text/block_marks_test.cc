/*
 * Checks the bit masks that mark where lines end in a block of text, one 64-bit mask for each
 * half.
 */
#include "text/block_marks.h"

#include <gtest/gtest.h>

#include <string>

namespace mondlst {
namespace {

// Fills up with x, which ends no line, so that markBlock() has a whole block to read.
std::string blockOf(std::string bytes) {
  bytes.resize(kMarkedBlockSize, 'x');
  return bytes;
}

TEST(BlockMarks, LineEndsOfWorkedBlocks) {
  struct Case {
    const char* what;
    std::string bytes;
    // Bit i stands for byte i of its half: CRs at bytes 1 and 7 give 0b10000010.
    uint64_t ends, endsOfSecondHalf;
  } cases[] = {
      {"CR LF is one end, at its CR", blockOf("a\r\nQ#1#\r\n"), 0b10000010, 0},
      {"a lone CR and a lone LF", blockOf("a\rb\nc"), 0b1010, 0},
      {"LF CR is two ends", blockOf("a\n\rA#"), 0b110, 0},
      {"0x00 ends a line too", blockOf(std::string("a\0b", 3)), 0b10, 0},
      {"a CR LF across the halves", blockOf(std::string(63, 'x') + "\r\n\n"), uint64_t{1} << 63, 0b10},
      {"the last byte", blockOf(std::string(127, 'x') + "\r"), 0, uint64_t{1} << 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockMarks marks;
    markBlock(c.bytes.data(), &marks);
    EXPECT_EQ(marks.ends[0], c.ends);
    EXPECT_EQ(marks.ends[1], c.endsOfSecondHalf);
  }
}

}  // namespace
}  // namespace mondlst
