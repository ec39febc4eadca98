#include "text/block_marks.h"

namespace mondlst {

void markBlock(const char* block, BlockMarks* marks) {
  // Only small files (the index, a list shown page by page) are read line
  // by line, so the bytes are looked at one at a time.
  marks->ends[0] = marks->ends[1] = 0;
  for (size_t i = 0; i < kMarkedBlockSize; ++i) {
    char c = block[i];
    // The LF of a CR LF ends no line of its own.
    bool end = c == '\r' || c == '\0' || (c == '\n' && (i == 0 || block[i - 1] != '\r'));
    marks->ends[i / 64] |= uint64_t{end} << (i % 64);
  }
}

}  // namespace mondlst
