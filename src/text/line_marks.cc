#include "text/line_marks.h"

#include <cstring>

namespace mondlst {

void PieceMarks::reserve(size_t size) {
  size_t words = (size + 63) / 64 + 1;
  if (room_ >= words) return;
  room_ = words;
  ends_.reset(new uint64_t[room_]);
  stops_.reset(new uint64_t[room_]);
  before_.reset(new int32_t[room_]);
}

int32_t PieceMarks::mark(const char* bytes, size_t size) {
  reserve(size);
  words_ = (size + 63) / 64;
  kernels::markWords(bytes, words_, ends_.get(), stops_.get(), before_.get());
  // The last word's bits past the piece are not the piece's; the counts
  // before it take none of them.
  if (size % 64 != 0) {
    uint64_t inPiece = (uint64_t{1} << (size % 64)) - 1;
    ends_[words_ - 1] &= inPiece;
    stops_[words_ - 1] &= inPiece;
  }
  ends_[words_] = stops_[words_] = 0;
  lines_ = words_ == 0 ? 0 : before_[words_ - 1] + kernels::bitCount(ends_[words_ - 1]);
  return lines_;
}

MarkedLines::MarkedLines(const LinePieces& pieces) : MarkedLines(pieces.bytes(), pieces.marks()) {}

namespace {

// The position after the last line end in [0, size) that is known to be
// one, or 0: an LF, or a CR whose next byte is in the piece and no LF.
size_t lastLineStart(const char* bytes, size_t size) {
  for (size_t p = size; p > 0; --p) {
    char c = bytes[p - 1];
    if (c == '\n' || (c == '\r' && p < size && bytes[p] != '\n')) return p;
  }
  return 0;
}

}  // namespace

LinePieces::LinePieces(size_t most) : bytes_(new char[kMostCarried + most + kPieceSlack]) {
  marks_.reserve(kMostCarried + most);
}

void LinePieces::cut(size_t count, bool ended) {
  char* bytes = bytes_.get();
  size_t size = carried_ + count;
  size_ = ended ? size : lastLineStart(bytes, size);
  // The line carried in is this piece's first; the one carried out goes on
  // the line carried in when no line ends here.
  dropped_ = carriedDropped_;
  size_t tail = size - size_;
  carry(bytes + size_, tail);
  carriedDropped_ = (size_ == 0 ? dropped_ : 0) + tail - carried_;
  // The search for a line's end stops past the piece (at a CR, which ends
  // no line of the piece before it); what is read past it, and counts for
  // nothing, is not left unset.
  bytes[size_] = '\r';
  std::memset(bytes + size_ + 1, 0, kPieceSlack - 1);
  marks_.mark(bytes, size_);
}

void LinePieces::next() { std::memcpy(bytes_.get(), carry_, carried_); }

void LinePieces::carry(const char* tail, size_t size) {
  // No line end is in the tail but for a CR as its last byte, whose LF may
  // come next.
  carried_ = std::min(size, kLongestLine);
  std::memcpy(carry_, tail, carried_);
  if (size > carried_ && tail[size - 1] == '\r') carry_[carried_++] = '\r';
}

}  // namespace mondlst
