#include "text/block_marks.h"

namespace mondlst {

void markBlock(const char* block, BlockMarks* marks) {
  uint64_t cr[2] = {0, 0}, lf[2] = {0, 0}, zero[2] = {0, 0};
  // Only small files (the index, a list shown page by page) are read line
  // by line, so the bytes are looked at one at a time.
  for (size_t i = 0; i < kMarkedBlockSize; ++i) {
    uint64_t bit = uint64_t{1} << (i % 64);
    switch (block[i]) {
      case '\r': cr[i / 64] |= bit; break;
      case '\n': lf[i / 64] |= bit; break;
      case '\0': zero[i / 64] |= bit; break;
      default: break;
    }
  }
  Marks128 crBits = joinWords(cr), lfBits = joinWords(lf);
  // The LF of a CR LF ends no line of its own.
  Marks128 crLfs = crBits & (lfBits >> 1);
  Marks128 ends = (crBits | lfBits | joinWords(zero)) & ~(crLfs << 1);
  marks->ends[0] = static_cast<uint64_t>(ends);
  marks->ends[1] = static_cast<uint64_t>(ends >> 64);
}

}  // namespace mondlst
