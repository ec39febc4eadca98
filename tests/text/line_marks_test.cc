#include "text/line_marks.h"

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

TEST(PieceMarks, LineEndsOfWorkedPieces) {
  // Each mark is the last byte of a line end; a CR as the piece's last byte
  // ends its line, since the byte past the piece is a CR.
  auto marksOf = [](std::string bytes) {
    size_t size = bytes.size();
    bytes += '\r' + std::string(kPieceSlack, '\0');
    PieceMarks marks;
    marks.mark(bytes.data(), size);
    return std::vector<uint64_t>(marks.ends(), marks.ends() + marks.words());
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint64_t> ends;
  } cases[] = {
      {"CR LF is one end, at its LF", "a\r\nQ#1#\r\n", {0b100000100}},
      {"a lone CR and a lone LF", "a\rb\nc", {0b1010}},
      {"LF CR is two ends", "a\n\rA#", {0b110}},
      {"a CR LF across two words", std::string(63, 'x') + "\r\n\n", {0, 0b11}},
      {"a CR as the last byte", std::string(127, 'x') + "\r", {0, uint64_t{1} << 63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(marksOf(c.bytes), c.ends);
  }
}

}  // namespace
}  // namespace mondlst
