#include "text/line_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mondlst {
namespace {

TEST(PieceMarks, LineEndsAndPossibleMarkers) {
  std::string piece = "ab\r\nQ#1#\rA#\n\nx#\r\r\n";
  size_t size = piece.size();
  piece += '\r' + std::string(kPieceSlack, '\0');
  PieceMarks marks;
  EXPECT_EQ(marks.mark(piece.data(), size), 6);
  // The LF of CR LF, a lone CR, two LFs, a CR alone before a CR LF.
  EXPECT_EQ(marks.ends()[0],
            (1u << 3) | (1u << 8) | (1u << 11) | (1u << 12) | (1u << 15) | (1u << 17));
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
