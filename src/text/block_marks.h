// Where the lines of a 128-byte block of a text file end, found for the
// whole block at once: the line reader then takes a line without testing
// its bytes one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace mondlst {

/// One bit a byte of the block, bit i of word i / 64 for byte i.
struct BlockMarks {
  /// The first byte of each line end: a CR (alone or before an LF), an LF
  /// that follows no CR, a 0x00.
  uint64_t ends[2];
};

inline constexpr size_t kMarkedBlockSize = Platform::kFileBlock;

/// Marks all 128 bytes of `block`. The byte before the block counts as no CR
/// and the one after it as no LF.
void markBlock(const char* block, BlockMarks* marks);

}  // namespace mondlst
