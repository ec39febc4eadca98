// The table of code page 932 that the conversions use, made from the C
// library's converter by scripts/make-sjis-table (src/text/sjis_table.cc).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mondlst::sjis {

/// The lead bytes 0x81-0x9F and 0xE0-0xFC, and the trail bytes 0x40-0x7E
/// and 0x80-0xFC, in that order.
inline constexpr size_t kLeadBytes = 31 + 29;
inline constexpr size_t kTrailBytes = 63 + 125;

/// The code point of each byte alone, 0 for none.
extern const char16_t kSingleByteCodePoints[256];
/// The code point of each lead byte and trail byte, lead by lead, 0 for none.
extern const char16_t kDoubleByteCodePoints[kLeadBytes * kTrailBytes];

/// The code that a code point from 0x80 on converts to (lead * 256 + trail,
/// or a single byte), by rising code point.
struct CodeOfCodePoint {
  char16_t codePoint;
  uint16_t code;
};
extern const CodeOfCodePoint kCodesOfCodePoints[];
extern const size_t kCodesOfCodePointsCount;

}  // namespace mondlst::sjis
