#include "text/sjis_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mondlst::sjis {
namespace {

TEST(ShiftJisScan, FindsTheFirstByteThatBeginsNoCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t from;
    size_t expected;  // npos for the end
  };
  const size_t kEnd = std::string::npos;
  const Case cases[] = {
      {"ASCII", "abc\r\n", 0, kEnd},
      {"a double-byte character", "\x82\xa0\r\n", 0, kEnd},
      {"half-width katakana", "\xb1\xb2\r\n", 0, kEnd},
      {"a lead byte before the line end", "ab\x82\r\n", 0, 2},
      {"a second byte that makes none", "a\x82\x20", 0, 1},
      {"0x7F after a lead byte", "\x81\x7f", 0, 0},
      {"a byte that is no character", "ab\xfd", 0, 2},
      // The second of a pair, were it read as a lead byte, would make none.
      {"a lead byte as a second byte", "\x88\x9f\x9f\x7f", 0, 2},
      // From 0 the pair 0x82 0x82 leaves 0xA0 alone, which is none.
      {"counted from `from`", "\x82\x82\xa0", 1, kEnd},
      {"an unassigned code in a row with assigned ones", "\x82\x40", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.bytes + std::string(64, '\0');
    for (FindInvalid way : invalidFindingWays()) {
      size_t at = way(bytes.data(), c.from, c.bytes.size());
      EXPECT_EQ(at, c.expected == kEnd ? c.bytes.size() : c.expected);
    }
  }
}

TEST(ShiftJisScan, EveryWayFindsAlike) {
  // Runs of lead bytes of every length, second bytes of every kind, line
  // ends and bytes that are no character, at every offset from a block's
  // start and with every end, so that each lands in every lane, across the
  // halves and across blocks.
  std::mt19937 random(11);
  const unsigned char kinds[] = {'a', '\r', '\n', 0x7F, 0x80, 0x81, 0x82, 0x85, 0x88, 0x9F, 0xA0, 0xA1,
                                 0xDF, 0xE0, 0xEA, 0xEB, 0xF0, 0xFC, 0xFD, 0xFF, 0x40, 0x9E, 0xF1};
  std::vector<FindInvalid> ways = invalidFindingWays();
  for (int round = 0; round < 200; ++round) {
    std::string bytes(512 + 64, '\0');
    // Mostly good text, so that the scans run far before they stop.
    bool mostlyGood = round % 2 == 0;
    for (size_t i = 0; i < 512; ++i) {
      if (mostlyGood && random() % 64 != 0) {
        bytes[i] = random() % 3 == 0 ? 'a' : static_cast<char>(0x82);
        if (bytes[i] != 'a' && i + 1 < 512) bytes[++i] = static_cast<char>(0xA0 + random() % 0x50);
      } else {
        bytes[i] = static_cast<char>(kinds[random() % sizeof kinds]);
      }
    }
    for (size_t from = 0; from < 70; from += round % 7 + 1) {
      size_t to = from + random() % (512 - from);
      size_t expected = ways[0](bytes.data(), from, to);
      for (size_t way = 1; way < ways.size(); ++way) {
        SCOPED_TRACE("way " + std::to_string(way) + ", round " + std::to_string(round) + ", from " +
                     std::to_string(from) + " to " + std::to_string(to));
        EXPECT_EQ(ways[way](bytes.data(), from, to), expected);
      }
    }
  }
}

}  // namespace
}  // namespace mondlst::sjis
