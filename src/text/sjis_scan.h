// Where bytes stop being Shift-JIS (code page 932), found for many lines at
// once. A valid character never takes a CR or an LF for its second byte, so
// the lines of a piece can be read as one run of characters: where a line
// starts, a character starts, unless the line before it ended in error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mondlst::sjis {

/// A way of finding, in the bytes from `from` to `to` read as one run of
/// characters from `from`, the first byte that begins no character of code
/// page 932 (a byte that is no character, or a lead byte whose second byte
/// makes none), or `to` if there is none. A lead byte takes the byte after
/// it, even at `to`; 64 bytes must be readable past `to`.
using FindInvalid = size_t (*)(const char* bytes, size_t from, size_t to);

/// The ways this processor can run: one byte at a time first, and last the
/// one that firstInvalid uses.
std::vector<FindInvalid> invalidFindingWays();

/// The first byte that begins no character, as FindInvalid tells it.
size_t firstInvalid(const char* bytes, size_t from, size_t to);

}  // namespace mondlst::sjis
