#include "lists/list_pieces.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "lists/question_rows.h"
#include "text/line_reader.h"

namespace mondlst {

namespace {

constexpr size_t kBlock = LineReader::kBlockSize;
// What a line that goes on past a piece keeps for the next: its first
// kLongestLine bytes (all that a row can use) and a CR that may be the
// first half of a CR LF.
constexpr size_t kMostCarried = kLongestLine + 1;

// The position after the last line end in [0, size) that is known to be
// one, or 0: an LF, or a CR whose next byte is in the piece and no LF.
size_t lastLineStart(const char* bytes, size_t size) {
  for (size_t p = size; p > 0; --p) {
    char c = bytes[p - 1];
    if (c == '\n' || (c == '\r' && p < size && bytes[p] != '\n')) return p;
  }
  return 0;
}

class Pieces {
 public:
  Pieces(LineReader& reader, Console& console, size_t pieceBytes)
      : reader_(reader),
        console_(console),
        pieceBytes_(std::max(pieceBytes / kBlock, size_t{1}) * kBlock),
        bytes_(new char[kMostCarried + pieceBytes_ + kPieceSlack]) {
    marks_.reserve(kMostCarried + pieceBytes_);
    rows_.reserve(pieceBytes_);
  }

  ListTotals run() {
    for (bool last = false; !last;) last = nextPiece();
    return ListTotals{maker_.questions, lines_ + 1};
  }

 private:
  // Reads, and makes the rows of, the next piece; true when the data ended
  // in it. The piece starts with the line carried from the one before, and
  // the file's blocks are read in after it.
  bool nextPiece() {
    char* bytes = bytes_.get();
    LineReader::Blocks got = reader_.readBlocks(bytes + carried_, pieceBytes_);
    size_t size = carried_ + got.size;
    // The piece's lines end before the line that goes on past it; at the
    // end of the data, a line without its line end is no line.
    size_t end = got.ended ? size : lastLineStart(bytes, size);
    carry(bytes + end, size - end);
    if (end > 0) {
      // The search for a line's end stops past the piece (at a CR, which
      // ends no line of the piece before it); what is read past it, and
      // counts for nothing, is not left unset.
      bytes[end] = '\r';
      std::memset(bytes + end + 1, 0, kPieceSlack - 1);
      marks_.mark(bytes, end);
      rows_.clear();
      lines_ = makeRows(bytes, marks_, lines_, &maker_, &rows_);
      console_.selectChannel(OutputChannel::listChannel);
      console_.printLines(rows_.bytes(), rows_.longest());
    }
    std::memcpy(bytes, carry_, carried_);
    return got.ended;
  }

  // Keeps the start of the line that goes on past the piece: no line end is
  // in it but for a CR as its last byte, whose LF may come next. Past its
  // first kLongestLine bytes a line is of no use to any row.
  void carry(const char* tail, size_t size) {
    carried_ = std::min(size, kLongestLine);
    std::memcpy(carry_, tail, carried_);
    if (size > carried_ && tail[size - 1] == '\r') carry_[carried_++] = '\r';
  }

  LineReader& reader_;
  Console& console_;
  size_t pieceBytes_;
  // The line carried from the piece before, the piece's bytes and the room
  // that the fixed-size copies read past them.
  std::unique_ptr<char[]> bytes_;
  char carry_[kMostCarried] = {};
  size_t carried_ = 0;
  PieceMarks marks_;
  Rows rows_;
  RowMaker maker_;
  int32_t lines_ = 0;
};

}  // namespace

ListTotals printQuestionRows(LineReader& reader, Console& console, size_t pieceBytes) {
  ListTotals totals = Pieces(reader, console, pieceBytes).run();
  reader.close();
  return totals;
}

}  // namespace mondlst
