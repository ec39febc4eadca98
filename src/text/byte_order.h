// Numbers of several bytes read from and written to memory in a stated byte
// order, whatever the order of the machine. Every load or store of bytes as
// one number goes through these; on a machine of the same order each is a
// plain load or store.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>

namespace mondlst {

/// `v` with its bytes in the opposite order.
template <std::unsigned_integral Word>
constexpr Word byteSwapped(Word v) {
  Word swapped = 0;
  for (size_t i = 0; i < sizeof(Word); ++i) {
    swapped = static_cast<Word>(swapped << 8 | (v & 0xFF));
    v = static_cast<Word>(v >> 8);
  }
  return swapped;
}

/// The number whose lowest byte is p[0], its next p[1], and so on.
template <std::unsigned_integral Word>
Word loadLittle(const char* p) {
  Word v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = byteSwapped(v);
  return v;
}

/// Writes `v` to `p`, its lowest byte first.
template <std::unsigned_integral Word>
void storeLittle(char* p, Word v) {
  if constexpr (std::endian::native == std::endian::big) v = byteSwapped(v);
  std::memcpy(p, &v, sizeof v);
}

}  // namespace mondlst
