#include "lists/question_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mondlst {
namespace {

TEST(PieceMarks, EveryWayOfMarkingMarksAlike) {
  // Bytes of the few values that matter, at every offset from a word's
  // start, so that each lands in every lane and across lanes.
  std::mt19937 random(7);
  const char kinds[] = {'\r', '\n', '#', 'Q', 'A', 'x', '\0'};
  std::string bytes(4096 + 64 + 66, 'x');
  for (char& c : bytes) c = kinds[random() % sizeof kinds];
  const size_t words = 4096 / 64;
  std::vector<MarkWords> ways = markingWays();
  for (size_t at = 0; at < 64; ++at) {
    std::vector<uint64_t> ends(words), stops(words);
    std::vector<int32_t> before(words);
    ways[0](bytes.data() + at, words, ends.data(), stops.data(), before.data());
    for (size_t way = 1; way < ways.size(); ++way) {
      SCOPED_TRACE("way " + std::to_string(way) + ", offset " + std::to_string(at));
      std::vector<uint64_t> wayEnds(words), wayStops(words);
      std::vector<int32_t> wayBefore(words);
      ways[way](bytes.data() + at, words, wayEnds.data(), wayStops.data(), wayBefore.data());
      EXPECT_EQ(wayEnds, ends);
      EXPECT_EQ(wayStops, stops);
      EXPECT_EQ(wayBefore, before);
    }
  }
}

TEST(PieceMarks, LineEndsAndPossibleMarkers) {
  std::string piece = "ab\r\nQ#1#\rA#\n\nx#\r\r\n";
  size_t size = piece.size();
  piece += '\r' + std::string(kPieceSlack, '\0');
  PieceMarks marks;
  EXPECT_EQ(marks.mark(piece.data(), size), 6);
  // The LF of CR LF, a lone CR, two LFs, a CR alone before a CR LF.
  EXPECT_EQ(marks.ends()[0], (1u << 3) | (1u << 8) | (1u << 11) | (1u << 12) | (1u << 15) | (1u << 17));
  // Before "Q#", "A#" and "x#".
  EXPECT_EQ(marks.stops()[0], (1u << 3) | (1u << 8) | (1u << 12));
  EXPECT_EQ(marks.linesBefore(9), 2);
  EXPECT_EQ(marks.lines(), 6);
}

}  // namespace
}  // namespace mondlst
