/*
 * Checks loading, storing and swapping of 16, 32 and 64-bit numbers against one table of bytes and
 * their values. The values are written out as numbers, so the results must not depend on the
 * machine's own byte order.
 */
#include "text/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace mondlst {
namespace {

// Eight bytes in memory and the numbers that their first two, four and
// eight bytes are, lowest byte first; the same on every machine.
struct Row {
  std::string_view bytes;
  uint16_t first2;
  uint32_t first4;
  uint64_t first8;
};
// The length is given because some rows hold zero bytes, at which a view made from the bare
// literal would end.
const Row kRows[] = {
    {{"\x01\x02\x03\x04\x05\x06\x07\x08", 8}, 0x0201, 0x04030201, 0x0807060504030201},
    {{"Q#0001#\r", 8}, 0x2351, 0x30302351, 0x0D23313030302351},
    {{"\xff\x00\x80\x7f\x00\x00\x00\xfe", 8}, 0x00FF, 0x7F8000FF, 0xFE0000007F8000FF},
    {{"\0\0\0\0\0\0\0\0", 8}, 0, 0, 0},
    {{"\x82\xa0\xfc\xfc\x81\x40\x9f\xe0", 8}, 0xA082, 0xFCFCA082, 0xE09F4081FCFCA082},
};

TEST(ByteOrder, LoadsTakeTheFirstByteAsTheLowest) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(loadLittle<uint16_t>(row.bytes.data()), row.first2);
    EXPECT_EQ(loadLittle<uint32_t>(row.bytes.data()), row.first4);
    EXPECT_EQ(loadLittle<uint64_t>(row.bytes.data()), row.first8);
  }
}

TEST(ByteOrder, StoresWriteTheLowestByteFirst) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.bytes)));
    // Past the bytes stored, the buffer is as it was.
    std::string out(10, '.');
    // The three stores go to the same place from the shortest to the longest, so the dots left
    // after each show that it wrote no further than its size.
    storeLittle(out.data(), row.first2);
    EXPECT_EQ(out, std::string(row.bytes.substr(0, 2)) + "........");
    storeLittle(out.data(), row.first4);
    EXPECT_EQ(out, std::string(row.bytes.substr(0, 4)) + "......");
    storeLittle(out.data(), row.first8);
    EXPECT_EQ(out, std::string(row.bytes) + "..");
  }
}

TEST(ByteOrder, SwapsReverseTheBytes) {
  // Being in a static_assert, this also requires that the swap can run at compile time.
  static_assert(byteSwapped(uint16_t{0x0102}) == 0x0201);
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.bytes)));
    uint64_t reversed = 0;
    // Builds the number with the first byte highest. The cast keeps a byte such as 0xFF from being
    // sign-extended over the bytes before it.
    for (char b : row.bytes) reversed = reversed << 8 | static_cast<uint8_t>(b);
    EXPECT_EQ(byteSwapped(row.first8), reversed);
    // The top half holds the first four bytes: 01 to 08 give 0x0102030405060708, and shifted by 32
    // that is 0x01020304, the swap of 0x04030201.
    EXPECT_EQ(byteSwapped(row.first4), reversed >> 32);
    EXPECT_EQ(byteSwapped(row.first2), reversed >> 48);
    EXPECT_EQ(byteSwapped(byteSwapped(row.first8)), row.first8);
  }
}

}  // namespace
}  // namespace mondlst
